// The reading thread, run for real on its own thread against the doubles.
#include "ReadingRig.h"

#include "core/GbkText.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace velmora;
using namespace velmora::test;
using Sel = FakeEditor::Selection;

// N1Click starts a reading from the caret on its own thread, and waitIdle lets it finish before
// the results are checked. Positions and lengths are bytes of GBK text, where a Chinese character
// or full-width mark takes two.
TEST(Tts, CaretModeReadsChunkByChunkAndEndsAtTheEnd)
{
    ReadingRig rig(QStringLiteral("你好，世界。"));
    rig.commands->N1Click();
    EXPECT_FALSE(rig.controls.buttonsEnabled);
    ASSERT_TRUE(rig.waitIdle());

    // Each chunk ends with its pause symbol: 你好， is three characters, so bytes 0 to 6, and 世界。
    // follows from byte 6 to 12.
    EXPECT_EQ(rig.editor.highlights, (QList<Sel>{{0, 6}, {6, 6}}));
    // The log holds speech and waits in one sequence, so it also proves the order: a comma is
    // followed by 300 ms and a full stop by 800 ms, each after its own chunk.
    EXPECT_EQ(rig.log.events(), (QStringList{QStringLiteral("speak:你好，"), QStringLiteral("wait:300"),
                                             QStringLiteral("speak:世界。"), QStringLiteral("wait:800")}));
    EXPECT_EQ(rig.editor.selectionStart(), 12);
    EXPECT_EQ(rig.editor.selectionLength(), 0);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
    EXPECT_EQ(rig.controls.enables, 1);
    // No SpeakAsync here: the reading thread stays in the call while a chunk is spoken, so the
    // pause after it starts only when the speech is over.
    for (const auto &s : rig.voice.spoken())
        EXPECT_EQ(s.flags, SpeakPurgeBeforeSpeak);
    EXPECT_EQ(rig.editor.offThreadCalls(), 0) << "the editor is reached only on the user-interface thread";
}

// Without a pause symbol a chunk is bounded by a window of 500 bytes, and these cases probe that
// bound and how blank text is treated. A line break counts as two bytes, so 696 blanks, two breaks
// and 300 tabs make 1000 bytes. In the case of split characters, one letter and 249 characters
// fill 499 bytes; the 250th would need bytes 500 and 501, so it moves to the next chunk, which
// holds the remaining 51.
TEST(Tts, CaretModeWindows)
{
    // 1000 bytes: two whole windows.
    const QString blanks = QString(696, u' ') + QStringLiteral("\n\n") + QString(300, u'\t');
    struct Case {
        const char *what;
        QString text;
        QStringList spoken;
        QStringList waits;
    } cases[] = {
        {"a 500-byte window without a pause symbol is one chunk with no pause", QString(600, u'a'),
         {QString(500, u'a'), QString(100, u'a')}, {}},
        {"a window never splits a character", QStringLiteral("a") + QString(300, u'中'),
         {QStringLiteral("a") + QString(249, u'中'), QString(51, u'中')}, {}},
        {"blank stretches over 500 bytes are skipped", QStringLiteral("你好，") + blanks + QStringLiteral("再见。") + blanks,
         {QStringLiteral("你好，"), QStringLiteral("再见。")}, {QStringLiteral("wait:300"), QStringLiteral("wait:800")}},
        {"blanks of more than a window on the last line do not end the reading before the text after them",
         QStringLiteral("一。\n") + QString(998, u' ') + QStringLiteral("二。"), {QStringLiteral("一。"), QStringLiteral("二。")},
         {QStringLiteral("wait:800"), QStringLiteral("wait:800")}},
        {"a chunk the markup leaves blank is neither spoken nor followed by its pause",
         QStringLiteral("你好，【角色2】"), {QStringLiteral("你好，")}, {QStringLiteral("wait:300")}},
        {"a blank text", QStringLiteral(" \n "), {}, {}},
    };
    for (const Case &c : cases) {
        ReadingRig rig(c.text);
        // The thread is started directly instead of through N1Click, so the state has to be told
        // of the reading first.
        rig.state.beginThreadReading();
        rig.commands->threads().start();
        ASSERT_TRUE(rig.waitIdle()) << c.what;
        EXPECT_EQ(rig.voice.texts(), c.spoken) << c.what;
        EXPECT_EQ(rig.log.waits(), c.waits) << c.what;
        // This holds for the blank text as well: a reading that speaks nothing still moves the
        // caret to the end.
        EXPECT_EQ(rig.editor.selectionStart(), rig.editor.textLength()) << c.what << ": the caret ends at the end";
    }
}

TEST(Tts, CaretModeScrollsWhenAChunkStartsOnAnotherLine)
{
    // A line break belongs to the line it ends, so a chunk that begins with one starts on the line
    // before; the scroll follows one chunk later.
    ReadingRig rig(QStringLiteral("一。\n二。\n三。\n四。"));
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    // Each break is spoken with the chunk after it, not the one before. With two bytes to a break
    // the chunks start at bytes 0, 4, 10 and 16, which lie on the first, first, second and third
    // line.
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("一。"), QStringLiteral("\n二。"), QStringLiteral("\n三。"),
                                              QStringLiteral("\n四。")}));
    EXPECT_EQ(rig.editor.scrolls, 1);
}

TEST(Tts, CaretModeReadsTextTypedAheadOfIt)
{
    ReadingRig rig(QStringLiteral("一，二。"));
    // Holding the voice keeps the reading thread inside its first chunk, so both edits surely land
    // before the second chunk is fetched.
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    // The text becomes 一，二。三。 and then, without bytes 4 and 5, 一，。三。 The reading continues at byte
    // 4, which now holds the lone full stop, and so speaks that as a chunk of its own.
    rig.editor.insertText(rig.editor.textLength(), QStringLiteral("三。"));
    rig.editor.removeText(4, 2); // "二" goes; the reading goes on at the byte after the chunk
    rig.voice.setHold(false);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("一，"), QStringLiteral("。"), QStringLiteral("三。")}));
}

// Unlike caret mode, which fetches text from the editor as it goes, selection mode takes the text
// once at the start. Only the highlights touch the editor afterwards, so they have to cope with a
// text that has changed.
TEST(Tts, SelectionModeReadsASnapshotAndHighlightsInPlace)
{
    ReadingRig rig(QStringLiteral("前言。你好，世界后记"));
    rig.editor.select(6, 10); // 你好，世界: ends in the middle of the line
    rig.voice.setHold(true);
    rig.startSelectionReading();
    ASSERT_TRUE(rig.waitSpoken(1));
    // The whole text is 20 bytes long, so this leaves the editor empty while the first chunk is
    // still being spoken.
    rig.editor.removeText(0, 20); // edits do not change what is read
    rig.voice.setHold(false);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("你好，"), QStringLiteral("世界")}));
    // The selection ends at 世界 without a pause symbol, so only the comma brings a wait.
    EXPECT_EQ(rig.log.waits(), (QStringList{QStringLiteral("wait:300")}));
    // The second chunk began at byte 12 of the old text; in the emptied editor the caret can go no
    // further than 0.
    EXPECT_EQ(rig.editor.caretMoves, (QList<qint64>{6, 0})) << "the second highlight lands where the text now is";
    EXPECT_EQ(rig.editor.focusCalls, 2);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
}

// Caret mode skips blank stretches, but here the three selected spaces are spoken as a chunk. The
// selection covers bytes 0 to 9: six for 你好， and three for the spaces, leaving 后 out.
TEST(Tts, SelectionModeHandsBlankChunksToTheVoice)
{
    ReadingRig rig(QStringLiteral("你好，   后"));
    rig.editor.select(0, 9);
    rig.startSelectionReading();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("你好，"), QStringLiteral("   ")}));
    EXPECT_EQ(rig.editor.highlights.last(), (Sel{6, 3})) << "the last chunk stays highlighted";
    EXPECT_EQ(rig.editor.selectionStart(), 6);
    EXPECT_EQ(rig.editor.selectionLength(), 3);
}

// The symbol ※ stands inside the chunk, yet its 800 ms come before any of the chunk is spoken: it
// does not split 甲乙， in two. The comma's own 300 ms still follow.
TEST(Tts, DelaySymbolWaitsBeforeTheChunkAndIsNotSpoken)
{
    ReadingRig rig(QStringLiteral("甲※乙，"));
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.log.events(), (QStringList{QStringLiteral("wait:800"), QStringLiteral("speak:甲乙，"),
                                             QStringLiteral("wait:300")}));
}

TEST(Tts, MarkupActsOnTheSharedVoice)
{
    ReadingRig rig(QStringLiteral("【语速5】今天，前【语速-3】后。【角色2】说。再说。【角色3】hi。"));
    // The entries belong to roles 1, 2 and 3 in order, and role 1 is left unbound. A binding may
    // be the full voice label, as for role 2, or the bare description, as for role 3.
    rig.markup.applyRoleBindings({QString(), QStringLiteral("男声 粤语 - Chinese (Cantonese)"),
                                  QStringLiteral("english (america)")});
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    const auto spoken = rig.voice.spoken();
    ASSERT_EQ(spoken.size(), 5);
    EXPECT_EQ(spoken[0].text, QStringLiteral("今天，"));
    EXPECT_EQ(spoken[0].rate, 5);
    EXPECT_EQ(spoken[1].text, QStringLiteral("前后。"));
    // The tag stands between 前 and 后, but a chunk is spoken in one call, so its rate holds for the
    // text before the tag too.
    EXPECT_EQ(spoken[1].rate, -3);
    EXPECT_EQ(spoken[2].text, QStringLiteral("說。")) << "the Cantonese role voice gets traditional characters";
    EXPECT_EQ(spoken[2].voiceIndex, 1);
    EXPECT_EQ(spoken[2].rate, -3) << "the rate stays in force";
    EXPECT_EQ(spoken[3].text, QStringLiteral("再說。")) << "the role voice stays for the next chunks";
    EXPECT_EQ(spoken[3].voiceIndex, 1);
    EXPECT_EQ(spoken[4].text, QStringLiteral("hi。"));
    EXPECT_EQ(spoken[4].voiceIndex, 2) << "a binding matches the voice list without regard to case";
    EXPECT_EQ(rig.reading->voice(), 0) << "the roles leave the chosen voice alone";
    EXPECT_EQ(rig.voice.rate(), -3) << "and after the reading";
}

// The tag is matched with regard to case: %Date% becomes the date, while %date% is spoken as
// typed. Format 4 gives month and day, each with two digits.
TEST(Tts, DateIsTheMomentOfTheChunk)
{
    ReadingRig rig(QStringLiteral("今天是%Date%。%date%。"));
    rig.markup.setDateFormat(4);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("今天是04月07日。"), QStringLiteral("%date%。")}));
}

// Whatever ends a reading early, the chunks before the fault stay spoken, the buttons come back
// and the lock is free. A tag at fault is also told, with its line in the text; a failing voice is
// not.
TEST(Tts, FailuresEndTheReadingAndTheEndStepsRun)
{
    struct Case {
        const char *what;
        QString text;
        // The number of the speak call from which the voice fails, or 0 for a voice that works.
        // With 2, 一， is spoken and the call for 二， fails.
        int failFrom;
        QStringList spoken;
        QString told = {}; // what the reading says about the tag that ended it
    } cases[] = {
        {"rate tag without a number", QStringLiteral("你好，【语速】再见。后面。"), 0, {QStringLiteral("你好，")},
         QStringLiteral("第1行的标记“【语速】”无法使用，朗读到此停止。")},
        {"rate tag not a number, second line", QStringLiteral("你好，\n【语速abc】再见。"), 0,
         {QStringLiteral("你好，")}, QStringLiteral("第2行的标记“【语速abc】”无法使用，朗读到此停止。")},
        {"rate tag beyond 32 bits", QStringLiteral("你好，【语速4294967296】再见。"), 0, {QStringLiteral("你好，")},
         QStringLiteral("第1行的标记“【语速4294967296】”无法使用，朗读到此停止。")},
        {"another tag before a role tag", QStringLiteral("你好，\n\n【注】【角色1】说。"), 0,
         {QStringLiteral("你好，")}, QStringLiteral("第3行的标记“【注】”无法使用，朗读到此停止。")},
        {"role tag cut off at the very end", QStringLiteral("你好，【角色"), 0, {QStringLiteral("你好，")},
         QStringLiteral("第1行的标记“【角色…”无法使用，朗读到此停止。")},
        {"the voice fails", QStringLiteral("一，二，三，"), 2, {QStringLiteral("一，")}},
    };
    for (const Case &c : cases) {
        ReadingRig rig(c.text);
        rig.voice.failFromCall(c.failFrom);
        rig.commands->N1Click();
        ASSERT_TRUE(rig.waitIdle()) << c.what;
        EXPECT_EQ(rig.voice.texts(), c.spoken) << c.what;
        EXPECT_EQ(rig.toldMessages(), c.told.isEmpty() ? QStringList() : QStringList{c.told}) << c.what;
        // The cleared marking is checked only where a tag was at fault, not for the failing voice.
        if (!c.told.isEmpty()) {
            EXPECT_EQ(rig.editor.selectionLength(), 0) << c.what << ": the chunk is no longer marked";
        }
        EXPECT_TRUE(rig.controls.buttonsEnabled) << c.what;
        // The attempt is made from the test's thread, so it succeeds only if the reading thread
        // has given the lock up. It is unlocked again at once.
        ASSERT_TRUE(rig.state.readingLock.try_lock()) << c.what << ": the lock is released";
        rig.state.readingLock.unlock();
    }
}

TEST(Tts, ATagAtFaultIsToldInASelectionToo)
{
    ReadingRig rig(QStringLiteral("前言。\n正文，【语速快】后面。"));
    rig.editor.setCaretPosition(8); // "正文，" on the second line onwards
    rig.editor.setSelectionLength(GbkText::bytesOf(QStringLiteral("正文，【语速快】后面。")));
    rig.startSelectionReading();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), QStringList{QStringLiteral("正文，")});
    EXPECT_EQ(rig.toldMessages(), QStringList{QStringLiteral("第2行的标记“【语速快】”无法使用，朗读到此停止。")});
}

TEST(Tts, StopBetweenChunksEndsBeforeTheNextChunk)
{
    ReadingRig rig(QStringLiteral("一，二，三，"));
    // The hold is not lifted in this test: the stop alone has to get the reading thread out of the
    // chunk.
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.commands->SB_stopClick();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), QStringList{QStringLiteral("一，")});
    EXPECT_TRUE(rig.voice.spoken().first().cut) << "Stop cuts the chunk being spoken";
    EXPECT_EQ(rig.editor.highlights.size(), 1) << "nothing further is highlighted";
    EXPECT_EQ(rig.editor.selectionStart(), 0) << "a stopped reading leaves the caret alone";
    EXPECT_EQ(rig.editor.selectionLength(), 0) << "and no chunk selected for the next key to replace";
    EXPECT_EQ(rig.editor.highlightClears, 1);
    EXPECT_TRUE(rig.controls.buttonsEnabled);
}

TEST(Tts, StopCutsAPauseShort)
{
    ReadingRig rig(QStringLiteral("一，二，"));
    // The comma's pause becomes a full minute, so a stop that merely waited for it to run out
    // would miss the two-second limit below by far.
    rig.markup.getdelaystring({{QString(), QStringLiteral("，"), 60'000, true}});
    rig.realWaits = true;
    rig.commands->N1Click();
    // The pause is logged when it begins, so from here on the thread is known to be waiting, not
    // speaking.
    ASSERT_TRUE(waitUntil([&] { return rig.log.waits().size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    rig.commands->SB_stopClick();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(rig.voice.texts(), QStringList{QStringLiteral("一，")});
}

// Both threads exist at once, but the second may not touch the editor or the voice until the first
// is done. Its start position is therefore the caret as the first leaves it, not as it was at the
// click.
TEST(Tts, ASecondReadingWaitsForTheFirst)
{
    ReadingRig rig(QStringLiteral("一，二，"));
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    rig.commands->N1Click(); // the context-menu command stays enabled during a reading
    EXPECT_EQ(rig.commands->threads().runningCount(), 2);
    // This lets only the first chunk go: the hold stays on, so the first reading stops again
    // inside 二， and the highlights can be checked while the second reading is still waiting.
    rig.voice.release();
    ASSERT_TRUE(rig.waitSpoken(2));
    EXPECT_EQ(rig.editor.highlights, (QList<Sel>{{0, 4}, {4, 4}})) << "only the first reading's chunks so far";
    rig.voice.setHold(false);
    rig.voice.release();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("一，"), QStringLiteral("二，")}))
        << "the second reading began at the caret the first one left at the end";
    EXPECT_EQ(rig.editor.highlights.size(), 2) << "the second thread started after the first, at the end";
    EXPECT_TRUE(rig.controls.buttonsEnabled);
    EXPECT_EQ(rig.controls.enables, 1) << "the superseded first reading leaves the buttons to the second";
}

TEST(Tts, ShutdownStopsAndJoinsWhileSpeakingOrWaiting)
{
    for (bool inPause : {false, true}) {
        ReadingRig rig(QStringLiteral("一，二，"));
        rig.markup.getdelaystring({{QString(), QStringLiteral("，"), 60'000, true}});
        rig.realWaits = true;
        // With the hold on, the thread is caught while speaking; without it, the first chunk ends
        // by itself and the thread is caught in the minute-long pause after the comma.
        rig.voice.setHold(!inPause);
        rig.commands->N1Click();
        ASSERT_TRUE(waitUntil([&] { return inPause ? rig.log.waits().size() == 1 : rig.voice.isSpeaking(); }));
        QElapsedTimer clock;
        clock.start();
        // Shutdown must both interrupt the reading and join its thread before it returns, as the
        // count of running threads is checked right after it.
        rig.commands->shutdown();
        EXPECT_LT(clock.elapsed(), 2000) << inPause;
        EXPECT_EQ(rig.commands->threads().runningCount(), 0);
        EXPECT_FALSE(rig.state.isActive());
        rig.commands->N1Click(); // refused once shut down
        EXPECT_EQ(rig.commands->threads().runningCount(), 0);
    }
}

// Wherever between two chunks the stop comes, the next chunk is not spoken.
TEST(Tts, AStopBetweenTwoChunksNeverSpeaksTheNextOne)
{
    struct Case {
        const char *where;
        QString text;
        int stopAtWait; // the pause (in ms) during which the stop comes; 0: in the announcement
    } cases[] = {
        {"in the pause after the first chunk", QStringLiteral("一，二，"), 300},
        {"in the delay before the second chunk", QStringLiteral("一，※二，"), 800},
        {"in an announcement between them", QStringLiteral("一，二，"), 0},
    };
    for (const Case &c : cases) {
        ReadingRig rig(c.text);
        rig.markup.getdelaystring({{QString(), QStringLiteral("，"), 300, true}});
        // The waits end as if the stop came at their last moment: only the guards can tell.
        ReadingState *state = &rig.state;
        // The stop is requested on the state alone, from inside the wait or the announcement, so
        // no speech is cut by it. With the delay symbol the waits are 300 and then 800 ms, and
        // matching on 800 picks the delay before the second chunk.
        if (c.stopAtWait > 0) {
            rig.duringWait = [state, ms = c.stopAtWait](int waited) {
                if (waited == ms)
                    state->requestStop();
            };
        } else {
            rig.voice.onSpeak = [state](const QString &t) {
                if (t == QStringLiteral("十点整"))
                    state->requestStop();
            };
            // The first chunk is held so that the announcement is queued while it is still being
            // spoken and comes between the two chunks. Without the hold the reading could be over
            // before the announcement is made.
            rig.voice.setHold(true);
        }
        rig.commands->N1Click();
        ASSERT_TRUE(rig.waitSpoken(1)) << c.where;
        if (c.stopAtWait == 0) {
            ASSERT_TRUE(rig.interlude.say(QStringLiteral("十点整"), 2)) << c.where;
            rig.voice.setHold(false);
            rig.voice.release();
        }
        ASSERT_TRUE(rig.waitIdle()) << c.where;
        EXPECT_FALSE(rig.voice.texts().contains(QStringLiteral("二，"))) << c.where;
        EXPECT_EQ(rig.voice.texts().first(), QStringLiteral("一，")) << c.where;
    }
}
