// The reading commands and the cycle, on the test's thread, with real reading threads.
#include "ReadingRig.h"

#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace velmora;
using namespace velmora::test;
using Sel = FakeEditor::Selection;

namespace {

using Command = void (ReadingCommands::*)();

// The test below also derives the kind of box from this text: this message comes as a warning, the
// one about the selection as information.
const QString kNoVoice = QStringLiteral("请选择语音引擎!");
const QString kNoSelection = QStringLiteral("请选择所要朗读的内容!");

} // namespace

// Every refusal must leave nothing behind: no thread, no timer, no speech and no disabled buttons.
// The blank-text cases of N1Click and SB_repeat1Click also have no voice, yet expect no message,
// so those commands have to look at the text before the voice.
TEST(ReadingCommands, RefuseWithoutVoiceSelectionOrText)
{
    struct Case {
        const char *what;
        Command command;
        QString text;
        bool select;    // select part of the text first
        bool voice;     // a voice is shown
        QString message; // empty: none
    } cases[] = {
        {"N1Click, no voice", &ReadingCommands::N1Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"ToolButton9Click, no voice", &ReadingCommands::ToolButton9Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"SB_jexuClick, no voice", &ReadingCommands::SB_jexuClick, QStringLiteral("你好。"), false, false, kNoVoice},
        {"N41Click, no voice", &ReadingCommands::N41Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"L1Click, no voice", &ReadingCommands::L1Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"N2Click, no voice", &ReadingCommands::N2Click, QStringLiteral("你好。"), true, false, kNoVoice},
        {"N36Click, no voice", &ReadingCommands::N36Click, QStringLiteral("你好。"), true, false, kNoVoice},
        {"N22Click, no voice", &ReadingCommands::N22Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"SB_repeat1Click, no voice", &ReadingCommands::SB_repeat1Click, QStringLiteral("你好。"), false, false, kNoVoice},
        {"N36Click, no selection", &ReadingCommands::N36Click, QStringLiteral("你好。"), false, true, kNoSelection},
        {"ToolButton13Click, no selection", &ReadingCommands::ToolButton13Click, QStringLiteral("你好。"), false, true, kNoSelection},
        {"N1Click, blank text", &ReadingCommands::N1Click, QStringLiteral(" \n\t"), false, false, {}},
        {"N22Click, blank text", &ReadingCommands::N22Click, QStringLiteral("  "), false, true, {}},
        {"SB_repeat1Click, blank text", &ReadingCommands::SB_repeat1Click, QStringLiteral("  "), false, false, {}},
        {"ToolButton13Click, blank text", &ReadingCommands::ToolButton13Click, QStringLiteral("  "), true, true, {}},
    };
    for (const Case &c : cases) {
        // A new rig for each case keeps the boxes and counters of one command out of the next.
        ReadingRig rig(c.text);
        if (c.select)
            rig.editor.select(0, 2);
        // An index of -1 stands for no voice shown.
        if (!c.voice)
            rig.reading->setVoice(-1);
        (rig.commands->*c.command)();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rig.boxes.shown.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(rig.boxes.shown.size(), 1) << c.what;
            EXPECT_EQ(rig.boxes.shown[0].text, c.message) << c.what;
            EXPECT_EQ(rig.boxes.shown[0].kind, c.message == kNoVoice ? QStringLiteral("warning") : QStringLiteral("information")) << c.what;
        }
        EXPECT_EQ(rig.commands->threads().runningCount(), 0) << c.what;
        EXPECT_FALSE(rig.timer.active) << c.what;
        EXPECT_EQ(rig.voice.speakCount(), 0) << c.what;
        EXPECT_EQ(rig.controls.disables, 0) << c.what;
    }

    // The selection is made before the voice is checked, so it remains even though the command
    // refuses. Lengths are in GBK bytes: three characters of two bytes each give 6.
    ReadingRig rig(QStringLiteral("你好。"));
    rig.reading->setVoice(-1);
    rig.commands->SB_repeat1Click();
    EXPECT_EQ(rig.editor.selectionLength(), 6) << "the tool-bar cycle selects the whole text before it warns";
}

TEST(ReadingCommands, F7DuringAReadingStartsAgainFromTheBeginning)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    // Each numeral with its comma takes 4 bytes, so the caret at 4 stands before "二，".
    rig.editor.select(4, 0);
    // The hold keeps the first chunk in speech, so that the stop surely falls inside a reading.
    rig.voice.setHold(true);
    rig.commands->ToolButton9Click();
    // The reading runs on its own thread. Without this wait the stop could come before anything
    // was spoken, and the leading "二，" expected below would be missing.
    ASSERT_TRUE(rig.waitSpoken(1));

    rig.commands->SB_stopClick(); // F7: Stop, then read from the beginning, in one go
    rig.commands->SB_jexuClick();
    rig.voice.setHold(false);
    ASSERT_TRUE(rig.waitIdle());

    EXPECT_EQ(rig.voice.texts(), chunks({u"二，", u"一，", u"二，", u"三，"}));
    // Pairs of start and length in bytes. The first is from the stopped reading, the other three
    // from the new one; a late move by the old thread would show up as an extra entry.
    EXPECT_EQ(rig.editor.highlights, (QList<Sel>{{4, 4}, {0, 4}, {4, 4}, {8, 4}}))
        << "the stopped reading moved nothing after the stop";
    EXPECT_EQ(rig.editor.selectionStart(), 12);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
    EXPECT_FALSE(rig.state.isActive());
}

TEST(ReadingCommands, NothingStartsWhileASoundFileIsExported)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    // With text selected, the commands that need a selection cannot be refused for lack of one,
    // which would hide whether the export holds them back.
    rig.editor.select(0, 4);
    rig.state.beginExport();
    using Command = void (ReadingCommands::*)();
    const Command starters[] = {&ReadingCommands::N1Click,    &ReadingCommands::ToolButton9Click,
                                &ReadingCommands::SB_jexuClick, &ReadingCommands::N41Click,
                                &ReadingCommands::L1Click,    &ReadingCommands::N2Click,
                                &ReadingCommands::N36Click,   &ReadingCommands::ToolButton13Click,
                                &ReadingCommands::N22Click,   &ReadingCommands::SB_repeat1Click};
    for (Command c : starters)
        (rig.commands->*c)();
    EXPECT_EQ(rig.voice.speakCount(), 0);
    EXPECT_EQ(rig.commands->threads().runningCount(), 0);
    EXPECT_TRUE(rig.controls.buttonsEnabled) << "no command took the buttons away";
    EXPECT_FALSE(rig.timer.active);

    // The counterpart to the checks above: once the export ends, the same rig speaks, so the
    // export alone was the reason for the silence. No wait is needed because L1Click speaks within
    // the call.
    rig.state.endExport();
    rig.commands->L1Click();
    EXPECT_EQ(rig.voice.speakCount(), 1);
}

TEST(ReadingCommands, RepeatedF7LeavesOneWholeReadingFromTheStart)
{
    ReadingRig rig(QStringLiteral("一，二，三，四，五，六，七，八，"));
    // A chunk lasts 2 ms and the waits in the loop have limits from 0 to 6, so the stops land at
    // different points: before the first chunk, inside one or between two.
    rig.voice.setSpeakDurationMs(2);
    for (int i = 0; i < 25; ++i) {
        rig.commands->SB_stopClick();
        rig.commands->SB_jexuClick();
        // The condition is never true, so the wait runs to its limit.
        waitUntil([] { return false; }, i % 7); // let the reading get somewhere, or not
    }
    ASSERT_TRUE(rig.waitIdle(10000));
    const QStringList all = chunks({u"一，", u"二，", u"三，", u"四，", u"五，", u"六，", u"七，", u"八，"});
    const QStringList texts = rig.voice.texts();
    ASSERT_GE(texts.size(), all.size());
    // How many chunks the 24 earlier rounds got out depends on timing, so only the last eight are
    // compared: they must be one complete reading in order, with nothing of an older one mixed in.
    EXPECT_EQ(texts.mid(texts.size() - all.size()), all);
    EXPECT_EQ(rig.editor.selectionStart(), rig.editor.textLength());
    EXPECT_TRUE(rig.controls.buttonsEnabled);
    EXPECT_FALSE(rig.state.isActive());
    // The reading threads must not touch the editor themselves; its calls belong on the test's
    // thread.
    EXPECT_EQ(rig.editor.offThreadCalls(), 0);
}

TEST(ReadingCommands, F9DuringAReadingCyclesTheWholeText)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    rig.controls.cycleCount = 1;
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));

    rig.commands->SB_stopClick();
    rig.commands->N22Click();
    rig.voice.setHold(false);
    // Waits for the threads alone, because the checks that follow concern the state which the
    // armed cycle still holds after the old reading's thread has gone.
    ASSERT_TRUE(waitUntil([&] { return rig.commands->threads().runningCount() == 0; }));
    EXPECT_TRUE(rig.state.isActive()) << "the stopped reading must not end the armed cycle";
    EXPECT_EQ(rig.editor.selectionStart(), 0);
    EXPECT_EQ(rig.editor.selectionLength(), 12) << "the whole-text selection survives the stopped reading";

    // N22Click only arms the cycle; the first tick starts the reading. The tests call the tick by
    // hand, so no real time has to pass.
    rig.commands->readcycledTimer();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"一，", u"一，", u"二，", u"三，"}));
    // With a count of 1 the next tick finds the round done and ends the cycle, without waiting for
    // an interval.
    rig.commands->readcycledTimer();
    EXPECT_FALSE(rig.timer.active);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
}

TEST(ReadingCommands, CycleRepeatsAfterTheIntervalOnTheMonotonicClock)
{
    ReadingRig rig(QStringLiteral("甲，乙。丙"));
    // Ten seconds before midnight, so the 30 s interval crosses into the next day, where a
    // difference between times of day would turn negative.
    rig.clock.setWallClock(QDateTime(QDate(2014, 4, 7), QTime(23, 59, 50)));
    rig.controls.cycleInterval = 30;
    // Eight bytes cover "甲，乙。" and leave "丙" out, so the cycle must keep to the selection and not
    // run on to the end of the text.
    rig.editor.select(0, 8);
    rig.commands->ToolButton13Click();
    EXPECT_TRUE(rig.timer.active);
    EXPECT_TRUE(rig.state.isActive());
    EXPECT_EQ(rig.controls.disables, 0) << "the buttons go at the first tick";
    EXPECT_EQ(rig.commands->threads().runningCount(), 0);

    rig.commands->readcycledTimer();
    EXPECT_EQ(rig.controls.disables, 1);
    EXPECT_EQ(rig.commands->repetitionsStarted(), 1);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"甲，", u"乙。"}));
    EXPECT_EQ(rig.editor.selectionStart(), 4) << "the last chunk stays highlighted";

    rig.clock.setWallClock(QDateTime(QDate(2014, 4, 7), QTime(22, 0, 0))); // the user sets the clock back
    rig.commands->readcycledTimer();
    // The test clock moves only when told to, so exactly 30'000 ms have passed here. The
    // comparison is strict: the repetition starts one millisecond later, at 30'001.
    rig.clock.advance(30'000); // 00:00:20 by the old wall clock: exactly the interval, not more
    rig.commands->readcycledTimer();
    EXPECT_EQ(rig.commands->repetitionsStarted(), 1);
    EXPECT_EQ(rig.voice.speakCount(), 2);

    rig.clock.advance(1);
    rig.commands->readcycledTimer();
    EXPECT_EQ(rig.commands->repetitionsStarted(), 2);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"甲，", u"乙。", u"甲，", u"乙。"}));
    // Entries 0 and 1 are the two chunks of the first round. Entry 2 is the selection put back,
    // which is needed because the first round left only "乙。" selected; entry 3 is the first chunk
    // of the second round.
    EXPECT_EQ(rig.editor.highlights.mid(2, 2), (QList<Sel>{{0, 8}, {0, 4}}))
        << "the selection is restored before the repetition reads it";
    EXPECT_TRUE(rig.timer.active);
    EXPECT_EQ(rig.controls.enables, 0) << "a cycle leaves the buttons to the timer";

    // Two repetitions have now been read, which is the rig's count here, so this tick ends the
    // cycle and gives the buttons back once.
    rig.commands->readcycledTimer();
    EXPECT_FALSE(rig.timer.active);
    EXPECT_EQ(rig.controls.enables, 1);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
}

TEST(ReadingCommands, CycleOfOneRoundEndsAtTheNextTick)
{
    ReadingRig rig(QStringLiteral("一，二。"));
    rig.controls.cycleCount = 1;
    rig.commands->SB_repeat1Click();
    rig.commands->readcycledTimer();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_FALSE(rig.controls.buttonsEnabled);
    // An hour is far beyond the interval, so the absence of a second round comes from the count
    // and not from the time.
    rig.clock.advance(3'600'000);
    rig.commands->readcycledTimer();
    EXPECT_FALSE(rig.timer.active);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
    EXPECT_EQ(rig.voice.texts(), chunks({u"一，", u"二。"}));
}

TEST(ReadingCommands, StopInTheIntervalForgetsTheCycle)
{
    ReadingRig rig(QStringLiteral("一，二。"));
    rig.editor.select(0, 4);
    rig.commands->N36Click();
    rig.commands->readcycledTimer();
    ASSERT_TRUE(rig.waitIdle());
    // The reading is over but the cycle still waits for its next round, so the stop must switch
    // off the timer and enable the buttons itself.
    rig.commands->SB_stopClick();
    EXPECT_FALSE(rig.timer.active);
    EXPECT_TRUE(rig.controls.buttonsEnabled);

    rig.clock.advance(120'000);
    rig.commands->readcycledTimer(); // a tick that was already queued changes nothing
    EXPECT_EQ(rig.voice.texts().size(), 1);

    rig.editor.select(0, 4);
    rig.commands->N36Click();
    // The counter goes back to 0 when the cycle is armed and rises to 1 only at the tick that
    // starts the reading. Keeping the old value would cost the new cycle a round.
    EXPECT_EQ(rig.commands->repetitionsStarted(), 0);
    rig.commands->readcycledTimer();
    EXPECT_EQ(rig.commands->repetitionsStarted(), 1) << "starting again begins with repetition 1";
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"一，", u"一，"}));
}

TEST(ReadingCommands, StopPutsTheShownVoiceAndTheSlidersBack)
{
    // The tags in the text change the rate and voice of the reading, while the shown settings are
    // voice 2, rate 2 and volume 70. Stop must return to those settings, not to what the tags set.
    ReadingRig rig(QStringLiteral("【语速5】【角色1】你好，再见。"));
    // Roles are counted from 1 here, matching the number in the tag.
    rig.markup.setRoleVoice(1, QStringLiteral("Chinese (Cantonese)"));
    rig.reading->setVoice(2);
    rig.reading->setRate(2);
    rig.reading->setVolume(70);
    rig.voice.setHold(true);
    rig.commands->N1Click();
    // Once the chunk is being spoken its tags have been carried out, so the rate of 5 and voice 1
    // can be checked without a race.
    ASSERT_TRUE(rig.waitSpoken(1));
    EXPECT_EQ(rig.voice.rate(), 5);
    EXPECT_EQ(rig.voice.voiceIndex(), 1);

    rig.commands->SB_stopClick();
    EXPECT_EQ(rig.voice.reconnectCount(), 1);
    EXPECT_EQ(rig.voice.rate(), 2);
    EXPECT_EQ(rig.voice.volume(), 70);
    EXPECT_EQ(rig.voice.voiceIndex(), 2);
    // The values are checked again after the thread has ended, since a reading that wound down
    // late could overwrite what the stop restored.
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.rate(), 2) << "the stopped reading does not set a rate again";
}

TEST(ReadingCommands, StopEndsTheReadingAlsoAfterTheCurrentLineCommand)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.commands->L1Click(); // clears threadReading, then refuses because a reading runs
    EXPECT_EQ(rig.voice.speakCount(), 1);
    // The stop must not depend on the threadReading flag, which L1Click has just cleared. If it
    // did, "二，" and "三，" would still be read once the hold is released.
    rig.commands->SB_stopClick();
    rig.voice.setHold(false);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"一，"}));
}

TEST(ReadingCommands, BookmarkIsSavedAndReadFrom)
{
    ReadingRig rig(QStringLiteral("一，二，三，四，"));
    rig.editor.select(8, 0);
    rig.commands->N41Click(); // no saved position: from the caret
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), chunks({u"三，", u"四，"}));
    EXPECT_EQ(rig.controls.disables, 0) << "this command leaves the buttons enabled";

    rig.editor.select(4, 0);
    rig.controls.display = QStringLiteral("   3:5");
    rig.commands->N3Click();
    IniFile ini = IniFile::program();
    EXPECT_EQ(ini.readInteger(QStringLiteral("Position"), QStringLiteral("Lastposi"), -1), 4);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Position"), QStringLiteral("Line"), -1), 2);
    EXPECT_TRUE(rig.boxes.shown.isEmpty());

    // The caret is moved away to show that the saved position wins: reading starts at "二，", byte
    // 4, and not at the beginning.
    rig.editor.select(0, 0);
    rig.commands->N41Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts().mid(2), chunks({u"二，", u"三，", u"四，"}));

    // Before the first key or mouse release the caret display is empty: Lastposi is written, then
    // the line number fails.
    rig.editor.select(12, 0);
    rig.controls.display.clear();
    rig.commands->N3Click();
    EXPECT_EQ(ini.readInteger(QStringLiteral("Position"), QStringLiteral("Lastposi"), -1), 12);
    // Line still has the value of the first save, so after a failed save the two keys can describe
    // different places.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Position"), QStringLiteral("Line"), -1), 2);
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].kind, QStringLiteral("error"));
}

// These two commands hand their text to the voice in one asynchronous call, without a thread,
// chunks, highlights or pauses. Tags are therefore read out as text, and the rate stays at 0
// despite "【语速5】".
TEST(ReadingCommands, CurrentLineAndSelectionAreSpokenAtOnceAsWritten)
{
    ReadingRig rig(QStringLiteral("第一行\n【语速5】第二行，说。\n\n第四行"));
    rig.controls.display = QStringLiteral("   2:3");
    rig.commands->L1Click();
    auto spoken = rig.voice.spoken();
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_EQ(spoken[0].text, QStringLiteral("【语速5】第二行，说。")) << "markup included";
    EXPECT_EQ(spoken[0].flags, SpeakAsync);
    EXPECT_EQ(rig.voice.rate(), 0);
    EXPECT_TRUE(rig.editor.highlights.isEmpty());
    EXPECT_TRUE(rig.log.waits().isEmpty());
    EXPECT_FALSE(rig.state.isThreadReading());
    EXPECT_EQ(rig.commands->threads().runningCount(), 0);

    // A blank line is passed over silently, while an empty display raises an error; that is why
    // just one box is expected after both calls.
    rig.controls.display = QStringLiteral("   3:1"); // a blank line
    rig.commands->L1Click();
    rig.controls.display.clear(); // nothing reported yet: the number fails
    rig.commands->L1Click();
    EXPECT_EQ(rig.voice.speakCount(), 1);
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].kind, QStringLiteral("error"));

    rig.reading->setVoice(1); // Cantonese: traditional characters
    rig.controls.display = QStringLiteral("   2:1");
    rig.commands->L1Click();
    // Six bytes are the three characters of the first line.
    rig.editor.select(0, 6);
    rig.commands->N2Click();
    rig.commands->N2Click(); // a second one queues behind the first
    spoken = rig.voice.spoken();
    ASSERT_EQ(spoken.size(), 4);
    EXPECT_EQ(spoken[1].text, QStringLiteral("【语速5】第二行，說。"));
    EXPECT_EQ(spoken[1].voiceIndex, 1);
    EXPECT_EQ(spoken[2].text, QStringLiteral("第一行"));
    EXPECT_EQ(spoken[3].flags, SpeakAsync);

    // Sets the state directly, without a thread, so the count can only rise if one of the commands
    // ignores it.
    rig.state.beginReading(); // neither speaks during a reading
    rig.commands->L1Click();
    rig.commands->N2Click();
    EXPECT_EQ(rig.voice.speakCount(), 4);
}

// Three of the commands set off the Yue command when a Cantonese voice is shown and three do not,
// yet all must speak traditional characters. The conversion of the chunks may thus not rely on
// that command.
TEST(ReadingCommands, CantoneseVoiceRunsTheYueCommand)
{
    struct Case {
        const char *what;
        Command command;
        int yue;
    } cases[] = {
        {"N41Click", &ReadingCommands::N41Click, 1},     {"N36Click", &ReadingCommands::N36Click, 1},
        {"N22Click", &ReadingCommands::N22Click, 1},     {"ToolButton13Click", &ReadingCommands::ToolButton13Click, 0},
        {"SB_repeat1Click", &ReadingCommands::SB_repeat1Click, 0}, {"N1Click", &ReadingCommands::N1Click, 0},
    };
    for (const Case &c : cases) {
        ReadingRig rig(QStringLiteral("说，"));
        rig.reading->setVoice(1);
        rig.editor.select(0, 4);
        (rig.commands->*c.command)();
        EXPECT_EQ(rig.controls.yue, c.yue) << c.what;
        // Starts the reading for the four commands that only arm a cycle. N41Click and N1Click
        // have already begun theirs, and for them the tick must add nothing.
        rig.commands->readcycledTimer();
        ASSERT_TRUE(rig.waitIdle()) << c.what;
        EXPECT_EQ(rig.voice.texts(), chunks({u"說，"})) << c.what << ": the reading converts each chunk";
    }
}

TEST(ReadingCommands, DefaultsAreSaved)
{
    ReadingRig rig;
    rig.controls.cycleCount = 5;
    rig.controls.cycleInterval = 30;
    rig.commands->SpeedButton5Click();
    IniFile ini = IniFile::program();
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Readtimes"), -1), 5);
    EXPECT_EQ(ini.readInteger(QStringLiteral("System"), QStringLiteral("Intervaltime"), -1), 30);
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    // The blank at the end belongs to the message and is compared too.
    EXPECT_EQ(rig.boxes.shown[0].text, QStringLiteral("参数已设为默认！ "));
    EXPECT_EQ(rig.boxes.shown[0].kind, QStringLiteral("information"));
}

// The line is the number before the colon, with leading blanks skipped and the colon optional.
// Empty or non-numeric text gives no value rather than 0, so callers can tell a failure from a
// line.
TEST(ReadingCommands, CaretDisplayLine)
{
    EXPECT_EQ(ReadingCommands::caretDisplayLine(QStringLiteral("   3:5")), 3);
    EXPECT_EQ(ReadingCommands::caretDisplayLine(QStringLiteral("   12:1")), 12);
    EXPECT_EQ(ReadingCommands::caretDisplayLine(QStringLiteral("   7")), 7);
    EXPECT_FALSE(ReadingCommands::caretDisplayLine(QString()));
    EXPECT_FALSE(ReadingCommands::caretDisplayLine(QStringLiteral("x:1")));
}
