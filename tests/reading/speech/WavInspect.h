#pragma once
// Reads back a PCM WAV file as the speech tests need it: the header fields and the first channel
// as numbers between -1 and 1.

#include <QString>

#include <vector>

namespace velmora::test {

struct WavInfo {
    bool valid = false;      // RIFF/WAVE with a PCM fmt chunk and a data chunk
    quint32 riffSize = 0;
    qint64 fileSize = 0;
    int format = 0;          // 1 = PCM
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bits = 0;
    quint32 dataSize = 0;
    std::vector<double> firstChannel;
    bool channelsEqual = true; // every frame carries the same value on each channel

    double seconds() const { return blockAlign && sampleRate ? double(dataSize) / blockAlign / sampleRate : 0; }
};

WavInfo readWav(const QString &path);

// Root mean square of samples [from, to) of a signal.
double rmsOf(const std::vector<double> &signal, size_t from = 0, size_t to = size_t(-1));

} // namespace velmora::test
