// How soon speech reaches the sound server: openPcmStream plus the first write of 20 ms of samples,
// until the server has them (a timing query answered after the write proves it), and until its
// output has begun to read them. Runs against PULSE_SERVER; prints milliseconds.
#include "audio/PulseAudioLibrary.h"
#include "audio/PulseSpeechStream.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

double msBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Stats {
    std::vector<double> values;
    void print(const char *what)
    {
        if (values.empty()) {
            std::printf("%-50s no samples\n", what);
            return;
        }
        std::sort(values.begin(), values.end());
        std::printf("%-50s median %7.2f ms   min %7.2f ms   max %7.2f ms   (n=%zu)\n", what, values[values.size() / 2],
                    values.front(), values.back(), values.size());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
        std::printf("bench_pcm_latency: skipped, no PULSE_SERVER (run under scripts/with-pulse.sh)\n");
        return 0;
    }
    PulseAudioLibrary audio;
    if (!audio.init(-1, 44100) || !audio.recordInit(-1)) {
        std::printf("bench_pcm_latency: no sound server\n");
        return 1;
    }
    // An idle null sink renders only every 2 s; a recording of its monitor keeps it running, as a
    // sound card would be.
    const AudioHandle monitor = audio.recordStart(44100, 2, [](AudioHandle, const void *, quint32) { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    constexpr quint32 kRate = 22050;
    std::vector<qint16> first(kRate / 50); // 20 ms, about what a synthesiser hands out first
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate));

    Stats open, received, playing;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        auto stream = audio.openPcmStream(kRate, 1);
        const auto t1 = Clock::now();
        auto *pcm = dynamic_cast<PulseSpeechStream *>(stream.get());
        if (!pcm || !pcm->write(first.data(), first.size())) {
            std::printf("bench_pcm_latency: the stream failed\n");
            return 1;
        }
        const auto indices = pcm->queryServer();
        const auto t2 = Clock::now();
        if (!indices || indices->written < qint64(first.size() * 2)) {
            std::printf("bench_pcm_latency: the server did not report the samples\n");
            return 1;
        }
        open.values.push_back(msBetween(t0, t1));
        received.values.push_back(msBetween(t0, t2));
        for (;;) {
            const auto now = pcm->queryServer();
            if (!now || msBetween(t0, Clock::now()) > 3000)
                break;
            if (now->read > 0) {
                playing.values.push_back(msBetween(t0, Clock::now()));
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        pcm->drain();
    }
    open.print("openPcmStream");
    received.print("open + first write -> server holds the samples");
    playing.print("open + first write -> output reads them");
    audio.streamFree(monitor);
    return 0;
}
