// The reading service: its voice, rate and volume as the reading thread and the other commands
// see them, and its intents while a reading runs.
#include "ReadingRig.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QSignalSpy>

#include <atomic>

using namespace velmora;
using namespace velmora::test;
using Sel = FakeEditor::Selection;

TEST(ReadingService, ModelTellsItsChangesOnceAndKeepsTheVoiceInTheList)
{
    ReadingRig rig;
    ReadingService &r = *rig.reading;
    QSignalSpy voice(&r, &ReadingService::voiceChanged);
    QSignalSpy rate(&r, &ReadingService::rateChanged);
    QSignalSpy volume(&r, &ReadingService::volumeChanged);

    r.setVoice(1);
    r.setVoice(1);
    EXPECT_EQ(voice.count(), 1);
    EXPECT_EQ(r.voiceDescription(), QStringLiteral("Chinese (Cantonese)"));
    EXPECT_EQ(r.voiceLabel(), QStringLiteral("男声 粤语 - Chinese (Cantonese)"));
    r.setVoice(3); // beyond the list: none
    EXPECT_EQ(r.voice(), -1);
    EXPECT_TRUE(r.voiceLabel().isEmpty());
    EXPECT_EQ(r.indexOfDescription(QStringLiteral("english (AMERICA)")), 2);
    EXPECT_EQ(r.indexOfDescription(QStringLiteral("Klingon")), -1);

    // A shorter list drops a chosen voice it no longer has.
    r.setVoice(2);
    r.setVoiceList({QStringLiteral("A")}, {QStringLiteral("a")});
    EXPECT_EQ(r.voice(), -1);

    r.setRate(4);
    r.setRate(4);
    EXPECT_EQ(rate.count(), 1);
    EXPECT_EQ(rig.voice.rate(), 4);
    // The volume stays the engine's own until it is changed.
    const int engineVolume = rig.voice.volume();
    r.setVolume(r.volume());
    EXPECT_EQ(volume.count(), 0);
    EXPECT_EQ(rig.voice.volume(), engineVolume);
    r.setVolume(30);
    EXPECT_EQ(volume.count(), 1);
    EXPECT_EQ(rig.voice.volume(), 30);
}

TEST(ReadingService, ARateChangeWhileReadingAppliesToTheNextChunk)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    rig.reading->setRate(1);
    rig.voice.setHold(true);
    rig.reading->start();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.reading->setRate(7);
    rig.voice.setHold(false);
    rig.voice.release();
    ASSERT_TRUE(rig.waitIdle());
    const auto spoken = rig.voice.spoken();
    ASSERT_EQ(spoken.size(), 3);
    EXPECT_EQ(spoken[0].rate, 1);
    EXPECT_EQ(spoken[1].rate, 7);
    EXPECT_EQ(spoken[2].rate, 7);
}

TEST(ReadingService, TheReadingTakesTheVoiceChosenWhenItStarts)
{
    ReadingRig rig(QStringLiteral("一，二，"));
    rig.reading->setVoice(2);
    rig.voice.setHold(true);
    rig.reading->start();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.reading->setVoice(0); // chosen meanwhile: for the next reading
    rig.voice.setHold(false);
    rig.voice.release();
    ASSERT_TRUE(rig.waitIdle());
    for (const auto &s : rig.voice.spoken())
        EXPECT_EQ(s.voiceIndex, 2) << s.text.toStdString();
    rig.reading->start();
    ASSERT_TRUE(rig.waitIdle());
    rig.editor.select(0, 0);
    rig.reading->start();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.spoken().last().voiceIndex, 0);
}

TEST(ReadingService, F7WhileReadingStopsThatReadingAndStartsFromTheTop)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    rig.editor.select(4, 0);
    rig.voice.setHold(true);
    rig.reading->start();
    ASSERT_TRUE(rig.waitSpoken(1));
    EXPECT_TRUE(rig.reading->busy());

    rig.reading->readFromTop();
    ASSERT_TRUE(rig.waitSpoken(2));
    rig.voice.setHold(false);
    rig.voice.release();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"二，", u"一，", u"二，", u"三，"}));
    EXPECT_TRUE(rig.voice.spoken().first().cut) << "the running chunk was cut";
    EXPECT_EQ(rig.editor.highlights, (QList<Sel>{{4, 4}, {0, 4}, {4, 4}, {8, 4}}));
    EXPECT_FALSE(rig.reading->busy());
    EXPECT_TRUE(rig.controls.buttonsEnabled);
}

TEST(ReadingService, F9WhileReadingStopsThatReadingAndCyclesTheWholeText)
{
    ReadingRig rig(QStringLiteral("一，二，"));
    rig.editor.select(4, 0);
    rig.controls.cycleCount = 1;
    rig.voice.setHold(true);
    rig.reading->start();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.reading->cycleAll();
    rig.voice.setHold(false);
    rig.voice.release();
    ASSERT_TRUE(waitUntil([&] { return rig.commands->threads().runningCount() == 0; }));
    EXPECT_EQ(rig.voice.texts(), chunks({u"二，"})) << "the stopped reading spoke nothing more";
    EXPECT_TRUE(rig.timer.active);
    rig.commands->readcycledTimer();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"二，", u"一，", u"二，"}));
}

namespace {

// Counts the requests a reading thread hands to the user-interface thread (queued calls to the
// invoker's context).
class RequestCounter final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    std::atomic<int> count{0};
};

} // namespace

// The voice, the rate and the volume come from the service on the reading thread itself: the
// user-interface thread is asked only for the editor's steps and the buttons at the end.
TEST(ReadingService, TheReadingThreadAsksTheWindowForNoSetting)
{
    struct Case {
        const char *mode;
        bool selection;
        int requests; // for three chunks
    } cases[] = {
        // the selection once, a highlight per chunk, the buttons
        {"selection", true, 1 + 3 + 1},
        // a step per chunk (the last one finds the end), the buttons
        {"caret", false, 3 + 1 + 1},
    };
    for (const Case &c : cases) {
        ReadingRig rig(QStringLiteral("一，二，三，"));
        rig.reading->setVoice(1);
        rig.reading->setRate(3);
        RequestCounter counter;
        rig.uiContext.installEventFilter(&counter);
        if (c.selection) {
            rig.editor.select(0, 12);
            rig.reading->useChosenVoice(); // as the commands do before they start a reading
            rig.startSelectionReading();
        } else {
            rig.commands->N1Click();
        }
        ASSERT_TRUE(rig.waitIdle()) << c.mode;
        EXPECT_EQ(rig.voice.texts().size(), 3) << c.mode;
        EXPECT_EQ(counter.count.load(), c.requests) << c.mode;
        EXPECT_EQ(rig.editor.offThreadCalls(), 0) << c.mode;
        for (const auto &s : rig.voice.spoken())
            EXPECT_EQ(s.voiceIndex, 1) << c.mode;
    }
}
