// What the listener hears: for each everyday phrase (everyday-phrases.tsv), the engine's phonemes
// of the text it is given must be those of the phrase's everyday pinyin, syllable by syllable.
#include "ReadingsFixture.h"

#include <gtest/gtest.h>

using namespace velmora;


// Phrase texts and their pinyin go through the same phoneme call, so the test compares two outputs
// of the engine and needs no phoneme spellings of its own.
TEST(MandarinPhrases, EngineTextSoundsLikeTheEverydayPinyin)
{
    const auto reader = test::deliveredReader();
    const QList<test::EverydayPhrase> phrases = test::everydayPhrases();
    ASSERT_GE(phrases.size(), 80);
    QStringList given;
    QStringList wanted;
    for (const test::EverydayPhrase &p : phrases) {
        given.append(reader->engineText(p.text));
        wanted.append(p.pinyin);
    }
    const QList<QStringList> heard = test::enginePhonemes(given);
    const QList<QStringList> expected = test::enginePhonemes(wanted);
    // Both size checks must stop the test, because the loop below uses one index for phrases,
    // given, heard and expected.
    ASSERT_EQ(heard.size(), given.size()) << "espeak-ng gave no phonemes";
    ASSERT_EQ(expected.size(), wanted.size());
    int wrong = 0;
    for (qsizetype i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(phrases[i].text.toStdString() + " -> " + given[i].toStdString());
        EXPECT_EQ(heard[i].size(), expected[i].size()) << heard[i].join(u' ').toStdString() << " / "
                                                       << expected[i].join(u' ').toStdString();
        // The shorter length bounds the loop, so a phrase with a missing or extra syllable,
        // already reported above, is still compared as far as both go.
        for (qsizetype k = 0; k < std::min(heard[i].size(), expected[i].size()); ++k) {
            if (heard[i][k] != expected[i][k]) {
                ADD_FAILURE() << "syllable " << k + 1 << ": heard " << heard[i][k].toStdString() << ", wanted "
                              << expected[i][k].toStdString() << " (" << wanted[i].toStdString() << ")";
                // Leaving after the first differing syllable makes this a count of phrases, not of
                // syllables: three wrong syllables in one phrase add 1.
                ++wrong;
                break;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}
