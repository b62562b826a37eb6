#pragma once
// Decoded sound for play-back: interleaved signed 16-bit samples at the file's own rate and channel
// count. A decoder is used under the sound layer's lock only, so it need not be thread-safe.

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora {

// The most channels a play-back stream of the sound server takes.
constexpr int kMaxDecodedChannels = 32;

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    virtual quint32 sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual qint64 frames() const = 0; // the whole length
    // Up to maxFrames frames into out; 0 at the end, -1 on a decoding error.
    virtual qint64 read(qint16 *out, qint64 maxFrames) = 0;
    virtual bool seek(qint64 frame) = 0;

    qint64 frameBytes() const { return qint64(channels()) * 2; }
};

// MP3 through libmpg123, everything else that libsndfile reads (WAV, FLAC, Ogg, ...) through it;
// nullptr when the file cannot be decoded.
std::unique_ptr<AudioDecoder> openAudioFile(const QString &path);
// A sound file image in memory (a WAV with RIFF header, as the recorder builds it). The decoder
// keeps a reference to the buffer (implicitly shared), so later changes of the caller's copy do not
// reach it.
std::unique_ptr<AudioDecoder> openAudioMemory(const QByteArray &image);

} // namespace velmora
