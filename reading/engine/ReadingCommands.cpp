#include "reading/engine/ReadingCommands.h"

#include "core/FunctionUnit.h"
#include "core/GbkText.h"
#include "core/CommandGuard.h"
#include "core/Settings.h"
#include "reading/engine/ExportActivity.h"
#include "reading/engine/ReadingService.h"
#include "reading/voices/VoiceList.h"

namespace velmora {

namespace {

const QString kNoVoice = QStringLiteral("请选择语音引擎!");
const QString kNoSelection = QStringLiteral("请选择所要朗读的内容!");
const QString kDefaultsSaved = QStringLiteral("参数已设为默认！ ");

ReadingContext contextOf(const ReadingServices &s, const ReadingService &reading)
{
    ReadingControls &controls = s.controls;
    return ReadingContext{s.state, s.markup, s.editor, s.voice, reading, s.invoker, s.clock, s.textTools,
                          [&controls] { controls.btn_enable(); }, s.wait, s.interlude, s.tagStopped, s.follower};
}

// A settings write that fails ends only the command, with the application's standard error box.
template<typename Write>
bool writeSettings(const IniFile &file, Write write)
{
    return runCommand([&] {
        Settings settings(file);
        write(settings);
    });
}

} // namespace

ReadingCommands::ReadingCommands(const ReadingServices &services, const ReadingService &reading)
    : m_s(services)
    , m_reading(reading)
    , m_threads(contextOf(services, reading))
{
}

ReadingCommands::~ReadingCommands() { shutdown(); }

void ReadingCommands::shutdown()
{
    m_s.timer.stop();
    m_threads.shutdown();
}

bool ReadingCommands::voiceMissing() const { return GbkText::isBlank(m_reading.voiceLabel()); }

bool ReadingCommands::cantoneseShown() const { return isCantoneseVoice(m_reading.voiceLabel()); }

void ReadingCommands::selectVoice()
{
    m_s.voice.voices(); // the engine's list as it is now, as every voice selection asks for it
    m_s.voice.setVoice(m_reading.voice());
}

void ReadingCommands::selectWholeText()
{
    m_s.editor.setCaretPosition(0);
    m_s.editor.setSelectionLength(m_s.editor.textLength());
}

std::optional<int> ReadingCommands::caretDisplayLine(const QString &display)
{
    const qsizetype colon = display.indexOf(u':');
    return parseDecimalInt(QStringView(display).first(colon < 0 ? display.size() : colon));
}

void ReadingCommands::invalidNumber(const QString &text)
{
    messageBoxes().error(QStringLiteral("Velmora"), QStringLiteral("“%1”不是有效的整数。").arg(text));
}

void ReadingCommands::gundong1()
{
    if (m_s.editor.isBlank())
        return;
    selectVoice();
    m_s.editor.setFocus();
    m_s.state.beginThreadReading();
    m_threads.start();
}

void ReadingCommands::N1Click()
{
    if (m_s.state.isExporting())
        return;
    if (m_s.editor.isBlank())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    m_s.controls.btn_disable();
    gundong1();
}

void ReadingCommands::ToolButton9Click()
{
    if (m_s.state.isExporting())
        return;
    m_s.state.markIdle();
    N1Click();
}

void ReadingCommands::SB_jexuClick()
{
    if (m_s.state.isExporting())
        return;
    m_s.editor.setCaretPosition(0);
    m_s.state.markIdle();
    N1Click();
}

void ReadingCommands::N41Click()
{
    if (m_s.state.isExporting())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    const int last = Settings(m_s.settingsFile).lastPosition();
    if (last != 0)
        m_s.editor.setCaretPosition(last);
    if (cantoneseShown())
        m_s.controls.conv_yyClick();
    gundong1();
}

void ReadingCommands::N3Click()
{
    const qint64 caret = m_s.editor.selectionStart();
    if (!writeSettings(m_s.settingsFile, [&](Settings &settings) { settings.setLastPosition(int(caret)); }))
        return;
    const QString display = m_s.controls.caretDisplay();
    const auto line = caretDisplayLine(display);
    if (!line) {
        invalidNumber(display.left(display.indexOf(u':')));
        return;
    }
    writeSettings(m_s.settingsFile, [&](Settings &settings) { settings.setBookmarkLine(*line - 1); });
}

void ReadingCommands::L1Click()
{
    if (m_s.state.isExporting())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    m_s.state.speakAtOnce();
    if (m_s.state.isActive())
        return;
    const QString display = m_s.controls.caretDisplay();
    const auto line = caretDisplayLine(display);
    if (!line) {
        invalidNumber(display.left(display.indexOf(u':')));
        return;
    }
    QString text = m_s.editor.lineText(*line - 1, 4096);
    if (GbkText::isBlank(text))
        return;
    if (cantoneseShown() && m_s.textTools.toTraditional)
        text = m_s.textTools.toTraditional(text);
    selectVoice();
    m_s.voice.speak(text, SpeakAsync);
}

void ReadingCommands::N2Click()
{
    if (m_s.state.isExporting())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    if (m_s.state.isActive())
        return;
    QString text = m_s.editor.selectedText();
    if (cantoneseShown() && m_s.textTools.toTraditional)
        text = m_s.textTools.toTraditional(text);
    selectVoice();
    if (!GbkText::isBlank(text))
        m_s.voice.speak(text, SpeakAsync);
}

void ReadingCommands::setUpCycle()
{
    m_cycleRepetitions = m_s.controls.cycleCountValue();
    m_cycleInterval = m_s.controls.cycleIntervalValue();
    m_repetitionsStarted = 0;
    m_s.state.beginCycle();
    m_cycleSelLength = m_s.editor.selectionLength();
    m_cycleSelStart = m_s.editor.selectionStart();
    m_s.timer.start();
}

void ReadingCommands::startRangeCycle(bool convertForCantonese)
{
    if (m_s.state.isExporting())
        return;
    if (m_s.editor.selectionLength() == 0) {
        ShowInformation(kNoSelection);
        return;
    }
    if (m_s.editor.isBlank())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    if (convertForCantonese && cantoneseShown())
        m_s.controls.conv_yyClick();
    setUpCycle();
}

// The context menu's range cycle runs the hidden "Yue" command for the Cantonese voice; the tool
// button's does not.
void ReadingCommands::N36Click() { startRangeCycle(true); }
void ReadingCommands::ToolButton13Click() { startRangeCycle(false); }

void ReadingCommands::N22Click()
{
    if (m_s.state.isExporting())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    if (m_s.editor.isBlank())
        return;
    selectWholeText();
    if (cantoneseShown())
        m_s.controls.conv_yyClick();
    setUpCycle();
}

void ReadingCommands::SB_repeat1Click()
{
    if (m_s.state.isExporting())
        return;
    selectWholeText();
    if (m_s.editor.isBlank())
        return;
    if (voiceMissing()) {
        ShowWarning(kNoVoice);
        return;
    }
    setUpCycle();
}

void ReadingCommands::readtxt()
{
    selectVoice();
    m_s.editor.setFocus();
    m_s.state.beginRepetition();
    m_threads.start();
}

void ReadingCommands::readcycledTimer()
{
    if (m_s.state.isExporting())
        return;
    if (!m_s.timer.isActive())
        return; // a tick that was already on its way when the cycle was stopped
    ReadingState &st = m_s.state;
    if (st.isActive() && m_repetitionsStarted == 0 && m_repetitionsStarted <= m_cycleRepetitions) {
        m_s.controls.btn_disable();
        m_repetitionsStarted = 1;
        readtxt();
    }
    if (!st.isActive() && m_repetitionsStarted >= m_cycleRepetitions) {
        m_s.timer.stop();
        m_s.controls.btn_enable();
    }
    if (!st.isActive() && m_repetitionsStarted > 0 && m_repetitionsStarted < m_cycleRepetitions) {
        // Elapsed time on the monotonic clock: neither midnight nor a change of the wall clock
        // stretches or skips the interval.
        const qint64 elapsed = m_s.clock.monotonicMs() - st.lastReadingEnd().monotonicMs;
        if (elapsed > qint64(m_cycleInterval) * 1000) {
            ++m_repetitionsStarted;
            m_s.editor.setCaretPosition(m_cycleSelStart);
            m_s.editor.setSelectionLength(m_cycleSelLength);
            readtxt();
        }
    }
}

void ReadingCommands::SB_stopClick()
{
    m_s.controls.btn_enable();
    // Every running reading is asked to stop, also when the last command was the current-line
    // command: that one clears threadReading, yet a reading thread may still be under way.
    const bool onThread = m_s.state.isThreadReading();
    const bool exporting = m_s.state.isExporting();
    // A reading under way has its chunk marked; the user's own selection, with no reading, stays.
    const bool reading = m_s.state.isActive() || m_threads.runningCount() > 0;
    m_s.state.stop();
    // On this thread, so that no highlight of the stopped reading comes after it (the reading
    // thread checks for the stop on this thread before it marks a chunk).
    if (reading && !exporting)
        m_s.editor.clearChunkHighlight();
    if (!onThread && !exporting)
        m_s.voice.speak(QString(), SpeakAsync);
    m_s.timer.stop();
    if (exporting) {
        // The voice is speaking into a sound file: Stop is that export's cancel. Reconnecting
        // would close the file under it and send the rest to the sound device; the export gives
        // the voice back itself when it has ended.
        if (m_s.exports)
            m_s.exports->requestCancel();
        return;
    }
    // Back to the sound device with the chosen voice, rate and volume: a reading's markup may
    // have changed them.
    m_s.voice.reconnect();
    m_s.voice.setVoice(m_reading.voice());
    m_s.voice.setRate(m_reading.rate());
    m_s.voice.setVolume(m_reading.volume());
}

void ReadingCommands::SpeedButton5Click()
{
    const int times = m_s.controls.cycleCountValue();
    const int interval = m_s.controls.cycleIntervalValue();
    if (!writeSettings(m_s.settingsFile, [&](Settings &settings) {
            settings.setReadTimes(times);
            settings.setIntervalTime(interval);
        }))
        return;
    ShowInformation(kDefaultsSaved);
}

} // namespace velmora
