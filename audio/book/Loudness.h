#pragma once
// The programme loudness of a sound file (EBU R128: integrated loudness in LUFS, by libebur128) and
// the file brought to a target loudness by one gain over its whole length, so that files heard one
// after another sound equally loud while each keeps its own rise and fall; a look-ahead limiter
// holds the peaks that the gain would take too high. Works on PCM WAV files (8-bit unsigned or
// 16-bit signed, mono or stereo) in pieces: memory does not grow with the file.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace velmora {

constexpr double kDefaultLoudnessLufs = -16.0;
constexpr double kMaxTruePeakDb = -1.0;
// Where the limiter holds the sample peaks so that the true peak stays at kMaxTruePeakDb: a little
// under it for a WAV (between the samples of a 22 kHz voice the wave rises higher than at them),
// more for an MP3, whose coding at 32 kbit/s (and its low-pass) lets the peaks ring up to 2.5 dB
// over the input's.
constexpr double kWavSampleCeilingDb = kMaxTruePeakDb - 1.0;
constexpr double kMp3SampleCeilingDb = kMaxTruePeakDb - 3.0;
// What lame at the program's settings (22 kHz mono, 32 kbit/s, a low-pass at 8.4 kHz) takes off a
// voice's loudness, as measured on the decoded MP3s of chapters of a novel (0.35 to 0.5 LU): the
// first guess, mended once a decoded chapter is measured.
constexpr double kLameLoudnessLossDb = 0.4;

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

// The whole file's loudness and true peak.
bool measureWavLoudness(const QString &path, LoudnessMeasure *measure, QString *error);

// The integrated loudness of any sound file the program decodes (an encoded MP3: the encoder takes
// a little of the loudness away, which only the decoded sound shows).
bool measureDecodedLoudness(const QString &path, double *lufs, QString *error);

// The gain in dB for copyWavWithGain that brings the file to target as it comes out of the
// limiter (which lowers the loudness a little where it holds peaks: the gain is raised by what the
// limited sound still lacks); 0 for silence. A long file (over two minutes) is measured on an
// eighth of it, evenly spread (two seconds in every sixteen), which tells a voice's integrated
// loudness to within a few hundredths of a LU at an eighth of the work. limiterHint, when given, is what the limiter took off a file of
// the same voice before (in dB of gain), the first guess; it is then set to this file's.
bool limitedLoudnessGain(const QString &path, double targetLufs, double ceilingDb, double *gainDb, QString *error,
                         std::atomic<double> *limiterHint = nullptr);

// The WAV file with gainDb applied, sample peaks held under ceilingDb, header first (the same
// layout), handed to sink piece by piece (false from it stops).
bool copyWavWithGain(const QString &path, double gainDb, double ceilingDb,
                     const std::function<bool(const QByteArray &)> &sink, QString *error);

} // namespace velmora
