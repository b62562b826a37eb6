#pragma once
// A recording from one source, handed block by block to the caller's callback on the main loop's
// thread. The callback runs with the main loop's lock held and must not call into the sound layer.

#include "audio/AudioLibrary.h"
#include "audio/PulseChannel.h"
#include "audio/PulseContext.h"

#include <QByteArray>

namespace velmora {

class PulseRecording final : public PulseChannel {
public:
    // source: a source name, empty for the server's default source. nullptr when recording cannot
    // start.
    static std::unique_ptr<PulseRecording> start(std::shared_ptr<PulseContext> context, AudioHandle handle,
                                                 const QByteArray &source, quint32 rate, int channels,
                                                 RecordCallback callback);
    ~PulseRecording() override;

    bool play(bool) override { return false; } // a stopped recording does not come back
    bool stop() override;
    bool setVolume(float) override { return false; }
    qint64 length() override { return -1; }
    qint64 position() override; // bytes delivered so far
    double bytesToSeconds(qint64 bytes) const override;
    bool isPlaying() override;
    bool connectionFailed() const override;

private:
    PulseRecording(std::shared_ptr<PulseContext> context, AudioHandle handle, RecordCallback callback);
    void end(); // lock held
    static void onState(pa_stream *s, void *self);
    static void onRead(pa_stream *s, size_t bytes, void *self);

    std::shared_ptr<PulseContext> m_context;
    AudioHandle m_handle;
    RecordCallback m_callback;
    pa_stream *m_stream = nullptr;
    bool m_running = true;
    qint64 m_bytes = 0;
    double m_bytesPerSecond = 0;
    QByteArray m_silence; // stands in for holes in the source's data
};

} // namespace velmora
