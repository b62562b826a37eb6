// The word being heard, as the reading thread and the voice tell it to the window: each chunk's
// words at their places in the editor, by the frames the device has played, none after Stop.
#include "ReadingRig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

// One character of the fake voice's sound lasts this many frames, so the tests can write a place
// in the sound as a multiple of it: the third character of a chunk starts 2 * kFrames after the
// chunk's own first frame.
constexpr qint64 kFrames = FakeSpeechVoice::kFramesPerCharacter;

// Puts the device's played count where the test wants it, then asks the follower at once, so no
// real sound or timing decides the answer. A mark is a start and a length in the editor's bytes,
// two to a Chinese character; nullopt means no word is marked. A count of -1 stands for a device
// that cannot tell its position.
std::optional<EditorMark> markAt(ReadingRig &rig, qint64 played)
{
    rig.voice.played.store(played);
    return rig.follower.current();
}

} // namespace

TEST(WordFollow, TheMarkFollowsThePlayedFramesChunkByChunk)
{
    // Chunks "第一句。" (bytes 0..8) and "你好【语速3】世界" (bytes 8..): the tag is not spoken and
    // not marked, and the words after it keep their places in the editor.
    ReadingRig rig(QStringLiteral("第一句。你好【语速3】世界"));
    rig.follower.setEnabled(true);
    // Held, the voice stays in the first chunk until release(), so the played count can be moved
    // about freely without the reading going on.
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }, 2000));

    EXPECT_EQ(markAt(rig, -1), std::nullopt) << "the device cannot tell yet";
    // 第|一句 as the readings' table splits it: one mark while both characters of 一句 sound.
    EXPECT_EQ(markAt(rig, 0), (EditorMark{0, 2}));
    EXPECT_EQ(markAt(rig, kFrames - 1), (EditorMark{0, 2}));
    EXPECT_EQ(markAt(rig, kFrames), (EditorMark{2, 4}));
    // 一句 has two characters and so covers the frames from kFrames to 3 * kFrames - 1; this is the
    // last of them, and the next frame belongs to the full stop.
    EXPECT_EQ(markAt(rig, 3 * kFrames - 1), (EditorMark{2, 4})) << "a word stays marked while it sounds";
    EXPECT_EQ(markAt(rig, 3 * kFrames), (EditorMark{6, 2})) << "a pause mark the engine reads is marked too";
    EXPECT_EQ(rig.editor.selectionStart(), 0) << "the mark leaves the chunk's selection alone";
    EXPECT_EQ(rig.editor.selectionLength(), 8);

    // Read before release() lets the second chunk add its own frames: the count sent so far is the
    // frame at which that chunk begins. Frames run on across chunks and do not restart at 0.
    const qint64 second = rig.voice.framesSent();
    rig.voice.release();
    ASSERT_TRUE(rig.waitSpoken(2));
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }, 2000));
    EXPECT_EQ(rig.voice.texts().value(1), QStringLiteral("你好世界"));
    EXPECT_EQ(markAt(rig, second - 1), std::nullopt) << "the first chunk's words are gone with it";
    EXPECT_EQ(markAt(rig, second + kFrames), (EditorMark{8, 4}));
    // The frames count only spoken characters, the mark counts the editor's bytes. 世 is the third
    // character spoken, hence 2 * kFrames. In the editor 你好 ends at 8 + 4 = 12 and the tag takes 9
    // bytes (four wide characters and one digit), which gives 21.
    EXPECT_EQ(markAt(rig, second + 2 * kFrames), (EditorMark{21, 4})) << "世界, after the tag";

    rig.commands->SB_stopClick();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(markAt(rig, second + 3 * kFrames), std::nullopt) << "nothing is marked after Stop";
}

TEST(WordFollow, OffTheVoiceIsNotAskedToFollowWords)
{
    ReadingRig rig(QStringLiteral("你好。"));
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    // The follower was never enabled here, so the voice must not have counted frames for it, even
    // though the chunk was read to its end.
    EXPECT_EQ(rig.voice.framesSent(), 0);
    EXPECT_EQ(markAt(rig, 0), std::nullopt);
}

TEST(WordFollow, SelectionModeMarksAtTheSelectionsPlace)
{
    ReadingRig rig(QStringLiteral("前面的字。读这里"));
    rig.follower.setEnabled(true);
    rig.voice.setHold(true);
    // The five characters before 读 take 10 bytes. The marks must be counted from there, not from
    // the start of the selected text: 读 at 10, 这里 at 12.
    rig.editor.setCaretPosition(10);
    rig.editor.setSelectionLength(8);
    rig.startSelectionReading();
    ASSERT_TRUE(rig.waitSpoken(1));
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }, 2000));
    EXPECT_EQ(markAt(rig, 0), (EditorMark{10, 2}));
    EXPECT_EQ(markAt(rig, kFrames), (EditorMark{12, 4}));
    rig.voice.release();
    ASSERT_TRUE(rig.waitIdle());
}

TEST(PauseAndResume, TheVoiceIsHeldAndTheNextChunkWaitsUntilItGoesOn)
{
    ReadingRig rig(QStringLiteral("你好。世界。"));
    QList<bool> told;
    QObject::connect(rig.reading.get(), &ReadingService::pausedChanged, [&](bool p) { told.append(p); });
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitSpoken(1));
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }, 2000));

    rig.reading->pauseOrResume();
    EXPECT_TRUE(rig.reading->isPaused());
    EXPECT_TRUE(rig.voice.isHeld()) << "the sound is held on the device, not spoken again";
    rig.voice.release(); // the held chunk's sound has all gone to the device
    ASSERT_TRUE(waitUntil([&] { return !rig.voice.isSpeaking(); }, 2000));
    QElapsedTimer t;
    t.start();
    // Gives a wrongly started chunk 200 ms to show itself. Events are processed meanwhile, because
    // a call queued to this thread would otherwise stay undelivered and the checks below would
    // pass without proving anything.
    while (t.elapsed() < 200)
        QCoreApplication::processEvents();
    EXPECT_EQ(rig.voice.texts().size(), 1) << "the next chunk was spoken while paused";
    EXPECT_EQ(rig.editor.highlights.size(), 1) << "the highlight moved on while paused";

    // The hold goes before the resume; otherwise the second chunk would be held in its turn and
    // the reading would not become idle.
    rig.voice.setHold(false);
    rig.reading->pauseOrResume();
    EXPECT_FALSE(rig.voice.isHeld());
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("你好。"), QStringLiteral("世界。")}));
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST(PauseAndResume, StopLetsAHeldReadingGo)
{
    ReadingRig rig(QStringLiteral("你好。世界。"));
    QList<bool> told;
    QObject::connect(rig.reading.get(), &ReadingService::pausedChanged, [&](bool p) { told.append(p); });
    rig.voice.setHold(true);
    rig.commands->N1Click();
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }, 2000));
    rig.reading->pauseOrResume();
    // Stop comes while the reading is still paused, with no resume before it. It has to end the
    // pause itself, or waitIdle() would time out.
    rig.commands->SB_stopClick();
    ASSERT_TRUE(rig.waitIdle());
    // Being idle is not taken as proof that the second signal has come, so the list is waited for
    // before it is compared.
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }, 2000));
    EXPECT_EQ(told, (QList<bool>{true, false}));
    EXPECT_FALSE(rig.reading->isPaused());
    EXPECT_FALSE(rig.state.isPaused());
    EXPECT_FALSE(rig.voice.isHeld());

    // Nothing to hold once nothing reads.
    rig.reading->pauseOrResume();
    EXPECT_FALSE(rig.reading->isPaused());
    EXPECT_FALSE(rig.voice.isHeld());
}

TEST(PauseAndResume, TheNextAndThePreviousChunkAreReadAtOnce)
{
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "selection mode" : "caret mode");
        ReadingRig rig(QStringLiteral("一。二。三。"));
        rig.voice.setHold(true);
        if (selection) {
            rig.editor.setCaretPosition(0);
            // Six characters of two bytes: the whole text, so both modes have the same three
            // chunks to go through.
            rig.editor.setSelectionLength(12);
            rig.startSelectionReading();
        } else {
            rig.commands->N1Click();
        }
        // Both conditions matter: the count shows that the jump has spoken a chunk anew, and
        // isSpeaking() that it is sounding, so the next jump cuts into a chunk and not into the
        // gap between two.
        const auto speaking = [&](int n) {
            return waitUntil([&] { return rig.voice.texts().size() == n && rig.voice.isSpeaking(); }, 2000);
        };
        ASSERT_TRUE(speaking(1));
        rig.reading->previousChunk(); // at the first chunk: it again
        ASSERT_TRUE(speaking(2));
        rig.reading->nextChunk();
        ASSERT_TRUE(speaking(3));
        rig.reading->previousChunk();
        ASSERT_TRUE(speaking(4));
        rig.voice.setHold(false);
        rig.voice.release();
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(rig.voice.texts(), (QStringList{QStringLiteral("一。"), QStringLiteral("一。"), QStringLiteral("二。"),
                                                  QStringLiteral("一。"), QStringLiteral("二。"), QStringLiteral("三。")}));
        // Six chunks were spoken, and the jumps cut the first three. Only the last three, 一。 二。
        // 三。, reached their end, each with its pause.
        EXPECT_EQ(rig.log.waits().size(), 3) << "a chunk cut short has no pause after it";
    }
}
