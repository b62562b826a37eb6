#pragma once
// An in-memory sound layer: records what its callers asked for (streams, plays, stops, volumes,
// inputs, recording) and collects the speech samples written to its PCM streams. A PCM stream can
// take as long as its sound would (realTime) so that a synchronous speak lasts as long as it would
// be heard, and can be aborted from another thread like the real one.

#include "audio/AudioLibrary.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velmora::test {

// What one PCM stream received. Shared between the stream and the library so that a test can read it
// after the stream is gone. Thread-safe.
class FakePcmLog {
public:
    quint32 sampleRate = 0;
    int channels = 0;

    std::vector<qint16> samples() const;
    size_t sampleCount() const;
    int writes() const;
    int drains() const;
    int aborts() const;
    int resets() const;
    bool destroyed() const;
    // Milliseconds of sound written so far.
    double durationMs() const;

private:
    friend class FakePcmStream;
    mutable std::mutex m_mutex;
    std::vector<qint16> m_samples;
    int m_writes = 0, m_drains = 0, m_aborts = 0, m_resets = 0;
    bool m_destroyed = false;
};

struct FakePcmOptions {
    // write() and drain() take the time the sound would take to be heard.
    bool realTime = false;
    // With realTime: how much sound (ms) write() may queue ahead before it blocks; drain() waits for
    // the rest. 0 makes write() itself last as long as its samples.
    int bufferMs = 0;
    // write() fails (as with a lost server) once this many writes succeeded; -1: never.
    int failAfterWrites = -1;
    // drain() fails as on a stalled server.
    bool failDrain = false;
};

class FakePcmStream final : public PcmStream {
public:
    FakePcmStream(std::shared_ptr<FakePcmLog> log, FakePcmOptions options);
    ~FakePcmStream() override;

    bool write(const qint16 *samples, size_t count) override;
    bool drain() override;
    void abort() override;
    void reset() override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    bool waitUntil(TimePoint until, std::unique_lock<std::mutex> &lock);

    std::shared_ptr<FakePcmLog> m_log;
    FakePcmOptions m_options;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_aborted = false;
    TimePoint m_playedUntil{};
};

class FakeAudioLibrary final : public AudioLibrary {
public:
    struct Stream {
        AudioHandle handle = 0;
        QString path;        // empty for a memory stream
        QByteArray memory;   // the buffer of a memory stream
        float volume = 1.0f;
        bool playing = false;
        bool freed = false;
        int plays = 0;
        int restarts = 0;    // plays with restart = true
        int stops = 0;
        qint64 length = 0;   // bytes; settable by the test
        qint64 position = 0; // bytes; settable by the test
        bool isRecording = false;
    };
    struct Input {
        QString name;
        float volume = 1.0f;
    };

    FakeAudioLibrary();
    ~FakeAudioLibrary() override;

    // --- AudioLibrary
    bool init(int device, quint32 frequency) override;
    bool recordInit(int device) override;
    void recordFree() override;
    void free() override;
    AudioHandle streamCreateFile(const QString &path) override;
    AudioHandle streamCreateMemory(const QByteArray &buffer) override;
    bool channelPlay(AudioHandle handle, bool restart) override;
    bool channelStop(AudioHandle handle) override;
    bool streamFree(AudioHandle handle) override;
    bool channelSetVolume(AudioHandle handle, float volume) override;
    qint64 channelGetLength(AudioHandle handle) override;
    qint64 channelGetPosition(AudioHandle handle) override;
    double channelBytes2Seconds(AudioHandle handle, qint64 bytes) override;
    bool channelIsPlaying(AudioHandle handle) override;
    std::optional<QString> recordGetInputName(int input) override;
    qint64 recordGetInput(int input, float *volume) override;
    bool recordSetInput(int input, quint32 flags, float volume) override;
    AudioHandle recordStart(quint32 frequency, int channels, RecordCallback callback) override;
    std::unique_ptr<PcmStream> openPcmStream(quint32 sampleRate, int channels) override;

    // --- What the test sets
    bool initResult = true;
    bool recordInitResult = true;
    bool openPcmResult = true;            // false: openPcmStream returns nullptr
    QSet<QString> unreadableFiles;        // streamCreateFile fails for these paths
    bool failMissingFiles = true;         // streamCreateFile fails for paths that do not exist
    qint64 defaultLength = 44100 * 4 * 10; // bytes of a new stream (10 s of 44.1 kHz stereo)
    double bytesPerSecond = 44100 * 4;
    QList<Input> inputs{{QStringLiteral("Monitor of Null Output"), 1.0f},
                        {QStringLiteral("Microphone"), 1.0f}};
    int selectedInput = 0;
    FakePcmOptions pcmOptions;

    // --- What the test inspects or drives
    bool initialised() const { return m_init; }
    bool recordInitialised() const { return m_recordInit; }
    int initCalls = 0, recordInitCalls = 0, freeCalls = 0, recordFreeCalls = 0;
    int lastInitDevice = 0;
    quint32 lastInitFrequency = 0;
    Stream *stream(AudioHandle handle);                // nullptr when unknown
    QList<AudioHandle> handles() const { return m_streams.keys(); }
    Stream *lastStream();                              // the most recently created one
    void setFinished(AudioHandle handle);              // played to its end: stops playing, position = length
    // Hands a block to the recording callback as the library's thread would; false when no recording
    // runs or the callback ended it.
    bool feedRecording(const QByteArray &block);
    bool recording() const;
    quint32 recordFrequency = 0;
    int recordChannels = 0;
    QList<std::shared_ptr<FakePcmLog>> pcmLogs;        // one per opened PCM stream, in order
    std::shared_ptr<FakePcmLog> lastPcmLog() const { return pcmLogs.isEmpty() ? nullptr : pcmLogs.last(); }

private:
    AudioHandle add(Stream s);

    bool m_init = false;
    bool m_recordInit = false;
    AudioHandle m_next = 0x80000001u;
    AudioHandle m_last = 0;
    QMap<AudioHandle, Stream> m_streams;
    AudioHandle m_recordHandle = 0;
    RecordCallback m_callback;
};

} // namespace velmora::test
