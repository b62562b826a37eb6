#pragma once
// Speech play-back: a low-latency stream that a synthesis thread feeds with blocking writes.
//
// The buffer is kept short (tlength about 80 ms) and the prebuffer small, so that the first samples
// are heard at once and an abort cuts the voice almost at once. A stopped server answers nothing and
// signals nothing, so every wait watches a clock of its own: when the server has not replied to a
// timing query for kStallMs, the wait fails. A server that answers but does not play (a suspended
// or hung output) fails it after kNoPlaybackMs without its read index moving.

#include "audio/AudioLibrary.h"
#include "audio/PulseContext.h"

#include <atomic>
#include <optional>

namespace velmora {

class PulsePcmStream final : public PcmStream {
public:
    static constexpr int kStallMs = 1500;
    // Longer than an idle null sink takes to start (2 s).
    static constexpr int kNoPlaybackMs = 4000;

    // nullptr when the server refuses the stream or does not make it ready within kStallMs.
    static std::unique_ptr<PulsePcmStream> open(std::shared_ptr<PulseContext> context, quint32 rate, int channels);
    ~PulsePcmStream() override;

    bool write(const qint16 *samples, size_t count) override;
    bool drain() override;
    void abort() override;
    void reset() override;
    qint64 writtenFrames() const override;
    qint64 playedFrames() override;
    bool setHeld(bool held) override;

    // Asks the server where its read and write indices stand (bytes); none when it does not answer
    // within kStallMs. The answer proves that the server has everything written before the call.
    struct ServerIndices {
        qint64 written = 0;
        qint64 read = 0;
    };
    std::optional<ServerIndices> queryServer();
    // The connection or the stream has failed for good; an abort or a stall is not a failure.
    bool failed() const;

private:
    explicit PulsePcmStream(std::shared_ptr<PulseContext> context);
    // With the lock held:
    bool usable() const;
    // Waits until done() holds; false when the stream fails, is aborted or the server stalls.
    bool waitFor(const std::function<bool()> &done);
    void ping();
    static void onState(pa_stream *s, void *self);
    static void onWrite(pa_stream *s, size_t bytes, void *self);
    static void onPing(pa_stream *s, int success, void *self);
    static void onDrained(pa_stream *s, int success, void *self);
    void dropOperation(pa_operation *&op);

    std::shared_ptr<PulseContext> m_context;
    pa_stream *m_stream = nullptr;
    size_t m_frameBytes = 2;
    bool m_aborted = false;
    bool m_held = false; // corked: no playing is no stall
    std::atomic<qint64> m_writtenBytes{0};
    bool m_stalled = false;
    pa_operation *m_ping = nullptr;
    PulseContext::Clock::time_point m_pingSent{};
    PulseContext::Clock::time_point m_lastReply{};
    PulseContext::Clock::time_point m_lastPlayed{};
    qint64 m_readIndex = -1;
    bool m_pending = false; // the last report showed sound not yet played
    pa_operation *m_drain = nullptr;
    bool m_drainDone = false;
    bool m_drainOk = false;
};

} // namespace velmora
