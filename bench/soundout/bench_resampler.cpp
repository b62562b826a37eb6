// The rate conversion of the 8-bit formats: the polyphase converter against the library converter
// at the quality it used to run at (low), on real speech from the engine (espeak-ng -w, 22,050 Hz)
// converted to each 8-bit rate. Both are compared with the library's very-high-quality conversion
// in double precision, the sound as it should be: the error of each, as a signal-to-noise ratio,
// beside the error that storing that ideal sound in 8 bits makes anyway, and the difference from
// the old output. The bar: at every rate the converter's error is no larger than the old one's.
// Speed: processor time per second of speech, best of a few runs.
#include "bench/common/BenchSupport.h"
#include "reading/speech/PolyphaseResampler.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kInputRate = 22050;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template<typename Out>
std::vector<Out> librarySoxr(const std::vector<qint16> &in, int rate, unsigned long quality, soxr_datatype_t type)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, type);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t s = soxr_create(kInputRate, rate, 1, &error, &io, &q, &runtime);
    std::vector<Out> out(size_t(double(in.size()) * rate / kInputRate) + 4096);
    size_t made = 0;
    // In the engine's blocks, as the writer gets them.
    constexpr size_t kBlock = 65536;
    for (size_t at = 0; at < in.size(); at += kBlock) {
        size_t used = 0, produced = 0;
        soxr_process(s, in.data() + at, std::min(kBlock, in.size() - at), &used, out.data() + made, out.size() - made,
                     &produced);
        made += produced;
    }
    for (;;) {
        size_t produced = 0;
        soxr_process(s, nullptr, 0, nullptr, out.data() + made, out.size() - made, &produced);
        if (produced == 0)
            break;
        made += produced;
    }
    soxr_delete(s);
    out.resize(made);
    return out;
}

std::vector<qint16> polyphase(const std::vector<qint16> &in, int rate, int taps, double passband)
{
    PolyphaseResampler r(kInputRate, rate, taps, passband);
    std::vector<qint16> out;
    out.reserve(size_t(double(in.size()) * rate / kInputRate) + 64);
    constexpr size_t kBlock = 65536;
    for (size_t at = 0; at < in.size(); at += kBlock) {
        const auto made = r.process(in.data() + at, std::min(kBlock, in.size() - at));
        out.insert(out.end(), made.begin(), made.end());
    }
    const auto rest = r.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Signal-to-error ratio in dB of a against the ideal sound (in 16-bit units).
template<typename T>
double snr(const std::vector<double> &ideal, const std::vector<T> &a)
{
    const size_t n = std::min(ideal.size(), a.size());
    double signal = 0, error = 0;
    for (size_t i = 0; i < n; ++i) {
        signal += ideal[i] * ideal[i];
        const double d = double(a[i]) - ideal[i];
        error += d * d;
    }
    return 10 * std::log10(signal / std::max(error, 1e-9));
}

// The ideal sound as an 8-bit file stores it (the writer's conversion), read back in 16-bit units.
std::vector<double> eightBit(const std::vector<double> &ideal)
{
    std::vector<double> q(ideal.size());
    for (size_t i = 0; i < ideal.size(); ++i) {
        const int v = int(std::clamp(std::lround(ideal[i]), -32768L, 32767L));
        q[i] = double(((v + 32768) >> 8) * 256 - 32768 + 128);
    }
    return q;
}

template<typename F>
double cpuPerSecondOfSound(F &&f, double seconds)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double t0 = threadSeconds();
        f();
        best = std::min(best, threadSeconds() - t0);
    }
    return best / seconds * 1e3; // ms per second of speech
}

} // namespace

int main(int argc, char **argv)
{
    const int characters = argc > 1 ? std::max(100, atoi(argv[1])) : 1000;
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    QTemporaryDir dir;
    if (espeak.isEmpty() || !dir.isValid()) {
        std::printf("espeak-ng not found: no speech to convert\n");
        return 1;
    }
    const QString textFile = dir.filePath(QStringLiteral("text.txt")), wavFile = dir.filePath(QStringLiteral("s.wav"));
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write(chineseText(characters).toUtf8());
    }
    if (QProcess::execute(espeak, {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-f"),
                                   textFile, QStringLiteral("-w"), wavFile})
        != 0) {
        std::printf("espeak-ng failed\n");
        return 1;
    }
    QFile f(wavFile);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll().mid(44);
    std::vector<qint16> speech(size_t(bytes.size() / 2));
    std::memcpy(speech.data(), bytes.constData(), speech.size() * 2);
    const double seconds = double(speech.size()) / kInputRate;
    std::printf("%d characters of speech, %.1f s at %d Hz\n", characters, seconds, kInputRate);

    struct Candidate {
        int taps;
        double passband;
    };
    const Candidate chosen{PolyphaseResampler::kDefaultTaps, PolyphaseResampler::kDefaultPassband};
    std::vector<Candidate> candidates{chosen};
    if (argc > 2) {
        for (int i = 2; i + 1 < argc; i += 2)
            candidates.push_back({atoi(argv[i]), atof(argv[i + 1])});
    }
    bool ok = true;
    for (const int rate : {8000, 11025, 12000, 16000, 24000, 32000, 44100, 48000}) {
        std::vector<double> ideal = librarySoxr<double>(speech, rate, SOXR_VHQ, SOXR_FLOAT64_I);
        for (double &v : ideal)
            v *= 32768; // the library's floating point runs from -1 to 1
        const std::vector<qint16> old = librarySoxr<qint16>(speech, rate, SOXR_LQ, SOXR_INT16_I);
        const double quantised = snr(ideal, eightBit(ideal));
        const double oldCpu = cpuPerSecondOfSound([&] { librarySoxr<qint16>(speech, rate, SOXR_LQ, SOXR_INT16_I); }, seconds);
        std::printf("%5d Hz: 8-bit storage %.1f dB; library (low quality) %.1f dB, %.2f ms per s\n", rate, quantised,
                    snr(ideal, old), oldCpu);
        std::vector<double> oldAsDouble(old.begin(), old.end());
        for (const Candidate &c : candidates) {
            const std::vector<qint16> ours = polyphase(speech, rate, c.taps, c.passband);
            const double cpu = cpuPerSecondOfSound([&] { polyphase(speech, rate, c.taps, c.passband); }, seconds);
            const double error = snr(ideal, ours), againstOld = snr(oldAsDouble, ours);
            const bool met = error >= snr(ideal, old);
            if (&c == &candidates.front())
                ok = ok && met;
            std::printf("         polyphase %2d taps, passband %.2f: %.1f dB, against the old output %.1f dB, "
                        "%.2f ms per s (%.2f x the library), length %zu (library %zu)%s\n",
                        c.taps, c.passband, error, againstOld, cpu, cpu / oldCpu, ours.size(), old.size(),
                        &c == &candidates.front() ? (met ? "  [chosen: met]" : "  [chosen: MISSED]") : "");
        }
    }
    return ok ? 0 : 1;
}
