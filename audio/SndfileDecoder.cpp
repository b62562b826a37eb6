/*
 * Reads sound through libsndfile, either straight from a path or through callbacks over a byte
 * array held by the decoder. Both open functions fill m_info and then let usable() decide; a
 * rejected decoder is destroyed, which closes its handle. In the memory case the vio functions act
 * as a small read-only file whose position is m_imagePos.
 */
#include "audio/SndfileDecoder.h"

#include "audio/CodecLibraries.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace velmora {

std::unique_ptr<SndfileDecoder> SndfileDecoder::openFile(const QString &path)
{
    SndfileApi &api = SndfileApi::instance();
    if (!api.complete())
        return nullptr;
    std::unique_ptr<SndfileDecoder> d(new SndfileDecoder);
    d->m_file = api.sf_open(QFile::encodeName(path).constData(), SFM_READ, &d->m_info);
    return d->usable() ? std::move(d) : nullptr;
}

std::unique_ptr<SndfileDecoder> SndfileDecoder::openMemory(const QByteArray &image)
{
    SndfileApi &api = SndfileApi::instance();
    if (!api.complete())
        return nullptr;
    std::unique_ptr<SndfileDecoder> d(new SndfileDecoder);
    d->m_image = image;
    SF_VIRTUAL_IO io{&vioLength, &vioSeek, &vioRead, &vioWrite, &vioTell};
    // The decoder itself is the callbacks' user data. It lives on the heap, so its address stays
    // valid when the unique_ptr is moved to the caller.
    d->m_file = api.sf_open_virtual(&io, SFM_READ, &d->m_info, d.get());
    return d->usable() ? std::move(d) : nullptr;
}

SndfileDecoder::~SndfileDecoder()
{
    if (m_file)
        SndfileApi::instance().sf_close(m_file);
}

bool SndfileDecoder::usable() const
{
    // A stream of unknown length (SF_COUNT_MAX) cannot report length or position.
    return m_file && m_info.channels > 0 && m_info.channels <= kMaxDecodedChannels && m_info.samplerate > 0
        && m_info.frames >= 0 && m_info.frames != SF_COUNT_MAX;
}

qint64 SndfileDecoder::read(qint16 *out, qint64 maxFrames)
{
    SndfileApi &api = SndfileApi::instance();
    const sf_count_t n = api.sf_readf_short(m_file, out, maxFrames);
    // Zero frames can mean the end or an error, and only sf_error() tells them apart. Frames read
    // before an error are still returned.
    if (n == 0 && api.sf_error(m_file) != SF_ERR_NO_ERROR)
        return -1;
    return n;
}

bool SndfileDecoder::seek(qint64 frame)
{
    // With 1000 frames, a request for 1500 goes to 1000, the end, and one for -5 goes to 0.
    return SndfileApi::instance().sf_seek(m_file, std::clamp<qint64>(frame, 0, m_info.frames), SEEK_SET) >= 0;
}

sf_count_t SndfileDecoder::vioLength(void *self) { return static_cast<SndfileDecoder *>(self)->m_image.size(); }

sf_count_t SndfileDecoder::vioSeek(sf_count_t offset, int whence, void *self)
{
    auto *d = static_cast<SndfileDecoder *>(self);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = d->m_imagePos;
    else if (whence == SEEK_END)
        base = d->m_image.size();
    const sf_count_t pos = base + offset;
    // Only positions before the start are refused. In a 100-byte image, SEEK_END with -10 gives
    // 90; a position past the end is kept, and vioRead() then finds nothing left.
    if (pos < 0)
        return -1;
    d->m_imagePos = pos;
    return pos;
}

sf_count_t SndfileDecoder::vioRead(void *ptr, sf_count_t count, void *self)
{
    auto *d = static_cast<SndfileDecoder *>(self);
    const sf_count_t left = std::max<sf_count_t>(0, d->m_image.size() - d->m_imagePos);
    // At position 90 of 100, a request for 20 bytes copies 10.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0)
        std::memcpy(ptr, d->m_image.constData() + d->m_imagePos, size_t(n));
    d->m_imagePos += n;
    return n;
}

// The image is opened for reading only, so no bytes are ever accepted.
sf_count_t SndfileDecoder::vioWrite(const void *, sf_count_t, void *) { return 0; }

sf_count_t SndfileDecoder::vioTell(void *self) { return static_cast<SndfileDecoder *>(self)->m_imagePos; }

} // namespace velmora
