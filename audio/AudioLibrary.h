#pragma once
// The sound layer: play-back of files, memory buffers and speech samples, and recording.
// Handles are non-zero on success; 0 means failure. Every call except those of PcmStream and
// the recording callback belongs to the user-interface thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

using AudioHandle = quint32;

constexpr quint32 kInputOff = 0x10000; // recordGetInput flag / recordSetInput request
constexpr quint32 kInputOn = 0x20000;  // recordSetInput request

// Called on the library's own thread with each block of interleaved 16-bit samples; recording goes
// on while it returns true.
using RecordCallback = std::function<bool(AudioHandle channel, const void *data, quint32 length)>;

// A stream of 16-bit PCM samples for speech. Used from one worker thread, except abort(), which any
// thread may call.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    // Queues samples; blocks while the server's buffer is full. False when the stream failed
    // (server gone or stalled beyond the layer's timeout) or was aborted.
    virtual bool write(const qint16 *samples, size_t count) = 0;
    // Waits until everything written has been played. False on failure, timeout or abort.
    virtual bool drain() = 0;
    // Drops what is queued and makes a blocked write() or drain() return false at once.
    virtual void abort() = 0;
    // Clears the aborted state so that the stream can be used for the next utterance.
    virtual void reset() = 0;

    // Frames written since the stream was opened; -1 when the stream cannot tell.
    virtual qint64 writtenFrames() const { return -1; }
    // Frames of those heard so far: what the server reports as played, the output's latency taken
    // off; -1 when unknown. Any thread may ask.
    virtual qint64 playedFrames() { return -1; }
    // Holds the sound where it is (the server keeps what is queued and plays nothing) or lets it
    // play on; a write while held waits for room as usual. False when the stream cannot hold.
    // Any thread may call it.
    virtual bool setHeld(bool held)
    {
        (void)held;
        return false;
    }
};

class AudioLibrary {
public:
    virtual ~AudioLibrary() = default;

    // Output on a device (-1: the default) at a sample rate. True when output is ready.
    virtual bool init(int device, quint32 frequency) = 0;
    // Recording on a device (-1: the default input). True when recording is ready.
    virtual bool recordInit(int device) = 0;
    virtual void recordFree() = 0;
    virtual void free() = 0;

    virtual AudioHandle streamCreateFile(const QString &path) = 0;
    // The buffer is shared with the stream for the stream's life.
    virtual AudioHandle streamCreateMemory(const QByteArray &buffer) = 0;
    virtual bool channelPlay(AudioHandle handle, bool restart) = 0;
    virtual bool channelStop(AudioHandle handle) = 0;
    virtual bool streamFree(AudioHandle handle) = 0;
    virtual bool channelSetVolume(AudioHandle handle, float volume) = 0; // 0.0 .. 1.0
    virtual qint64 channelGetLength(AudioHandle handle) = 0;             // bytes, -1 on failure
    virtual qint64 channelGetPosition(AudioHandle handle) = 0;           // bytes, -1 on failure
    virtual double channelBytes2Seconds(AudioHandle handle, qint64 bytes) = 0;
    virtual bool channelIsPlaying(AudioHandle handle) = 0;

    virtual std::optional<QString> recordGetInputName(int input) = 0; // none after the last
    // The input's flags (kInputOff when it is off), -1 when it does not exist; volume 0.0 .. 1.0.
    virtual qint64 recordGetInput(int input, float *volume) = 0;
    // flags: kInputOff, kInputOn or 0; volume 0.0 .. 1.0 or -1.0 to leave it.
    virtual bool recordSetInput(int input, quint32 flags, float volume) = 0;
    virtual AudioHandle recordStart(quint32 frequency, int channels, RecordCallback callback) = 0;

    // Speech play-back: a stream on the default output.
    virtual std::unique_ptr<PcmStream> openPcmStream(quint32 sampleRate, int channels) = 0;
};

} // namespace velmora
