#pragma once
// The reading engine wired to doubles: a FakeEditor, a FakeSpeechVoice, the voice lists, the
// window's controls, the cycle timer and a FakeClock, with the reading threads running for real
// and their editor requests carried out on the test's thread.

#include "core/UiThreadInvoker.h"
#include "reading/engine/ExportActivity.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/WordFollower.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeEditor.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/FakeVoiceLists.h"
#include "tests/doubles/TestSupport.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace velmora::test {

class FakeControls final : public ReadingControls {
public:
    void btn_enable() override
    {
        ++enables;
        buttonsEnabled = true;
    }
    void btn_disable() override
    {
        ++disables;
        buttonsEnabled = false;
    }
    QString caretDisplay() const override { return display; }
    int cycleCountValue() const override { return cycleCount; }
    int cycleIntervalValue() const override { return cycleInterval; }
    void conv_yyClick() override { ++yue; }

    int enables = 0;
    int disables = 0;
    bool buttonsEnabled = true;
    QString display;
    int cycleCount = 2;
    int cycleInterval = 60;
    int yue = 0;
};

class FakeCycleTimer final : public CycleTimer {
public:
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    bool active = false;
};

// What the reading thread did, in order: "speak:<text>" and "wait:<ms>".
class EventLog {
public:
    void add(const QString &e)
    {
        std::lock_guard lock(m_mutex);
        m_events.append(e);
    }
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    QStringList waits() const { return events().filter(QStringLiteral("wait:")); }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// The texts of chunks, as the voice was handed them.
inline QStringList chunks(std::initializer_list<const char16_t *> list)
{
    QStringList out;
    for (const char16_t *s : list)
        out.append(QString::fromUtf16(s));
    return out;
}

struct ReadingRig {
    explicit ReadingRig(const QString &text = {})
        : editor(text)
    {
        controls.display = QStringLiteral("   1:1");
        markup.getdelaystring({{QStringLiteral("逗号"), QStringLiteral("，"), 300, true},
                               {QStringLiteral("句号"), QStringLiteral("。"), 800, true}});
        markup.setDelaySymbolMs(800);
        voice.onSpeak = [this](const QString &t) { log.add(QStringLiteral("speak:") + t); };
        tools.formatDate = [](const QDateTime &m, int n) {
            return n >= 1 && n <= 8 ? m.toString(QStringLiteral("MM月dd日")) : QString();
        };
        tools.toTraditional = [](const QString &t) {
            QString out = t;
            out.replace(u'说', u'說');
            return out;
        };
        ReadingServices services{state, markup, editor, voice, controls, timer, invoker, clock, tools,
                                 [this](int ms, const std::function<bool()> &cancelled) {
                                     log.add(QStringLiteral("wait:%1").arg(ms));
                                     if (duringWait)
                                         duringWait(ms);
                                     return realWaits ? WaitMsUnless(ms, cancelled) : true;
                                 }};
        services.interlude = &interlude;
        services.tagStopped = [this](const QString &message) {
            std::lock_guard lock(toldMutex);
            told.append(message);
        };
        follower.setEnabled(false); // a test that follows the words turns it on
        services.follower = &follower;
        services.exports = &exports;
        reading = std::make_unique<ReadingService>(services);
        reading->setVoiceList(fakeVoiceDescriptions(), fakeVoiceLabels());
        reading->setVoice(0);
        commands = &reading->commands();
    }
    ~ReadingRig() { commands->shutdown(); }

    // Until no reading thread is left and readingActive is false.
    bool waitIdle(int ms = 5000)
    {
        return waitUntil([&] { return commands->threads().runningCount() == 0 && !state.isActive(); }, ms);
    }
    bool waitSpoken(int n, int ms = 5000)
    {
        return waitUntil([&] { return voice.speakCount() >= n; }, ms);
    }
    // A reading of the current selection in selection mode, as a single reading.
    void startSelectionReading()
    {
        state.beginThreadReading(true);
        commands->threads().start();
    }

    ProgramFolder folder; // setinfo.ini of the commands goes here
    FakeMessageBoxes boxes;
    QObject uiContext;
    UiThreadInvoker invoker{&uiContext};
    ReadingState state;
    ExportActivity exports{state};
    SpeechMarkup markup;
    FakeEditor editor;
    FakeSpeechVoice voice;
    FakeControls controls;
    FakeCycleTimer timer;
    FakeClock clock;
    TextTools tools;
    EventLog log;
    SpeechInterlude interlude{voice};
    WordFollower follower{[this] { return voice.playedFrames(); }};
    std::atomic<bool> realWaits{false};
    // Runs on the reading thread at each of its pauses (set before the reading starts).
    std::function<void(int ms)> duringWait;
    // What the reading said when a tag ended it (from the reading thread).
    std::mutex toldMutex;
    QStringList told;
    QStringList toldMessages()
    {
        std::lock_guard lock(toldMutex);
        return told;
    }
    std::unique_ptr<ReadingService> reading; // the voice model and the commands
    ReadingCommands *commands = nullptr;
};

} // namespace velmora::test
