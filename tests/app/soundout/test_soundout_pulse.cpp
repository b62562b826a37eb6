// Sound out against a real sound server (a private one per test): a recording of the output's
// monitor while the program reads, saved as WAV and MP3, and the background music falling under a
// reading and rising after it, as the monitor hears it.
#include "audio/PulseAudioLibrary.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/music/MusicPlayer.h"
#include "audio/recorder/Recorder.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <mutex>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

class SoundOutPulse : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::noSoundServer())
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(audio.init(-1, 44100));
        ASSERT_TRUE(audio.recordInit(-1));
    }
    PrivatePulseServer server;
    PulseAudioLibrary audio{server.address()};
    ProgramFolder folder;
};

TEST_F(SoundOutPulse, ARecordingOfTheMonitorWhileTheProgramReads)
{
    Recorder recorder(audio, folder.file(QStringLiteral("Temp.wav")));
    const int input = recorder.initialInput();
    ASSERT_GE(input, 0);
    EXPECT_TRUE(audio.recordGetInputSource(input)->endsWith(QStringLiteral(".monitor")));
    recorder.selectInput(input);
    ASSERT_EQ(recorder.start(), Recorder::Start::Started);
    // An idle null sink renders on a slow timer at first; the file grows once data flows.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(recorder.tempWav()).size() > 44 + 44100; }, 8000));
    QElapsedTimer clock;
    clock.start();
    EspeakVoice voice(audio);
    voice.setVoice(0);
    ASSERT_TRUE(voice.speak(u(u"你好，世界。今天天气很好。"), SpeakPurgeBeforeSpeak));
    waitUntil([] { return false; }, int(std::max<qint64>(0, 3000 - clock.elapsed())));
    ASSERT_TRUE(recorder.stop());

    const WavInfo w = readWav(recorder.tempWav());
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(qint64(w.riffSize), w.fileSize - 8);
    EXPECT_EQ(qint64(w.dataSize), w.fileSize - 44);
    EXPECT_GT(w.seconds(), 3.0);
    EXPECT_GT(rmsOf(w.firstChannel), 0.01); // speech, not silence

    QString error;
    ASSERT_TRUE(Recorder::saveWav(recorder.tempWav(), folder.file(QStringLiteral("kept.wav")), &error));
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("kept.wav"))).size(), w.fileSize);
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ASSERT_TRUE(Mp3Encoder::encodeFile(findLame(), recorder.tempWav(), folder.file(QStringLiteral("kept.mp3")), &error))
        << error.toStdString();
    EXPECT_GT(QFileInfo(folder.file(QStringLiteral("kept.mp3"))).size(), 10000);
    EXPECT_TRUE(QFileInfo::exists(recorder.tempWav())); // beside the encoder's output
}

// Timers as the main window runs them.
class TimerView final : public MusicView {
public:
    TimerView(MusicPlayer *&player)
    {
        QObject::connect(&position, &QTimer::timeout, [&player] { player->positionTick(); });
        QObject::connect(&ramp, &QTimer::timeout, [&player] { player->rampTick(); });
        position.setInterval(1000);
        ramp.setInterval(20);
        ramp.setTimerType(Qt::PreciseTimer);
    }
    void setFiles(const QStringList &) override {}
    int selectedEntry() const override { return -1; }
    void selectEntry(int) override {}
    void showPosition(const QString &) override {}
    void showPath(const QString &) override {}
    void setPositionTimer(bool on) override { on ? position.start() : position.stop(); }
    void setRampTimer(bool on) override { on ? ramp.start() : ramp.stop(); }
    void setMusicVolumeField(int) override {}
    void setReadingVolumeField(int) override {}
    void showNote(const QString &text) override { notes.append(text); }
    QTimer position, ramp;
    QStringList notes;
};

// The monitor's level, block by block, with the moment each block came.
class LevelLog {
public:
    RecordCallback callback(const QElapsedTimer &clock)
    {
        return [this, &clock](AudioHandle, const void *data, quint32 length) {
            const double level = rms(static_cast<const qint16 *>(data), length / 2);
            std::lock_guard lock(m_mutex);
            m_blocks.push_back({clock.elapsed(), level});
            return true;
        };
    }
    // Mean level of the blocks that came in [from, to) ms.
    double level(qint64 from, qint64 to) const
    {
        std::lock_guard lock(m_mutex);
        double sum = 0;
        int n = 0;
        for (const auto &b : m_blocks) {
            if (b.at >= from && b.at < to) {
                sum += b.level;
                ++n;
            }
        }
        return n ? sum / n : -1;
    }
    // The first moment at or after from when a block's level satisfies test; -1 when none did.
    qint64 firstAt(qint64 from, const std::function<bool(double)> &test) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto &b : m_blocks) {
            if (b.at >= from && test(b.level))
                return b.at;
        }
        return -1;
    }

private:
    struct Block {
        qint64 at;
        double level;
    };
    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks;
};

TEST_F(SoundOutPulse, TheMusicDucksUnderAReadingAndComesBack)
{
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    const QString wav = folder.file(QStringLiteral("tone.wav"));
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wavImage(sineTone(44100, 2, 30, 440, 0.8), 44100, 2));
    }
    QString error;
    ASSERT_TRUE(Mp3Encoder::encodeFile(findLame(), wav, folder.file(QStringLiteral("tone.mp3")), &error));
    QFile::remove(wav);

    MusicPlayer *player = nullptr;
    TimerView view(player);
    MusicPlayer music(audio, view);
    player = &music;
    music.setFolder(folder.path());
    music.setMusicVolume(40);
    music.setReadingVolume(10);

    QElapsedTimer clock;
    clock.start();
    LevelLog log;
    const AudioHandle recording = audio.recordStart(44100, 2, log.callback(clock));
    ASSERT_NE(recording, 0u);
    music.play();
    ASSERT_TRUE(music.hasStream());
    // Data flows, and the music has risen to its volume.
    ASSERT_TRUE(waitUntil([&] { return log.firstAt(0, [](double l) { return l > 0.05; }) >= 0; }, 8000));
    waitUntil([] { return false; }, 1500);
    ASSERT_EQ(music.currentVolume(), 40);
    const qint64 start = clock.elapsed();
    const double loud = log.level(start - 500, start);
    ASSERT_GT(loud, 0.1);

    // The figures (60 ms down, 0.7 s up) are the ramp's own and printed below; on a loaded
    // machine the timers may run late, so the checks here only say that it falls and rises.
    music.setReading(true);
    EXPECT_TRUE(waitUntil([&] { return music.currentVolume() == 10; }, 1000));
    const qint64 fell = clock.elapsed() - start;
    waitUntil([] { return false; }, 1000);
    const qint64 end = clock.elapsed();
    const double quiet = log.level(end - 400, end);
    EXPECT_NEAR(quiet / loud, 0.25, 0.05);
    const qint64 heardLow = log.firstAt(start, [&](double l) { return l < loud * 0.3; }) - start;

    music.setReading(false);
    EXPECT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 3000));
    const qint64 rose = clock.elapsed() - end;
    waitUntil([] { return false; }, 800);
    const qint64 heardLoud = log.firstAt(end, [&](double l) { return l > loud * 0.95; }) - end;
    const qint64 now = clock.elapsed();
    EXPECT_NEAR(log.level(now - 300, now) / loud, 1.0, 0.1);
    // The monitor hears the change one play-back buffer later than it is made.
    EXPECT_GE(heardLow, 0);
    EXPECT_LT(heardLow, 1000 + 300);
    EXPECT_GE(heardLoud, 0);
    EXPECT_LT(heardLoud, 3000 + 300);
    std::printf("ramp: at 10 after %lld ms (heard %lld ms), at 40 after %lld ms (heard %lld ms)\n",
                static_cast<long long>(fell), static_cast<long long>(heardLow), static_cast<long long>(rose),
                static_cast<long long>(heardLoud));
    audio.channelStop(recording);
    music.stop();
}

} // namespace
