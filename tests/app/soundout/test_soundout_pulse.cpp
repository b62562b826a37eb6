// Sound out against a real sound server (a private one per test): a recording of the output's
// monitor while the program reads, saved as WAV and MP3, a recording whose server is killed, and
// the background music falling under a reading and rising after it, as the monitor hears it, going
// past a file that is no MP3, and never holding up its thread while the server is stopped.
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
#include <set>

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

// The server dies in the middle of a recording: the recorder says so within a tick or two of the
// window's timer, and the file holds a valid WAV of what came before, which plays once the server
// is back.
TEST_F(SoundOutPulse, ARecordingWhoseServerIsKilledEndsAndKeepsWhatCame)
{
    Recorder recorder(audio, folder.file(QStringLiteral("Temp.wav")));
    recorder.selectInput(recorder.initialInput());
    ASSERT_EQ(recorder.start(), Recorder::Start::Started);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(recorder.tempWav()).size() > 44 + 2 * 176400; }, 10000));
    EXPECT_TRUE(recorder.interruption().isEmpty());

    server.kill();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitUntil([&] { return !recorder.interruption().isEmpty(); }, 2000));
    std::printf("the recording noticed the lost server after %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_TRUE(recorder.interruption().startsWith(QStringLiteral("声音服务器已断开，录音已停止。")))
        << recorder.interruption().toStdString();
    EXPECT_TRUE(recorder.isRecording()); // until the window stops it
    EXPECT_TRUE(recorder.stop());
    EXPECT_TRUE(recorder.hasRecording());

    const WavInfo w = readWav(recorder.tempWav());
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(qint64(w.riffSize), w.fileSize - 8);
    EXPECT_EQ(qint64(w.dataSize), w.fileSize - 44);
    EXPECT_EQ(qint64(w.dataSize), recorder.recordedBytes());
    EXPECT_GT(w.seconds(), 2.0);

    // No server, no play-back stream; with the server back, "播放录音" makes one.
    EXPECT_FALSE(recorder.playable());
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(waitUntil([&] { return recorder.play(); }, 3000));
    EXPECT_TRUE(recorder.playable());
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

// An MP3 tone made by the real encoder.
bool makeMp3(const QString &path, double seconds)
{
    const QString wav = path + QStringLiteral(".wav");
    {
        QFile f(wav);
        if (!f.open(QIODevice::WriteOnly) || f.write(wavImage(sineTone(44100, 2, seconds, 440, 0.8), 44100, 2)) < 0)
            return false;
    }
    QString error;
    const bool ok = Mp3Encoder::encodeFile(findLame(), wav, path, &error);
    QFile::remove(wav);
    return ok;
}

// The sound layer with every call timed: the longest one and its name, as the caller's thread
// saw it.
class TimedAudio final : public AudioLibrary {
    template <class F>
    auto time(const char *name, F f) -> decltype(f())
    {
        QElapsedTimer t;
        t.start();
        auto result = f();
        if (t.elapsed() > m_longest) {
            m_longest = t.elapsed();
            m_longestCall = name;
        }
        return result;
    }
    AudioLibrary &m_real;
    qint64 m_longest = 0;
    const char *m_longestCall = "";

public:
    explicit TimedAudio(AudioLibrary &real)
        : m_real(real)
    {
    }
    qint64 longestMs() const { return m_longest; }
    const char *longestCall() const { return m_longestCall; }
    void reset()
    {
        m_longest = 0;
        m_longestCall = "";
    }

    bool init(int d, quint32 f) override { return time("init", [&] { return m_real.init(d, f); }); }
    bool recordInit(int d) override { return time("recordInit", [&] { return m_real.recordInit(d); }); }
    void recordFree() override { m_real.recordFree(); }
    void free() override { m_real.free(); }
    AudioHandle streamCreateFile(const QString &p) override
    {
        return time("streamCreateFile", [&] { return m_real.streamCreateFile(p); });
    }
    AudioHandle streamCreateMemory(const QByteArray &b) override
    {
        return time("streamCreateMemory", [&] { return m_real.streamCreateMemory(b); });
    }
    bool channelPlay(AudioHandle h, bool r) override { return time("channelPlay", [&] { return m_real.channelPlay(h, r); }); }
    bool channelStop(AudioHandle h) override { return time("channelStop", [&] { return m_real.channelStop(h); }); }
    bool streamFree(AudioHandle h) override { return time("streamFree", [&] { return m_real.streamFree(h); }); }
    bool channelSetVolume(AudioHandle h, float v) override
    {
        return time("channelSetVolume", [&] { return m_real.channelSetVolume(h, v); });
    }
    qint64 channelGetLength(AudioHandle h) override { return time("channelGetLength", [&] { return m_real.channelGetLength(h); }); }
    qint64 channelGetPosition(AudioHandle h) override
    {
        return time("channelGetPosition", [&] { return m_real.channelGetPosition(h); });
    }
    double channelBytes2Seconds(AudioHandle h, qint64 b) override { return m_real.channelBytes2Seconds(h, b); }
    bool channelIsPlaying(AudioHandle h) override { return time("channelIsPlaying", [&] { return m_real.channelIsPlaying(h); }); }
    std::optional<QString> recordGetInputName(int i) override { return m_real.recordGetInputName(i); }
    qint64 recordGetInput(int i, float *v) override { return m_real.recordGetInput(i, v); }
    bool recordSetInput(int i, quint32 f, float v) override { return m_real.recordSetInput(i, f, v); }
    AudioHandle recordStart(quint32 f, int c, RecordCallback cb) override { return m_real.recordStart(f, c, std::move(cb)); }
    std::unique_ptr<PcmStream> openPcmStream(quint32 r, int c) override { return m_real.openPcmStream(r, c); }

};

// The music group as the main window keeps it: its timers, its selection and its notes.
class WindowLikeView final : public MusicView {
public:
    explicit WindowLikeView(MusicPlayer *&player)
    {
        QObject::connect(&position, &QTimer::timeout, [&player] { player->positionTick(); });
        QObject::connect(&ramp, &QTimer::timeout, [&player] { player->rampTick(); });
        position.setInterval(1000);
        ramp.setInterval(20);
        ramp.setTimerType(Qt::PreciseTimer);
    }
    void setFiles(const QStringList &names) override { files = names; }
    int selectedEntry() const override { return selected; }
    void selectEntry(int index) override { selected = index; }
    void showPosition(const QString &) override {}
    void showPath(const QString &p) override { paths.insert(p); }
    void setPositionTimer(bool on) override { on ? position.start() : position.stop(); }
    void setRampTimer(bool on) override { on ? ramp.start() : ramp.stop(); }
    void setMusicVolumeField(int) override {}
    void setReadingVolumeField(int) override {}
    void showNote(const QString &text) override { notes.append(text); }
    QTimer position, ramp;
    QStringList files, notes;
    std::set<QString> paths;
    int selected = -1;
};

TEST_F(SoundOutPulse, MusicGoesPastAFileThatIsNoMp3AndNeverWaitsOnAStoppedServer)
{
    if (findLame().isEmpty())
        GTEST_SKIP() << "lame is not installed";
    // Short files, so that one ends, and the next is opened, while the server is stopped.
    ASSERT_TRUE(makeMp3(folder.file(QStringLiteral("1.mp3")), 1.5));
    {
        QFile f(folder.file(QStringLiteral("2.mp3")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是MP3文件。\n").repeated(200));
    }
    ASSERT_TRUE(makeMp3(folder.file(QStringLiteral("3.mp3")), 1.5));

    TimedAudio timed(audio);
    MusicPlayer *player = nullptr;
    WindowLikeView view(player);
    MusicPlayer music(timed, view);
    player = &music;
    music.setFolder(folder.path());
    ASSERT_EQ(view.files.size(), 3);

    // 2.mp3 is passed over with one note; 3.mp3 plays after 1.mp3.
    music.play();
    ASSERT_TRUE(music.hasStream());
    ASSERT_TRUE(waitUntil([&] { return music.currentIndex() == 2; }, 6000));
    ASSERT_TRUE(music.hasStream());
    EXPECT_TRUE(audio.channelIsPlaying(music.stream()));
    EXPECT_EQ(view.notes, QStringList{QStringLiteral("无法播放2.mp3，已跳到下一首")});

    // Stopped while 3.mp3 plays: the ticks go on, "下一首" opens 1.mp3 on the stopped server, and
    // nothing waits for it.
    timed.reset();
    server.pause();
    QElapsedTimer t;
    t.start();
    waitUntil([] { return false; }, 1500);
    music.next();
    const bool changedWhileStopped = music.currentIndex() == 0 && music.hasStream();
    waitUntil([] { return false; }, 1500);
    const qint64 longest = timed.longestMs();
    const std::string longestCall = timed.longestCall();
    server.resume();
    std::printf("server stopped for %lld ms: longest call on the player's thread %lld ms (%s)\n",
                static_cast<long long>(t.elapsed()), static_cast<long long>(longest), longestCall.c_str());
    EXPECT_TRUE(changedWhileStopped);
    // A call that waited for the server would take a second or more; the bar is 50 ms, with room
    // for a loaded machine here.
    EXPECT_LT(longest, 250) << longestCall;
    EXPECT_TRUE(music.isPlaying());

    // The server back, the file opened meanwhile plays.
    EXPECT_TRUE(waitUntil([&] { return music.hasStream() && audio.channelGetPosition(music.stream()) > 0; }, 5000));
    EXPECT_EQ(view.notes.size(), 1);
    music.stop();
}

} // namespace
