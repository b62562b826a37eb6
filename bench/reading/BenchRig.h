#pragma once
// The reading engine over the test doubles, for timing: an instant voice, a FakeEditor that
// records nothing, and the user-interface thread running a real event loop.

#include "core/UiThreadInvoker.h"
#include "reading/engine/ReadingService.h"
#include "tests/doubles/FakeEditor.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/FakeVoiceLists.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <time.h>

namespace velmora::bench {

class Controls final : public ReadingControls {
public:
    void btn_enable() override {}
    void btn_disable() override {}
    QString caretDisplay() const override { return QStringLiteral("   1:1"); }
    int cycleCountValue() const override { return 1; }
    int cycleIntervalValue() const override { return 1; }
    void conv_yyClick() override {}
};

class Timer final : public CycleTimer {
public:
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    bool active = false;
};

struct Rig {
    explicit Rig(const QString &text, QList<DelayRecord> pauses)
        : editor(text)
    {
        editor.setRecording(false);
        markup.getdelaystring(pauses);
        reading = std::make_unique<ReadingService>(ReadingServices{state, markup, editor, voice, controls, timer, invoker, systemClock()});
        reading->setVoiceList(test::fakeVoiceDescriptions(), test::fakeVoiceLabels());
        reading->setVoice(0);
        commands = &reading->commands();
    }
    ~Rig() { commands->shutdown(); }

    void runUntil(const std::function<bool()> &done) { runUntilDone(done); }
    // Delivers the user-interface thread's events until done() holds (checked every millisecond).
    static void runUntilDone(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
    }
    bool idle() { return commands->threads().runningCount() == 0 && !state.isActive(); }

    QObject uiContext;
    UiThreadInvoker invoker{&uiContext};
    ReadingState state;
    SpeechMarkup markup;
    test::FakeEditor editor;
    test::FakeSpeechVoice voice;
    Controls controls;
    Timer timer;
    std::unique_ptr<ReadingService> reading;
    ReadingCommands *commands = nullptr;
};

// Says which parts a benchmark's figures leave to stand-ins, so that no figure passes for one of
// the real program.
inline void standIns(const char *which)
{
    std::printf("stand-ins: %s (the figures depend on them)\n", which);
}

inline double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline int verdict(bool ok)
{
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}

} // namespace velmora::bench
