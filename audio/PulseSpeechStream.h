#pragma once
// The speech stream that the sound layer hands out: a PulsePcmStream that is opened anew on a fresh
// connection when a write finds it failed because the server went away, so that the first words
// after the server came back are heard. A write that was under way when the server went fails, as
// does a drain: the caller learns that sound was lost. Aborts and stalls are not failures of the
// connection and keep their meaning.

#include "audio/AudioLibrary.h"
#include "audio/PulseConnection.h"
#include "audio/PulsePcmStream.h"

#include <atomic>
#include <mutex>

namespace velmora {

class PulseSpeechStream final : public PcmStream {
public:
    // nullptr when no stream can be opened now.
    static std::unique_ptr<PulseSpeechStream> open(std::shared_ptr<PulseConnection> connection, quint32 rate,
                                                   int channels);

    bool write(const qint16 *samples, size_t count) override;
    bool drain() override;
    void abort() override;
    void reset() override;
    qint64 writtenFrames() const override;
    qint64 playedFrames() override;
    bool setHeld(bool held) override;

    // As PulsePcmStream::queryServer, on the stream in use.
    std::optional<PulsePcmStream::ServerIndices> queryServer();

private:
    PulseSpeechStream(std::shared_ptr<PulseConnection> connection, quint32 rate, int channels,
                      std::unique_ptr<PulsePcmStream> stream);
    // The stream to write to, opened anew when the old one failed for good.
    PulsePcmStream *current();

    const std::shared_ptr<PulseConnection> m_connection;
    const quint32 m_rate;
    const int m_channels;
    // Only the writing thread replaces the stream, under m_mutex, which abort() takes to reach it.
    std::mutex m_mutex;
    std::unique_ptr<PulsePcmStream> m_stream;
    std::atomic<bool> m_aborted = false;
    bool m_held = false; // guarded by m_mutex; carried over to a stream opened anew // carried over to a stream opened after the abort
};

} // namespace velmora
