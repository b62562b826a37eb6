// Texts spoken in a voice of their own amid a reading (the hourly announcement): between two
// chunks, with the reading going on in its own voice afterwards; at once when nothing is read.
#include "ReadingRig.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kPhrase = QStringLiteral("现在是北京时间08:00正");
constexpr int kReadingVoice = 1;
constexpr int kAnnouncementVoice = 2;

struct Heard {
    QString text;
    int voice;
    bool async;
    bool operator==(const Heard &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Heard &h)
{
    return out << h.text.toStdString() << "/" << h.voice << (h.async ? "/async" : "");
}

std::vector<Heard> heard(const FakeSpeechVoice &voice)
{
    std::vector<Heard> list;
    for (const auto &s : voice.spoken())
        list.push_back({s.text, s.voiceIndex, bool(s.flags & SpeakAsync)});
    return list;
}
} // namespace

TEST(SpeechInterlude, DuringAReadingItComesBetweenTwoChunksAndTheReadingKeepsItsVoice)
{
    ReadingRig rig(QStringLiteral("一，二，三。"));
    rig.reading->setVoice(kReadingVoice);
    rig.voice.setSpeakDurationMs(150);
    rig.commands->N1Click();
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }));
    ASSERT_TRUE(rig.interlude.say(kPhrase, kAnnouncementVoice));
    EXPECT_EQ(rig.interlude.waiting(), 1); // the chunk being spoken is not cut
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(heard(rig.voice), (std::vector<Heard>{{QStringLiteral("一，"), kReadingVoice, false},
                                                    {kPhrase, kAnnouncementVoice, false},
                                                    {QStringLiteral("二，"), kReadingVoice, false},
                                                    {QStringLiteral("三。"), kReadingVoice, false}}));
    EXPECT_EQ(rig.voice.voiceIndex(), kReadingVoice);
}

TEST(SpeechInterlude, ATextThatCameDuringTheLastChunkIsSpokenWhenTheReadingEnds)
{
    ReadingRig rig(QStringLiteral("一。"));
    rig.reading->setVoice(kReadingVoice);
    rig.voice.setSpeakDurationMs(150);
    rig.commands->N1Click();
    ASSERT_TRUE(waitUntil([&] { return rig.voice.isSpeaking(); }));
    rig.interlude.say(kPhrase, kAnnouncementVoice);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(heard(rig.voice), (std::vector<Heard>{{QStringLiteral("一。"), kReadingVoice, false},
                                                    {kPhrase, kAnnouncementVoice, true}}));
    EXPECT_EQ(rig.interlude.waiting(), 0);
}

TEST(SpeechInterlude, WithNoReadingItIsSpokenAtOnceAndAReadingThatFollowsLetsItEnd)
{
    ReadingRig rig(QStringLiteral("一。"));
    rig.voice.setVoice(kReadingVoice);
    ASSERT_TRUE(rig.interlude.say(kPhrase, kAnnouncementVoice));
    EXPECT_EQ(heard(rig.voice), (std::vector<Heard>{{kPhrase, kAnnouncementVoice, true}}));
    EXPECT_EQ(rig.voice.voiceIndex(), kReadingVoice); // the shared voice is left as it was

    // The reading's first chunk would purge it: the reading first waits for the voice to be done.
    const int waitsBefore = rig.voice.waitUntilDoneCount();
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.waitUntilDoneCount(), waitsBefore + 1);
    rig.commands->N1Click();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.voice.waitUntilDoneCount(), waitsBefore + 1) << "only a reading right after it waits";

    // A voice that does not exist fails at once.
    EXPECT_FALSE(rig.interlude.say(kPhrase, 7));
}
