// The voice guide's logic: which of its six voices the speech layer offers, and its samples, which
// the program carries, the sound layer can decode, and which play one at a time.

#include "audio/AudioDecoder.h"
#include "dialogs/VoiceGuide.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/doubles/FakeAudioLibrary.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

VoiceInfo voice(const char *identifier)
{
    VoiceInfo v;
    v.identifier = QString::fromLatin1(identifier);
    return v;
}

} // namespace

TEST(VoiceGuide, EachRowAsksTheSpeechLayerForItsOwnVoice)
{
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    // The plain Mandarin voice is not one to install: the pinyin voice reads Mandarin.
    const QString unused = QStringLiteral("不用（普通话由拼音语音朗读）");
    EXPECT_EQ(installedMarks({}), (QStringList{no, unused, no, no, no, no}));
    // Both Cantonese voices report the language "yue": the voice file tells them apart.
    EXPECT_EQ(installedMarks({voice("sit/yue-Latn-jyutping"), voice("GMW/EN-US")}),
              (QStringList{no, unused, no, yes, no, yes}));
    const QList<VoiceInfo> all{voice("sit/cmn-Latn-pinyin"), voice("sit/cmn"),  voice("sit/yue"),
                               voice("sit/yue-Latn-jyutping"), voice("sit/hak"), voice("gmw/en-US")};
    EXPECT_EQ(installedMarks(all), QStringList(6, yes));
    EXPECT_FALSE(voiceOffered({voice("sit/cmn-Latn-pinyin")}, QStringLiteral("sit/cmn")));
}

TEST(VoiceGuide, EverySampleIsCarriedAndDecodesAsAShortRecording)
{
    for (int row = 0; row < guideVoices().size(); ++row) {
        SCOPED_TRACE(row);
        const QByteArray image = SamplePlayer::sampleImage(row);
        ASSERT_FALSE(image.isEmpty());
        EXPECT_LT(image.size(), 40 * 1024); // the program stays small
        const auto decoder = openAudioMemory(image);
        ASSERT_TRUE(decoder);
        const double seconds = double(decoder->frames()) / decoder->sampleRate();
        EXPECT_GT(seconds, 1.0);
        EXPECT_LT(seconds, 8.0);
    }
    EXPECT_TRUE(SamplePlayer::sampleImage(6).isEmpty());
}

TEST(VoiceGuide, ASecondSampleStopsTheFirstAndStopFreesIt)
{
    test::FakeAudioLibrary audio;
    audio.init(-1, 44100);
    {
        SamplePlayer player(audio);
        ASSERT_TRUE(player.play(0));
        const AudioHandle first = player.stream();
        ASSERT_NE(audio.stream(first), nullptr);
        EXPECT_TRUE(audio.stream(first)->playing);
        EXPECT_FLOAT_EQ(audio.stream(first)->volume, 0.8f);
        EXPECT_EQ(audio.stream(first)->memory, SamplePlayer::sampleImage(0));

        ASSERT_TRUE(player.play(4));
        EXPECT_TRUE(audio.stream(first)->freed);
        EXPECT_FALSE(audio.stream(first)->playing);
        const AudioHandle second = player.stream();
        EXPECT_TRUE(audio.stream(second)->playing);

        player.stop();
        EXPECT_TRUE(audio.stream(second)->freed);
        EXPECT_EQ(player.stream(), 0u);
        player.stop(); // nothing held: nothing happens

        ASSERT_TRUE(player.play(1));
    }
    // The player's end silences what it played.
    EXPECT_TRUE(audio.lastStream()->freed);
}

TEST(VoiceGuide, TheRealSpeechLayerOffersAllButThePlainMandarinVoice)
{
    // espeak-ng-data as the build machine has it (a dependency of the program).
    test::FakeAudioLibrary audio;
    EspeakVoice speech(audio);
    const QString yes = QStringLiteral("是");
    EXPECT_EQ(installedMarks(speech.voices()),
              (QStringList{yes, QStringLiteral("不用（普通话由拼音语音朗读）"), yes, yes, yes, yes}));
}
