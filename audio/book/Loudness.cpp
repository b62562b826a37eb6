#include "audio/book/Loudness.h"

#include "audio/AudioDecoder.h"
#include "core/LazyLibrary.h"

#include <QFile>
#include <QtEndian>

#include <ebur128.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace {

constexpr qint64 kChunkFrames = 1 << 15;
constexpr double kAttackSeconds = 0.005;  // the gain falls over this time before a peak
constexpr double kReleaseSeconds = 0.08;  // and recovers from a full fall over this time after it
// The share of a long file that its loudness is measured on: this long a stretch in every
// kSampleEvery, for files longer than kSampleAbove.
constexpr double kSampleSeconds = 2.0;
constexpr double kSampleEvery = 16.0;
constexpr double kSampleAbove = 120.0;

double toDb(double linear)
{
    return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

// libebur128, loaded on the first measure: no start of the program needs it.
struct Ebur128 {
    decltype(&ebur128_init) init = nullptr;
    decltype(&ebur128_destroy) destroy = nullptr;
    decltype(&ebur128_add_frames_float) addFloat = nullptr;
    decltype(&ebur128_add_frames_short) addShort = nullptr;
    decltype(&ebur128_loudness_global) loudness = nullptr;
    decltype(&ebur128_true_peak) truePeak = nullptr;
    decltype(&ebur128_sample_peak) samplePeak = nullptr;
    bool complete() const { return init && destroy && addFloat && addShort && loudness && truePeak && samplePeak; }
};

const Ebur128 *ebur128()
{
    static LazyLibrary library(VELMORA_EBUR128_SONAME);
    static const Ebur128 api = [] {
        Ebur128 a;
        a.init = library.resolve<decltype(&ebur128_init)>("ebur128_init");
        a.destroy = library.resolve<decltype(&ebur128_destroy)>("ebur128_destroy");
        a.addFloat = library.resolve<decltype(&ebur128_add_frames_float)>("ebur128_add_frames_float");
        a.addShort = library.resolve<decltype(&ebur128_add_frames_short)>("ebur128_add_frames_short");
        a.loudness = library.resolve<decltype(&ebur128_loudness_global)>("ebur128_loudness_global");
        a.truePeak = library.resolve<decltype(&ebur128_true_peak)>("ebur128_true_peak");
        a.samplePeak = library.resolve<decltype(&ebur128_sample_peak)>("ebur128_sample_peak");
        return a;
    }();
    return api.complete() ? &api : nullptr;
}

struct StateDeleter {
    void operator()(ebur128_state *state) const { ebur128()->destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

State newState(unsigned channels, unsigned long sampleRate, int mode)
{
    const Ebur128 *api = ebur128();
    return api ? State(api->init(channels, sampleRate, mode)) : State();
}

State newState(const WavLayout &layout, int mode)
{
    return newState(unsigned(layout.channels), static_cast<unsigned long>(layout.sampleRate), mode);
}

QString noMemory()
{
    return ebur128() ? QStringLiteral("无法测量响度（内存不足）") : QStringLiteral("无法测量响度（找不到 libebur128）");
}
QString cannotRead(const QString &path, const QFile &file)
{
    return QStringLiteral("无法读取声音文件 %1: %2").arg(path, file.errorString());
}

// Samples of a chunk as floats in [-1, 1), frame after frame.
void toFloats(const QByteArray &bytes, const WavLayout &layout, std::vector<float> *out)
{
    if (layout.bitsPerSample == 8) {
        out->resize(size_t(bytes.size()));
        for (qsizetype i = 0; i < bytes.size(); ++i)
            (*out)[size_t(i)] = (float(quint8(bytes[i])) - 128.0f) / 128.0f;
    } else {
        const qsizetype n = bytes.size() / 2;
        out->resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            (*out)[size_t(i)] = float(qFromLittleEndian<qint16>(bytes.constData() + 2 * i)) / 32768.0f;
    }
}

// A look-ahead peak limiter on linked channels. The gain each frame needs (at most 1) is taken as
// the least over the frames around it, may rise again only at the release speed, and is then
// averaged over the same span: the average of values each at most what the frame needs never
// exceeds it, so no sample passes the ceiling, and the gain moves without a step. Fixed rings, no
// allocation per frame: it runs over every sample of a book.
class Limiter {
public:
    Limiter(int sampleRate, int channels, double gain, double ceiling)
        : m_channels(channels)
        , m_gain(gain)
        , m_ceiling(ceiling)
        , m_half(std::max(1, int(sampleRate * kAttackSeconds / 2)))
        , m_width(2 * m_half + 1)
        , m_release(1.0 / (sampleRate * kReleaseSeconds))
        , m_frames(size_t(m_width) * size_t(channels))
        , m_minIndex(size_t(m_width + 1))
        , m_minNeed(size_t(m_width + 1))
        , m_window(size_t(m_width), 1.0)
        , m_sum(double(m_width))
    {
    }

    // Takes frames; appends the frames that are ready (2 * half frames later) to out.
    void process(const float *in, qint64 frames, std::vector<float> *out)
    {
        for (qint64 f = 0; f < frames; ++f)
            push(in + f * m_channels, out);
    }

    // The frames still held: the stream after its end counts as silence.
    void finish(std::vector<float> *out)
    {
        const float silence[2] = {0, 0};
        for (int i = 0; i < 2 * m_half; ++i)
            push(silence, out);
    }

private:
    void push(const float *frame, std::vector<float> *out)
    {
        double peak = 0;
        for (int c = 0; c < m_channels; ++c)
            peak = std::max(peak, std::abs(double(frame[c])));
        peak *= m_gain;
        const double need = peak > m_ceiling ? m_ceiling / peak : 1.0;
        const qint64 n = m_in++;
        // The rings advance by one a frame: positions wrap by a compare, not a division.
        std::copy(frame, frame + m_channels, m_frames.begin() + ptrdiff_t(m_framePos * m_channels));
        const int held = m_framePos + 1 == m_width ? 0 : m_framePos + 1; // the oldest: width frames back
        m_framePos = held;

        // Least over [m - half, m + half]: a ring of (index, need) rising from front to back.
        const size_t cap = m_minIndex.size();
        const auto at = [cap](size_t i) { return i >= cap ? i - cap : i; };
        while (m_minCount > 0 && m_minNeed[at(m_minFront + m_minCount - 1)] >= need)
            --m_minCount;
        m_minIndex[at(m_minFront + m_minCount)] = n;
        m_minNeed[at(m_minFront + m_minCount)] = need;
        ++m_minCount;
        const qint64 m = n - m_half;
        if (m < 0)
            return;
        while (m_minIndex[m_minFront] < m - m_half) {
            m_minFront = at(m_minFront + 1);
            --m_minCount;
        }
        m_held = std::min(m_minNeed[m_minFront], m_held + m_release);

        // Averaged over the window that ends here: the frame in its middle comes out.
        m_sum += m_held - m_window[size_t(m_windowPos)];
        m_window[size_t(m_windowPos)] = m_held;
        m_windowPos = m_windowPos + 1 == m_width ? 0 : m_windowPos + 1;
        if (m - m_half < 0)
            return;
        // Far from any peak the window is all 1.0: exactly the gain, without the sum's rounding.
        const double average = m_held == 1.0 && m_sum > m_width - 1e-6 ? 1.0 : std::min(1.0, m_sum / m_width);
        const double g = m_gain * average;
        // The frame 2 * half back is the oldest in the ring (width = 2 * half + 1 frames).
        const float *oldest = m_frames.data() + held * m_channels;
        // The ceiling also holds a peak in the file's first milliseconds, before a whole window.
        const float ceiling = float(m_ceiling);
        for (int c = 0; c < m_channels; ++c)
            out->push_back(std::clamp(float(double(oldest[c]) * g), -ceiling, ceiling));
    }

    int m_channels;
    double m_gain, m_ceiling;
    int m_half, m_width;
    double m_release;
    std::vector<float> m_frames; // the last width frames
    std::vector<qint64> m_minIndex;
    std::vector<double> m_minNeed;
    size_t m_minFront = 0, m_minCount = 0;
    std::vector<double> m_window; // the held gains of the last width frames, 1.0 before the start
    double m_sum;
    double m_held = 1.0;
    qint64 m_in = 0;
    int m_framePos = 0, m_windowPos = 0;
};

// The stretches of a file its loudness is measured on: all of it, or for a long one a stretch in
// every kSampleEvery seconds. Pairs of first frame and frame count.
std::vector<std::pair<qint64, qint64>> measuredStretches(const WavLayout &layout, bool sampled)
{
    const qint64 frames = layout.dataBytes / (layout.bitsPerSample / 8 * layout.channels);
    if (!sampled || frames <= qint64(kSampleAbove * layout.sampleRate))
        return {{0, frames}};
    std::vector<std::pair<qint64, qint64>> stretches;
    const qint64 every = qint64(kSampleEvery * layout.sampleRate), length = qint64(kSampleSeconds * layout.sampleRate);
    for (qint64 at = 0; at < frames; at += every)
        stretches.emplace_back(at, std::min(length, frames - at));
    return stretches;
}

// The samples of stretches of a WAV file, with gainDb applied through the limiter when limit (a
// limiter of its own for each stretch), to sink in blocks of frames.
bool stream(const QString &path, const WavLayout &layout, const std::vector<std::pair<qint64, qint64>> &stretches,
            bool limit, double gainDb, double ceilingDb,
            const std::function<bool(const float *samples, qint64 frames)> &sink, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = cannotRead(path, file);
        return false;
    }
    const qint64 frameBytes = layout.bitsPerSample / 8 * layout.channels;
    std::vector<float> in, out;
    out.reserve(size_t(kChunkFrames + 1024) * size_t(layout.channels));
    for (const auto &[first, count] : stretches) {
        if (!file.seek(layout.dataOffset + first * frameBytes)) {
            *error = cannotRead(path, file);
            return false;
        }
        std::optional<Limiter> limiter;
        if (limit)
            limiter.emplace(layout.sampleRate, layout.channels, std::pow(10.0, gainDb / 20.0), std::pow(10.0, ceilingDb / 20.0));
        qint64 left = count, given = 0;
        const auto give = [&](std::vector<float> &samples) {
            const qint64 frames = std::min<qint64>(qint64(samples.size()) / layout.channels, count - given);
            given += frames;
            const bool ok = frames == 0 || sink(samples.data(), frames);
            samples.clear();
            return ok;
        };
        while (left > 0) {
            const QByteArray bytes = file.read(std::min(left, kChunkFrames) * frameBytes);
            if (bytes.isEmpty()) {
                *error = cannotRead(path, file);
                return false;
            }
            left -= bytes.size() / frameBytes;
            toFloats(bytes, layout, &in);
            if (!limiter) {
                if (!give(in))
                    return false;
                continue;
            }
            limiter->process(in.data(), qint64(in.size()) / layout.channels, &out);
            if (!give(out))
                return false;
        }
        if (limiter) {
            limiter->finish(&out);
            if (!give(out))
                return false;
        }
    }
    return true;
}

bool measure(const QString &path, const WavLayout &layout, bool sampled, bool limit, double gainDb, double ceilingDb,
             int mode, double *lufs, double *peakDb, QString *error)
{
    State state = newState(layout, mode);
    if (!state) {
        *error = noMemory();
        return false;
    }
    const bool ok = stream(path, layout, measuredStretches(layout, sampled), limit, gainDb, ceilingDb,
                           [&](const float *samples, qint64 frames) {
                               return ebur128()->addFloat(state.get(), samples, size_t(frames)) == EBUR128_SUCCESS;
                           }, error);
    if (!ok)
        return false;
    ebur128()->loudness(state.get(), lufs);
    if (peakDb) {
        double peak = 0;
        for (int c = 0; c < layout.channels; ++c) {
            double p = 0;
            if ((mode & EBUR128_MODE_TRUE_PEAK) == EBUR128_MODE_TRUE_PEAK)
                ebur128()->truePeak(state.get(), unsigned(c), &p);
            else
                ebur128()->samplePeak(state.get(), unsigned(c), &p);
            peak = std::max(peak, p);
        }
        *peakDb = toDb(peak);
    }
    return true;
}

} // namespace

bool readWavLayout(const QString &path, WavLayout *layout, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = cannotRead(path, file);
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
            const qint64 frameBytes = std::max(1, found.bitsPerSample / 8 * found.channels);
            found.dataBytes = std::min<qint64>(size, file.size() - file.pos());
            found.dataBytes -= found.dataBytes % frameBytes;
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

bool measureWavLoudness(const QString &path, LoudnessMeasure *result, QString *error)
{
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    double lufs = 0, peak = 0;
    if (!measure(path, layout, false, false, 0, 0, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK, &lufs, &peak, error))
        return false;
    result->integratedLufs = std::isfinite(lufs) ? lufs : -std::numeric_limits<double>::infinity();
    result->truePeakDb = peak;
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
    State state = newState(unsigned(channels), static_cast<unsigned long>(decoder->sampleRate()), EBUR128_MODE_I);
    if (!state) {
        *error = noMemory();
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
        ebur128()->addShort(state.get(), buffer.data(), size_t(got));
    }
    ebur128()->loudness(state.get(), lufs);
    return true;
}

bool limitedLoudnessGain(const QString &path, double targetLufs, double ceilingDb, double *gainDb, QString *error,
                         std::atomic<double> *limiterHint)
{
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    double loudness = 0, peak = 0;
    if (!measure(path, layout, true, false, 0, 0, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK, &loudness, &peak, error))
        return false;
    *gainDb = 0;
    if (!std::isfinite(loudness))
        return true; // silence stays silence
    const double plain = targetLufs - loudness;
    *gainDb = plain;
    if (peak + plain <= ceilingDb)
        return true; // nothing reaches the ceiling: the gain is exact
    // What the limiter took off the file before, a guess that mostly needs no second try.
    double gain = plain + (limiterHint ? limiterHint->load() : 0.0);
    // Where the limiter works hard, more gain brings less loudness: the next gain is found along
    // the line through the last two tries (the first try assumes one for one).
    constexpr int kRounds = 5;
    constexpr double kCloseEnough = 0.1;
    double lastGain = 0, lastLoudness = loudness;
    for (int round = 0; round < kRounds; ++round) {
        double limited = 0;
        if (!measure(path, layout, true, true, gain, ceilingDb, EBUR128_MODE_I, &limited, nullptr, error))
            return false;
        if (!std::isfinite(limited))
            break;
        const double lacking = targetLufs - limited;
        if (std::abs(lacking) < kCloseEnough)
            break;
        if (round + 1 == kRounds)
            break;
        const double slope = limited - lastLoudness > 0.01 ? (limited - lastLoudness) / (gain - lastGain) : 1.0;
        lastGain = gain;
        lastLoudness = limited;
        gain += lacking / std::clamp(slope, 0.1, 1.0);
    }
    *gainDb = gain;
    if (limiterHint)
        *limiterHint = gain - plain;
    return true;
}

bool copyWavWithGain(const QString &path, double gainDb, double ceilingDb,
                     const std::function<bool(const QByteArray &)> &sink, QString *error)
{
    WavLayout layout;
    if (!readWavLayout(path, &layout, error))
        return false;
    const qint64 frameBytes = layout.bitsPerSample / 8 * layout.channels;
    const qint64 dataBytes = layout.dataBytes;
    // A canonical header of the same layout for the samples that follow.
    QByteArray header(44, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian(quint32(36 + dataBytes + (dataBytes & 1)), h + 4);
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
    QByteArray bytes;
    const bool ok = stream(path, layout, measuredStretches(layout, false), true, gainDb, ceilingDb,
                           [&](const float *samples, qint64 frames) {
        const qint64 n = frames * layout.channels;
        bytes.resize(n * (layout.bitsPerSample / 8));
        char *to = bytes.data();
        for (qint64 i = 0; i < n; ++i) {
            if (layout.bitsPerSample == 8) {
                const long v = std::lrint(double(samples[i]) * 128.0) + 128;
                to[i] = char(quint8(std::clamp<long>(v, 0, 255)));
            } else {
                const long v = std::lrint(double(samples[i]) * 32768.0);
                qToLittleEndian(qint16(std::clamp<long>(v, -32768, 32767)), to + 2 * i);
            }
        }
        return sink(bytes);
    }, error);
    if (!ok)
        return false;
    return !(dataBytes & 1) || sink(QByteArray(1, '\0'));
}

} // namespace velmora
