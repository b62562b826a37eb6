// The word table's file forms (the text and the binary form made at build time) and the split of
// a run into its most likely words.
#include "ReadingsFixture.h"
#include "reading/readings/MandarinReader.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/readings/TableFile.h"
#include "reading/readings/WordTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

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

// The literal must end in a zero, as u"" literals do: fromUtf16 is given no length and reads up to
// the terminator.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(WordTable, ReadsWordsPrefixesAndTones)
{
    const auto table = WordTable::fromText(QByteArray(kTable));
    // Eight lines of kTable are usable, but only the four longer ones (一行, 行人, 银行, 银行卡) count as
    // words. The single characters are entries too, yet do not add to the count.
    EXPECT_EQ(table->wordCount(), 4);
    const WordTable::Entry *bank = table->find(u(u"银行"));
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank->word);
    // The form of the second column decides this flag: spelled-out pinyin such as "yin2 hang2"
    // means the engine needs help, while "=" and digits mean it reads the word right and only the
    // tones are kept.
    EXPECT_FALSE(bank->engineReads);
    EXPECT_EQ(table->syllable(*bank, 1), "hang2");
    EXPECT_EQ(table->tone(*bank, 0), '2');
    const WordTable::Entry *card = table->find(u(u"银行卡"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->engineReads);
    // "=224" holds one tone digit for each character, so index 2 gives '4'. No pinyin comes with
    // that form, which is why the syllable asked for next is an empty string and not an error.
    EXPECT_EQ(table->tone(*card, 2), '4');
    EXPECT_EQ(table->syllable(*card, 0), "");
    EXPECT_EQ(table->find(u(u"空")), nullptr); // a line without a reading is skipped
    // 行人 is a word, but no line begins with 行人行. A lookup must match the whole key and not settle
    // for the longest part it knows.
    EXPECT_EQ(table->find(u(u"行人行")), nullptr);
    // A word's more frequent sibling costs less.
    EXPECT_LT(table->find(u(u"行人"))->cost, table->find(u(u"一行"))->cost);
}

// The last case mixes both forms of reading. 银行卡 has no frequency and is marked as read right, so
// choosing it would leave three plain characters; the expected yin2 hang2卡 shows that the split
// took 银行 and left 卡, which has no line of its own.
TEST(WordTable, SplitsByLikelihoodNotLength)
{
    // Frequencies over the total of 1000 give 一|行人 0.1 × 0.02 = 0.002 and 一行|人 0.002 × 0.1 =
    // 0.0002, so the first split is ten times likelier.
    const auto reader = MandarinReader(WordTable::fromText(QByteArray(kTable)), nullptr);
    // 一|行人 is likelier than 一行|人: no misread "hang2" (and 一 changes before 行).
    EXPECT_EQ(reader.engineText(u(u"一行人")), u(u"yi4行人"));
    // Even a listed word can lose to its own characters: 一|行 weighs 0.1 × 0.05 = 0.005 against
    // 0.002 for 一行. The 一 then stands alone before a second tone and becomes yi4, where the word
    // would have given yi1 hang2.
    EXPECT_EQ(reader.engineText(u(u"一行")), u(u"yi4行"));
    // A word without a frequency is a little likelier than its characters apart, no more.
    EXPECT_EQ(reader.engineText(u(u"去银行，银行卡")), u(u"去yin2 hang2，yin2 hang2卡"));
}

// A character of one reading that the engine says otherwise when it stands alone carries its
// pinyin in the table, which is handed over only where it stands alone in the split.
TEST(WordTable, ACharacterTheEngineMisreadsAloneGetsItsPinyinWhereItStandsAlone)
{
    const auto table = WordTable::fromText(QByteArray("#total\t1000\n"
                                                      "框\tkuang4\t30\n"
                                                      "方\t1\t50\n"
                                                      "外\t4\t50\n"
                                                      "方框\t=14\t20\n"));
    const WordTable::Entry *frame = table->find(u(u"框"));
    ASSERT_TRUE(frame);
    // A single character follows the same rule as a word: pinyin in its line clears the flag, a
    // bare digit as for 方 sets it.
    EXPECT_FALSE(frame->engineReads);
    EXPECT_EQ(table->syllable(*frame, 0), "kuang4");
    EXPECT_EQ(table->tone(*frame, 0), '4');
    const WordTable::Entry *side = table->find(u(u"方"));
    ASSERT_TRUE(side);
    EXPECT_TRUE(side->engineReads);
    EXPECT_EQ(table->tone(*side, 0), '1');
    QString error;
    // The pinyin of a single character has to survive the binary form as well, or the reading
    // would depend on which form of the table was loaded.
    const auto binary = WordTable::fromBinary(table->toBinary(), &error);
    ASSERT_TRUE(binary) << error.toStdString();
    EXPECT_EQ(binary->syllable(*binary->find(u(u"框")), 0), "kuang4");

    const MandarinReader reader(table, nullptr);
    EXPECT_EQ(reader.engineText(u(u"框外")), u(u"kuang4外"));
    // The word weighs 0.02 against 0.05 × 0.03 = 0.0015 for 方|框, so 框 is not alone in the split
    // and its kuang4 is not handed over.
    EXPECT_EQ(reader.engineText(u(u"方框")), u(u"方框")); // the word the engine reads right
    EXPECT_EQ(reader.engineText(u(u"外方")), u(u"外方"));

    // The delivered table: 框 and 朵 (which the engine says kuāng and with a neutral tone alone),
    // while a character the engine says right stays a character.
    const auto delivered = velmora::test::deliveredReader();
    EXPECT_EQ(delivered->engineText(u(u"不要写在框外")), u(u"bu2要写在kuang4外"));
    // Two rules meet here: 朵 gets its pinyin because it stands alone, and 一 becomes yi4 because
    // duo3 is a third tone.
    EXPECT_EQ(delivered->engineText(u(u"她送我一朵花")), u(u"她送我yi4 duo3花"));
}

// Two everyday words side by side are not read as a rare word of the dictionary made of them (那是
// na4 shi5 "of course", 将就 "make do", 花都 "flower capital"), which the delivered table leaves out.
TEST(WordTable, TwoEverydayWordsSideBySideAreNotARareWordOfThem)
{
    const auto delivered = velmora::test::deliveredReader();
    for (const char16_t *text : {u"那是一段难忘的时光", u"公司将就此事发表声明", u"公园里的花都开了"}) {
        // Only the syllables that would betray the rare words are looked for, so the rest of each
        // sentence may be read differently without failing this test. The text is printed on
        // failure to show which word was taken.
        const QString given = delivered->engineText(u(text));
        EXPECT_FALSE(given.contains(QLatin1StringView("shi5")) || given.contains(QLatin1StringView("jiu5"))
                     || given.contains(QLatin1StringView("du1")))
            << given.toStdString();
    }
}

TEST(WordTable, MissingFileIsAnErrorAndAnEmptyTableReadsNothing)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(WordTable::load(dir.filePath(QStringLiteral("none.txt")), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // An empty table and no table at all are different inputs, and the reader must take both: each
    // leaves the text as it came.
    const MandarinReader reader(WordTable::fromText(QByteArray()), nullptr);
    EXPECT_EQ(reader.engineText(u(u"银行")), u(u"银行"));
    const MandarinReader none(nullptr, nullptr);
    EXPECT_EQ(none.engineText(u(u"银行")), u(u"银行"));
}

namespace {

QByteArray deliveredText()
{
    // A file that cannot be opened gives an empty array, which the caller must check before using
    // it. The text form is needed here, since the test below walks it line by line.
    QFile file(velmora::test::deliveredTablePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WordTableBinary, EveryEntryOfTheTextIsFoundInTheBinaryForm)
{
    const QByteArray text = deliveredText();
    ASSERT_FALSE(text.isEmpty());
    // The text parser serves as the reference: the binary form is built from its result and then
    // compared with it entry by entry.
    const auto parsed = WordTable::fromText(text);
    QString error;
    const auto binary = WordTable::fromBinary(parsed->toBinary(), &error);
    ASSERT_TRUE(binary) << error.toStdString();
    EXPECT_EQ(binary->wordCount(), parsed->wordCount());
    EXPECT_EQ(binary->unknownCost(), parsed->unknownCost());
    int lines = 0;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // This skips comments, lines without a tab (-1) and lines without a word (0). A line with
        // a word but no reading is not skipped, so one in the delivered table would fail the
        // lookup below.
        if (line.isEmpty() || line.startsWith('#') || tab < 1)
            continue;
        const QString key = QString::fromUtf8(line.left(tab));
        const WordTable::Entry *a = parsed->find(key);
        const WordTable::Entry *b = binary->find(key);
        ASSERT_TRUE(a && b) << line.toStdString();
        ++lines;
        // Costs are compared exactly, without a tolerance: a rounded cost could tip the choice
        // between two close splits and make the two forms read differently.
        EXPECT_EQ(b->cost, a->cost);
        EXPECT_EQ(b->engineReads, a->engineReads);
        EXPECT_EQ(b->counted, a->counted);
        for (int i = 0; i < a->length; ++i) {
            ASSERT_EQ(binary->syllable(*b, i), parsed->syllable(*a, i)) << line.toStdString();
            ASSERT_EQ(binary->tone(*b, i), parsed->tone(*a, i)) << line.toStdString();
        }
        // A beginning of a word is found as such.
        if (key.size() > 1) {
            // The shortened key need not be a word itself; it must still have an entry. One UTF-16
            // unit is dropped, not one character as a reader sees it.
            const WordTable::Entry *prefix = binary->find(QStringView(key).left(key.size() - 1));
            ASSERT_TRUE(prefix) << line.toStdString();
        }
    }
    // Guards against a loop that checked nothing, for instance if the filter above skipped nearly
    // every line.
    EXPECT_GT(lines, 100000);
    EXPECT_EQ(binary->find(u(u"银行银行")), nullptr);
}

TEST(WordTableBinary, CutOrDamagedFilesAreRefusedWithAReason)
{
    const QByteArray good = WordTable::fromText(QByteArray(kTable))->toBinary();
    QByteArray flipped = good;
    // One bit is flipped 70 bytes before the end, so the length stays right and a size check
    // cannot find it. The position counts from the end and needs a table of at least 70 bytes.
    flipped[flipped.size() - 70] = char(flipped[flipped.size() - 70] ^ 0x10);
    QByteArray version = good;
    // The 9 has to differ from kBinaryVersion; should the format ever reach that number, this case
    // must take another.
    version[8] = 9;
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() / 2)},
        {"header only", good.left(40)},
        {"one byte changed", flipped},
        {"another version", version},
        {"the text form", QByteArray(kTable)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh string for each case, so that a reason left by the one before cannot pass for
        // this one's.
        QString error;
        EXPECT_EQ(WordTable::fromBinary(c.bytes, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
    // The undamaged bytes must still load and read as the text form does; otherwise the refusals
    // above would prove nothing.
    QString error;
    const auto table = WordTable::fromBinary(good, &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(MandarinReader(table, nullptr).engineText(u(u"去银行，银行卡")), u(u"去yin2 hang2，yin2 hang2卡"));
}

namespace {

// The parts of a binary table, changed by `change`, made into a file again with a right checksum:
// what a file made by something else could hold.
QByteArray remade(const QByteArray &good, const std::function<void(std::vector<QByteArray> &)> &change)
{
    // The count and order must match what WordTable writes. The cases below reach into the parts
    // by number: 1 for records, 2 for entries, 3 for slots, 4 for characters.
    constexpr int kParts = 5; // meta, records, entries, slots, characters
    QString error;
    const auto file = TableFile::fromBytes(good, WordTable::kBinaryMagic, WordTable::kBinaryVersion, kParts, &error);
    // An empty result stands for a file that could not be taken apart. The caller asserts against
    // it, since empty bytes would be refused too, but for the wrong reason.
    if (!file)
        return {};
    std::vector<QByteArray> parts;
    for (int i = 0; i < kParts; ++i)
        parts.push_back(file->part(i).toByteArray());
    // The change has to come before the parts are written out, so that the checksum made by finish
    // covers the changed bytes and the refusal must come from a look at the contents.
    change(parts);
    TableFile::Writer out;
    for (const QByteArray &p : parts)
        out.add(p);
    return out.finish(WordTable::kBinaryMagic, WordTable::kBinaryVersion);
}

} // namespace

TEST(WordTableBinary, AFileWhoseIndexPointsOutsideItIsRefusedThoughItsChecksumIsRight)
{
    const QByteArray good = WordTable::fromText(QByteArray(kTable))->toBinary();
    // Part 2 is a plain array of Entry, so a case can overwrite one field in place and leave the
    // sizes of all parts as they were.
    const auto entry = [](std::vector<QByteArray> &parts) { return reinterpret_cast<WordTable::Entry *>(parts[2].data()); };
    const struct {
        const char *what;
        std::function<void(std::vector<QByteArray> &)> change;
    } cases[] = {
        {"unchanged", [](std::vector<QByteArray> &) {}},
        {"a record beyond the records", [&](auto &parts) { entry(parts)[0].record = quint32(parts[1].size()); }},
        {"a reading running past them", [&](auto &parts) { entry(parts)[1].fieldLength = quint16(parts[1].size()); }},
        {"a key longer than any", [&](auto &parts) { entry(parts)[2].length = 200; }},
        {"a slot naming no entry", [&](auto &parts) {
             // A zero slot is free, so the first used one is sought. Its low 24 bits number the
             // entry from one, as 0x01000001 names the first; setting them all gives 16777215, far
             // beyond this small table. The top byte is left alone.
             auto *slots = reinterpret_cast<quint32 *>(parts[3].data());
             *std::find_if(slots, slots + parts[3].size() / 4, [](quint32 s) { return s != 0; }) |= 0xFFFFFF;
         }},
        {"a character naming no entry", [&](auto &parts) {
             // This part is indexed by UTF-16 code, here 0x94F6. The value put in is the byte size
             // of the entries part, which is above the number of entries because each takes
             // several bytes.
             reinterpret_cast<quint32 *>(parts[4].data())[u'银'] = quint32(parts[2].size());
         }},
        {"no free slot", [&](auto &parts) { // every slot names the first entry: a lookup would never end
             auto *slots = reinterpret_cast<quint32 *>(parts[3].data());
             // The number in every slot is in range, so a bounds check on the slots is not enough:
             // the loader also has to notice that no zero is left.
             std::fill(slots, slots + parts[3].size() / 4, 0x01000001u);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = remade(good, c.change);
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        const auto table = WordTable::fromBinary(bytes, &error);
        // The unchanged case shows that taking a file apart and putting it together again gives a
        // good one, so the other refusals come from the change alone.
        if (std::string_view(c.what) == "unchanged") {
            ASSERT_TRUE(table) << error.toStdString();
            EXPECT_TRUE(table->find(u(u"银行")));
        } else {
            EXPECT_EQ(table, nullptr);
            // The exact text matters: a checksum or version message here would mean that the file
            // was turned away before its index was looked at.
            EXPECT_EQ(error, QStringLiteral("读音表文件的内容不对"));
        }
    }
}

TEST(WordTableBinary, LoadReadsEitherFormAndADamagedFileLeavesTheVoiceReading)
{
    QTemporaryDir dir;
    const QByteArray good = WordTable::fromText(QByteArray(kTable))->toBinary();
    // The file is closed when the lambda returns, so its bytes are on disk before the path is
    // used. EXPECT is used because ASSERT cannot return from a function that gives a value.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1StringView(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QString error;
    const auto mapped = WordTable::load(write("words.bin", good), &error);
    ASSERT_TRUE(mapped) << error.toStdString();
    EXPECT_NE(mapped->find(u(u"银行")), nullptr);
    EXPECT_TRUE(WordTable::load(write("words.txt", QByteArray(kTable)), &error));

    // The program's readings with a cut table: one message, and the text is still read (the
    // user's list and the engine), with no table.
    const QString cut = write("cut.bin", good.left(good.size() - 100));
    const QString list = write("pronunciation.txt", QByteArray("单老师\tshan4 lao3 shi1\n"));
    MandarinReadings readings(cut, list);
    QStringList messages;
    // The reporter is set before the first reader() call, which is what loads the table here, as
    // preload() is not called.
    readings.setProblemReporter([&](const QString &m) { messages.append(m); });
    const auto reader = readings.reader();
    EXPECT_EQ(reader->table(), nullptr);
    EXPECT_EQ(reader->engineText(u(u"单老师好")), u(u"shan4 lao3 shi1好"));
    // The list file is good, so the one message is about the table. It must name both the path and
    // the reason.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(cut)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("不完整"))) << messages[0].toStdString();
    EXPECT_FALSE(readings.tableError().isEmpty());
}

TEST(WordTableBinary, ATableFileThatIsNoTableIsRefusedAsADamagedOneAndTheVoiceReadsOn)
{
    QTemporaryDir dir;
    const QByteArray good = WordTable::fromText(QByteArray(kTable))->toBinary();
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray noise(4096, '\0');
    // A fixed seed makes the noise the same in every run. The unsigned product wraps by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // a few steps.
    quint32 x = 12345;
    for (char &c : noise) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo/mandarin-words.bin"));
    // The folder must exist before mkfifo. It lets the FIFO carry the usual table file name, apart
    // from the other files of this test.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = write(QStringLiteral("huge.bin"), QByteArray());
    // The cast comes before the shift because 3 << 30 does not fit an int. The result is
    // 3221225472 bytes, 3 GiB.
    ASSERT_EQ(truncate(QFile::encodeName(huge).constData(), off_t(3) << 30), 0); // sparse: no disk used
    const auto linked = [&](const char *name, const char *target) {
        const QString at = dir.filePath(QLatin1StringView(name));
        EXPECT_EQ(symlink(target, QFile::encodeName(at).constData()), 0);
        return at;
    };
    // The files are made while this array is filled, before any is loaded. One good word line
    // after noise does not make a table, and the text case replaces its tabs so that no line can
    // have a reading.
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"empty", write(QStringLiteral("empty.bin"), QByteArray())},
        {"shorter than its header", write(QStringLiteral("short.bin"), good.left(20))},
        {"random bytes", write(QStringLiteral("noise.bin"), noise)},
        {"random bytes with a line that reads as a word", write(QStringLiteral("line.bin"), noise + "\n银行\tyin2 hang2\n")},
        {"a text table without one readable line", write(QStringLiteral("words.txt"), noise.left(200).replace('\t', ' '))},
        {"/dev/null", linked("null.bin", "/dev/null")},
        {"/dev/zero", linked("zero.bin", "/dev/zero")},
        {"a FIFO", fifo},
        {"a huge file", huge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own readings object, so a message or table from an earlier path cannot
        // carry over. The empty list path leaves the table as the only source of readings and of
        // messages.
        MandarinReadings readings(c.path, QString());
        QStringList messages;
        readings.setProblemReporter([&](const QString &m) { messages.append(m); });
        const auto reader = readings.reader();
        EXPECT_EQ(reader->table(), nullptr);
        EXPECT_EQ(reader->engineText(u(u"去银行")), u(u"去银行")); // the engine's own readings
        // Exactly one message: silence would hide the loss of the table, and a repeat would
        // trouble the user for each text.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("读音表无法使用（") + c.path)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("读音表文件"))) << messages[0].toStdString();
    }
}

TEST(WordTableBinary, TheWholeChecksumRunsOnceAndAChangedFileIsCheckedAgain)
{
    QTemporaryDir dir;
    const QByteArray good = WordTable::fromText(QByteArray(kTable))->toBinary();
    const QString path = dir.filePath(QStringLiteral("words.bin"));
    // The file does not exist yet; the first successful load creates it and writes one line for
    // the table found whole.
    const QString list = dir.filePath(QStringLiteral("checked"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good);
    }
    QString error;
    ASSERT_TRUE(WordTable::load(path, &error, list)) << error.toStdString();
    QFile listed(list);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    const QByteArray lines = listed.readAll();
    listed.close();
    EXPECT_EQ(lines.count('\n'), 1);
    EXPECT_TRUE(WordTable::load(path, &error, list)); // found in the list: not added again
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    // Equal bytes, not just an equal line count, show that the second load neither added to the
    // list nor rewrote it.
    EXPECT_EQ(listed.readAll(), lines);
    listed.close();

    // A byte changed in place changes the file's change time: the checksum runs again and refuses it.
    const auto damage = [&] {
        // ReadWrite keeps the old bytes, where WriteOnly alone would empty the file. The size
        // therefore stays the same, and it cannot be what gives the change away.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(good.size() - 70);
        file.write(QByteArray(1, char(good[good.size() - 70] ^ 0x10)));
    };
    damage();
    // The list still holds the line from the good version, so a match by path or size alone would
    // let the damaged file through.
    EXPECT_EQ(WordTable::load(path, &error, list), nullptr);
    EXPECT_EQ(error, QStringLiteral("读音表文件已损坏（校验和不符）"));
    // Without a list it is refused as well, and a list that cannot be written changes nothing.
    EXPECT_EQ(WordTable::load(path, &error), nullptr);
    // The folder "none" does not exist, so the list can be neither read nor written. The result
    // must be the checksum's verdict, not an error about the list.
    EXPECT_EQ(WordTable::load(path, &error, dir.filePath(QStringLiteral("none/checked"))), nullptr);
    EXPECT_EQ(error, QStringLiteral("读音表文件已损坏（校验和不符）"));
}

TEST(WordTableBinary, TheProgramsReadingsRememberTheTablesFoundWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mandarin-words.bin"));
    const QString list = dir.filePath(QLatin1StringView(MandarinReadings::kCheckedListFileName));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WordTable::fromText(QByteArray(kTable))->toBinary());
    }
    MandarinReadings readings(path, QString(), QString(), list);
    ASSERT_TRUE(readings.reader()->table());
    // No load is given the list directly here; its existence shows that MandarinReadings passed
    // the path on when reader() loaded the table.
    EXPECT_TRUE(QFileInfo(list).isFile());
}
