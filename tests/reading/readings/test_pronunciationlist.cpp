// The user's pronunciation list: its lines, its precedence over the table, and the file read
// again when it changes, with bad lines reported once.
#include "ReadingsFixture.h"

#include "reading/readings/MandarinReadings.h"
#include "reading/readings/PronunciationList.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <sys/stat.h>

using namespace velmora;
using namespace velmora::readings;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

TEST(PronunciationList, GoodLinesAreWordsAndBadLinesAreNamed)
{
    const PronunciationList list = PronunciationList::parse(u(
        u"\uFEFF# my names\n"
        u"单田芳\tShan4 tian2 fang1\r\n"
        u"\n"
        u"绿地\tlu:4 di4\n"
        u"女儿\tnü3 er2\n"
        u"银行 yin2 hang2\n"      // 5: no tab
        u"行\thang\n"             // 6: no tone digit
        u"一行人\tyi1 hang2\n"    // 7: three characters, two syllables
        u"ABC\ta1 b2 c3\n"        // 8: not Chinese
        u"\tni3\n"                // 9: no word
        u"单田芳\tshan4 tian2 fang1\n"));
    EXPECT_EQ(*list.find(u(u"单田芳")), (std::vector<std::string>{"shan4", "tian2", "fang1"}));
    EXPECT_EQ(*list.find(u(u"绿地")), (std::vector<std::string>{"lv4", "di4"}));
    EXPECT_EQ(*list.find(u(u"女儿")), (std::vector<std::string>{"nv3", "er2"}));
    EXPECT_EQ(list.find(u(u"银行")), nullptr);
    QList<int> lines;
    for (const PronunciationProblem &p : list.problems())
        lines.append(p.line);
    EXPECT_EQ(lines, (QList<int>{6, 7, 8, 9, 10}));
    const QString message = describeProblems(QStringLiteral("pronunciation.txt"), list.problems());
    EXPECT_TRUE(message.contains(u(u"第 8 行“一行人\tyi1 hang2”：3 个字，却有 2 个音节"))) << message.toStdString();
    EXPECT_TRUE(message.contains(u(u"一行人")));
}

TEST(PronunciationList, UserWordsComeBeforeTheTable)
{
    // 行 read as in 一行人, a name the table does not know, and a word the table reads otherwise.
    const auto reader = test::deliveredReader(u(u"一行人\tyi4 xing2 ren2\n单田芳\tshan4 tian2 fang1\n银行\tyin2 xing2\n"));
    EXPECT_EQ(reader->engineText(u(u"我们一行人去银行")), u(u"我们yi4 xing2 ren2去yin2 xing2"));
    EXPECT_EQ(reader->engineText(u(u"听单田芳说书")), u(u"听shan4 tian2 fang1说书"));
    // The table still reads what the list does not name, with the tone changes.
    EXPECT_EQ(reader->engineText(u(u"不对，重庆")), u(u"bu2对，chong2 qing4"));
    // A user's reading is kept as written, even where a tone would change.
    const auto own = test::deliveredReader(u(u"一个\tyi1 ge4\n"));
    EXPECT_EQ(own->engineText(u(u"一个")), u(u"yi1 ge4"));
}

TEST(PronunciationFile, ReadAgainWhenChangedAndReportedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pronunciation.txt"));
    PronunciationFile file(path);
    EXPECT_TRUE(file.current()->isEmpty()); // no file yet: nothing, and nothing to report

    writeFile(path, u(u"银行\tyin2 xing2\nbad line\n"));
    // Reported before anyone listened: handed over when a reporter comes.
    EXPECT_NE(file.current()->find(u(u"银行")), nullptr);
    QStringList reports;
    file.setReporter([&](const QString &m) { reports.append(m); });
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(u(u"第 2 行"))) << reports[0].toStdString();
    file.current();
    file.current();
    EXPECT_EQ(reports.size(), 1); // the same version is not reported again

    QThread::msleep(20); // a time stamp of its own for the new version
    writeFile(path, u(u"重庆\tzhong4 qing4\nstill bad\n"));
    const auto changed = file.current();
    EXPECT_EQ(changed->find(u(u"银行")), nullptr);
    EXPECT_NE(changed->find(u(u"重庆")), nullptr);
    ASSERT_EQ(reports.size(), 2);

    QFile::remove(path);
    EXPECT_TRUE(file.current()->isEmpty());
    EXPECT_EQ(reports.size(), 2);
}

TEST(MandarinReadings, LoadsOffTheCallerAndFollowsTheList)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("pronunciation.txt"));
    MandarinReadings readings(test::deliveredTablePath(), list);
    readings.preload();
    const auto first = readings.reader();
    ASSERT_NE(first->table(), nullptr) << readings.tableError().toStdString();
    EXPECT_EQ(first->engineText(u(u"银行")), u(u"yin2 hang2"));
    EXPECT_EQ(readings.reader(), first); // nothing changed: the same reader

    writeFile(list, u(u"银行\tyin2 xing2\n"));
    const auto second = readings.reader();
    EXPECT_EQ(second->table(), first->table()); // the table is read once
    EXPECT_EQ(second->engineText(u(u"银行")), u(u"yin2 xing2"));

    MandarinReadings missing(dir.filePath(QStringLiteral("none.txt")), list);
    EXPECT_EQ(missing.reader()->table(), nullptr);
    EXPECT_FALSE(missing.tableError().isEmpty());
    EXPECT_EQ(missing.reader()->engineText(u(u"银行")), u(u"yin2 xing2")); // the list still counts
}

// What lies at the list's name is looked at first: a FIFO would block the reading thread (or the
// window's, which reads the list after the first paint) for good, a device never end, a huge file
// fill the memory. Each is told, and the voice reads on without the list.
TEST(PronunciationFile, AFifoADeviceAFolderOrAHugeFileIsToldAndLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pronunciation.txt"));
    const struct Case {
        const char *what;
        std::function<void()> make;
        const char *reason;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "不是普通文件（而是管道、设备或套接字）"},
        {"/dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "不是普通文件（而是管道、设备或套接字）"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "这是一个文件夹"},
        // Sparse: no disk is used for it.
        {"huge", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("银行\tyin2 xing2\n");
             ASSERT_TRUE(f.resize(qint64(64) << 20));
         }, "文件太大（超过 4 MB）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        PronunciationFile file(path);
        QStringList reports;
        file.setReporter([&](const QString &m) { reports.append(m); });
        std::shared_ptr<const PronunciationList> list;
        {
            const test::AddressSpaceCap cap;
            list = file.current();
        }
        EXPECT_TRUE(list->isEmpty());
        EXPECT_EQ(reports, QStringList{QStringLiteral("无法读取\"%1\"：%2").arg(path, QString::fromUtf8(c.reason))});
        file.current();
        EXPECT_EQ(reports.size(), 1); // told once, not before every text
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }
}

// Two million bad lines: the message names the first few and counts the rest, and what is kept of
// the list stays small, so that the box shows at once.
TEST(PronunciationFile, ManyBadLinesAreCountedAndOnlyTheFirstNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pronunciation.txt"));
    QByteArray text = "银行\tyin2 xing2\n" + QByteArray(200'000, 'z') + '\n';
    text.reserve(4'100'000);
    while (text.size() < 3'999'000)
        text += "x\n";
    const qsizetype bad = 1 + (text.size() - text.indexOf("x\n")) / 2;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    PronunciationFile file(path);
    QStringList reports;
    file.setReporter([&](const QString &m) { reports.append(m); });
    const auto list = file.current();
    ASSERT_NE(list->find(u(u"银行")), nullptr);
    EXPECT_EQ(list->problemCount(), bad);
    ASSERT_EQ(list->problems().size(), PronunciationList::kNamedProblems);
    EXPECT_EQ(list->problems()[0].line, 2);
    EXPECT_EQ(list->problems()[0].text, QString(60, u'z') + u(u"…")); // a line as long as a file is cut
    EXPECT_EQ(list->problems()[4].line, 6);
    ASSERT_EQ(reports.size(), 1);
    const QString &message = reports[0];
    EXPECT_TRUE(message.startsWith(u(u"%1 中有 %2 行读音无法使用，已跳过：").arg(path).arg(bad))) << message.toStdString();
    EXPECT_TRUE(message.contains(u(u"第 6 行“x”：词语和拼音之间缺少制表符")));
    EXPECT_FALSE(message.contains(u(u"第 7 行")));
    EXPECT_TRUE(message.endsWith(u(u"……另有 %1 行无法使用").arg(bad - 5))) << message.toStdString();
    EXPECT_LT(message.size(), 1000);
}
