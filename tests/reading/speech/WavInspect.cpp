/*
 * Reads a whole WAV file into memory, walks its chunks and turns the first channel into numbers
 * that rmsOf can measure over any span. The fmt chunk has to come before the data chunk, because
 * the frame layout is taken from it. Each early return leaves valid false but keeps the fields
 * read so far, so a caller looks at valid before relying on the samples. Spans are given in
 * samples, so a time in seconds is first multiplied by sampleRate.
 */
#include "tests/reading/speech/WavInspect.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace velmora::test {

WavInfo readWav(const QString &path)
{
    WavInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray bytes = file.readAll();
    info.fileSize = bytes.size();
    // 44 bytes are the 12 of the RIFF header, 24 of a plain fmt chunk and 8 of a data header: the
    // smallest file with no samples.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    const char *p = bytes.constData();
    info.riffSize = qFromLittleEndian<quint32>(p + 4);
    qsizetype at = 12;
    bool haveFmt = false;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(p + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            info.format = qFromLittleEndian<quint16>(p + body);
            info.channels = qFromLittleEndian<quint16>(p + body + 2);
            info.sampleRate = int(qFromLittleEndian<quint32>(p + body + 4));
            info.byteRate = int(qFromLittleEndian<quint32>(p + body + 8));
            info.blockAlign = qFromLittleEndian<quint16>(p + body + 12);
            info.bits = qFromLittleEndian<quint16>(p + body + 14);
            haveFmt = true;
        } else if (id == "data" && haveFmt && info.blockAlign > 0) {
            info.dataSize = size;
            // A data chunk that claims more bytes than the file has ends the reading with its size
            // recorded but no samples.
            if (body + qsizetype(size) > bytes.size())
                return info;
            const int frameBytes = info.blockAlign;
            const int sampleBytes = info.bits / 8;
            // Only whole frames are read: with 4-byte frames, 10 bytes of data give two frames and
            // the last 2 bytes are dropped.
            for (qsizetype f = body; f + frameBytes <= body + qsizetype(size); f += frameBytes) {
                double first = 0;
                for (int c = 0; c < info.channels; ++c) {
                    const char *s = p + f + c * sampleBytes;
                    // 8-bit samples are unsigned around 128, so 0 becomes -1 and 128 becomes 0;
                    // 16-bit ones are signed, so -32768 becomes -1.
                    const double v = info.bits == 8 ? (double(quint8(*s)) - 128.0) / 128.0
                                                    : double(qFromLittleEndian<qint16>(s)) / 32768.0;
                    if (c == 0)
                        first = v;
                    else if (v != first)
                        info.channelsEqual = false;
                }
                info.firstChannel.push_back(first);
            }
            info.valid = info.format == 1;
            return info;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a chunk of 5
        // bytes takes 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    return info;
}

double rmsOf(const std::vector<double> &signal, size_t from, size_t to)
{
    // The default end is the largest size_t, which this cuts to the length of the signal; an empty
    // span then gives 0 instead of a division by zero.
    to = std::min(to, signal.size());
    if (from >= to)
        return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace velmora::test
