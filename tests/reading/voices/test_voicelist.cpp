/*
 * Checks how voice descriptions become the labelled entries a user sees, and how such an entry
 * leads back to its voice. buildVoiceLists keeps the descriptions in raw and puts a label before
 * those that contain a name from the table, in shown. roleVoiceOf takes the label off again, and
 * indexOfVoice looks the result up in raw. Both directions rest on a label being exactly 12 bytes
 * in GBK, so the table's line format matters as much as its names.
 */
#include "core/GbkText.h"
#include "reading/voices/VoiceList.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(VoiceList, ShownEntriesUseTheFirstMatchingLine)
{
    const QStringList descriptions{
        QStringLiteral("VW Lily"),
        QStringLiteral("Microsoft Anna - English (United States)"),
        QStringLiteral("Some Other Voice"),
        QStringLiteral("Chinese (Mandarin, latin as Pinyin)"),
        QStringLiteral("Chinese (Cantonese)"),
        QStringLiteral("Wang and Liang"),  // two names: line 9 (Liang) comes before line 10 (Wang)
        QStringLiteral("vw lily"),         // letter case differs: no label
        QStringLiteral("English (America)"),
        QStringLiteral(""),
    };
    // Both lists keep the input order and length, unmatched and empty descriptions included, so
    // one index serves for both.
    const VoiceLists lists = buildVoiceLists(descriptions);
    EXPECT_EQ(lists.raw, descriptions);
    const QStringList expected{
        QStringLiteral("女声 国语 - VW Lily"),
        QStringLiteral("女声 美英 - Microsoft Anna - English (United States)"),
        QStringLiteral("Some Other Voice"),
        QStringLiteral("男声 国语 - Chinese (Mandarin, latin as Pinyin)"),
        QStringLiteral("男声 粤语 - Chinese (Cantonese)"),
        QStringLiteral("男声 国语 - Wang and Liang"),
        QStringLiteral("vw lily"),
        QStringLiteral("English (America)"),
        QStringLiteral(""),
    };
    EXPECT_EQ(lists.shown, expected);
    EXPECT_TRUE(buildVoiceLists({}).shown.isEmpty());
}

TEST(VoiceList, TableLinesKeepTheirFormAndLabelsAreTwelveBytes)
{
    const QStringList &table = friendlyNameTable();
    ASSERT_EQ(table.size(), 29);
    EXPECT_EQ(table.first(), QStringLiteral("女声 国语  =VW Lily"));
    EXPECT_EQ(table[5], QStringLiteral("女声 粤语  =Sin-Ji_Full_22kHz"));
    EXPECT_EQ(table[26], QStringLiteral("女声 日语  =Kyoko"));
    // In GBK a Chinese character takes two bytes: 4 for the gender, a space, 4 for the language
    // and two spaces put "=" at byte 11. In the shown entry " - " takes the place of "  =", so the
    // name starts at byte 12. A name that matched no line would come back bare, at 0, and fail
    // here.
    for (const QString &line : table) {
        const QByteArray bytes = GbkText::encode(line);
        EXPECT_EQ(bytes.mid(10, 2), QByteArray(" =")) << line.toStdString();
        const QString name = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        EXPECT_EQ(GbkText::encode(friendlyEntry(name)).indexOf(GbkText::encode(name)), 12) << line.toStdString();
    }

    // A caller's table: a line without a name never matches (it would match every voice).
    const QStringList custom{QStringLiteral("女声 国语  ="), QStringLiteral("no equals sign"), QStringLiteral("男声 英国  =Bob")};
    // A name matches anywhere in the description: "Bob" is found in "Bobby", and the whole
    // description follows the label.
    EXPECT_EQ(friendlyEntry(QStringLiteral("Bobby"), custom), QStringLiteral("男声 英国 - Bobby"));
    EXPECT_EQ(friendlyEntry(QStringLiteral("Alice"), custom), QStringLiteral("Alice"));
}

TEST(VoiceList, RoleVoiceOfABinding)
{
    // The cut depends on "- " at bytes 10 and 11, not on a known label; without it the binding is
    // only trimmed.
    const struct {
        const char *binding, *voice;
    } cases[] = {
        {"女声 国语 - VW Lily", "VW Lily"},
        {"男声 国语 - Chinese (Mandarin, latin as Pinyin)", "Chinese (Mandarin, latin as Pinyin)"},
        {"Chinese (Cantonese)", "Chinese (Cantonese)"},
        {"  English (America)  ", "English (America)"},
        {"abcdefghij- x ", "x"},        // any 10 bytes then "- "
        {"abcdefghi- x", "abcdefghi- x"}, // "- " one byte early: taken whole
        {"女声 国语 -", "女声 国语 -"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roleVoiceOf(QString::fromUtf8(c.binding)), QString::fromUtf8(c.voice)) << c.binding;

    const QStringList raw{QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese (Cantonese)")};
    const VoiceLists lists = buildVoiceLists(raw);
    // The round trip: a shown entry, stripped of its label, must find its own place in raw.
    for (int i = 0; i < raw.size(); ++i)
        EXPECT_EQ(indexOfVoice(lists.raw, roleVoiceOf(lists.shown[i])), i);
    EXPECT_EQ(indexOfVoice(lists.raw, QStringLiteral("VW Lily")), -1);
}

TEST(VoiceList, SelectedIndexOutsideTheVoicesFallsBackToTheFirstVoice)
{
    // Valid indexes run from 0 to count - 1, so 3 of 3 is already outside and gives 0. With no
    // voices even 0 gives -1.
    const struct {
        int stored, count, selected;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {999, 3, 0}, {-1, 3, 0}, {0, 0, -1}, {999, 0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(selectedVoiceIndex(c.stored, c.count), c.selected) << c.stored << " of " << c.count;
}

TEST(VoiceList, CantoneseVoices)
{
    EXPECT_TRUE(isCantoneseVoice(QStringLiteral("Sin-Ji_Full_22kHz")));
    EXPECT_TRUE(isCantoneseVoice(QStringLiteral("ScanSoft Sin-Ji_Full_22kHz")));
    EXPECT_TRUE(isCantoneseVoice(QStringLiteral("Chinese (Cantonese)")));
    // The comma after "Cantonese" shows that the closing bracket is not needed for a match.
    EXPECT_TRUE(isCantoneseVoice(QStringLiteral("Chinese (Cantonese, latin as Jyutping)")));
    EXPECT_FALSE(isCantoneseVoice(QStringLiteral("Chinese (Mandarin, latin as Pinyin)")));
    EXPECT_FALSE(isCantoneseVoice(QStringLiteral("HunYee")));
    EXPECT_FALSE(isCantoneseVoice(QStringLiteral("chinese (cantonese)")));
}
