#include "audio/book/Loudness.h"

#include "audio/AudioDecoder.h"
#include "core/SystemErrorText.h"

#include <QFile>
#include <QtEndian>

#include <ebur128.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace velmora {

namespace {

constexpr qint64 kChunkFrames = 1 << 15;
// The limiter holds sample peaks this far under the true-peak ceiling: between the samples of a
// 22 kHz voice the wave rises a little higher than at them.
constexpr double kSampleCeilingDb = kMaxTruePeakDb - 1.0;
constexpr double kAttackSeconds = 0.005;  // the gain falls over this time before a peak
constexpr double kReleaseSeconds = 0.08;  // and recovers from a full fall over this time after it

double toDb(double linear)
{
    return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

struct StateDeleter {
    void operator()(ebur128_state *state) const { ebur128_destroy(&state); }
};

// Samples of a chunk as floats in [-1, 1), frame after frame.
void toFloats(const QByteArray &bytes, const WavLayout &layout, std::vector<float> *out)
{
    out->clear();
    if (layout.bitsPerSample == 8) {
        for (const char b : bytes)
            out->push_back((float(quint8(b)) - 128.0f) / 128.0f);
    } else {
        const qsizetype n = bytes.size() / 2;
        for (qsizetype i = 0; i < n; ++i)
            out->push_back(float(qFromLittleEndian<qint16>(bytes.constData() + 2 * i)) / 32768.0f);
    }
}

void appendSample(float value, const WavLayout &layout, QByteArray *out)
{
    if (layout.bitsPerSample == 8) {
        const long v = std::lround(double(value) * 128.0 + 128.0);
        out->append(char(quint8(std::clamp<long>(v, 0, 255))));
    } else {
        const long v = std::lround(double(value) * 32768.0);
        const qint16 s = qint16(std::clamp<long>(v, -32768, 32767));
        char le[2];
        qToLittleEndian(s, le);
        out->append(le, 2);
    }
}

// A second-order Butterworth low-pass (two in a row make a fourth-order one, near an encoder's).
class Biquad {
public:
    Biquad(double cutoffHz, int sampleRate)
    {
        const double w = 2.0 * M_PI * cutoffHz / sampleRate;
        const double alpha = std::sin(w) / (2.0 * M_SQRT1_2);
        const double a0 = 1.0 + alpha;
        m_b0 = (1.0 - std::cos(w)) / 2.0 / a0;
        m_b1 = (1.0 - std::cos(w)) / a0;
        m_b2 = m_b0;
        m_a1 = -2.0 * std::cos(w) / a0;
        m_a2 = (1.0 - alpha) / a0;
    }
    float apply(float x)
    {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return float(y);
    }

private:
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// A look-ahead peak limiter on linked channels. The gain each frame needs (at most 1) is taken as
// the least over the frames around it, may rise again only at the release speed, and is then
// averaged over the same span: the average of values each at most what the frame needs never
// exceeds it, so no sample passes the ceiling, and the gain moves without a step.
class Limiter {
public:
    Limiter(int sampleRate, int channels, double gain, double ceiling)
        : m_channels(channels)
        , m_gain(gain)
        , m_ceiling(ceiling)
        , m_half(std::max(1, int(sampleRate * kAttackSeconds / 2)))
        , m_release(1.0 / (sampleRate * kReleaseSeconds))
    {
    }

    // Takes one frame; gives back the frames that are ready (2 * half frames later).
    void push(const float *frame, std::vector<float> *out)
    {
        double peak = 0;
        for (int c = 0; c < m_channels; ++c)
            peak = std::max(peak, std::abs(double(frame[c]) * m_gain));
        const double need = peak > m_ceiling ? m_ceiling / peak : 1.0;
        m_frames.insert(m_frames.end(), frame, frame + m_channels);

        // Least over [m - half, m + half]: a queue of (index, need) rising from front to back.
        const qint64 n = m_in++;
        while (!m_min.empty() && m_min.back().second >= need)
            m_min.pop_back();
        m_min.emplace_back(n, need);
        const qint64 m = n - m_half;
        if (m < 0)
            return;
        while (m_min.front().first < m - m_half)
            m_min.pop_front();
        const double least = m_min.front().second;
        m_held = std::min(least, m_held + m_release);
        addAveraged(m_held, out);
    }

    void finish(std::vector<float> *out)
    {
        // The frames still held: the stream after its end counts as silence.
        const float silence[2] = {0, 0};
        for (int i = 0; i < 2 * m_half; ++i)
            push(silence, out);
    }

private:
    void addAveraged(double held, std::vector<float> *out)
    {
        m_window.push_back(held);
        m_sum += held;
        const qint64 width = 2 * m_half + 1;
        if (qint64(m_window.size()) > width) {
            m_sum -= m_window.front();
            m_window.pop_front();
        }
        // The frame in the middle of the window; the first ones have no earlier half.
        if (m_heldCount++ < m_half)
            return;
        const double g = m_gain * std::min(1.0, m_sum / double(m_window.size()));
        for (int c = 0; c < m_channels; ++c)
            out->push_back(float(double(m_frames[size_t(c)]) * g));
        m_frames.erase(m_frames.begin(), m_frames.begin() + m_channels);
    }

    int m_channels;
    double m_gain, m_ceiling;
    int m_half;
    double m_release;
    std::deque<float> m_frames;
    std::deque<std::pair<qint64, double>> m_min;
    std::deque<double> m_window;
    double m_sum = 0;
    double m_held = 1.0;
    qint64 m_in = 0;
    qint64 m_heldCount = 0;
};

} // namespace

bool readWavLayout(const QString &path, WavLayout *layout, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("%1 不是WAV文件").arg(path);
        return false;
    }
    WavLayout found;
    bool format = false;
    while (true) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16 || qFromLittleEndian<quint16>(fmt.constData()) != 1)
                break;
            found.channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            found.sampleRate = int(qFromLittleEndian<quint32>(fmt.constData() + 4));
            found.bitsPerSample = qFromLittleEndian<quint16>(fmt.constData() + 14);
            format = true;
            if (size & 1)
                file.read(1);
        } else if (chunk.startsWith("data")) {
            found.dataOffset = file.pos();
            found.dataBytes = std::min<qint64>(size, file.size() - file.pos());
            if (!format || (found.bitsPerSample != 8 && found.bitsPerSample != 16) || found.channels < 1
                || found.channels > 2 || found.sampleRate <= 0)
                break;
            *layout = found;
            return true;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            break;
        }
    }
    *error = QStringLiteral("%1 不是8位或16位PCM的WAV文件").arg(path);
    return false;
}

bool measureWavLoudness(const QString &path, LoudnessMeasure *measure, QString *error)
{
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(layout.dataOffset)) {
        *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(unsigned(layout.channels), static_cast<unsigned long>(layout.sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        *error = QStringLiteral("无法测量响度（内存不足）");
        return false;
    }
    const qint64 frameBytes = layout.bitsPerSample / 8 * layout.channels;
    qint64 left = layout.dataBytes - layout.dataBytes % frameBytes;
    std::vector<float> samples;
    while (left > 0) {
        const QByteArray bytes = file.read(std::min(left, kChunkFrames * frameBytes));
        if (bytes.isEmpty()) {
            *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
            return false;
        }
        left -= bytes.size();
        toFloats(bytes, layout, &samples);
        if (ebur128_add_frames_float(state.get(), samples.data(), samples.size() / size_t(layout.channels)) != EBUR128_SUCCESS) {
            *error = QStringLiteral("无法测量响度（内存不足）");
            return false;
        }
    }
    double loudness = 0, peak = 0;
    ebur128_loudness_global(state.get(), &loudness);
    for (int c = 0; c < layout.channels; ++c) {
        double p = 0;
        ebur128_true_peak(state.get(), unsigned(c), &p);
        peak = std::max(peak, p);
    }
    measure->integratedLufs = std::isfinite(loudness) ? loudness : -std::numeric_limits<double>::infinity();
    measure->truePeakDb = toDb(peak);
    return true;
}

double loudnessGain(const LoudnessMeasure &measure, double targetLufs)
{
    if (!std::isfinite(measure.integratedLufs))
        return 0;
    return targetLufs - measure.integratedLufs;
}

bool limitedLoudnessGain(const QString &path, double targetLufs, double lowpassHz, double *gainDb, QString *error)
{
    LoudnessMeasure measure;
    if (!measureWavLoudness(path, &measure, error))
        return false;
    double gain = loudnessGain(measure, targetLufs);
    *gainDb = gain;
    if (!std::isfinite(measure.integratedLufs))
        return true; // silence stays silence
    if (lowpassHz <= 0 && measure.truePeakDb + gain <= kSampleCeilingDb)
        return true; // nothing reaches the ceiling and nothing is cut: the gain is exact
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    constexpr int kRounds = 4;
    constexpr double kCloseEnough = 0.1;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<ebur128_state, StateDeleter> state(
            ebur128_init(unsigned(layout.channels), static_cast<unsigned long>(layout.sampleRate), EBUR128_MODE_I));
        if (!state) {
            *error = QStringLiteral("无法测量响度（内存不足）");
            return false;
        }
        std::vector<float> samples;
        std::vector<Biquad> filters;
        if (lowpassHz > 0 && lowpassHz < layout.sampleRate / 2.0)
            for (int c = 0; c < 2 * layout.channels; ++c)
                filters.emplace_back(lowpassHz, layout.sampleRate);
        bool header = true;
        const bool ok = copyWavWithGain(path, gain, [&](const QByteArray &bytes) {
            if (header) { // the copy's header comes first, alone
                header = false;
                return true;
            }
            toFloats(bytes, layout, &samples);
            if (!filters.empty()) {
                for (size_t i = 0; i < samples.size(); ++i) {
                    const size_t c = i % size_t(layout.channels);
                    samples[i] = filters[2 * c + 1].apply(filters[2 * c].apply(samples[i]));
                }
            }
            return ebur128_add_frames_float(state.get(), samples.data(), samples.size() / size_t(layout.channels))
                == EBUR128_SUCCESS;
        }, error);
        if (!ok)
            return false;
        double loudness = 0;
        ebur128_loudness_global(state.get(), &loudness);
        if (!std::isfinite(loudness))
            break;
        const double lacking = targetLufs - loudness;
        if (std::abs(lacking) < kCloseEnough)
            break;
        gain += lacking;
    }
    *gainDb = gain;
    return true;
}

bool measureDecodedLoudness(const QString &path, double *lufs, QString *error)
{
    const std::unique_ptr<AudioDecoder> decoder = openAudioFile(path);
    if (!decoder) {
        *error = QStringLiteral("无法解码声音文件 %1").arg(path);
        return false;
    }
    const int channels = decoder->channels();
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(unsigned(channels), static_cast<unsigned long>(decoder->sampleRate()), EBUR128_MODE_I));
    if (!state) {
        *error = QStringLiteral("无法测量响度（内存不足）");
        return false;
    }
    std::vector<qint16> buffer(size_t(kChunkFrames) * size_t(channels));
    while (true) {
        const qint64 got = decoder->read(buffer.data(), kChunkFrames);
        if (got < 0) {
            *error = QStringLiteral("无法解码声音文件 %1").arg(path);
            return false;
        }
        if (got == 0)
            break;
        ebur128_add_frames_short(state.get(), buffer.data(), size_t(got));
    }
    ebur128_loudness_global(state.get(), lufs);
    return true;
}

bool copyWavWithGain(const QString &path, double gainDb, const std::function<bool(const QByteArray &)> &sink,
                     QString *error)
{
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    const qint64 frameBytes = layout.bitsPerSample / 8 * layout.channels;
    const qint64 dataBytes = layout.dataBytes - layout.dataBytes % frameBytes;
    // A canonical header of the same layout for the samples that follow.
    QByteArray header(44, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian(quint32(36 + dataBytes), h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian(quint32(16), h + 16);
    qToLittleEndian(quint16(1), h + 20);
    qToLittleEndian(quint16(layout.channels), h + 22);
    qToLittleEndian(quint32(layout.sampleRate), h + 24);
    qToLittleEndian(quint32(layout.sampleRate * frameBytes), h + 28);
    qToLittleEndian(quint16(frameBytes), h + 32);
    qToLittleEndian(quint16(layout.bitsPerSample), h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian(quint32(dataBytes), h + 40);
    if (!sink(header))
        return false;
    if (!file.seek(layout.dataOffset)) {
        *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
        return false;
    }

    Limiter limiter(layout.sampleRate, layout.channels, std::pow(10.0, gainDb / 20.0),
                    std::pow(10.0, kSampleCeilingDb / 20.0));
    std::vector<float> in, out;
    QByteArray bytesOut;
    qint64 left = dataBytes, framesOut = 0;
    const qint64 totalFrames = dataBytes / frameBytes;
    const auto emitFrames = [&](bool last) {
        bytesOut.clear();
        const qint64 frames = std::min<qint64>(qint64(out.size()) / layout.channels, totalFrames - framesOut);
        for (qint64 i = 0; i < frames * layout.channels; ++i)
            appendSample(out[size_t(i)], layout, &bytesOut);
        framesOut += frames;
        out.clear();
        if (last && (dataBytes & 1))
            bytesOut.append('\0');
        return bytesOut.isEmpty() || sink(bytesOut);
    };
    while (left > 0) {
        const QByteArray bytes = file.read(std::min(left, kChunkFrames * frameBytes));
        if (bytes.isEmpty()) {
            *error = QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
            return false;
        }
        left -= bytes.size();
        toFloats(bytes, layout, &in);
        for (size_t i = 0; i + size_t(layout.channels) <= in.size(); i += size_t(layout.channels))
            limiter.push(in.data() + i, &out);
        if (!emitFrames(false))
            return false;
    }
    limiter.finish(&out);
    return emitFrames(true);
}

} // namespace velmora
