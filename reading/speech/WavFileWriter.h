#pragma once
// Writes the engine's 16-bit mono samples into a RIFF WAVE (PCM) file of one of the export formats:
// the rate is converted by a streaming resampler, bits and channels in plain code. The header is
// finalised by close().

#include "reading/speech/AudioFormats.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct soxr;

namespace velmora {

class WavFileWriter {
public:
    // Every byte as it is first written, the provisional header included; false fails the file.
    using Copy = std::function<bool(const char *data, qint64 length)>;

    // Creates (or truncates) the file and writes a provisional header; nullptr when the file cannot
    // be created. copy, when given, sees the same bytes, so that a reader of a pipe gets the file as
    // it grows (its header's sizes stay 0: unknown).
    static std::unique_ptr<WavFileWriter> create(const QString &path, const AudioFormat &format,
                                                 int inputRate, Copy copy = {});
    ~WavFileWriter(); // closes the file when close() was not called

    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Mono samples at the input rate. False once writing has failed (disk full, ...).
    bool write(const qint16 *samples, size_t count);
    // Flushes the resampler, completes the header and closes the file; false when anything failed.
    bool close();

    const AudioFormat &format() const { return m_format; }
    qint64 dataBytes() const { return m_dataBytes; }

private:
    WavFileWriter(const AudioFormat &format, int inputRate);
    bool writeHeader();
    bool emitFrames(const qint16 *mono, size_t frames);
    bool flushBuffer();

    AudioFormat m_format;
    int m_inputRate;
    QFile m_file;
    Copy m_copy;
    bool m_headerCopied = false;
    soxr *m_resampler = nullptr;
    std::vector<qint16> m_resampled;
    QByteArray m_buffer;
    qint64 m_dataBytes = 0;
    bool m_failed = false;
    bool m_closed = false;
};

} // namespace velmora
