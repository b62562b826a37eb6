#pragma once
// The reading commands of the main window: read from the caret, the beginning or the bookmark on a
// reading thread; speak the current line or the selection at once; repeat the selection or the
// whole text; stop; save the bookmark and the cycle defaults. Everything here runs on the
// user-interface thread.

#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/UiThreadInvoker.h"
#include "reading/ReadingEditor.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/engine/TextTools.h"
#include "reading/engine/Tts.h"
#include "reading/speech/SpeechVoice.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class ExportActivity;

// The parts of the main window the commands use besides the editor and the voice lists.
class ReadingControls {
public:
    virtual ~ReadingControls() = default;
    virtual void btn_enable() = 0;
    virtual void btn_disable() = 0;
    // Status panel 0: three spaces, the 1-based line, ":" and the 1-based column ("   3:5");
    // empty until the editor reported a key or mouse release.
    virtual QString caretDisplay() const = 0;
    virtual int cycleCountValue() const = 0;    // SpinEdit1 "循环次数"
    virtual int cycleIntervalValue() const = 0; // SpinEdit2 "间隔秒数"
    // The hidden command "Yue" (conv_yy): clears the editor's modified flag.
    virtual void conv_yyClick() = 0;
};

// The timer readcycled (1000 ms). The window drives its ticks into readcycledTimer().
class CycleTimer {
public:
    virtual ~CycleTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

struct ReadingServices {
    ReadingState &state;
    SpeechMarkup &markup;
    ReadingEditor &editor;
    SpeechVoice &voice;
    ReadingControls &controls;
    CycleTimer &timer;
    UiThreadInvoker &invoker; // over the user-interface thread
    const Clock &clock; // the cycle's intervals, the dates of the markup
    TextTools textTools = TextTools::standard();
    // The reading thread's pauses; WaitMsUnless when not set.
    std::function<bool(int ms, const std::function<bool()> &cancelled)> wait = {};
    // "setinfo.ini": bookmarks and cycle defaults.
    IniFile settingsFile = IniFile::program();
    // Texts spoken between two chunks of a reading (the hourly announcement); none when not set.
    SpeechInterlude *interlude = nullptr;
    // Called on the reading thread with what to say when a tag ended a reading; silent when not set.
    std::function<void(const QString &message)> tagStopped = {};
    // Follows the words heard for the window's mark; none when not set.
    WordFollower *follower = nullptr;
    // The sound-file exports, whose cancel Stop asks for while one has the voice; none when not set.
    ExportActivity *exports = nullptr;
};

class ReadingService;

class ReadingCommands {
public:
    // reading: the voice list, the chosen voice, the rate and the volume.
    ReadingCommands(const ReadingServices &services, const ReadingService &reading);
    ~ReadingCommands(); // shutdown()

    void N1Click();            // "从此处朗读    (&M)"
    void ToolButton9Click();   // "当前位置朗读"
    void SB_jexuClick();       // "从最面开始朗读", F7 after Stop
    void N41Click();           // "从上次位置朗读(&R)"
    void N3Click();            // "记录书签位置  (&B)"
    void L1Click();            // "朗读当前行    (&L)"
    void N2Click();            // "朗读所选范围  (&S)"
    void N36Click();           // "范围循环朗读  (&W)"
    void ToolButton13Click();  // "选择范围循环朗读"
    void N22Click();           // "全文循环朗读  (&T)", F9 after Stop
    void SB_repeat1Click();    // "全文循环朗读" (tool bar)
    void SB_stopClick();       // "停止"
    void SpeedButton5Click();  // "设为默认"
    void readcycledTimer();    // a tick of readcycled

    void gundong1(); // starts a caret-mode reading
    void readtxt();  // starts one repetition of a cycle

    // Ends every reading and joins the threads; called before the window and its lists go away.
    void shutdown();

    ReadingState &state() { return m_s.state; }
    ReadingThreads &threads() { return m_threads; }
    int repetitionsStarted() const { return m_repetitionsStarted; }
    int cycleRepetitions() const { return m_cycleRepetitions; }
    int cycleInterval() const { return m_cycleInterval; }
    // A cycle is under way: from its start to its last repetition's end, or a stop.
    bool cycleArmed() const { return m_s.timer.isActive(); }

    // The line number of the caret display (the text before ':'), or nothing when it is no number.
    static std::optional<int> caretDisplayLine(const QString &display);

private:
    bool voiceMissing() const; // the shown voice list's text is blank
    bool cantoneseShown() const;
    void selectVoice();
    void selectWholeText();
    void startRangeCycle(bool convertForCantonese);
    void setUpCycle();
    // The platform's invalid-number error as the application's standard error box.
    static void invalidNumber(const QString &text);

    ReadingServices m_s;
    const ReadingService &m_reading;
    ReadingThreads m_threads;

    int m_cycleRepetitions = 0;
    int m_cycleInterval = 0; // seconds
    int m_repetitionsStarted = 0;
    qint64 m_cycleSelStart = 0;
    qint64 m_cycleSelLength = 0;
};

} // namespace velmora
