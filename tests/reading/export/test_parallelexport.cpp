// The export spread over worker processes (the built velmora-say in its piece mode), against the
// export in one process: the same sound, quiet joins, MP3 pieces that decode as one file without a
// gap, a cancel that leaves no file and no process, a failing worker; and the subtitles, timed by
// the file's own silence.
#include "audio/Mpg123Decoder.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/SoundExport.h"
#include "reading/export/Subtitles.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

const char16_t kSentences[] = u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。春天来了，花开了，小鸟在树上唱歌！"
                              u"【角色1】你今天去哪里了？我去图书馆借了三本书；明天还要去。";

// Our own children: workers or encoders left behind.
int childProcesses()
{
    int n = 0;
    const QByteArray self = QByteArray::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.value(1) == self && f.value(0) != "Z")
            ++n;
    }
    return n;
}

std::vector<double> decodeMp3(const QString &path, int *rate)
{
    std::vector<double> out;
    auto d = Mpg123Decoder::openFile(path);
    if (!d)
        return out;
    *rate = int(d->sampleRate());
    std::vector<qint16> buffer(4096 * size_t(d->channels()));
    for (;;) {
        const qint64 got = d->read(buffer.data(), 4096);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i)
            out.push_back(buffer[size_t(i * d->channels())] / 32768.0);
    }
    return out;
}

// The loudest sample of the 50 ms that end at a join (and the first 2 ms after it, where a click
// would be): the pause the join cut.
double peakAround(const std::vector<double> &s, qint64 at, int rate)
{
    double peak = 0;
    for (qint64 i = std::max<qint64>(0, at - rate / 20); i < std::min<qint64>(qint64(s.size()), at + rate / 500); ++i)
        peak = std::max(peak, std::abs(s[size_t(i)]));
    return peak;
}

class ParallelExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        voice.setVoice(0);
        QObject::connect(&exporter, &SoundExport::finished, &exporter,
                         [this](int outcome, const QString &, const QString &error) {
                             result = outcome;
                             message = error;
                         });
    }

    ParallelJob job(const QString &text, int format) const
    {
        ParallelJob j;
        j.lines = exportLines(text);
        j.prefix = languagePrefix(QStringLiteral("804"));
        j.formatIndex = format;
        j.worker = buildDir() + QStringLiteral("/velmora-say");
        j.lame = findLame();
        j.jobs = 4;
        return j;
    }

    // The same text through the export in this process.
    void serial(const QString &text, const QString &stem, bool mp3, int format, bool subtitles = false)
    {
        ExportRequest r;
        r.text = text;
        r.prefix = languagePrefix(QStringLiteral("804"));
        r.stem = stem;
        r.mp3 = mp3;
        r.formatIndex = format;
        r.lame = findLame();
        r.subtitles = subtitles;
        result = -1;
        ASSERT_TRUE(exporter.start(r));
        ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 240000));
        exporter.wait();
        ASSERT_EQ(result, SoundExport::Done) << message.toStdString();
    }

    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    ProgramFolder own; // a temporary folder of its own, which the checks for leftovers look at
    QTemporaryDir dir;
    FakeAudioLibrary audio;
    EspeakVoice voice{audio};
    SoundExport exporter{voice};
    int result = -1;
    QString message;
    std::atomic<bool> cancel{false};
};

TEST_F(ParallelExportTest, TheJoinedWavIsTheSerialSoundWithQuietJoins)
{
    const QString text = u(kSentences).repeated(12);
    for (const int format : {18, kDefaultAudioFormatIndex}) {
        SCOPED_TRACE(format);
        serial(text, dir.filePath(QStringLiteral("serial")), false, format);
        AtomicFile wav(dir.filePath(QStringLiteral("parallel.wav")));
        ASSERT_TRUE(wav.open());
        ParallelExport parallel;
        QString error;
        qsizetype lastProgress = 0;
        ASSERT_TRUE(parallel.run(job(text, format), &wav, nullptr, cancel, [&](qsizetype c) { lastProgress = c; }, &error))
            << error.toStdString();
        ASSERT_TRUE(wav.commit());
        EXPECT_EQ(lastProgress, text.size());

        const WavInfo s = readWav(dir.filePath(QStringLiteral("serial.wav")));
        const WavInfo p = readWav(dir.filePath(QStringLiteral("parallel.wav")));
        ASSERT_TRUE(s.valid && p.valid);
        EXPECT_EQ(p.sampleRate, s.sampleRate);
        EXPECT_EQ(p.bits, s.bits);
        EXPECT_EQ(qint64(p.dataSize) + 44 + (p.dataSize & 1), p.fileSize);
        EXPECT_NEAR(p.seconds(), s.seconds(), s.seconds() * 0.01);
        // Every line where the serial file has it, and silence around every join.
        const QList<qsizetype> firsts = exportRuns(exportLines(text), 4 * 3);
        ASSERT_GT(firsts.size(), 3);
        const double scale = double(p.sampleRate) / 22050;
        for (qsizetype k = 1; k < firsts.size(); ++k) {
            const qint64 join = qint64(double(parallel.wavStarts[firsts[k]]) * scale);
            EXPECT_LT(peakAround(p.firstChannel, join, p.sampleRate), 0.02) << "join " << k;
        }
        EXPECT_EQ(parallel.wavStarts.size(), exportLines(text).size());
        EXPECT_TRUE(QFile::remove(dir.filePath(QStringLiteral("parallel.wav"))));
    }
}

TEST_F(ParallelExportTest, Mp3PiecesDecodeAsOneFileWithoutAGap)
{
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    // The MP3 and its WAV from the same workers, as the program's MP3 export makes them.
    const QString text = u(kSentences).repeated(12);
    AtomicFile wav(dir.filePath(QStringLiteral("parallel.wav")));
    AtomicFile mp3(dir.filePath(QStringLiteral("parallel.mp3")));
    ASSERT_TRUE(wav.open() && mp3.open());
    ParallelExport parallel;
    QString error;
    ASSERT_TRUE(parallel.run(job(text, 18), &wav, &mp3, cancel, {}, &error)) << error.toStdString();
    ASSERT_TRUE(wav.commit() && mp3.commit());

    int rate = 0;
    const std::vector<double> decoded = decodeMp3(dir.filePath(QStringLiteral("parallel.mp3")), &rate);
    const WavInfo s = readWav(dir.filePath(QStringLiteral("parallel.wav")));
    ASSERT_TRUE(s.valid);
    ASSERT_EQ(rate, 22050) << "the MP3 is made from the engine's own rate";
    // Its information frame tells the decoder to play exactly the sound: as long as the WAV (the
    // sound as spoken), unless the frames at the joins fell short by more than the last piece's
    // spare silence; each join may move the sound by half a frame.
    const QList<qsizetype> firsts = exportRuns(exportLines(text), 12);
    const double slack = double(firsts.size() * Mp3PieceEncoder::kFrameSamples / 2);
    EXPECT_EQ(qint64(decoded.size()), parallel.mp3Samples);
    EXPECT_NEAR(double(parallel.mp3Samples), double(s.firstChannel.size()), slack);
    // From the sound's first sample: the first word starts where it starts in the WAV.
    const auto onset = [](const std::vector<double> &x) {
        return qint64(std::find_if(x.begin(), x.end(), [](double v) { return std::abs(v) > 0.05; }) - x.begin());
    };
    EXPECT_NEAR(double(onset(decoded)), double(onset(s.firstChannel)), 32);
    for (qsizetype k = 1; k < firsts.size(); ++k) {
        // Each run starts where the WAV has it, so no pause grew or shrank at a join beyond half
        // a frame; and the join is quiet.
        const qint64 join = parallel.mp3Starts[firsts[k]];
        EXPECT_NEAR(double(join), double(parallel.wavStarts[firsts[k]]), slack);
        EXPECT_LT(peakAround(decoded, join, rate), 0.02) << "join " << k;
    }
    // The information frame reads back with the file's own frame and byte counts.
    QFile file(dir.filePath(QStringLiteral("parallel.mp3")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::optional<Mp3InfoTag> tag = readMp3InfoTag(bytes);
    ASSERT_TRUE(tag);
    const int infoBytes = mp3InfoFrameBytes(bytes.left(4));
    Mp3FrameScanner sound;
    sound.feed(bytes.constData() + infoBytes, bytes.size() - infoBytes);
    ASSERT_TRUE(sound.ok());
    EXPECT_EQ(tag->frames, sound.frames());
    EXPECT_EQ(tag->bytes, bytes.size());
    EXPECT_EQ(tag->musicCrc, sound.crc());
    EXPECT_EQ(tag->delay, Mp3PieceEncoder::kEncoderDelaySamples);
    EXPECT_EQ(sound.frames() * Mp3PieceEncoder::kFrameSamples - tag->delay - tag->padding, parallel.mp3Samples);
    // Exactly the WAV's length whenever the padding could say so (it is held between the decoder's
    // delay and 12 bits).
    if (tag->padding > 529 && tag->padding < 0xFFF) {
        EXPECT_EQ(parallel.mp3Samples, qint64(s.firstChannel.size()));
    }
    // The decoded sound follows the WAV: their envelopes in 100 ms steps, aligned at each run.
    double worst = 0;
    const size_t step = 2205;
    for (qsizetype k = 0; k < firsts.size(); ++k) {
        const qint64 w0 = parallel.wavStarts[firsts[k]], m0 = parallel.mp3Starts[firsts[k]];
        const qint64 w1 = k + 1 < firsts.size() ? parallel.wavStarts[firsts[k + 1]] : qint64(s.firstChannel.size());
        for (qint64 i = 0; w0 + i + qint64(step) < w1 && m0 + i + qint64(step) < qint64(decoded.size()); i += qint64(step)) {
            const double a = rmsOf(s.firstChannel, size_t(w0 + i), size_t(w0 + i) + step);
            const double b = rmsOf(decoded, size_t(m0 + i), size_t(m0 + i) + step);
            worst = std::max(worst, std::abs(a - b));
        }
    }
    EXPECT_LT(worst, 0.03) << "the joined MP3 drifted from its sound";
}

TEST_F(ParallelExportTest, AtEveryRateTheMp3KeepsTheSpeechBeforeEveryJoin)
{
    // At rate 15 the engine's pause after a sentence is shorter than the encoder's delay that a
    // join trims: the end of each piece is speech. The slowest rate and a fast one beside it.
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    const QString text = u(kSentences).repeated(12);
    const QList<qsizetype> firsts = exportRuns(exportLines(text), 12);
    ASSERT_GT(firsts.size(), 3);
    for (const int speed : {15, 10, -10}) {
        SCOPED_TRACE(speed);
        ParallelJob j = job(text, 18);
        j.rate = speed;
        AtomicFile wav(dir.filePath(QStringLiteral("fast.wav")));
        AtomicFile mp3(dir.filePath(QStringLiteral("fast.mp3")));
        ASSERT_TRUE(wav.open() && mp3.open());
        ParallelExport parallel;
        QString error;
        ASSERT_TRUE(parallel.run(j, &wav, &mp3, cancel, {}, &error)) << error.toStdString();
        ASSERT_TRUE(wav.commit() && mp3.commit());
        int rate = 0;
        const std::vector<double> decoded = decodeMp3(dir.filePath(QStringLiteral("fast.mp3")), &rate);
        const WavInfo w = readWav(dir.filePath(QStringLiteral("fast.wav")));
        ASSERT_TRUE(w.valid);
        ASSERT_EQ(rate, 22050);
        EXPECT_EQ(qint64(decoded.size()), parallel.mp3Samples);
        // The last 10 ms of speech before each join, in the WAV and where the MP3 has them: the
        // MP3 is aligned at the start of the piece that ends there.
        int checked = 0;
        for (qsizetype k = 1; k < firsts.size(); ++k) {
            SCOPED_TRACE(k);
            const qint64 w0 = parallel.wavStarts[firsts[k - 1]], m0 = parallel.mp3Starts[firsts[k - 1]];
            qint64 end = parallel.wavStarts[firsts[k]];
            while (end > w0 && std::abs(w.firstChannel[size_t(end - 1)]) < 0.02)
                --end;
            const qint64 from = end - 220;
            if (from <= w0)
                continue;
            ++checked;
            const double inWav = rmsOf(w.firstChannel, size_t(from), size_t(end));
            const double inMp3 = rmsOf(decoded, size_t(m0 + from - w0), size_t(m0 + end - w0));
            EXPECT_GT(inMp3, inWav * 0.5) << "speech lost "
                                           << double(parallel.wavStarts[firsts[k]] - end) * 1000 / 22050
                                           << " ms before the join";
            // The WAV got the silence the MP3 did: one time line for both, and their subtitles.
            EXPECT_NEAR(double(parallel.mp3Starts[firsts[k]]), double(parallel.wavStarts[firsts[k]]),
                        double(k * Mp3PieceEncoder::kFrameSamples / 2));
        }
        EXPECT_EQ(checked, firsts.size() - 1);
        // And after the last join the MP3 holds the sound to its end.
        EXPECT_NEAR(double(parallel.mp3Samples), double(w.firstChannel.size()),
                    double(firsts.size() * Mp3PieceEncoder::kFrameSamples / 2));
        EXPECT_GE(parallel.mp3Samples, qint64(w.firstChannel.size()));
    }
}

TEST_F(ParallelExportTest, CancelEndsEveryWorkerAndLeavesNothing)
{
    const QString text = u(kSentences).repeated(200);
    AtomicFile wav(dir.filePath(QStringLiteral("out.wav")));
    AtomicFile mp3(dir.filePath(QStringLiteral("out.mp3")));
    ASSERT_TRUE(wav.open() && mp3.open());
    const int before = childProcesses();
    ParallelExport parallel;
    QString error;
    bool started = false;
    std::thread canceller;
    const bool ok = parallel.run(job(text, kDefaultAudioFormatIndex), &wav, findLame().isEmpty() ? nullptr : &mp3,
                                 cancel, [&](qsizetype c) {
                                     if (c > 0 && !started) {
                                         started = true;
                                         canceller = std::thread([this] { cancel = true; });
                                     }
                                 }, &error);
    if (canceller.joinable())
        canceller.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(started);
    EXPECT_EQ(childProcesses(), before) << "a worker or an encoder outlived the cancel";
    wav.discard();
    mp3.discard();
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();
    EXPECT_TRUE(QDir(TempDir()).entryList({QStringLiteral("parallel-*")}, QDir::Dirs).isEmpty());
    // The workers were asked to end: their encoders' logs went with them.
    EXPECT_TRUE(QDir(TempDir()).entryList({QStringLiteral("lame-*")}, QDir::Files).isEmpty())
        << QDir(TempDir()).entryList({QStringLiteral("lame-*")}, QDir::Files).join(u' ').toStdString();
}

TEST_F(ParallelExportTest, AFailingWorkerFailsTheExportWithItsWords)
{
    const QString text = u(kSentences).repeated(6);
    // A worker that crashes after its first line, and a disk that fills while the pieces join.
    QTemporaryDir bin;
    const QString crash = bin.filePath(QStringLiteral("crash"));
    {
        QFile f(crash);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho 'L 0'\necho 'espeak: segmentation fault' >&2\nkill -SEGV $$\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ParallelJob j = job(text, kDefaultAudioFormatIndex);
    j.worker = crash;
    AtomicFile wav(dir.filePath(QStringLiteral("out.wav")));
    ASSERT_TRUE(wav.open());
    ParallelExport parallel;
    QString error;
    EXPECT_FALSE(parallel.run(j, &wav, nullptr, cancel, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("segmentation fault"))) << error.toStdString();
    wav.discard();
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();

    FullDisk disk;
    const QString target = disk.file(QStringLiteral("book.wav"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old book");
    }
    AtomicFile full(target);
    ASSERT_TRUE(full.open());
    disk.fill();
    error.clear();
    EXPECT_FALSE(parallel.run(job(text, kDefaultAudioFormatIndex), &full, nullptr, cancel, {}, &error));
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    full.discard();
    disk.release();
    EXPECT_EQ(fileBytes(target), QByteArray("the old book"));
}

// A worker of the test's own: a shell script with this body, given the worker's arguments ($2 is
// the file of its run's lines, each ended by a NUL).
QString fakeWorker(const QTemporaryDir &bin, const char *name, const QByteArray &body)
{
    const QString path = bin.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST_F(ParallelExportTest, AWorkerWhoseWordsCannotBeTrueFailsTheExportAndSaysSo)
{
    // Each worker exits as if it had done its work; what it says is impossible for its run.
    const QByteArray lines = "n=$(tr -cd '\\000' < \"$2\" | wc -c); i=0; "
                             "while [ $i -lt $n ]; do echo \"L $((i * 1000))\"; i=$((i + 1)); done; ";
    QTemporaryDir bin;
    const QString real = buildDir() + QStringLiteral("/velmora-say");
    const struct {
        const char *name;
        QByteArray script;
        const char *says;
    } cases[] = {
        {"more-lines", "i=0; while [ $i -lt 500 ]; do echo \"L $i\"; i=$((i + 1)); done; echo 'E 999999 0 0'",
         "读的行数多于交给它的"},
        {"backwards", "echo 'L 100'; echo 'L 50'", "一行的起点无效"},
        {"negative", "echo 'L -5'", "一行的起点无效"},
        {"not-a-number", "echo 'L 1e3'", "一行的起点无效"},
        {"fewer-lines", "echo 'L 0'; echo 'E 100000 0 0'", "只读了交给它的"},
        {"ends-early", lines + "echo 'E 5 0 0'", "声音在最后一行开始之前就结束了"},
        {"bad-end", lines + "echo 'E 100000 x 0'", "结束时的数值无效"},
        {"huge-silence", lines + "echo 'E 100000 0 99999999'", "片段末尾的静音过长"},
        {"after-the-end", lines + "echo 'E 100000 0 0'; echo 'L 0'", "结束之后还有报告"},
        {"mp3-not-asked", "echo X", "MP3片段失败"},
        {"no-line-end", "head -c 100000 /dev/zero | tr '\\000' 'L'", "一行过长"},
        // The real worker's sound, with a length it did not make.
        {"longer-than-its-piece", "\"" + real.toUtf8() + "\" \"$@\" | sed -u 's/^E /E 9/'", "个采样，报告的是"},
    };
    const QString text = u(kSentences).repeated(6);
    const int before = childProcesses();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ParallelJob j = job(text, kDefaultAudioFormatIndex);
        j.worker = fakeWorker(bin, c.name, c.script);
        AtomicFile wav(dir.filePath(QStringLiteral("out.wav")));
        ASSERT_TRUE(wav.open());
        ParallelExport parallel;
        QString error;
        EXPECT_FALSE(parallel.run(j, &wav, nullptr, cancel, {}, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("导出进程报告的数据不合理"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        wav.discard();
        EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();
        EXPECT_EQ(childProcesses(), before);
    }
    EXPECT_TRUE(QDir(TempDir()).entryList({QStringLiteral("parallel-*")}, QDir::Dirs).isEmpty());
}

TEST_F(ParallelExportTest, ACancelEndsStuckWorkersWithinOneGraceForAll)
{
    // Four workers that ignore the request to end (and so does what they start): each is killed
    // when the grace of 2 s has passed, all within the same grace, not one grace after another.
    QTemporaryDir bin;
    const QString ready = bin.filePath(QStringLiteral("ready"));
    ASSERT_TRUE(QDir().mkpath(ready));
    const QString stuck = fakeWorker(bin, "stuck", "trap '' TERM\necho 'L 0'\ntouch '" + ready.toUtf8() + "'/$$\nsleep 60");
    ParallelJob j = job(u(kSentences).repeated(6), kDefaultAudioFormatIndex);
    j.worker = stuck;
    j.jobs = 4;
    AtomicFile wav(dir.filePath(QStringLiteral("out.wav")));
    ASSERT_TRUE(wav.open());
    const int before = childProcesses();
    std::chrono::steady_clock::time_point cancelled;
    std::thread canceller([&] {
        // Once every worker has set its trap.
        waitUntil([&] { return QDir(ready).entryList(QDir::Files).size() == 4; }, 30000);
        cancelled = std::chrono::steady_clock::now();
        cancel = true;
    });
    ParallelExport parallel;
    QString error;
    const bool ok = parallel.run(j, &wav, nullptr, cancel, {}, &error);
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(QDir(ready).entryList(QDir::Files).size(), 4);
    const double seconds = std::chrono::duration<double>(ended - cancelled).count();
    EXPECT_GT(seconds, 1.5) << "the workers were not stuck";
    EXPECT_LT(seconds, 1.5 * 2 + 1) << "one grace per worker";
    EXPECT_EQ(childProcesses(), before) << "a stuck worker outlived the cancel";
    wav.discard();
    EXPECT_TRUE(filesLeft().isEmpty()) << filesLeft().join(u' ').toStdString();
}

TEST_F(ParallelExportTest, AFailingEncoderKeepsTheWholeNewWavAndTheOldMp3)
{
    // As the export in one process does: the sound was made, so the user keeps it beside the
    // name chosen, and is told of that name and of the WAV, not of a piece of the work.
    const QString text = u(kSentences).repeated(6);
    QTemporaryDir bin;
    const auto fakeLame = [&](const char *name, const QByteArray &body) {
        const QString path = bin.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    const struct {
        const char *name;
        QByteArray script;
        const char *says;
    } cases[] = {
        {"refuses", "echo 'Unsupported data format: 0x0001' >&2; exit 3", "Unsupported data format"},
        {"dies", "head -c 100 >/dev/null; echo 'broken pipe ahead' >&2; exit 1", "broken pipe ahead"},
        {"silent", "cat >/dev/null; exit 0", "没有写出文件"},
    };
    const QString stem = dir.filePath(QStringLiteral("book"));
    const QString wavName = stem + QStringLiteral(".wav"), mp3Name = stem + QStringLiteral(".mp3");
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    serial(text, dir.filePath(QStringLiteral("reference")), false, kDefaultAudioFormatIndex);
    const double seconds = readWav(dir.filePath(QStringLiteral("reference.wav"))).seconds();
    QFile::remove(dir.filePath(QStringLiteral("reference.wav")));
    for (const auto &c : cases) {
        for (const bool keepWav : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (keepWav ? " with its WAV" : " alone"));
            put(wavName, "old wav");
            put(mp3Name, "old mp3");
            ExportRequest r;
            r.text = text;
            r.prefix = languagePrefix(QStringLiteral("804"));
            r.stem = stem;
            r.mp3 = true;
            r.keepWav = keepWav;
            r.lame = fakeLame(c.name, c.script);
            r.jobs = 4;
            r.worker = buildDir() + QStringLiteral("/velmora-say");
            result = -1;
            ASSERT_TRUE(exporter.start(r));
            ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 120000));
            exporter.wait();
            EXPECT_EQ(result, SoundExport::Failed);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
            EXPECT_TRUE(message.contains(mp3Name)) << message.toStdString();
            EXPECT_FALSE(message.contains(QStringLiteral("parallel-"))) << message.toStdString();
            EXPECT_EQ(fileBytes(mp3Name), QByteArray("old mp3"));
            if (keepWav) {
                EXPECT_TRUE(message.contains(QStringLiteral("声音已保存在 ") + wavName)) << message.toStdString();
                const WavInfo w = readWav(wavName);
                ASSERT_TRUE(w.valid);
                EXPECT_NEAR(w.seconds(), seconds, seconds * 0.02) << "the whole sound";
            } else {
                EXPECT_EQ(fileBytes(wavName), QByteArray("old wav"));
            }
            QStringList left = filesLeft();
            left.sort();
            EXPECT_EQ(left, (QStringList{QStringLiteral("book.mp3"), QStringLiteral("book.wav")}));
        }
    }
}

TEST_F(ParallelExportTest, LongNamesAreExportedWithTheirSubtitlesAndNothingBeside)
{
    // 70 and 83 characters (253 bytes with the ending): the new files' names are cut inside them.
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    for (const int chars : {70, 83}) {
        SCOPED_TRACE(chars);
        const QString stem = QStringLiteral("长").repeated(chars);
        ExportRequest r;
        r.text = u(kSentences).repeated(4);
        r.prefix = languagePrefix(QStringLiteral("804"));
        r.stem = dir.filePath(stem);
        r.mp3 = true;
        r.lame = findLame();
        r.jobs = 4;
        r.worker = buildDir() + QStringLiteral("/velmora-say");
        r.subtitles = true;
        result = -1;
        ASSERT_TRUE(exporter.start(r));
        ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 120000));
        exporter.wait();
        ASSERT_EQ(result, SoundExport::Done) << message.toStdString();
        EXPECT_TRUE(readWav(r.stem + QStringLiteral(".wav")).valid);
        int rate = 0;
        EXPECT_GT(decodeMp3(r.stem + QStringLiteral(".mp3"), &rate).size(), size_t(22050));
        EXPECT_TRUE(fileBytes(r.stem + QStringLiteral(".lrc")).startsWith("[00:00.00]"));
        QStringList left = filesLeft();
        left.sort();
        EXPECT_EQ(left, (QStringList{stem + QStringLiteral(".lrc"), stem + QStringLiteral(".mp3"), stem + QStringLiteral(".srt"),
                                     stem + QStringLiteral(".wav")}));
        for (const QString &name : left)
            QFile::remove(dir.filePath(name));
    }
}

TEST_F(ParallelExportTest, SubtitlesStartWhereTheirSoundStarts)
{
    // Pauses of every length the marks make, a role tag and a rate tag spoken as written.
    const QString text = u(u"第一句话很短。第二句话稍微长一点，有一个逗号，然后结束！"
                           u"【语速5】这一句读得快一些？【角色2】最后一句，说完了。\n\n新的一段开始了；还有一句。");
    const QString stem = dir.filePath(QStringLiteral("talk"));
    serial(text, stem, false, 18, true);
    const WavInfo w = readWav(stem + QStringLiteral(".wav"));
    ASSERT_TRUE(w.valid);
    QFile lrc(stem + QStringLiteral(".lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::ReadOnly));
    const QStringList cues = QString::fromUtf8(lrc.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(cues.size(), exportLines(text).size() - 1) << "the empty line has no cue";
    EXPECT_EQ(cues[0], QStringLiteral("[00:00.00]第一句话很短。"));
    EXPECT_TRUE(cues[2].endsWith(u(u"【语速5】这一句读得快一些？"))) << cues[2].toStdString();
    for (const QString &cue : cues) {
        const int m = cue.mid(1, 2).toInt(), sec = cue.mid(4, 2).toInt(), cs = cue.mid(7, 2).toInt();
        const qint64 at = (qint64(m) * 60000 + sec * 1000 + cs * 10) * w.sampleRate / 1000;
        // The sound's onset: the first sample from 200 ms before the cue that is not silence.
        qint64 onset = std::max<qint64>(0, at - w.sampleRate / 5);
        while (onset < qint64(w.firstChannel.size()) && std::abs(w.firstChannel[size_t(onset)]) < 0.01)
            ++onset;
        EXPECT_NEAR(double(onset - at) * 1000 / w.sampleRate, 0, 50) << cue.toStdString();
    }
    QFile srt(stem + QStringLiteral(".srt"));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    const QString srtText = QString::fromUtf8(srt.readAll());
    EXPECT_TRUE(srtText.startsWith(QStringLiteral("1\n00:00:00,000 --> 00:00:0"))) << srtText.left(60).toStdString();
    EXPECT_EQ(srtText.count(QStringLiteral(" --> ")), cues.size());
}

TEST(Subtitles, LinesAndTheirTwoFormats)
{
    // Long sentences split at their commas; marks alone and blanks give no cue.
    const QString text = u(u"这是一个很长的句子，里面有好几个逗号，每一段都不算太长，但是合起来超过了三十个字。短句！\n……\n“引号里的话。”后面");
    const QStringList lines = exportLines(text);
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_EQ(lines, (QStringList{u(u"这是一个很长的句子，里面有好几个逗号，"), u(u"每一段都不算太长，但是合起来超过了三十个字。"),
                                  u(u"短句！\n"), u(u"……\n"), u(u"“引号里的话。”"), u(u"后面")}));
    const QList<SubtitleLine> cues = subtitleLines(lines, {0, 22050, 44100, 66150, 67000, 3 * 3600 * 22050LL}, 3 * 3600 * 22050LL + 22050, 22050);
    ASSERT_EQ(cues.size(), 5);
    EXPECT_EQ(cues[2].text, u(u"短句！"));
    EXPECT_EQ(cues[2].endMs, 67000 * 1000 / 22050) << "lasts until the next cue, over the line without one";
    EXPECT_EQ(lrcText(cues).section(u'\n', 4, 4), u(u"[180:00.00]后面"));
    EXPECT_EQ(srtText(cues).section(u'\n', 0, 2), u(u"1\n00:00:00,000 --> 00:00:01,000\n这是一个很长的句子，里面有好几个逗号，"));
    EXPECT_TRUE(srtText(cues).contains(QStringLiteral("5\n03:00:00,000 --> 03:00:01,000\n")));
}

} // namespace
