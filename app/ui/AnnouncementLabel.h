#pragma once
// A status bar text that screen readers speak when it changes: each new text is exposed as a
// notification that has just been shown, which screen readers present at once wherever the focus
// is, without the user moving to the status bar. (The toolkit has no announcement call of its
// own.)

#include <QLabel>

namespace velmora {

class AnnouncementLabel final : public QLabel {
    Q_OBJECT
public:
    explicit AnnouncementLabel(QWidget *parent = nullptr);

    // Shows text and has it spoken; the same text again is spoken again.
    void announce(const QString &text);
};

} // namespace velmora
