#pragma once
// Writes the engine's 16-bit mono samples into a RIFF WAVE (PCM) file of one of the export formats:
// the rate is converted by a streaming resampler (for 8 bits the short integer filter, which is all
// they can show; for 16 bits the library converter), bits and channels in plain code. The file is
// written beside the one it replaces and takes its place only when close() has completed the header
// and every byte is on the disk: a failed export leaves the old file as it was.

#include "reading/speech/AudioFormats.h"
#include "reading/speech/PolyphaseResampler.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct soxr;

namespace velmora {

class AtomicFile;

class WavFileWriter {
public:
    // The most sound bytes the format's 32-bit sizes can state (the RIFF size counts the header
    // and a pad byte too); a longer export fails instead of getting a wrong header.
    static constexpr qint64 kMaxDataBytes = qint64(0xFFFFFFFFu) - 36 - 1;

    // The input as it comes, before any conversion, as a WAV stream of its own (16-bit mono at
    // the input rate; the header's sizes are 0: unknown); false fails the file. An encoder reads
    // it, so that it gets the engine's own sound whatever format the file has.
    using Copy = std::function<bool(const char *data, qint64 length)>;

    // Starts the new file with a provisional header; nullptr when it cannot be created. copy, when
    // given, gets the input stream described above. dataLimit below kMaxDataBytes only for tests
    // of what happens at the limit. *error (when given) says why a file could not be created.
    static std::unique_ptr<WavFileWriter> create(const QString &path, const AudioFormat &format,
                                                 int inputRate, Copy copy = {}, qint64 dataLimit = kMaxDataBytes,
                                                 QString *error = nullptr);
    // No file at all: only the input stream, to copy.
    static std::unique_ptr<WavFileWriter> createCopyOnly(int inputRate, Copy copy);

    // The 44-byte RIFF header of a PCM file of the format holding dataBytes of sound.
    static QByteArray headerFor(const AudioFormat &format, qint64 dataBytes);
    static constexpr int kHeaderBytes = 44;
    ~WavFileWriter(); // closes the file when close() was not called

    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Mono samples at the input rate. False once writing has failed (disk full, the format's size
    // limit reached, ...).
    bool write(const qint16 *samples, size_t count);
    // Flushes the resampler, completes the header and puts the file in place of the old one; false
    // when anything failed, and then the old file is kept.
    bool close();
    // Why writing failed, for the user.
    QString errorString() const { return m_error; }

    const AudioFormat &format() const { return m_format; }
    qint64 dataBytes() const { return m_dataBytes; }

private:
    WavFileWriter(const AudioFormat &format, int inputRate);
    QByteArray header() const;
    bool fail(const QString &reason);
    bool emitFrames(const qint16 *mono, size_t frames);
    bool flushBuffer();
    bool startCopy();

    AudioFormat m_format;
    int m_inputRate;
    std::unique_ptr<AtomicFile> m_file;
    Copy m_copy;
    qint64 m_dataLimit = kMaxDataBytes;
    QString m_error;
    soxr *m_resampler = nullptr; // 16-bit targets
    std::unique_ptr<PolyphaseResampler> m_eightBitResampler;
    std::vector<qint16> m_resampled;
    QByteArray m_buffer;
    QByteArray m_copyBuffer;
    qint64 m_dataBytes = 0;
    bool m_failed = false;
    bool m_closed = false;
};

} // namespace velmora
