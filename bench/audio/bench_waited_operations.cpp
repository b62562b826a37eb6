// What a caller waits for when it asks the server a question: the recording start-up (the list of
// inputs, the server's defaults, the default output's monitor: three answers in a row), and input
// volume reads and writes, which the user-interface thread waits for; and what a connection attempt
// costs when no server listens (a stream that finds the server gone makes one). Runs against
// PULSE_SERVER; prints milliseconds per call.
#include "audio/PulseAudioLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 40;

bool timed(const char *what, const std::function<bool()> &call)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        if (!call()) {
            std::printf("%-44s failed\n", what);
            return false;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    double total = 0;
    for (double v : ms)
        total += v;
    std::printf("%-44s median %7.2f ms   max %7.2f ms   total %8.1f ms for %d\n", what, ms[ms.size() / 2], ms.back(),
                total, kRounds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
        std::printf("bench_waited_operations: skipped, no PULSE_SERVER (run under scripts/with-pulse.sh)\n");
        return 0;
    }
    PulseAudioLibrary audio;
    if (!audio.init(-1, 44100) || !audio.recordInit(-1)) {
        std::printf("bench_waited_operations: no sound server\n");
        return 1;
    }
    bool ok = timed("recording start-up (3 questions)", [&] { return audio.recordInit(-1); });
    float volume = 0;
    ok = timed("input volume read", [&] { return audio.recordGetInput(0, &volume) >= 0; }) && ok;
    ok = timed("input volume write (a read and a write)", [&] { return audio.recordSetInput(0, 0, 0.8f); }) && ok;
    // What a stream costs that finds the server gone: one refused connection attempt.
    QTemporaryDir dir;
    ok = timed("connection attempt, no server listening", [&] {
        PulseAudioLibrary none("unix:" + QFile::encodeName(dir.path()) + "/none");
        return !none.init(-1, 44100);
    }) && ok;
    return ok ? 0 : 1;
}
