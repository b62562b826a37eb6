#pragma once
// The programme loudness of a sound file (EBU R128: integrated loudness in LUFS and the true peak
// in dBTP, by libebur128) and the file brought to a target loudness by one gain over its whole
// length, so that files heard one after another sound equally loud while each keeps its own rise
// and fall. Works on PCM WAV files (8-bit unsigned or 16-bit signed, mono or stereo) in pieces:
// memory does not grow with the file.

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

constexpr double kDefaultLoudnessLufs = -16.0;
constexpr double kMaxTruePeakDb = -1.0;

struct WavLayout {
    int sampleRate = 0;
    int bitsPerSample = 0; // 8 or 16
    int channels = 0;      // 1 or 2
    qint64 dataOffset = 0; // where the samples start
    qint64 dataBytes = 0;
};

// The layout of a PCM WAV file's header; false with the reason for anything else.
bool readWavLayout(const QString &path, WavLayout *layout, QString *error);

struct LoudnessMeasure {
    double integratedLufs = 0; // -inf for silence
    double truePeakDb = 0;     // -inf for silence
};

bool measureWavLoudness(const QString &path, LoudnessMeasure *measure, QString *error);

// The gain in dB that brings measure to target; 0 for silence. Peaks the gain would take above
// kMaxTruePeakDb are held under it by copyWavWithGain's limiter.
double loudnessGain(const LoudnessMeasure &measure, double targetLufs);

// The gain for copyWavWithGain that brings the file to target as it comes out of the limiter:
// what the limiter takes off the peaks lowers the loudness a little, so the gain is raised by what
// the limited copy still lacks, a few times over (without writing anything), until it is within
// 0.1 LU. lowpassHz, when not 0, is the cut-off of the encoder the copy goes to (lame's for 22 kHz
// mono is 8.4 kHz): the loudness weighting counts the highs, so the copy is measured as it will
// sound once they are gone.
bool limitedLoudnessGain(const QString &path, double targetLufs, double lowpassHz, double *gainDb, QString *error);

// The integrated loudness of any sound file the program decodes (an encoded MP3: the encoder
// takes a little of the loudness away, which only the decoded sound shows).
bool measureDecodedLoudness(const QString &path, double *lufs, QString *error);

// lame's low-pass for the engine's 22,050 Hz mono stream at its default 32 kbit/s.
constexpr double kLameLowpassHz = 8400.0;
// What lame at those settings takes off a voice's loudness besides its highs, as measured on the
// decoded MP3s of chapters of a novel (0.35 to 0.5 LU): the first guess, mended once measured.
constexpr double kLameLoudnessLossDb = 0.4;

// The WAV file with gainDb applied, header first (the same layout), handed to sink piece by piece
// (false from it stops). Samples that would go above the true-peak ceiling are held under it by a
// look-ahead limiter whose gain falls smoothly before a peak and recovers after it, so that
// speech brought up to the target keeps no clipped edge.
bool copyWavWithGain(const QString &path, double gainDb, const std::function<bool(const QByteArray &)> &sink,
                     QString *error);

} // namespace velmora
