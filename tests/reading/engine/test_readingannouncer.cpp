// What the reading tells in words: its start, each pass of a cycle and its end, natural or
// stopped, also when a stop and a new start follow each other at once.

#include "reading/engine/ReadingAnnouncer.h"
#include "tests/reading/engine/ReadingRig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

struct Told {
    explicit Told(ReadingService &reading)
        : announcer(reading)
    {
        QObject::connect(&announcer, &ReadingAnnouncer::announced, [this](const QString &t) { texts.append(t); });
    }
    QStringList settled()
    {
        QCoreApplication::processEvents();
        return texts;
    }
    ReadingAnnouncer announcer;
    QStringList texts;
};

} // namespace

TEST(ReadingAnnouncer, AReadingIsToldAtItsStartAndAtItsEndNaturalOrStopped)
{
    {
        ReadingRig rig(u(u"第一句。第二句。"));
        Told told(*rig.reading);
        rig.commands->ToolButton9Click();
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(told.settled(), (QStringList{u(u"开始朗读"), u(u"朗读完毕")}));
    }
    {
        ReadingRig rig(u(u"第一句。第二句。"));
        Told told(*rig.reading);
        rig.voice.setHold(true);
        rig.commands->ToolButton9Click();
        ASSERT_TRUE(rig.waitSpoken(1));
        rig.commands->SB_stopClick();
        rig.voice.setHold(false);
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(told.settled(), (QStringList{u(u"开始朗读"), u(u"朗读已停止")}));
    }
    {
        // F7 while reading: the stop and the new start come together; the first is still told as
        // stopped, not as finished, and the second ends on its own.
        ReadingRig rig(u(u"第一句。第二句。"));
        Told told(*rig.reading);
        rig.voice.setHold(true);
        rig.commands->ToolButton9Click();
        ASSERT_TRUE(rig.waitSpoken(1));
        rig.reading->readFromTop();
        rig.voice.setHold(false);
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(told.settled(), (QStringList{u(u"开始朗读"), u(u"朗读已停止"), u(u"开始朗读"), u(u"朗读完毕")}));
    }
}

TEST(ReadingAnnouncer, ACycleTellsEachPassAndItsEndOrTheStopBetweenPasses)
{
    for (bool stopBetween : {false, true}) {
        ReadingRig rig(u(u"甲，乙。丙"));
        Told told(*rig.reading);
        rig.controls.cycleCount = 2;
        rig.controls.cycleInterval = 30;
        rig.editor.select(0, 8);
        rig.commands->ToolButton13Click();
        rig.commands->readcycledTimer(); // the first pass
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(told.settled(), (QStringList{u(u"开始循环朗读，共2遍"), u(u"第1遍读完，30秒后读下一遍")}));
        told.texts.clear();
        if (stopBetween) {
            // Nothing reads between the passes, yet the stop ends the cycle and is told.
            rig.commands->SB_stopClick();
            told.announcer.stopAsked();
            EXPECT_EQ(told.settled(), (QStringList{u(u"朗读已停止")}));
            continue;
        }
        rig.clock.advance(30'001);
        rig.commands->readcycledTimer(); // the second pass
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(told.settled(), (QStringList{u(u"循环朗读第2遍，共2遍"), u(u"循环朗读完毕，共读2遍")}));
        // A stop once the cycle is over tells nothing more.
        rig.commands->readcycledTimer();
        told.announcer.stopAsked();
        EXPECT_EQ(told.settled().size(), 2);
    }
}
