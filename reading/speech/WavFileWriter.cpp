/*
 * Takes mono 16-bit samples and turns them into a PCM WAV file, a raw copy for another consumer,
 * or both. In write() a block goes to the copy first, then through at most one resampler into
 * emitFrames(), which converts it to the file's format and collects it in m_buffer for
 * flushBuffer(). close() drains the resampler and the buffer before it completes the header and
 * commits. The first failure is remembered in m_failed and m_error, and from then on write()
 * refuses samples and close() discards the file.
 */
#include "reading/speech/WavFileWriter.h"

#include "core/AtomicFile.h"

#include <QtEndian>

#include <soxr.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Small blocks gather in m_buffer until this many bytes are there; the buffer may exceed it by
// part of the last block.
constexpr qsizetype kFlushThreshold = 256 * 1024;

void putU32(char *at, quint32 value) { qToLittleEndian(value, at); }
void putU16(char *at, quint16 value) { qToLittleEndian(value, at); }

// 8-bit PCM is unsigned with its midpoint at 128: the high byte of each sample, its sign flipped.
void eightBitMono(const qint16 *mono, size_t frames, char *out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // XOR with 0x80 flips the top bit of each byte, which equals adding 128: -128 becomes 0, 0
    // becomes 128 and 127 becomes 255.
    const __m128i flip = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= frames; i += 16) {
        // The arithmetic shift leaves -128 .. 127, so the saturating pack below changes no value.
        // Sample 4660 gives 18 and then 146, the same as (4660 + 32768) >> 8 in the plain loop.
        const __m128i a = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mono + i)), 8);
        const __m128i b = _mm_srai_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mono + i + 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_xor_si128(_mm_packs_epi16(a, b), flip));
    }
#endif
    // Does the last frames short of 16, or all of them without SSE2; both paths must give
    // identical bytes.
    for (; i < frames; ++i)
        out[i] = char(quint8((int(mono[i]) + 32768) >> 8));
}

} // namespace

WavFileWriter::WavFileWriter(const AudioFormat &format, int inputRate)
    : m_format(format)
    , m_inputRate(inputRate)
{
}

std::unique_ptr<WavFileWriter> WavFileWriter::create(const QString &path, const AudioFormat &format,
                                                     int inputRate, Copy copy, qint64 dataLimit, QString *error)
{
    if (inputRate <= 0 || path.isEmpty())
        return nullptr;
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(format, inputRate));
    // Whole frames only, so that the last one written is never cut.
    const qint64 frame = format.bytesPerFrame();
    // With 4-byte frames the largest limit, 4294967258, becomes 4294967256.
    writer->m_dataLimit = std::min(dataLimit, kMaxDataBytes) / frame * frame;
    writer->m_file = std::make_unique<AtomicFile>(path);
    writer->m_copy = std::move(copy);
    // No sound is counted yet; this reserves the 44 bytes that close() later overwrites in place.
    const QByteArray provisional = writer->header();
    // The order matters: the copy gets its header only after the file has been opened and its own
    // header written.
    if (!writer->m_file->open() || !writer->m_file->write(provisional) || !writer->startCopy()) {
        if (error)
            *error = writer->m_file->failed() ? writer->m_file->errorString() : QStringLiteral("MP3编码器不再接收声音");
        writer->m_file->discard();
        // Marked closed so that the destructor does not run close() on the discarded file.
        writer->m_closed = true;
        return nullptr;
    }
    if (format.sampleRate != inputRate && format.bitsPerSample <= 8) {
        // An 8-bit file shows nothing a longer filter would add: the short one costs a fifth.
        writer->m_eightBitResampler = std::make_unique<PolyphaseResampler>(inputRate, format.sampleRate);
    } else if (format.sampleRate != inputRate) {
        soxr_error_t error = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        // Without dither the same speech gives the same file; at 16 bits it would not be heard.
        io.flags |= SOXR_NO_DITHER;
        // What 16 bits can show, and no more (the library's default is made for 20).
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        // One thread: the export runs beside speech and should not fan out over every core.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        // One channel even for stereo files: emitFrames() doubles the samples afterwards, so the
        // conversion runs once.
        writer->m_resampler = soxr_create(double(inputRate), double(format.sampleRate), 1, &error, &io,
                                          &quality, &runtime);
        if (error || !writer->m_resampler) {
            writer->m_file->discard();
            writer->m_closed = true;
            return nullptr;
        }
    }
    return writer;
}

std::unique_ptr<WavFileWriter> WavFileWriter::createCopyOnly(int inputRate, Copy copy)
{
    if (inputRate <= 0 || !copy)
        return nullptr;
    // Nothing is converted in this mode, so format() reports the input itself.
    const AudioFormat input{-1, "", "", inputRate, 16, 1};
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(input, inputRate));
    writer->m_copy = std::move(copy);
    if (!writer->startCopy()) {
        writer->m_closed = true;
        return nullptr;
    }
    return writer;
}

bool WavFileWriter::startCopy()
{
    if (!m_copy)
        return true;
    // Only the provisional header: a reader of the copy cannot seek back.
    WavFileWriter input(AudioFormat{-1, "", "", m_inputRate, 16, 1}, m_inputRate);
    // The local writer serves only to build a header and has no file, so its destructor has
    // nothing to finish.
    const QByteArray head = input.header();
    return m_copy(head.constData(), head.size());
}

WavFileWriter::~WavFileWriter()
{
    // close() must come first, as it still draws samples from the resampler freed below. It also
    // commits: a writer simply dropped without a failure replaces the old file.
    if (!m_closed)
        close();
    if (m_resampler)
        soxr_delete(m_resampler);
}

bool WavFileWriter::fail(const QString &reason)
{
    // Keeps the first reason, since later errors tend to be its consequences. The constant false
    // lets callers write "return fail(...)".
    if (!m_failed)
        m_error = reason;
    m_failed = true;
    return false;
}

QByteArray WavFileWriter::header() const { return headerFor(m_format, m_dataBytes); }

QByteArray WavFileWriter::headerFor(const AudioFormat &format, qint64 dataBytes)
{
    QByteArray bytes(kHeaderBytes, '\0');
    char *header = bytes.data();
    // What follows the RIFF size field: "WAVE", the fmt chunk, the data chunk's head, the sound
    // and its pad byte. 1001 bytes of sound give 36 + 1001 + 1 = 1038, while the data size below
    // stays 1001.
    const qint64 riffSize = 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1);
    std::copy_n("RIFF", 4, header);
    putU32(header + 4, quint32(riffSize));
    std::copy_n("WAVEfmt ", 8, header + 8);
    putU32(header + 16, 16);
    putU16(header + 20, 1); // PCM
    putU16(header + 22, quint16(format.channels));
    putU32(header + 24, quint32(format.sampleRate));
    putU32(header + 28, quint32(format.bytesPerSecond()));
    putU16(header + 32, quint16(format.bytesPerFrame()));
    putU16(header + 34, quint16(format.bitsPerSample));
    std::copy_n("data", 4, header + 36);
    putU32(header + 40, quint32(dataBytes));
    return bytes;
}

bool WavFileWriter::write(const qint16 *samples, size_t count)
{
    if (m_failed || m_closed)
        return false;
    if (count == 0)
        return true;
    // Runs before any conversion, so the copy does not depend on the file's format.
    if (m_copy) {
        m_copyBuffer.resize(qsizetype(count) * 2);
        char *out = m_copyBuffer.data();
        for (size_t i = 0; i < count; ++i, out += 2)
            qToLittleEndian(samples[i], out);
        if (!m_copy(m_copyBuffer.constData(), m_copyBuffer.size()))
            return fail(QStringLiteral("the encoder stopped taking the sound"));
    }
    if (!m_file)
        return true; // the copy is all there is
    if (m_eightBitResampler) {
        const std::span<const qint16> made = m_eightBitResampler->process(samples, count);
        return emitFrames(made.data(), made.size());
    }
    if (!m_resampler)
        return emitFrames(samples, count);

    const double ratio = double(m_format.sampleRate) / m_inputRate;
    // Expected output plus some slack: 441 samples from 22050 to 44100 Hz get 882 + 64 places. The
    // loop does not rely on everything being taken in one call.
    m_resampled.resize(size_t(std::ceil(double(count) * ratio)) + 64);
    size_t consumed = 0;
    while (consumed < count) {
        size_t used = 0, produced = 0;
        if (soxr_process(m_resampler, samples + consumed, count - consumed, &used, m_resampled.data(),
                         m_resampled.size(), &produced))
            return fail(QStringLiteral("采样率转换失败"));
        if (!emitFrames(m_resampled.data(), produced))
            return false;
        consumed += used;
        if (used == 0 && produced == 0)
            break; // nothing taken although room was given: avoid spinning
    }
    return true;
}

bool WavFileWriter::emitFrames(const qint16 *mono, size_t frames)
{
    if (frames == 0)
        return true;
    const qsizetype bytes = qsizetype(frames) * m_format.bytesPerFrame();
    // Checked before anything is appended, so a block is taken whole or not at all and m_dataBytes
    // stays in step with the buffer.
    if (m_dataBytes + bytes > m_dataLimit) {
        return fail(QStringLiteral("声音超出了WAV文件能容纳的长度（%1 MiB）；请选择采样率更低、8位或单声道的格式，"
                                   "或者少导出一些文字")
                        .arg(m_dataLimit >> 20));
    }
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + bytes);
    char *out = m_buffer.data() + start;
    const bool stereo = m_format.channels == 2;
    if (m_format.bitsPerSample == 8 && !stereo) {
        eightBitMono(mono, frames, out);
    } else if (m_format.bitsPerSample == 8) {
        for (size_t i = 0; i < frames; ++i) {
            // 8-bit PCM is unsigned with its midpoint at 128.
            const char value = char(quint8((int(mono[i]) + 32768) >> 8));
            *out++ = value;
            if (stereo)
                *out++ = value;
        }
    } else {
        for (size_t i = 0; i < frames; ++i) {
            qToLittleEndian(mono[i], out);
            out += 2;
            if (stereo) {
                qToLittleEndian(mono[i], out);
                out += 2;
            }
        }
    }
    // Counts bytes as soon as they are buffered, so the total is ahead of the file until the next
    // flush.
    m_dataBytes += bytes;
    return m_buffer.size() < kFlushThreshold || flushBuffer();
}

bool WavFileWriter::flushBuffer()
{
    if (m_buffer.isEmpty())
        return !m_failed;
    if (!m_file->write(m_buffer))
        fail(m_file->errorString());
    // Emptied after a failed write too; the file is lost by then and the bytes are not tried
    // again.
    m_buffer.clear();
    return !m_failed;
}

bool WavFileWriter::close()
{
    if (m_closed)
        return !m_failed;
    // Set before the work starts, so a second call, or the destructor, only reports the result.
    m_closed = true;
    if (!m_file)
        return !m_failed;
    if (m_eightBitResampler && !m_failed) {
        const std::span<const qint16> made = m_eightBitResampler->flush();
        emitFrames(made.data(), made.size());
    }
    if (m_resampler && !m_failed) {
        m_resampled.resize(4096);
        for (;;) {
            size_t produced = 0;
            // A null input tells soxr that the sound has ended; it is called until it yields
            // nothing more, because the tail may exceed one buffer.
            if (soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), m_resampled.size(),
                             &produced)) {
                fail(QStringLiteral("采样率转换失败"));
                break;
            }
            if (produced == 0 || !emitFrames(m_resampled.data(), produced))
                break;
        }
    }
    // Must precede the pad byte and the header: up to 256 KiB of sound may still be waiting here.
    if (!m_failed)
        flushBuffer();
    // Chunks are word-aligned; the pad byte is not part of the data.
    if (!m_failed && (m_dataBytes & 1) && !m_file->write("\0", 1))
        fail(m_file->errorString());
    // Only now is m_dataBytes final. The header has to be in place before commit(), which puts the
    // file in the old one's position.
    if (!m_failed && !m_file->writeAt(0, header().constData(), kHeaderBytes))
        fail(m_file->errorString());
    if (m_failed) {
        m_file->discard();
        return false;
    }
    if (!m_file->commit())
        return fail(m_file->errorString());
    return true;
}

} // namespace velmora
