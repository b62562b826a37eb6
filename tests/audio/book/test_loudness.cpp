// One gain over a whole file to a target loudness, with the peaks it would take too high held by
// the limiter: synthetic sound whose loudness and peaks are known, in the WAV layouts the program
// writes (16-bit mono, 8-bit stereo).
#include "audio/book/Loudness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

using namespace velmora;

namespace {

// A tone with a short spike every half second (a voice's plosives: peaks far over its loudness),
// at a level, in a WAV file.
QString writeTone(const QString &path, int rate, int bits, int channels, double seconds, double level, double spike)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    const qint64 frames = qint64(seconds * rate);
    const int frameBytes = bits / 8 * channels;
    QByteArray h(44, '\0');
    memcpy(h.data(), "RIFF", 4);
    qToLittleEndian(quint32(36 + frames * frameBytes), h.data() + 4);
    memcpy(h.data() + 8, "WAVEfmt ", 8);
    qToLittleEndian(quint32(16), h.data() + 16);
    qToLittleEndian(quint16(1), h.data() + 20);
    qToLittleEndian(quint16(channels), h.data() + 22);
    qToLittleEndian(quint32(rate), h.data() + 24);
    qToLittleEndian(quint32(rate * frameBytes), h.data() + 28);
    qToLittleEndian(quint16(frameBytes), h.data() + 32);
    qToLittleEndian(quint16(bits), h.data() + 34);
    memcpy(h.data() + 36, "data", 4);
    qToLittleEndian(quint32(frames * frameBytes), h.data() + 40);
    QByteArray data;
    for (qint64 i = 0; i < frames; ++i) {
        double v = level * std::sin(2 * M_PI * 440.0 * double(i) / rate);
        if (i % (rate / 2) < rate / 400)
            v = spike * std::sin(2 * M_PI * 1000.0 * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                data.append(char(quint8(std::clamp(std::lround(v * 127.0) + 128, 0L, 255L))));
            } else {
                char le[2];
                qToLittleEndian(qint16(std::lround(v * 32767.0)), le);
                data.append(le, 2);
            }
        }
    }
    f.write(h + data);
    return path;
}

} // namespace

TEST(Loudness, AFileIsBroughtToTheTargetWithItsPeaksHeld)
{
    QTemporaryDir dir;
    const struct { int rate, bits, channels; double level, spike; } cases[] = {
        {22050, 16, 1, 0.05, 0.99}, // quiet with loud spikes: a large gain, hard limiting
        {22050, 16, 1, 0.2, 0.3},   // a small gain that takes no peak over the ceiling
        {32000, 8, 2, 0.05, 0.9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit " << c.channels << " ch, level " << c.level);
        const QString in = writeTone(dir.filePath(QStringLiteral("in.wav")), c.rate, c.bits, c.channels, 30, c.level, c.spike);
        double gain = 0;
        QString error;
        ASSERT_TRUE(limitedLoudnessGain(in, -16.0, kWavSampleCeilingDb, &gain, &error)) << error.toStdString();
        QFile out(dir.filePath(QStringLiteral("out.wav")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(copyWavWithGain(in, gain, kWavSampleCeilingDb, [&](const QByteArray &b) { return out.write(b) == b.size(); }, &error));
        out.close();
        EXPECT_EQ(out.size(), QFile(in).size()) << "the same layout and length";
        WavLayout layout;
        ASSERT_TRUE(readWavLayout(out.fileName(), &layout, &error));
        EXPECT_EQ(layout.bitsPerSample, c.bits);
        EXPECT_EQ(layout.channels, c.channels);
        LoudnessMeasure m;
        ASSERT_TRUE(measureWavLoudness(out.fileName(), &m, &error));
        EXPECT_NEAR(m.integratedLufs, -16.0, c.bits == 8 ? 0.3 : 0.15);
        EXPECT_LE(m.truePeakDb, kMaxTruePeakDb + (c.bits == 8 ? 0.3 : 0.0));
    }
}

TEST(Loudness, SilenceStaysSilenceAndAShortReadIsAnError)
{
    QTemporaryDir dir;
    const QString silent = writeTone(dir.filePath(QStringLiteral("s.wav")), 22050, 16, 1, 5, 0, 0);
    double gain = 1;
    QString error;
    ASSERT_TRUE(limitedLoudnessGain(silent, -16.0, kWavSampleCeilingDb, &gain, &error));
    EXPECT_EQ(gain, 0.0);
    QFile bad(dir.filePath(QStringLiteral("bad.wav")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("RIFF\0\0\0\0WAVEjunk", 16);
    bad.close();
    EXPECT_FALSE(limitedLoudnessGain(bad.fileName(), -16.0, kWavSampleCeilingDb, &gain, &error));
    EXPECT_TRUE(error.contains(bad.fileName())) << error.toStdString();
}
