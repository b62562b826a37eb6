// Word documents made by LibreOffice inside the test, converted back to text by the real office
// and by antiword: the text that comes out, the failures that must not pass for empty documents,
// and the work folder and processes that must be gone afterwards.

#include "documents/files/WordConverter.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace velmora;

namespace {

const QString kParagraph = QStringLiteral("第一段：会议将于下午三点在大礼堂举行。Meeting at 3 pm.");

class Conversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        ASSERT_TRUE(QDir().mkpath(workRoot()));
    }

    QString workRoot() const { return folder.file(QStringLiteral("work")); }

    // A document of the given format ("docx", "doc", "odt") with enough text for antiword, which
    // refuses tiny documents.
    QString makeDocument(const QString &format)
    {
        const QString source = folder.file(QStringLiteral("source.txt"));
        QFile f(source);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 12; ++i)
            f.write((kParagraph + QStringLiteral("\n")).toUtf8());
        f.close();
        const QString out = folder.file(QStringLiteral("made"));
        QProcess p;
        p.start(office, {QStringLiteral("-env:UserInstallation=")
                             + QUrl::fromLocalFile(folder.file(QStringLiteral("maker-profile"))).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--infilter=Text (encoded):UTF8"),
                         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out, source});
        EXPECT_TRUE(p.waitForFinished(120'000));
        const QString made = out + QStringLiteral("/source.") + format;
        EXPECT_TRUE(QFileInfo::exists(made)) << p.readAllStandardError().toStdString();
        return made;
    }

    // Processes whose command line names this test's folder.
    int processesInFolder() const
    {
        int n = 0;
        const QByteArray mark = folder.path().toUtf8();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmd(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(mark))
                ++n;
        }
        return n;
    }

    void expectCleanedUp()
    {
        EXPECT_TRUE(QDir(workRoot()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_EQ(processesInFolder(), 0);
    }

    test::ProgramFolder folder;
    QString office;
};

} // namespace

TEST_F(Conversion, OfficeDocumentsComeBackAsTheirText)
{
    WordConverter converter(WordConverterOptions{office, QStringLiteral("/nonexistent"), workRoot(), 120'000});
    for (const QString &format : {QStringLiteral("docx"), QStringLiteral("doc")}) {
        const QString doc = makeDocument(format);
        const QByteArray before = [&] {
            QFile f(doc);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const QString text = converter.convert(doc);
        EXPECT_EQ(text.count(kParagraph), 12) << format.toStdString() << ": " << text.left(200).toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('\r')));
        // The user's document is left exactly as it was, without a lock file beside it.
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_TRUE(QDir(QFileInfo(doc).path()).entryList({QStringLiteral(".~lock*")}, QDir::Files | QDir::Hidden).isEmpty());
        expectCleanedUp();
    }
}

TEST_F(Conversion, AntiwordReadsADocWhereTheOfficeIsMissing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("antiword")).isEmpty())
        GTEST_SKIP() << "antiword is not installed";
    const QString doc = makeDocument(QStringLiteral("doc"));
    WordConverter converter(WordConverterOptions{QStringLiteral("/nonexistent/soffice"), QString(), workRoot(), 60'000});
    EXPECT_FALSE(converter.hasOffice());
    const QString text = converter.convert(doc);
    EXPECT_EQ(text.count(kParagraph), 12) << text.left(200).toStdString();
    expectCleanedUp();

    // A ".docx" is beyond antiword: with no office it fails rather than giving an empty text.
    EXPECT_THROW(converter.convert(makeDocument(QStringLiteral("docx"))), ConversionError);
    expectCleanedUp();
}

TEST_F(Conversion, ADocumentThatGivesNoTextIsAFailure)
{
    WordConverter converter(WordConverterOptions{office, QStringLiteral("/nonexistent"), workRoot(), 120'000});
    const QString broken = folder.file(QStringLiteral("broken.docx"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04 this is no zip archive", 28));
    }
    // The office exits 0 here and writes nothing.
    EXPECT_THROW(converter.convert(broken), ConversionError);
    EXPECT_THROW(converter.convert(folder.file(QStringLiteral("missing.doc"))), ConversionError);
    expectCleanedUp();
}

TEST_F(Conversion, AConversionThatHangsIsEndedWithEverythingItStarted)
{
    // A stand-in office that starts a child and never ends: the time limit, or the caller's
    // cancel, ends both.
    const QString fake = folder.file(QStringLiteral("hanging-office"));
    const QString pidFile = folder.file(QStringLiteral("pids"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nsleep 600 &\necho $! > '%1'\necho $$ >> '%1'\nexec sleep 600\n")
                    .arg(pidFile)
                    .toUtf8());
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString doc = folder.file(QStringLiteral("any.docx"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Killed processes may stay zombies for a moment until their parent collects them.
    const auto alive = [](const QByteArray &pid) {
        QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        return close > 0 && s.mid(close + 2, 1) != "Z";
    };
    const struct {
        const char *what;
        int timeoutMs;
        bool cancel;
        ConversionError::Kind kind;
    } cases[] = {
        {"time limit", 500, false, ConversionError::Kind::TimedOut},
        {"cancelled", 60'000, true, ConversionError::Kind::Cancelled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pidFile);
        WordConverter converter(WordConverterOptions{fake, QStringLiteral("/nonexistent"), workRoot(), c.timeoutMs});
        std::atomic<bool> cancel{false};
        std::thread canceller([&] {
            // Once both processes are there.
            const auto started = [&] {
                QFile f(pidFile);
                return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') == 2;
            };
            if (c.cancel && test::waitUntil(started, 10'000))
                cancel = true;
        });
        try {
            converter.convert(doc, &cancel);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
        canceller.join();
        QFile pids(pidFile);
        ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> started = pids.readAll().trimmed().split('\n');
        ASSERT_EQ(started.size(), 2);
        EXPECT_TRUE(test::waitUntil([&] { return !alive(started.at(0)) && !alive(started.at(1)); }, 3000));
        expectCleanedUp();
    }
}
