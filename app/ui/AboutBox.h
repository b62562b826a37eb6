#pragma once
// The about box Tf_about: the program's name and version and what the running copy uses of
// memory, refreshed each time the box is shown.

#include <QDialog>

class QLabel;

namespace velmora {

class Tf_about final : public QDialog {
    Q_OBJECT
public:
    explicit Tf_about(QWidget *parent = nullptr);

    // Refreshes the memory figures and shows the box modally.
    int showModal();
    void refresh();

private:
    QLabel *m_resident;
    QLabel *m_virtual;
};

} // namespace velmora
