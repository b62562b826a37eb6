// Time from speak() of a short Chinese sentence to its first samples handed to the sound layer's
// stream: the engine's own stream-less path, and with a PulseAudio server when one is there.
#include "audio/PulseAudioLibrary.h"
#include "bench/speech/BenchAudio.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kRounds = 40;
// The median must be below this; the first, p95 and max figures are only shown.
constexpr double kBarMs = 20;

struct Result {
    double first = 0;
    double median = 0;
    double p95 = 0;
    double max = 0;
};

// Returns milliseconds. arm() comes before the start time is taken, so it is not measured, and
// firstWrite() is read as soon as speak() returns, without the SpeakAsync flag. An earlier failure
// stays in *ok, yet speak() stands first in the condition and so still runs.
double speakOnce(EspeakVoice &voice, TimingAudio &audio, const QString &text, bool *ok)
{
    audio.arm();
    const Clock::time_point start = Clock::now();
    *ok = voice.speak(text, SpeakPurgeBeforeSpeak) && *ok;
    return std::chrono::duration<double, std::milli>(audio.firstWrite() - start).count();
}

// Each call makes its own voice, so the first figure is a cold start and is kept out of the 40
// sorted ones.
Result measure(TimingAudio &audio, const QString &text, bool *ok)
{
    EspeakVoice voice(audio);
    voice.setVoice(0);
    Result r;
    r.first = speakOnce(voice, audio, text, ok); // includes connecting the stream
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i)
        ms.push_back(speakOnce(voice, audio, text, ok));
    // The picks below need ascending order: with 40 values the median is index 20, p95 is index 38
    // (40 * 95 / 100) and the maximum is index 39.
    std::sort(ms.begin(), ms.end());
    r.median = ms[ms.size() / 2];
    r.p95 = ms[ms.size() * 95 / 100];
    r.max = ms.back();
    return r;
}

void print(const char *what, const Result &r)
{
    std::printf("%-28s first %6.2f ms   median %6.2f ms   p95 %6.2f ms   max %6.2f ms   (bar < %.0f ms: %s)\n",
                what, r.first, r.median, r.p95, r.max, kBarMs, r.median < kBarMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString text = QString::fromUtf16(u"你好，世界。");
    std::printf("speak(\"你好，世界。\", purge) to the first sample handed to the output, %d rounds\n", kRounds);

    bool ok = true;
    TimingAudio silent;
    print("without a sound server", measure(silent, text, &ok));
    std::printf("  (that line's output is a stand-in that drops the samples)\n");

    if (qEnvironmentVariableIsSet("PULSE_SERVER")) {
        PulseAudioLibrary pulse;
        if (pulse.init(-1, 44100)) {
            // Declared after pulse, so it is destroyed before the layer it points to.
            TimingAudio timed(&pulse);
            print("PulseAudio stream", measure(timed, text, &ok));
        } else {
            std::printf("PulseAudio: no connection\n");
        }
    } else {
        std::printf("PulseAudio: not measured (no PULSE_SERVER; `make bench` provides one)\n");
    }
    if (!ok)
        std::printf("some speech failed\n");
    // The exit code tells whether all speech succeeded; a missed bar shows only in the printed
    // lines.
    return ok ? 0 : 1;
}
