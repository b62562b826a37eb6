#pragma once
// The main window as the reading engine sees it, and the connections from the window's controls
// to the reading commands.

#include "reading/engine/ReadingCommands.h"

class QPlainTextEdit;
class QSpinBox;
class QWidget;
class QTimer;

namespace velmora {

class ReadingService;
class MainWindow;
struct ReadingView;

class WindowReadingControls final : public ReadingControls {
public:
    WindowReadingControls(MainWindow &window, const ReadingView &view);

    void btn_enable() override;
    void btn_disable() override;
    QString caretDisplay() const override;
    int cycleCountValue() const override;
    int cycleIntervalValue() const override;
    void conv_yyClick() override;

private:
    MainWindow &m_window;
    QSpinBox *m_count;
    QSpinBox *m_interval;
};

class QtCycleTimer final : public CycleTimer {
public:
    explicit QtCycleTimer(QTimer *timer);
    void start() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer *m_timer;
};

// The voice lists, the rate and the volume sliders with their figures follow the reading service,
// and a user's change of one of them goes to it.
// editor: takes the keyboard back after a slider moved with the mouse.
void bindReadingControls(const ReadingView &c, ReadingService &reading, QPlainTextEdit *editor);

// Tool buttons, menu items, the option bar's "设为默认", the hidden "Yue" and the timer
// readcycled to their reading commands.
void wireReadingCommands(QWidget *window, const ReadingView &c, ReadingCommands &commands,
                         ReadingControls &controls);

} // namespace velmora
