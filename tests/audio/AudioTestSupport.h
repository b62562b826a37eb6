#pragma once
// Helpers for the sound layer's tests: generated sounds, a PulseAudio server of the test's own that
// it may stop or kill, and a capture of what a recording delivered.

#include "audio/AudioLibrary.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

namespace velmora::test {

// Interleaved 16-bit samples of a sine tone (amplitude 0..1) on every channel.
std::vector<qint16> sineTone(quint32 rate, int channels, double seconds, double frequency, double amplitude = 0.5);
// A WAV image: the 44-byte RIFF header followed by the samples.
QByteArray wavImage(const std::vector<qint16> &samples, quint32 rate, int channels);
// Power of one frequency relative to the whole signal's power (0..1) for the first channel of
// interleaved samples: close to 1 for a pure tone of that frequency, near 0 without it.
double toneShare(const qint16 *samples, size_t frames, int channels, quint32 rate, double frequency);
double rms(const qint16 *samples, size_t count);

// A private PulseAudio server with null sinks (the first is the default), in a temporary folder
// of its own, for tests that stop or kill it or change its settings.
class PrivatePulseServer {
public:
    enum class Start { Now, Later };
    explicit PrivatePulseServer(const QStringList &sinks = {QStringLiteral("private_null")}, Start when = Start::Now);
    ~PrivatePulseServer();
    bool running() const { return m_ready; }
    QByteArray address() const;
    // Starts the server (again, after kill()) at the same address; true once it takes connections.
    bool start();
    void kill();
    void pause();  // SIGSTOP
    void resume(); // SIGCONT
    // Suspends a sink (or wakes it): the server answers but that output plays nothing.
    bool suspendSink(const QString &sink, bool suspend);

private:
    QTemporaryDir m_dir;
    QString m_script;
    QProcess m_process;
    bool m_ready = false;
    bool m_paused = false;
};

// Collects the blocks that a recording callback receives. Thread-safe.
class Capture {
public:
    RecordCallback callback();
    // Ends the recording from inside the callback once this many further blocks came.
    void stopAfter(int blocks);
    size_t bytes() const;
    int blocks() const;
    // The last ms milliseconds of 44.1 kHz stereo that came.
    std::vector<qint16> tail(int ms) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<qint16> m_samples;
    int m_blocks = 0;
    int m_stopAfter = -1;
};

} // namespace velmora::test
