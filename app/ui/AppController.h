#pragma once
// Puts the program together: creates the desktop services and the subsystems' objects in the
// start-up order, hands them to the main window and runs the window's creation steps.

#include <QObject>

#include <memory>

namespace velmora {

class QtDesktopOpener;
class QtFileDialogs;
class QtFontColorDialogs;
class QtMessageBoxes;
class QtTrayIcon;
class Tf_vocarn;

class AppController final : public QObject {
    Q_OBJECT
public:
    AppController();
    ~AppController() override;

    // Creates everything and shows the main window. False when the program must end.
    bool start();

    Tf_vocarn &window() { return *m_window; }

private:
    void createWindow();
    void formCreate();
    void formShow();

    std::unique_ptr<QtMessageBoxes> m_boxes;
    std::unique_ptr<QtFileDialogs> m_fileDialogs;
    std::unique_ptr<QtFontColorDialogs> m_fontColorDialogs;
    std::unique_ptr<QtDesktopOpener> m_opener;
    std::unique_ptr<Tf_vocarn> m_window;
    std::unique_ptr<QtTrayIcon> m_tray;
};

} // namespace velmora
