#include "reading/speech/WavFileWriter.h"

#include <QtEndian>

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velmora {

namespace {

constexpr int kHeaderBytes = 44;
constexpr qsizetype kFlushThreshold = 256 * 1024;
// RIFF sizes are 32-bit: stop counting beyond what the header can state.
constexpr qint64 kMaxDataBytes = std::numeric_limits<quint32>::max() - kHeaderBytes - 1;

void putU32(char *at, quint32 value) { qToLittleEndian(value, at); }
void putU16(char *at, quint16 value) { qToLittleEndian(value, at); }

} // namespace

WavFileWriter::WavFileWriter(const AudioFormat &format, int inputRate)
    : m_format(format)
    , m_inputRate(inputRate)
{
}

std::unique_ptr<WavFileWriter> WavFileWriter::create(const QString &path, const AudioFormat &format,
                                                     int inputRate, Copy copy)
{
    if (inputRate <= 0 || path.isEmpty())
        return nullptr;
    std::unique_ptr<WavFileWriter> writer(new WavFileWriter(format, inputRate));
    writer->m_file.setFileName(path);
    if (!writer->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        writer->m_closed = true;
        return nullptr;
    }
    writer->m_copy = std::move(copy);
    if (!writer->writeHeader()) {
        writer->m_file.close();
        writer->m_closed = true;
        return nullptr;
    }
    if (format.sampleRate != inputRate) {
        soxr_error_t error = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        // Without dither the same speech gives the same file; at 16 bits it would not be heard.
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        // One thread: the export runs beside speech and should not fan out over every core.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        writer->m_resampler = soxr_create(double(inputRate), double(format.sampleRate), 1, &error, &io,
                                          &quality, &runtime);
        if (error || !writer->m_resampler) {
            writer->m_file.close();
            writer->m_closed = true;
            return nullptr;
        }
    }
    return writer;
}

WavFileWriter::~WavFileWriter()
{
    if (!m_closed)
        close();
    if (m_resampler)
        soxr_delete(m_resampler);
}

bool WavFileWriter::writeHeader()
{
    char header[kHeaderBytes];
    const qint64 riffSize = 4 + 8 + 16 + 8 + m_dataBytes + (m_dataBytes & 1);
    std::copy_n("RIFF", 4, header);
    putU32(header + 4, quint32(riffSize));
    std::copy_n("WAVEfmt ", 8, header + 8);
    putU32(header + 16, 16);
    putU16(header + 20, 1); // PCM
    putU16(header + 22, quint16(m_format.channels));
    putU32(header + 24, quint32(m_format.sampleRate));
    putU32(header + 28, quint32(m_format.bytesPerSecond()));
    putU16(header + 32, quint16(m_format.bytesPerFrame()));
    putU16(header + 34, quint16(m_format.bitsPerSample));
    std::copy_n("data", 4, header + 36);
    putU32(header + 40, quint32(m_dataBytes));
    if (m_file.write(header, kHeaderBytes) != kHeaderBytes)
        return false;
    // Only the provisional header is copied: a reader of the copy cannot seek back.
    if (!m_copy || std::exchange(m_headerCopied, true))
        return true;
    return m_copy(header, kHeaderBytes);
}

bool WavFileWriter::write(const qint16 *samples, size_t count)
{
    if (m_failed || m_closed)
        return false;
    if (count == 0)
        return true;
    if (!m_resampler)
        return emitFrames(samples, count);

    const double ratio = double(m_format.sampleRate) / m_inputRate;
    m_resampled.resize(size_t(std::ceil(double(count) * ratio)) + 64);
    size_t consumed = 0;
    while (consumed < count) {
        size_t used = 0, produced = 0;
        if (soxr_process(m_resampler, samples + consumed, count - consumed, &used, m_resampled.data(),
                         m_resampled.size(), &produced)) {
            m_failed = true;
            return false;
        }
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
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + bytes);
    char *out = m_buffer.data() + start;
    const bool stereo = m_format.channels == 2;
    if (m_format.bitsPerSample == 8) {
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
    m_dataBytes = std::min(m_dataBytes + bytes, kMaxDataBytes);
    return m_buffer.size() < kFlushThreshold || flushBuffer();
}

bool WavFileWriter::flushBuffer()
{
    if (m_buffer.isEmpty())
        return !m_failed;
    if (m_file.write(m_buffer) != m_buffer.size())
        m_failed = true;
    if (!m_failed && m_copy && !m_copy(m_buffer.constData(), m_buffer.size()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool WavFileWriter::close()
{
    if (m_closed)
        return !m_failed;
    m_closed = true;
    if (m_resampler && !m_failed) {
        m_resampled.resize(4096);
        for (;;) {
            size_t produced = 0;
            if (soxr_process(m_resampler, nullptr, 0, nullptr, m_resampled.data(), m_resampled.size(),
                             &produced)) {
                m_failed = true;
                break;
            }
            if (produced == 0 || !emitFrames(m_resampled.data(), produced))
                break;
        }
    }
    flushBuffer();
    if (!m_failed && (m_dataBytes & 1)) {
        // Chunks are word-aligned; the pad byte is not part of the data.
        if (m_file.write("\0", 1) != 1)
            m_failed = true;
    }
    if (!m_failed && !(m_file.seek(0) && writeHeader()))
        m_failed = true;
    if (!m_file.flush())
        m_failed = true;
    m_file.close();
    return !m_failed;
}

} // namespace velmora
