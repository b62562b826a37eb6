#pragma once
// The main window as the reading engine sees it, and the connections from the window's controls
// to the reading commands.

#include "reading/engine/ReadingCommands.h"
#include "reading/engine/VoiceSelection.h"

class QComboBox;
class QTimer;

namespace velmora {

class Tf_vocarn;

// The shown voice list flatComboBox1 and the raw list comb_temp.
class ComboVoiceSelection final : public VoiceSelection {
public:
    ComboVoiceSelection(QComboBox *shown, QComboBox *raw);

    int shownIndex() const override;
    QString shownText() const override;
    int rawCount() const override;
    QString rawEntry(int index) const override;
    int rawIndex() const override;
    void selectRaw(int index) override;

private:
    QComboBox *m_shown;
    QComboBox *m_raw;
};

class WindowReadingControls final : public ReadingControls {
public:
    explicit WindowReadingControls(Tf_vocarn &window);

    void btn_enable() override;
    void btn_disable() override;
    QString caretDisplay() const override;
    int cycleCountValue() const override;
    int cycleIntervalValue() const override;
    int rateSliderValue() const override;
    int volumeSliderValue() const override;
    void conv_yyClick() override;

private:
    Tf_vocarn &m_window;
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

// Tool buttons, menu items, the option bar's "设为默认", the hidden "Yue" and the timer
// readcycled to their reading commands.
void wireReadingCommands(Tf_vocarn &window, ReadingCommands &commands, ReadingControls &controls);

} // namespace velmora
