// The recorder over the in-memory sound layer and real files: the recording streamed to disk with
// true sizes while it runs, the inputs and their level, a disk that fills, the WAV size limit, a
// recording the sound layer lost, saving and its failures.
#include "audio/encoder/Mp3Encoder.h"
#include "audio/recorder/Recorder.h"
#include "audio/recorder/RecordingSave.h"
#include "audio/recorder/SampleRing.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

struct Sizes {
    qint64 file = 0;
    quint32 riff = 0, data = 0;
    QByteArray fmt; // bytes 8 .. 40
};

Sizes sizesOf(const QString &path)
{
    QFile f(path);
    Sizes s;
    if (!f.open(QIODevice::ReadOnly))
        return s;
    const QByteArray h = f.read(44);
    s.file = f.size();
    if (h.size() == 44) {
        s.riff = qFromLittleEndian<quint32>(h.constData() + 4);
        s.data = qFromLittleEndian<quint32>(h.constData() + 40);
        s.fmt = h.mid(8, 32);
    }
    return s;
}

// One 44.1 kHz stereo 16-bit block whose bytes say where they are.
QByteArray block(int index, int bytes = 17640)
{
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[i] = char((index * 31 + i) & 0xFF);
    return b;
}

QByteArray expectedFmt()
{
    QByteArray fmt("WAVEfmt ");
    const auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        fmt.append(c, 4);
    };
    const auto u16 = [&](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        fmt.append(c, 2);
    };
    u32(16), u16(1), u16(2), u32(44100), u32(176400), u16(4), u16(16);
    fmt.append("data");
    return fmt;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(audio.init(-1, 44100));
        ASSERT_TRUE(audio.recordInit(-1));
    }
    QString temp() const { return dir.filePath(QStringLiteral("Temp.wav")); }

    QTemporaryDir dir;
    FakeAudioLibrary audio;
};

TEST_F(RecorderTest, TheFileIsTrueWhileRecordingAndByteForByteAtTheEnd)
{
    Recorder r(audio, temp());
    r.selectInput(r.initialInput());
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    EXPECT_EQ(audio.recordFrequency, 44100u);
    EXPECT_EQ(audio.recordChannels, 2);
    QByteArray fed;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(audio.feedRecording(block(i)));
        fed += block(i);
    }
    // Within a second or so the header states what is on disk, while the recording goes on.
    ASSERT_TRUE(waitUntil([&] {
        const Sizes s = sizesOf(temp());
        return s.data == quint32(fed.size()) && s.file == 44 + fed.size() && s.riff == 36 + s.data;
    }, 3000));
    EXPECT_EQ(sizesOf(temp()).fmt, expectedFmt());
    EXPECT_TRUE(r.isRecording());
    EXPECT_EQ(r.tick(), QStringLiteral("已录音：0 秒"));
    EXPECT_EQ(r.tick(), QStringLiteral("已录音：1 秒"));

    ASSERT_TRUE(audio.feedRecording(block(10, 4)));
    fed += block(10, 4);
    ASSERT_TRUE(r.stop());
    EXPECT_FALSE(audio.recording());
    QFile f(temp());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    ASSERT_EQ(all.size(), 44 + fed.size());
    EXPECT_EQ(all.mid(44), fed);
    const Sizes s = sizesOf(temp());
    EXPECT_EQ(s.riff, quint32(all.size() - 8));
    EXPECT_EQ(s.data, quint32(all.size() - 44));
    // The result can be listened to, from its start.
    ASSERT_TRUE(r.playable());
    EXPECT_TRUE(r.play());
    EXPECT_EQ(audio.lastStream()->path, temp());
    EXPECT_EQ(audio.lastStream()->restarts, 1);

    // Saving copies it; a second recording discards the first one's play-back stream.
    QString error;
    ASSERT_TRUE(Recorder::saveWav(temp(), dir.filePath(QStringLiteral("kept.wav")), &error));
    QFile kept(dir.filePath(QStringLiteral("kept.wav")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), all);
    const AudioHandle firstPlayback = audio.lastStream()->handle;
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    EXPECT_TRUE(audio.stream(firstPlayback)->freed);
    ASSERT_TRUE(r.stop());
    EXPECT_EQ(sizesOf(temp()).file, 44);
    EXPECT_FALSE(Recorder::saveWav(temp(), dir.filePath(QStringLiteral("no/such/x.wav")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such"))) << error.toStdString();
}

TEST_F(RecorderTest, InputsLevelAndStartFailures)
{
    audio.selectedInput = 1; // the last input that is on is the one selected at first
    Recorder r(audio, temp());
    EXPECT_EQ(r.inputNames(), (QStringList{QStringLiteral("Monitor of Null Output"), QStringLiteral("Microphone")}));
    EXPECT_EQ(r.initialInput(), 1);
    r.selectInput(0);
    EXPECT_EQ(audio.selectedInput, 0);
    EXPECT_EQ(r.setLevel(35), QStringLiteral("录音音量：35"));
    EXPECT_FLOAT_EQ(audio.inputs[0].volume, 0.35f);
    EXPECT_FLOAT_EQ(audio.inputs[1].volume, 1.0f);

    Recorder none(audio, temp());
    none.selectInput(-1);
    EXPECT_EQ(none.start(), Recorder::Start::NoInput);
    audio.recordFree(); // the library cannot record any more
    EXPECT_EQ(r.start(), Recorder::Start::Failed);
    EXPECT_EQ(r.error(), QStringLiteral("不能录音!"));
    EXPECT_FALSE(r.isRecording());
    Recorder nowhere(audio, dir.filePath(QStringLiteral("missing/Temp.wav")));
    nowhere.selectInput(0);
    EXPECT_EQ(nowhere.start(), Recorder::Start::Failed);
    EXPECT_TRUE(nowhere.error().contains(QStringLiteral("missing/Temp.wav")));
}

// The process may write files up to a size: beyond it a write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(RecorderTest, AFullDiskStopsTheFileAsAValidWav)
{
    Recorder r(audio, temp());
    r.selectInput(0);
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    {
        FileSizeLimit limit(44 + 100002); // not on a frame boundary
        for (int i = 0; i < 20 && !r.writeFailed(); ++i) {
            audio.feedRecording(block(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(waitUntil([&] { return r.writeFailed(); }, 3000));
        // The recording callback is told to end the recording.
        EXPECT_FALSE(audio.feedRecording(block(99)));
        EXPECT_FALSE(r.stop());
    }
    EXPECT_TRUE(r.error().contains(QStringLiteral("磁盘已满"))) << r.error().toStdString();
    const Sizes s = sizesOf(temp());
    EXPECT_EQ(s.data % 4, 0u);
    EXPECT_GT(s.data, 80000u);
    EXPECT_LE(s.data, 100002u);
    EXPECT_EQ(s.file, 44 + qint64(s.data));
    EXPECT_EQ(s.riff, 36 + s.data);
    QFile f(temp());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(44);
    QByteArray fed;
    for (int i = 0; fed.size() < int(s.data); ++i)
        fed += block(i);
    EXPECT_EQ(f.readAll(), fed.left(int(s.data)));
}

// The header's sizes are 32-bit: the file stops at the last whole frame they can state. The limit
// is made small here; the real one is checked against the field.
TEST_F(RecorderTest, AtTheWavLimitTheRecordingStopsWithAValidFile)
{
    static_assert(36 + kMaxRecordingBytes <= 0xFFFFFFFFll && 36 + kMaxRecordingBytes + 4 > 0xFFFFFFFFll);
    static_assert(kMaxRecordingBytes % 4 == 0);
    Recorder r(audio, temp());
    r.selectInput(0);
    const qint64 limit = 3 * 17640 + 1002; // within the fourth block, not on a frame boundary
    ASSERT_EQ(r.start(limit), Recorder::Start::Started);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(audio.feedRecording(block(i)));
    ASSERT_TRUE(waitUntil([&] { return !r.interruption().isEmpty(); }, 3000));
    EXPECT_TRUE(r.interruption().startsWith(QStringLiteral("录音已达到WAV文件的最大长度"))) << r.interruption().toStdString();
    EXPECT_FALSE(audio.feedRecording(block(4))); // the recording is told to end
    EXPECT_TRUE(r.stop());                       // the file itself is complete
    EXPECT_TRUE(r.hasRecording());
    const Sizes s = sizesOf(temp());
    EXPECT_EQ(s.data, quint32(limit - limit % 4));
    EXPECT_EQ(s.file, 44 + qint64(s.data));
    EXPECT_EQ(s.riff, 36 + s.data);
    QFile f(temp());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(44);
    EXPECT_EQ(f.readAll(), (block(0) + block(1) + block(2) + block(3)).left(int(s.data)));
}

// The sound layer stops delivering (its server went away): the recording is over, the file is
// valid, and play-back is made when asked for if it could not be made at the stop.
TEST_F(RecorderTest, ARecordingTheSoundLayerLostIsKeptAndPlayedLater)
{
    Recorder r(audio, temp());
    r.selectInput(0);
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    const AudioHandle channel = audio.lastStream()->handle;
    ASSERT_TRUE(audio.feedRecording(block(0)));
    EXPECT_TRUE(r.interruption().isEmpty());
    EXPECT_FALSE(r.hasRecording());
    audio.stream(channel)->playing = false;
    EXPECT_TRUE(r.interruption().contains(temp())) << r.interruption().toStdString();
    audio.unreadableFiles.insert(temp()); // no play-back stream at the stop
    ASSERT_TRUE(r.stop());
    EXPECT_TRUE(r.interruption().isEmpty());
    EXPECT_TRUE(r.hasRecording());
    EXPECT_FALSE(r.playable());
    EXPECT_FALSE(r.play());
    audio.unreadableFiles.clear();
    EXPECT_TRUE(r.play());
    EXPECT_EQ(sizesOf(temp()).data, 17640u);

    // A recording with nothing in it has nothing to play or save.
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    ASSERT_TRUE(r.stop());
    EXPECT_FALSE(r.hasRecording());
}

// Saving never touches the chosen file until the new one is complete: a cancelled copy, a failed
// or missing encoder keep the old file and leave nothing beside it; a finished save replaces it.
TEST_F(RecorderTest, ASaveReplacesTheChosenFileOnlyWhenComplete)
{
    Recorder r(audio, temp());
    r.selectInput(0);
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(audio.feedRecording(block(i))); // 3 s
    ASSERT_TRUE(r.stop());

    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const auto script = [&](const char *name, const QByteArray &body) {
        QFile f(bin + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return f.fileName();
    };
    const QString failing = script("failing-lame", "printf 'ID3 half' > \"$2\"\necho 'Error writing' >&2\nexit 1\n");
    const struct {
        const char *what;
        bool mp3;
        QString lame;
        int outcome;
        const char *errorPart;
    } cases[] = {
        {"wav", false, {}, RecordingSave::Saved, ""},
        {"mp3, encoder fails", true, failing, RecordingSave::Failed, "Error writing"},
        {"mp3, no encoder", true, {}, RecordingSave::Failed, "lame"},
        {"mp3", true, findLame(), RecordingSave::Saved, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mp3 && c.outcome == RecordingSave::Saved && c.lame.isEmpty()) {
            std::printf("lame is not installed: the finished MP3 is not tried\n");
            continue;
        }
        const QString target = dir.filePath(c.mp3 ? QStringLiteral("kept.mp3") : QStringLiteral("kept.wav"));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old file");
        old.close();

        RecordingSave save;
        QObject receiver; // on this thread: the result comes queued, as the window gets it
        QList<QVariantList> finished;
        QObject::connect(&save, &RecordingSave::finished, &receiver, [&](int outcome, const QString &t, const QString &e) {
            finished.append({outcome, t, e});
        });
        ASSERT_TRUE(save.start(temp(), target, c.mp3, c.lame));
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
        save.wait();
        const QVariantList args = finished.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), c.outcome);
        EXPECT_EQ(args.at(1).toString(), target);
        const QString error = args.at(2).toString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("velmora-new"))) << error.toStdString();
        QFile now(target);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray bytes = now.readAll();
        if (c.outcome == RecordingSave::Saved) {
            QFile wav(temp());
            ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
            if (c.mp3)
                EXPECT_GT(bytes.size(), 10000);
            else
                EXPECT_EQ(bytes, wav.readAll());
        } else {
            EXPECT_EQ(bytes, QByteArray("the old file"));
        }
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*velmora-new")}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(save.isRunning());
    }

    // A copy cancelled (the program ends) stops before the rename.
    const QString wav = dir.filePath(QStringLiteral("kept.wav"));
    {
        QFile old(wav);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("the old file");
    }
    const std::atomic<bool> cancelled{true};
    QString error;
    EXPECT_FALSE(Recorder::saveWav(temp(), wav, &error, &cancelled));
    QFile kept(wav);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old file"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*velmora-new")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RecorderTest, ASaveToAFullDiskFailsAndKeepsTheOldFile)
{
    Recorder r(audio, temp());
    r.selectInput(0);
    ASSERT_EQ(r.start(), Recorder::Start::Started);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(audio.feedRecording(block(i)));
    ASSERT_TRUE(r.stop());
    for (const bool mp3 : {false, true}) {
        SCOPED_TRACE(mp3 ? "mp3" : "wav");
        if (mp3 && findLame().isEmpty())
            continue;
        FullDisk disk;
        const QString target = disk.file(mp3 ? QStringLiteral("kept.mp3") : QStringLiteral("kept.wav"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        disk.fill();
        RecordingSave save;
        QObject receiver;
        int outcome = -1;
        QString error;
        QObject::connect(&save, &RecordingSave::finished, &receiver, [&](int o, const QString &, const QString &e) {
            outcome = o;
            error = e;
        });
        ASSERT_TRUE(save.start(temp(), target, mp3, findLame()));
        ASSERT_TRUE(waitUntil([&] { return outcome >= 0; }, 20000));
        save.wait();
        disk.release();
        EXPECT_EQ(outcome, RecordingSave::Failed);
        EXPECT_TRUE(error.contains(target)) << error.toStdString();
        EXPECT_EQ(fileBytes(target), QByteArray("the old file"));
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
    }
}

TEST(SampleRing, WrapsAroundAndCountsWhatDidNotFit)
{
    SampleRing ring(10);
    char out[16];
    EXPECT_EQ(ring.push("abcdefgh", 8), 8u);
    EXPECT_EQ(ring.pop(out, 6), 6u);
    EXPECT_EQ(QByteArray(out, 6), QByteArray("abcdef"));
    EXPECT_EQ(ring.push("ijklmnopqrst", 12), 8u); // 2 were still inside
    EXPECT_EQ(ring.lost(), 4);
    EXPECT_EQ(ring.available(), 10u);
    EXPECT_EQ(ring.pop(out, 16), 10u);
    EXPECT_EQ(QByteArray(out, 10), QByteArray("ghijklmnop"));
    EXPECT_EQ(ring.pop(out, 16), 0u);
}

} // namespace
