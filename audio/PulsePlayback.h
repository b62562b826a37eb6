#pragma once
// Play-back of a decoded file or memory image on the default output. The decoder is pulled from the
// main loop's thread whenever the server asks for data; stopping corks the stream so that a play
// without restart goes on where it stopped.

#include "audio/AudioDecoder.h"
#include "audio/PulseChannel.h"
#include "audio/PulseContext.h"

namespace velmora {

class PulsePlayback final : public PulseChannel {
public:
    // nullptr when the server refuses the stream.
    static std::unique_ptr<PulsePlayback> create(std::shared_ptr<PulseContext> context,
                                                 std::unique_ptr<AudioDecoder> decoder);
    ~PulsePlayback() override;

    bool play(bool restart) override;
    bool stop() override;
    bool setVolume(float volume) override;
    qint64 length() override;
    qint64 position() override;
    double bytesToSeconds(qint64 bytes) const override;
    bool isPlaying() override;
    bool connectionFailed() const override;
    // The next play() makes the stream anew on the new connection, from the start: what the old
    // server had queued is lost with it.
    void moveTo(std::shared_ptr<PulseContext> context) override;

private:
    PulsePlayback(std::shared_ptr<PulseContext> context, std::unique_ptr<AudioDecoder> decoder);
    // The rest run with the lock held.
    bool connectStream();
    void destroyStream();
    bool streamUsable() const;
    void fill(size_t bytes);
    void applyCork();
    void applyVolume();
    qint64 usecToBytes(pa_usec_t usec) const;
    static void onState(pa_stream *s, void *self);
    static void onWrite(pa_stream *s, size_t bytes, void *self);
    static void onDrained(pa_stream *s, int success, void *self);

    std::shared_ptr<PulseContext> m_context;
    std::unique_ptr<AudioDecoder> m_decoder;
    pa_stream *m_stream = nullptr;
    pa_operation *m_drain = nullptr;
    float m_volume = 1.0f;
    bool m_corked = true;   // what the caller wants; applied once the stream is ready
    bool m_started = false; // uncorked since the stream was made, so its start has been heard
    bool m_decoded = false; // the decoder reached its end
    bool m_finished = false;
    qint64 m_lastPosition = 0;
};

} // namespace velmora
