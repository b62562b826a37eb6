// The word table's file form and the split of a run into its most likely words.
#include "reading/readings/MandarinReader.h"
#include "reading/readings/WordTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace velmora::readings;

namespace {

// 一行 (one line, a group) against 行人 (passers-by): the frequencies decide.
const char kTable[] = "# a small table\n"
                      "#total\t1000\n"
                      "一\t1\t100\n"
                      "行\t2\t50\n"
                      "人\t2\t100\n"
                      "银\t2\t5\n"
                      "一行\tyi1 hang2\t2\n"
                      "行人\t=22\t20\n"
                      "银行\tyin2 hang2\t30\n"
                      "broken line without tabs\n"
                      "\tno word\n"
                      "空\t\t3\n"
                      "银行卡\t=224\n";

QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(WordTable, ReadsWordsPrefixesAndTones)
{
    const auto table = WordTable::fromText(QByteArray(kTable));
    EXPECT_EQ(table->wordCount(), 4);
    const WordTable::Entry *bank = table->find(u(u"银行"));
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank->word);
    EXPECT_FALSE(bank->engineReads);
    EXPECT_EQ(table->syllable(*bank, 1), "hang2");
    EXPECT_EQ(table->tone(*bank, 0), '2');
    const WordTable::Entry *card = table->find(u(u"银行卡"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->engineReads);
    EXPECT_EQ(table->tone(*card, 2), '4');
    EXPECT_EQ(table->syllable(*card, 0), "");
    EXPECT_EQ(table->find(u(u"空")), nullptr); // a line without a reading is skipped
    EXPECT_EQ(table->find(u(u"行人行")), nullptr);
    // A word's more frequent sibling costs less.
    EXPECT_LT(table->find(u(u"行人"))->cost, table->find(u(u"一行"))->cost);
}

TEST(WordTable, SplitsByLikelihoodNotLength)
{
    const auto reader = MandarinReader(WordTable::fromText(QByteArray(kTable)), nullptr);
    // 一|行人 is likelier than 一行|人: no misread "hang2" (and 一 changes before 行).
    EXPECT_EQ(reader.engineText(u(u"一行人")), u(u"yi4行人"));
    EXPECT_EQ(reader.engineText(u(u"一行")), u(u"yi4行"));
    // A word without a frequency is a little likelier than its characters apart, no more.
    EXPECT_EQ(reader.engineText(u(u"去银行，银行卡")), u(u"去yin2 hang2，yin2 hang2卡"));
}

TEST(WordTable, MissingFileIsAnErrorAndAnEmptyTableReadsNothing)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(WordTable::load(dir.filePath(QStringLiteral("none.txt")), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    const MandarinReader reader(WordTable::fromText(QByteArray()), nullptr);
    EXPECT_EQ(reader.engineText(u(u"银行")), u(u"银行"));
    const MandarinReader none(nullptr, nullptr);
    EXPECT_EQ(none.engineText(u(u"银行")), u(u"银行"));
}
