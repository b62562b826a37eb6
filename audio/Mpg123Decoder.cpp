/*
 * Decodes an MP3 file into 16-bit samples through the function table in Mpg123Api. openFile() sets
 * up a handle, settles one output format and notes rate, channels and length; read() and seek()
 * then work on that handle until the destructor gives it up. A decoder is handed out only with a
 * rate, channel count and length above zero.
 */
#include "audio/Mpg123Decoder.h"

#include "audio/CodecLibraries.h"

#include <QFile>

#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace velmora {

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::openFile(const QString &path)
{
    Mpg123Api &api = Mpg123Api::instance();
    if (!api.complete())
        return nullptr;
    // Required before libmpg123 1.27 and harmless after.
    static std::once_flag once;
    std::call_once(once, [&api] { api.mpg123_init(); });

    // Owned before the handle exists, so each early return below closes and deletes the handle
    // through the destructor.
    std::unique_ptr<Mpg123Decoder> d(new Mpg123Decoder);
    int err = MPG123_OK;
    d->m_handle = api.mpg123_new(nullptr, &err);
    if (!d->m_handle)
        return nullptr;
    api.mpg123_param(d->m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Drops the default formats so that the loop can allow 16-bit output alone, which frameBytes()
    // counts on.
    api.mpg123_format_none(d->m_handle);
    const long *rates = nullptr;
    size_t count = 0;
    api.mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        api.mpg123_format(d->m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (api.mpg123_open(d->m_handle, QFile::encodeName(path).constData()) != MPG123_OK)
        return nullptr;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (api.mpg123_getformat(d->m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
        return nullptr;
    // The format must not change in mid-stream: the play-back stream was made for this one.
    api.mpg123_format_none(d->m_handle);
    api.mpg123_format(d->m_handle, rate, channels, encoding);
    // Without a full scan the length of a file without a header frame is only an estimate.
    api.mpg123_scan(d->m_handle);
    const off_t length = api.mpg123_length(d->m_handle);
    if (length <= 0)
        return nullptr;
    d->m_rate = quint32(rate);
    d->m_channels = channels;
    d->m_frames = length;
    return d;
}

Mpg123Decoder::~Mpg123Decoder()
{
    if (m_handle) {
        Mpg123Api &api = Mpg123Api::instance();
        api.mpg123_close(m_handle);
        api.mpg123_delete(m_handle);
    }
}

qint64 Mpg123Decoder::read(qint16 *out, qint64 maxFrames)
{
    Mpg123Api &api = Mpg123Api::instance();
    const size_t want = size_t(maxFrames) * size_t(frameBytes());
    size_t done = 0;
    while (done < want) {
        size_t got = 0;
        const int r = api.mpg123_read(m_handle, reinterpret_cast<unsigned char *>(out) + done, want - done, &got);
        // Added before the result is tested, since bytes can come along with MPG123_DONE or an
        // error. For 1024 stereo frames the loop wants 4096 bytes and goes on until it has them.
        done += got;
        if (r == MPG123_DONE)
            break;
        if (r == MPG123_NEW_FORMAT)
            continue;
        // Whole frames decoded before the error are still delivered; -1 is returned when nothing
        // was decoded in this call.
        if (r != MPG123_OK)
            return done > 0 ? qint64(done / size_t(frameBytes())) : -1;
        if (got == 0)
            break;
    }
    return qint64(done / size_t(frameBytes()));
}

bool Mpg123Decoder::seek(qint64 frame)
{
    // A target outside the file is clamped: -5 becomes 0.
    return Mpg123Api::instance().mpg123_seek(m_handle, off_t(std::clamp<qint64>(frame, 0, m_frames)), SEEK_SET) >= 0;
}

} // namespace velmora
