// The hourly announcement on a clock that moves only when the test says: each marked table time is
// announced once when the clock passes it, also when a busy moment delays the tick, and the phrase
// follows the chime from a timer while the event loop goes on.
#include "timeservices/Chime.h"
#include "timeservices/HourlyAnnouncer.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

TellTimeRecord row(int id, const char *time, bool play = true)
{
    return {id, QString::fromLatin1(time), QStringLiteral("报时"), QString(), play};
}

struct Rig {
    explicit Rig(const QDateTime &start, const QList<TellTimeRecord> &rows)
        : clock(start)
    {
        audio.init(-1, 44100);
        mirror.fill(rows);
    }

    int chimes()
    {
        FakeAudioLibrary::Stream *s = audio.lastStream();
        return s ? s->plays : 0;
    }
    // Ticks, then moves the clock on, count times.
    void tick(int count = 1, int stepMs = HourlyAnnouncer::kIntervalMs)
    {
        for (int i = 0; i < count; ++i) {
            announcer.telltimeTimer();
            clock.advance(stepMs);
        }
    }
    bool phrasesDone() { return waitUntil([&] { return announcer.pendingPhrases() == 0; }, 4000); }

    FakeClock clock;
    TellTimeMirror mirror;
    FakeAudioLibrary audio;
    AudioChime chime{audio, QByteArray(100, 'x')};
    QStringList shown;
    QStringList said;
    HourlyAnnouncer announcer{{clock, mirror, [this](const QString &t) { shown.append(t); }, [this] { chime.play(); },
                               [this](const QString &p) { said.append(p); }}};
};

const QDate kMonday(2024, 5, 6);

QDateTime at(int h, int m, int s, int ms = 0, QDate day = kMonday) { return QDateTime(day, QTime(h, m, s, ms)); }

} // namespace

TEST(HourlyAnnouncer, ChimesAtTheTimeAndSpeaksThePhraseOnceWhileTheLoopGoesOn)
{
    Rig rig(at(7, 59, 59, 100), {row(1, "07:30:00"), row(2, "08:00:00"), row(3, "08:30:00")});
    rig.tick(5); // up to 07:59:59.900
    EXPECT_EQ(rig.chimes(), 0);
    rig.tick(1); // 08:00:00.100
    EXPECT_EQ(rig.chimes(), 1);
    EXPECT_EQ(rig.shown.last(), QStringLiteral("2024-05-06 星期一 8:00:00"));
    EXPECT_TRUE(rig.said.isEmpty()); // the chime sounds alone at first

    // The phrase comes from a timer: the event loop runs on while the chime sounds alone.
    QElapsedTimer elapsed;
    elapsed.start();
    int loopTicks = 0;
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] { ++loopTicks; });
    loop.start(50);
    ASSERT_TRUE(waitUntil([&] { return !rig.said.isEmpty(); }, 4000));
    EXPECT_GE(elapsed.elapsed(), HourlyAnnouncer::kPhraseDelayMs - 100);
    EXPECT_GE(loopTicks, 15);
    EXPECT_EQ(rig.said, QStringList{QStringLiteral("现在是北京时间08:00正")});

    // The following ticks, within that second and after it, announce nothing more.
    rig.tick(20);
    EXPECT_EQ(rig.chimes(), 1);
    ASSERT_TRUE(rig.phrasesDone());
    EXPECT_EQ(rig.said.size(), 1);
}

TEST(HourlyAnnouncer, ABusyMomentAcrossTheSecondStillAnnouncesExactlyOnce)
{
    Rig rig(at(7, 59, 59, 900), {row(1, "08:00:00")});
    rig.tick(1, 800); // the user-interface thread is busy from 07:59:59.9 to 08:00:00.7
    rig.tick(1, 0);   // a second tick at the same moment
    rig.tick(10);
    EXPECT_EQ(rig.chimes(), 1);
    ASSERT_TRUE(rig.phrasesDone());
    EXPECT_EQ(rig.said, QStringList{QStringLiteral("现在是北京时间08:00正")});
}

TEST(HourlyAnnouncer, WhatCountsAsPassingATableTime)
{
    const struct Case {
        const char *name;
        QDateTime start;
        QList<TellTimeRecord> rows;
        QList<int> steps; // ms the clock moves before each further tick
        int chimes;
        QStringList said;
    } cases[] = {
        {"an unmarked row", at(7, 59, 59, 500), {row(1, "08:00:00", false)}, {200, 200, 200, 200}, 0, {}},
        {"the first tick within the second", at(8, 0, 0, 300), {row(1, "08:00:00")}, {200, 200}, 1,
         {QStringLiteral("现在是北京时间08:00正")}},
        {"the first tick after the second", at(8, 0, 1, 0), {row(1, "08:00:00")}, {200, 200}, 0, {}},
        {"a gap under five seconds", at(7, 59, 56, 0), {row(1, "08:00:00")}, {4900, 200}, 1,
         {QStringLiteral("现在是北京时间08:00正")}},
        {"a suspend: nothing late", at(7, 59, 58, 0), {row(1, "08:00:00")}, {6000, 200}, 0, {}},
        {"two rows of one time", at(8, 29, 59, 950), {row(1, "08:30:00"), row(2, "08:30:00")}, {200}, 2,
         {QStringLiteral("现在是北京时间08:30"), QStringLiteral("现在是北京时间08:30")}},
        {"midnight", at(23, 59, 59, 900), {row(1, "00:00:00"), row(2, "23:59:58")}, {200, 200}, 1,
         {QStringLiteral("现在是北京时间 零点正")}},
        {"a quarter past midnight: the chime alone", at(0, 14, 59, 900), {row(1, "00:15:00")}, {200}, 1, {}},
        {"a time not written hh:nn:ss", at(7, 59, 59, 900), {row(1, "8:00:00")}, {200, 200}, 0, {}},
    };
    // All at once, so that their phrases are waited for together.
    std::vector<std::unique_ptr<Rig>> rigs;
    for (const Case &c : cases) {
        Rig &rig = *rigs.emplace_back(std::make_unique<Rig>(c.start, c.rows));
        rig.announcer.telltimeTimer();
        for (int step : c.steps) {
            rig.clock.advance(step);
            rig.announcer.telltimeTimer();
        }
        EXPECT_EQ(rig.chimes(), c.chimes) << c.name;
    }
    for (size_t i = 0; i < rigs.size(); ++i) {
        EXPECT_TRUE(rigs[i]->phrasesDone()) << cases[i].name;
        EXPECT_EQ(rigs[i]->said, cases[i].said) << cases[i].name;
    }
}

TEST(HourlyAnnouncer, AnEmptyTableStillShowsTheClock)
{
    Rig rig(at(7, 59, 59, 900), {});
    rig.tick(3);
    EXPECT_EQ(rig.chimes(), 0);
    EXPECT_EQ(rig.shown, (QStringList{QStringLiteral("2024-05-06 星期一 7:59:59"), QStringLiteral("2024-05-06 星期一 8:00:00"),
                                      QStringLiteral("2024-05-06 星期一 8:00:00")}));
}

TEST(HourlyAnnouncer, AFailingVoiceShowsTheStandardErrorBox)
{
    FakeMessageBoxes boxes;
    Rig rig(at(7, 59, 59, 900), {row(1, "08:00:00")});
    HourlyAnnouncer failing{{rig.clock, rig.mirror, {}, {}, [](const QString &) { throw std::runtime_error("no voice"); }}};
    failing.telltimeTimer();
    rig.clock.advance(200);
    failing.telltimeTimer();
    ASSERT_TRUE(waitUntil([&] { return failing.pendingPhrases() == 0; }, 4000));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("no voice"));
}
