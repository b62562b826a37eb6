// The export on its own thread with the real engine and the real encoder: the WAV formats by
// family, MP3 made while the WAV is written, an encoder that is missing, fails, writes nothing or
// hangs, a cancel in the middle and a voice taken back in the middle, each with the user's files of
// the chosen name already there.
#include "audio/Mpg123Decoder.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "core/HeldFiles.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/AudioFormats.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

struct Result {
    bool finished = false;
    int outcome = -1;
    QString file, error;
    int progressCalls = 0;
    int lastPercent = -1;
    bool encoding = false;
};

class SoundExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        voice.setVoice(0); // Mandarin
        QObject::connect(&exporter, &SoundExport::progress, &exporter, [this](int p) {
            ++result.progressCalls;
            result.lastPercent = p;
        }, Qt::DirectConnection);
        QObject::connect(&exporter, &SoundExport::encoding, &exporter, [this] { result.encoding = true; },
                         Qt::DirectConnection);
        QObject::connect(&exporter, &SoundExport::finished, &exporter,
                         [this](int outcome, const QString &file, const QString &error) {
                             result.outcome = outcome;
                             result.file = file;
                             result.error = error;
                             result.finished = true;
                         });
    }

    ExportRequest request(const QString &text, bool mp3, int format = kDefaultAudioFormatIndex)
    {
        ExportRequest r;
        r.text = text;
        r.prefix = languagePrefix(QStringLiteral("804"));
        r.stem = dir.filePath(QStringLiteral("out"));
        r.mp3 = mp3;
        r.formatIndex = format;
        r.lame = findLame();
        return r;
    }

    void run(const ExportRequest &r)
    {
        result = {};
        ASSERT_TRUE(exporter.start(r));
        ASSERT_TRUE(waitUntil([&] { return result.finished; }, 120000));
        exporter.wait();
    }

    // A stand-in encoder: a shell script named lame in a folder of its own.
    QString fakeLame(const QString &name, const QByteArray &body)
    {
        QDir(dir.path()).mkpath(name);
        const QString path = dir.filePath(name + QStringLiteral("/lame"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // Hidden files too: a new file left beside the user's would be one.
    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    void putFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    FakeAudioLibrary audio;
    EspeakVoice voice{audio};
    SoundExport exporter{voice};
    Result result;
};

const char16_t kText[] = u"你好，世界。今天天气很好，我们去公园散步。";

TEST_F(SoundExportTest, EachFormatFamilyIsWrittenAsItsHeaderSays)
{
    // One per width, channel count and rate family, the default among them.
    for (const int index : {0, 7, 19, kDefaultAudioFormatIndex, 29, 35}) {
        SCOPED_TRACE(index);
        run(request(u(kText), false, index));
        ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
        EXPECT_EQ(result.file, dir.filePath(QStringLiteral("out.wav")));
        EXPECT_EQ(result.lastPercent, 100);
        const AudioFormat &f = *audioFormat(index);
        const WavInfo w = readWav(result.file);
        ASSERT_TRUE(w.valid);
        EXPECT_EQ(w.sampleRate, f.sampleRate);
        EXPECT_EQ(w.bits, f.bitsPerSample);
        EXPECT_EQ(w.channels, f.channels);
        EXPECT_EQ(qint64(w.riffSize) + 8, w.fileSize);
        EXPECT_EQ(qint64(w.dataSize) + 44 + (w.dataSize & 1), w.fileSize);
        // The same speech lasts the same whatever the format.
        EXPECT_GT(w.seconds(), 2.0);
        EXPECT_LT(w.seconds(), 8.0);
        EXPECT_GT(rmsOf(w.firstChannel), 0.01);
    }
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("out.wav")});
}

TEST_F(SoundExportTest, Mp3IsEncodedWhileTheWavIsWritten)
{
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    run(request(u(kText).repeated(3), true));
    ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
    EXPECT_TRUE(result.encoding);
    EXPECT_EQ(result.file, dir.filePath(QStringLiteral("out.mp3")));
    QFile mp3(result.file);
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const QByteArray head = mp3.read(3);
    EXPECT_TRUE(head == "ID3" || (quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0));
    // 32 kHz 8-bit mono speech of several seconds: a few kilobytes at lame's default rate.
    EXPECT_GT(mp3.size(), 8000);
    const WavInfo w = readWav(dir.filePath(QStringLiteral("out.wav")));
    ASSERT_TRUE(w.valid); // the WAV stays beside it
    EXPECT_GT(w.seconds(), 6.0);

    // Its information frame makes it play exactly the engine's sound, from the first sample: as
    // long as the 32 kHz WAV at 22,050 Hz, the first word where the WAV has it.
    mp3.seek(0);
    EXPECT_TRUE(readMp3InfoTag(mp3.read(1024)));
    auto decoder = Mpg123Decoder::openFile(result.file);
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->sampleRate(), 22050);
    std::vector<qint16> decoded, block(4096 * size_t(decoder->channels()));
    for (qint64 got; (got = decoder->read(block.data(), 4096)) > 0;) {
        for (qint64 i = 0; i < got; ++i)
            decoded.push_back(block[size_t(i * decoder->channels())]);
    }
    EXPECT_NEAR(double(decoded.size()), double(w.firstChannel.size()) * 22050 / 32000, 2);
    const auto onset = [](const auto &x, double scale) {
        size_t i = 0;
        while (i < x.size() && std::abs(double(x[i]) * scale) < 0.05)
            ++i;
        return double(i);
    };
    EXPECT_NEAR(onset(decoded, 1.0 / 32768), onset(w.firstChannel, 1.0) * 22050 / 32000, 32);
}

TEST_F(SoundExportTest, AFailingEncoderLeavesTheOldMp3AndKeepsTheNewWav)
{
    // The user's files of the chosen name are there before the export.
    const QByteArray oldWav("old wav"), oldMp3("old mp3");
    const struct {
        const char *name;
        QByteArray script; // empty: no encoder at all
        const char *says;
        bool synthesised; // the export got as far as making the sound
    } cases[] = {
        {"missing", {}, "lame", false},
        {"silent", "cat >/dev/null; exit 0", "没有写出文件", true},
        {"refuses", "echo 'Unsupported data format: 0x0001' >&2; exit 3", "Unsupported data format", true},
        {"dies", "head -c 100 >/dev/null; echo 'broken pipe ahead' >&2; exit 1", "broken pipe ahead", true},
        {"writes half", "head -c 3000 >/dev/null; printf 'half' >\"$2\"; exit 1", "错误代码 1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putFile(QStringLiteral("out.wav"), oldWav);
        putFile(QStringLiteral("out.mp3"), oldMp3);
        ExportRequest r = request(u(kText).repeated(4), true);
        r.lame = c.script.isEmpty() ? QString() : fakeLame(QString::fromLatin1(c.name), c.script);
        run(r);
        EXPECT_EQ(result.outcome, SoundExport::Failed);
        EXPECT_TRUE(result.file.isEmpty());
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.says))) << result.error.toStdString();
        EXPECT_EQ(fileBytes(QStringLiteral("out.mp3")), oldMp3);
        if (c.synthesised) {
            // The sound was made: the user keeps it, and is told where it is.
            const WavInfo w = readWav(dir.filePath(QStringLiteral("out.wav")));
            EXPECT_TRUE(w.valid);
            EXPECT_GT(w.seconds(), 8.0);
            EXPECT_TRUE(result.error.contains(dir.filePath(QStringLiteral("out.wav")))) << result.error.toStdString();
        } else {
            EXPECT_EQ(fileBytes(QStringLiteral("out.wav")), oldWav);
        }
        EXPECT_EQ(filesLeft(), (QStringList{QStringLiteral("out.mp3"), QStringLiteral("out.wav")}));
    }
}

TEST_F(SoundExportTest, AHungEncoderIsEndedAndItsCancelIsNotWaitedFor)
{
    // An encoder that takes nothing and ignores SIGTERM.
    const QString hung = fakeLame(QStringLiteral("hung"), "trap '' TERM; exec sleep 600");
    const QString text = u(kText).repeated(6);

    // It is found out by its lack of progress and ended: the export fails, the WAV is kept.
    ExportRequest r = request(text, true);
    r.lame = hung;
    r.encoderStallMs = 1500;
    QElapsedTimer clock;
    clock.start();
    run(r);
    EXPECT_EQ(result.outcome, SoundExport::Failed);
    EXPECT_TRUE(result.error.contains(QStringLiteral("停止了响应"))) << result.error.toStdString();
    EXPECT_TRUE(readWav(dir.filePath(QStringLiteral("out.wav"))).valid);
    EXPECT_LT(clock.elapsed(), 30000);

    // 取消 while it hangs ends it too, within the grace it is given.
    QFile::remove(dir.filePath(QStringLiteral("out.wav")));
    r.encoderStallMs = 600000;
    result = {};
    ASSERT_TRUE(exporter.start(r));
    ASSERT_TRUE(waitUntil([&] { return result.progressCalls > 0; }, 60000));
    waitUntil([] { return false; }, 1000); // the encoder's input is full by now
    clock.restart();
    exporter.cancel();
    ASSERT_TRUE(waitUntil([&] { return result.finished; }, 10000));
    exporter.wait();
    EXPECT_EQ(result.outcome, SoundExport::Cancelled);
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();
}

TEST_F(SoundExportTest, AnMp3WithoutItsWavLeavesTheExistingWavAlone)
{
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    putFile(QStringLiteral("out.wav"), "the user's own recording");
    ExportRequest r = request(u(kText), true);
    r.keepWav = false;
    run(r);
    ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral("out.wav")), QByteArray("the user's own recording"));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.mp3"))).size(), 1000);
    EXPECT_EQ(filesLeft(), (QStringList{QStringLiteral("out.mp3"), QStringLiteral("out.wav")}));
}

TEST_F(SoundExportTest, CancelInTheMiddleLeavesNoFilesAndTheVoiceSpeaksAgain)
{
    const QString text = u(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(200);
    for (const bool mp3 : {false, true}) {
        if (mp3 && findLame().isEmpty())
            continue;
        SCOPED_TRACE(mp3);
        result = {};
        ASSERT_TRUE(exporter.start(request(text, mp3)));
        ASSERT_TRUE(waitUntil([&] { return result.lastPercent > 0; }, 60000));
        exporter.cancel();
        ASSERT_TRUE(waitUntil([&] { return result.finished; }, 10000));
        exporter.wait();
        EXPECT_EQ(result.outcome, SoundExport::Cancelled);
        EXPECT_LT(result.lastPercent, 100);
        EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();
    }
    // What the window does afterwards: the voice goes back to the device and speaks there.
    ASSERT_TRUE(audio.init(-1, 44100));
    voice.reconnect();
    voice.setVoice(0);
    EXPECT_TRUE(voice.speak(u(u"你好。"), SpeakPurgeBeforeSpeak));
    ASSERT_NE(audio.lastPcmLog(), nullptr);
    EXPECT_GT(audio.lastPcmLog()->sampleCount(), 1000u);
}

TEST_F(SoundExportTest, CancelLeavesTheOldFilesOfTheChosenName)
{
    const QString text = u(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(200);
    for (const bool mp3 : {false, true}) {
        if (mp3 && findLame().isEmpty())
            continue;
        SCOPED_TRACE(mp3);
        putFile(QStringLiteral("out.wav"), "old wav");
        putFile(QStringLiteral("out.mp3"), "old mp3");
        result = {};
        ASSERT_TRUE(exporter.start(request(text, mp3)));
        ASSERT_TRUE(waitUntil([&] { return result.lastPercent > 0; }, 60000));
        exporter.cancel();
        ASSERT_TRUE(waitUntil([&] { return result.finished; }, 10000));
        exporter.wait();
        EXPECT_EQ(result.outcome, SoundExport::Cancelled);
        EXPECT_EQ(fileBytes(QStringLiteral("out.wav")), QByteArray("old wav"));
        EXPECT_EQ(fileBytes(QStringLiteral("out.mp3")), QByteArray("old mp3"));
        EXPECT_EQ(filesLeft(), (QStringList{QStringLiteral("out.mp3"), QStringLiteral("out.wav")}));
    }
}

TEST_F(SoundExportTest, AReconnectDuringTheExportEndsItQuietlyAndNothingIsHeard)
{
    // Whoever takes the voice back in the middle of an export (a reconnect closes its file): the
    // rest is neither spoken aloud nor reported as a full disk.
    ASSERT_TRUE(audio.init(-1, 44100));
    putFile(QStringLiteral("out.wav"), "old wav");
    const QString text = u(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(200);
    result = {};
    ASSERT_TRUE(exporter.start(request(text, false)));
    ASSERT_TRUE(waitUntil([&] { return result.lastPercent > 0; }, 60000));
    voice.reconnect();
    ASSERT_TRUE(waitUntil([&] { return result.finished; }, 10000));
    exporter.wait();
    EXPECT_EQ(result.outcome, SoundExport::Cancelled) << result.error.toStdString();
    EXPECT_TRUE(audio.lastPcmLog() == nullptr || audio.lastPcmLog()->sampleCount() == 0) << (audio.lastPcmLog() ? audio.lastPcmLog()->sampleCount() : 0);
    EXPECT_EQ(fileBytes(QStringLiteral("out.wav")), QByteArray("old wav"));
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("out.wav")});
}

TEST_F(SoundExportTest, AFileThatCannotBeMadeFailsAtOnce)
{
    ExportRequest r = request(u(kText), false);
    r.stem = dir.filePath(QStringLiteral("no/such/folder/out"));
    run(r);
    EXPECT_EQ(result.outcome, SoundExport::Failed);
    EXPECT_TRUE(result.error.contains(r.stem)) << result.error.toStdString();
    // One export at a time.
    result = {};
    ASSERT_TRUE(exporter.start(request(u(kText).repeated(20), false)));
    EXPECT_FALSE(exporter.start(request(u(kText), false)));
    ASSERT_TRUE(waitUntil([&] { return result.finished; }, 60000));
    EXPECT_EQ(result.outcome, SoundExport::Done);
}

} // namespace

namespace {

TEST_F(SoundExportTest, LongNamesAreExportedWithTheirSubtitlesAndNothingBeside)
{
    // 70 and 83 characters (the longest a name with its ending may have, 253 bytes): the new
    // files' names are cut inside them.
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    for (const int chars : {70, 83}) {
        for (const bool mp3 : {false, true}) {
            SCOPED_TRACE(testing::Message() << chars << (mp3 ? " mp3" : " wav"));
            const QString stem = QStringLiteral("长").repeated(chars);
            const QStringList endings = mp3 ? QStringList{QStringLiteral(".lrc"), QStringLiteral(".mp3"), QStringLiteral(".srt"), QStringLiteral(".wav")}
                                            : QStringList{QStringLiteral(".lrc"), QStringLiteral(".srt"), QStringLiteral(".wav")};
            for (const QString &ending : endings)
                putFile(stem + ending, "old");
            ExportRequest r = request(u(kText), mp3);
            r.stem = dir.filePath(stem);
            r.subtitles = true;
            run(r);
            ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
            EXPECT_TRUE(readWav(dir.filePath(stem + QStringLiteral(".wav"))).valid);
            if (mp3) {
                const QByteArray bytes = fileBytes(stem + QStringLiteral(".mp3"));
                EXPECT_GT(bytes.size(), 1000);
                EXPECT_TRUE(readMp3InfoTag(bytes.left(1024)));
            }
            EXPECT_TRUE(fileBytes(stem + QStringLiteral(".lrc")).startsWith("[00:00.00]"));
            EXPECT_TRUE(fileBytes(stem + QStringLiteral(".srt")).startsWith("1\n"));
            QStringList expected;
            for (const QString &ending : endings)
                expected << stem + ending;
            QStringList left = filesLeft();
            left.sort();
            EXPECT_EQ(left, expected);
            for (const QString &name : left)
                QFile::remove(dir.filePath(name));
        }
    }
}

} // namespace

namespace {

TEST_F(SoundExportTest, OnAFullDiskTheSoundAndItsSubtitlesStayTogether)
{
    // A short sound with long subtitles: the disk is full only once the subtitles are written.
    // Nothing may replace an old file then, or the old subtitles would describe a new sound.
    FullDisk disk;
    if (!disk.isTmpfs())
        GTEST_SKIP() << "needs a small disk of its own (run as root)";
    const QString stem = disk.file(QStringLiteral("talk"));
    const QStringList endings{QStringLiteral(".lrc"), QStringLiteral(".srt"), QStringLiteral(".wav")};
    for (const QString &ending : endings) {
        QFile f(stem + ending);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old " + ending.toLatin1());
    }
    ExportRequest r = request(u(u"你好。再见。"), false, 0);
    r.stem = stem;
    r.subtitles = true;
    r.lines = exportLines(r.text);
    for (const QString &line : r.lines)
        r.shownLines << line.repeated(40000 / line.size());
    run(r);
    EXPECT_EQ(result.outcome, SoundExport::Failed);
    EXPECT_TRUE(result.error.contains(stem + QStringLiteral(".lrc"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("磁盘已满"))) << result.error.toStdString();
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("talk.lrc"), QStringLiteral("talk.srt"), QStringLiteral("talk.wav")}));
    for (const QString &ending : endings)
        EXPECT_EQ(test::fileBytes(stem + ending), "old " + ending.toLatin1()) << ending.toStdString();

    // With room, all three are replaced.
    r.shownLines = r.lines;
    run(r);
    ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
    EXPECT_TRUE(readWav(stem + QStringLiteral(".wav")).valid);
    EXPECT_TRUE(test::fileBytes(stem + QStringLiteral(".lrc")).startsWith("[00:00.00]"));
}

} // namespace

namespace {

TEST_F(SoundExportTest, AnExportRemovesWhatAKilledOneLeftAndNothingThatIsHeld)
{
    ProgramFolder own; // a temporary folder of its own
    const QString work = TempDir();
    // A killed export's new file beside its target, its encoder's log and its pieces; and the
    // same of an export that is still running (it holds them).
    putFile(QStringLiteral(".out.mp3.Ab12Cd.velmora-new"), "half an mp3");
    QFile::copy(dir.filePath(QStringLiteral(".out.mp3.Ab12Cd.velmora-new")), work + QStringLiteral("lame-Xy34Zw.log"));
    QDir(work).mkpath(QStringLiteral("parallel-Qq56Rr"));
    QFile::copy(dir.filePath(QStringLiteral(".out.mp3.Ab12Cd.velmora-new")), work + QStringLiteral("parallel-Qq56Rr/0.wav"));
    AtomicFile running(dir.filePath(QStringLiteral("other.wav")));
    ASSERT_TRUE(running.open());
    QString log;
    const int held = createWorkFile(work, QStringLiteral("lame-"), QStringLiteral(".log"), &log);
    ASSERT_GE(held, 0);

    run(request(u(u"你好。"), false));
    ASSERT_EQ(result.outcome, SoundExport::Done) << result.error.toStdString();
    QStringList left = filesLeft();
    left.sort();
    EXPECT_EQ(left, (QStringList{QFileInfo(running.temporaryPath()).fileName(), QStringLiteral("out.wav")}));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QFileInfo(log).fileName()});
    ::close(held);
}

} // namespace
