/*
 * Gives a player 16-bit samples on demand, along with their rate, channel count and length. The
 * constructor is private, so a decoder comes only from the two open functions, which return
 * nullptr unless usable() accepts it; the accessors can therefore rely on m_info.
 */
#pragma once
// Decoding through libsndfile, from a file or from an image in memory.

#include "audio/AudioDecoder.h"

#include <sndfile.h>

namespace velmora {

class SndfileDecoder final : public AudioDecoder {
public:
    static std::unique_ptr<SndfileDecoder> openFile(const QString &path);
    static std::unique_ptr<SndfileDecoder> openMemory(const QByteArray &image);
    ~SndfileDecoder() override;

    quint32 sampleRate() const override { return quint32(m_info.samplerate); }
    int channels() const override { return m_info.channels; }
    qint64 frames() const override { return m_info.frames; }
    qint64 read(qint16 *out, qint64 maxFrames) override;
    bool seek(qint64 frame) override;

private:
    SndfileDecoder() = default;
    bool usable() const;

    static sf_count_t vioLength(void *self);
    static sf_count_t vioSeek(sf_count_t offset, int whence, void *self);
    static sf_count_t vioRead(void *ptr, sf_count_t count, void *self);
    static sf_count_t vioWrite(const void *ptr, sf_count_t count, void *self);
    static sf_count_t vioTell(void *self);

    SNDFILE *m_file = nullptr;
    SF_INFO m_info{};
    // Must outlive m_file, whose callbacks read from it; the destructor closes the file before
    // members go.
    QByteArray m_image;
    sf_count_t m_imagePos = 0;
};

} // namespace velmora
