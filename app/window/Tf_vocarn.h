#pragma once
// The main window: lays the controls out and runs the few commands that belong to the window
// itself (exit, panel toggles, caret moves, caret display, help, about, the command states). Its
// controls are its own; each subsystem's part receives the view of that subsystem's controls and
// sees the window only as MainWindow. Everything else is a subsystem's command that its part
// connects to the controls.

#include "app/ui/views/DocumentsView.h"
#include "app/ui/views/DraftsView.h"
#include "app/ui/views/EditorToolsView.h"
#include "app/ui/views/BookView.h"
#include "app/ui/views/ExportView.h"
#include "app/ui/views/FindView.h"
#include "app/ui/views/MusicGroupView.h"
#include "app/ui/views/ReadingMenuView.h"
#include "app/ui/views/ReadingView.h"
#include "app/ui/views/RecorderView.h"
#include "app/ui/views/SettingsView.h"
#include "app/ui/views/TimeView.h"
#include "app/ui/MainWindow.h"
#include "core/Settings.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QDate;
class QMenu;

namespace velmora {

class DesktopOpener;
class EditorAdapter;
class FirstPaintQueue;
class Tf_about;
class TrayIcon;
struct WindowLayout;

// Services the window's own commands use. Any of them may be missing; the command then does
// without (no tray: nothing to remove).
struct VocarnServices {
    TrayIcon *tray = nullptr;
    DesktopOpener *opener = nullptr;
    // The help page that 帮助 opens; empty: the page the program carries (velmora.html).
    QString helpPage;
};

// What the window's exit asks of the program that owns it. Without an owner the exit asks nothing
// and ends the event loop.
class WindowOwner {
public:
    virtual void requestStop() = 0;      // tell a running reading to stop
    virtual bool saveDocument() = 0;     // "要保存吗" answered Yes; false: nothing written
    virtual bool canExit() = 0;          // every part agrees; false keeps the program open
    virtual void writeExitSettings() = 0; // voice, rate, volume, music settings
    virtual void quit() = 0;             // end the program

protected:
    ~WindowOwner() = default;
};

class Tf_vocarn final : public QMainWindow, public MainWindow {
    Q_OBJECT
public:
    explicit Tf_vocarn(const VocarnServices &services = {}, QWidget *parent = nullptr);
    ~Tf_vocarn() override;

    // The editor's adapter: made with the window, handed to whoever works on the text.
    EditorAdapter &editor() { return *m_editor; }
    // Work that waits for the window's first paint and the end of the start (release()).
    FirstPaintQueue &firstPaint() { return *m_firstPaint; }

    // The views of the subsystems' controls.
    ReadingView readingView() const;
    ReadingMenuView readingMenuView() const;
    DocumentsView documentsView() const;
    DraftsView draftsView() const;
    FindView findView() const;
    MusicGroupView musicView() const;
    RecorderView recorderView() const;
    ExportView exportView() const;
    BookView bookView() const;
    TimeView timeView() const;
    EditorToolsView editorToolsView() const;
    QAction *voiceGuideItem() const; // N44 "语音信息"
    QMenu *trayMenu() const;         // PopupMenu4
    SettingsView settingsView() const;

    // The settings of the window's own controls: the prompt tone, the editor's colours and font.
    void applyStartupSettings(const StartupSettings &settings);
    bool promptTone() const;
    void setPromptTone(bool on);
    void setOwner(WindowOwner *owner) { m_owner = owner; }
    void setServices(const VocarnServices &services) { m_services = services; }
    const VocarnServices &services() const { return m_services; }

    // MainWindow
    QWidget *widget() override { return this; }
    QString statusText(int panel) const override;
    void setStatusText(int panel, const QString &text) override;
    void showNote(const QString &text, int ms) override;
    QString caretDisplay() override;
    void disableCommands() override { btn_disable(); }
    void enableCommands() override { btn_enable(); }

    // The window's own share of the start and of its first show.
    void showStartDate(const QDate &date);          // status panel 1
    void collapseFindStrip();                       // only the strip's title shows
    void setupDraftGridHeader();                    // "No", "主题", "简述", a hidden fourth column
    void fitDraftGridToWindow();                    // column 2 takes the window's width less 460
    // The keyboard goes to the editor: when the window first shows and when a window over it closes.
    void focusEditor() override;

    // The exit's last steps without its questions (a shutdown task, the end of the session): stop
    // the reading, remove the tray icon, write the exit settings, end the event loop. Once only.
    void endProgram() override;
    bool exiting() const override { return m_exiting; }

public Q_SLOTS:
    void SB_closeClick();
    void SB_panelClick();
    void SpeedButton1Click();
    void SB_topClick();
    void SB_bottClick();
    void Memo1Change();
    void ShowCaretPos();
    void btn_enable();
    void btn_disable();
    void N31Click();
    void N32Click();
    // The tray menu and a left click on the tray icon.
    void N5Click();
    void N18Click();
    void N7Click();
    void iconclick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireOwnCommands();
    void finishExit(); // the exit's steps after its questions
    QList<QWidget *> commandStateControls() const;
    // Once per turn of the event loop, however often the caret or the text changed in it.
    void scheduleCaretDisplay();
    // The 简述 column takes the width the grid has left beside the other two.
    void fillDraftGridWidth();

    std::unique_ptr<WindowLayout> m_layout;
    WindowLayout &m_ui;
    VocarnServices m_services;
    WindowOwner *m_owner = nullptr;
    std::unique_ptr<EditorAdapter> m_editor;
    std::unique_ptr<FirstPaintQueue> m_firstPaint;
    Tf_about *m_about = nullptr;
    bool m_exiting = false;
    bool m_gridPlaced = false;
    bool m_caretDisplayPending = false;
    bool m_closeQueued = false; // a close request's exit is on its way
};

// "   12:5": the caret display of status panel 0 for a 0-based line and column.
QString caretPositionText(int line, qint64 column);
// "2014-04-07 星期一": the date display of status panel 1.
QString statusDateText(const QDate &date);

} // namespace velmora
