// The export's preparations: names from the save dialog, the Cantonese text, the language element
// and the pieces it speaks in.
#include "reading/export/ExportPlan.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

TEST(ExportPlan, StemLosesOnlyASoundEndingOfAnyCase)
{
    // One ending is taken off, so /d/a.mp3.wav keeps its .mp3, and a bare .wav leaves an empty
    // name behind the folder.
    const struct {
        const char *chosen;
        const char *stem;
    } cases[] = {
        {"/d/a.mp3", "/d/a"}, {"/d/a.MP3", "/d/a"}, {"/d/a.Wav", "/d/a"}, {"/d/a", "/d/a"},
        {"/d/a.mp3.wav", "/d/a.mp3"}, {"/d/a.txt", "/d/a.txt"}, {"/d/a.mp3x", "/d/a.mp3x"}, {"/d/.wav", "/d/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(soundFileStem(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.stem)) << c.chosen;
}

TEST(ExportPlan, CantoneseTextLosesItsMarksThenBecomesTraditional)
{
    QString seen;
    // Takes the place of the real conversion. It records its input, which shows that the marks
    // were replaced before it ran, and returns capitals, which show that its result is the one
    // handed back.
    const auto traditional = [&](const QString &s) {
        seen = s;
        return s.toUpper();
    };
    // A full-width mark becomes a space and a comma, a half-width one a comma alone.
    const QString out = prepareForCantonese(u(u"你好。天气好！a;b:c?d!e，f；g：h？"), traditional);
    EXPECT_EQ(seen, u(u"你好 ,天气好 ,a,b,c,d,e ,f ,g ,h ,"));
    EXPECT_EQ(out, seen.toUpper());
}

TEST(ExportPlan, LanguageIdFromTheVoiceOrItsNames)
{
    VoiceInfo mandarin;
    mandarin.languageId = 0x804;
    VoiceInfo unknown;
    // The voice's own language id goes before any name, written as hexadecimal in capitals without
    // leading zeros.
    EXPECT_EQ(exportLanguageId(&mandarin, QStringLiteral("anything")), QStringLiteral("804"));
    VoiceInfo hongKong;
    hongKong.languageId = 0xC04;
    EXPECT_EQ(exportLanguageId(&hongKong, QString()), QStringLiteral("C04"));
    // The table decides when the voice has no language; a later row wins.
    EXPECT_EQ(exportLanguageId(&unknown, QStringLiteral("Microsoft Lili")), QStringLiteral("804"));
    EXPECT_EQ(exportLanguageId(nullptr, QStringLiteral("Hunyee and Mei-Ling")), QStringLiteral("804"));
    EXPECT_EQ(exportLanguageId(nullptr, QStringLiteral("HanHan")), QStringLiteral("404"));
    EXPECT_EQ(exportLanguageId(nullptr, QStringLiteral("Sin-Ji_Full_22kHz")), QStringLiteral("C04"));
    EXPECT_EQ(exportLanguageId(nullptr, QStringLiteral("huihui")), QString()); // letter case counts
    EXPECT_EQ(languagePrefix(QStringLiteral("804")), QStringLiteral("<LANG LANGID=\"804\">"));
    EXPECT_EQ(languagePrefix(QString()), QStringLiteral("<LANG LANGID=\"\">"));
}

TEST(ExportPlan, PiecesEndAtSentencesAndGiveTheTextBack)
{
    const QString sentence = u(u"我们一起去公园散步，看看湖边的风景。");
    // 200 sentences of 18 characters make 3600, so pieces of up to about 1000 can end at a 。; the
    // 2500 x have no mark and must be cut by length. The ending is therefore checked just for
    // pieces that contain a 。.
    const QString text = sentence.repeated(200) + QStringLiteral("\r\n") + QStringLiteral("x").repeated(2500);
    const QStringList pieces = exportPieces(text, 1000);
    EXPECT_EQ(pieces.join(QString()), text);
    ASSERT_GT(pieces.size(), 3);
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].size(), 1001);
        if (pieces[i].contains(u'。')) {
            EXPECT_TRUE(pieces[i].endsWith(u'。') || pieces[i].endsWith(u'\n')) << i;
        }
    }
    // An empty text still gives one piece, an empty one.
    EXPECT_EQ(exportPieces(QString()), QStringList{QString()});
    // A character outside the basic plane is never cut in two.
    const QString wide = QString::fromUtf16(u"𠀀").repeated(600);
    // 𠀀 takes two UTF-16 units, so the odd limit of 101 falls in the middle of a pair; a piece
    // ending in a high surrogate would show that cut.
    for (const QString &p : exportPieces(wide, 101))
        EXPECT_FALSE(p.back().isHighSurrogate());
}
