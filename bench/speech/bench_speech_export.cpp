// WAV export of a 2,000-character Chinese text through the speech layer against the engine's own
// command-line program writing the same text with the same voice. The two alternate run by run
// (and which goes first alternates too); prints wall and processor time of both and the ratios.
#include "bench/speech/BenchAudio.h"
#include "bench/common/BenchSupport.h"
#include "reading/speech/AudioFormats.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Each round runs the engine once beside every format, so the three formats get 7 runs each and
// the engine 21.
constexpr int kRounds = 7;
// Applies to the wall time ratio; the processor ratio is printed but not judged.
constexpr double kBarRatio = 1.2;

double ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Counts all threads of this process, so synthesis done on a worker thread is included.
double ownCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// User and system time of the children that have ended and been waited for.
double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto msOf = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return msOf(u.ru_utime) + msOf(u.ru_stime);
}

// A failed run keeps both defaults, and Series::add() recognises it by the negative wall time.
struct Timing {
    double wallMs = -1; // -1: failed
    double cpuMs = -1;
};

// The timing spans opening the file, speaking and closing it. The speech is queued with
// SpeakAsync, so waitUntilDone() has to come before closeFileStream(); otherwise the file could be
// closed with text still to be spoken.
Timing exportOnce(EspeakVoice &voice, const QString &path, int format, const QString &text)
{
    const double cpu = ownCpuMs();
    const Clock::time_point start = Clock::now();
    if (!voice.openFileStream(path, format))
        return {};
    voice.speak(text, SpeakAsync);
    voice.waitUntilDone();
    if (!voice.closeFileStream())
        return {};
    return {ms(start), ownCpuMs() - cpu};
}

// Wall time includes starting the process. The text travels as one command-line argument, so it
// must stay within the system's limit for arguments.
Timing engineProgramOnce(const QString &program, const QString &path, const QString &text)
{
    QProcess process;
    const double cpu = childrenCpuMs();
    const Clock::time_point start = Clock::now();
    process.start(program, {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-w"), path, text});
    // A program that does not start, takes over two minutes, crashes or returns a non-zero code
    // counts as a failed run. The wait also has to precede the second childrenCpuMs() reading,
    // which sees a child's time only once it has been reaped.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return {ms(start), childrenCpuMs() - cpu};
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    bool failed = false;
    void add(const Timing &t)
    {
        // One failure marks the whole series for good. The -1 values are still stored, so failed
        // must be checked before a median is taken.
        failed = failed || t.wallMs < 0;
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty()) {
        std::printf("espeak-ng program not found: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir; // private (0700) and removed afterwards
    if (!dir.isValid())
        return 1;
    const QString text = chineseText(2000);

    TimingAudio audio;
    EspeakVoice voice(audio);
    voice.setVoice(0);

    // Run by run the two alternate, and which of them goes first alternates too, so that a busy
    // machine slows both alike.
    const int formats[] = {kDefaultAudioFormatIndex, 18, 35};
    Series engine;
    // One series per entry of formats, at the same index; the engine's runs are pooled in a single
    // series.
    std::vector<Series> ours(std::size(formats));
    for (int round = 0; round < kRounds; ++round) {
        for (size_t f = 0; f < std::size(formats); ++f) {
            const auto runEngine = [&] {
                engine.add(engineProgramOnce(program, dir.filePath(QStringLiteral("engine.wav")), text));
            };
            const auto runOurs = [&] {
                ours[f].add(exportOnce(voice, dir.filePath(QStringLiteral("ours.wav")), formats[f], text));
            };
            // In round 0 the engine goes first for formats 0 and 2 and second for format 1; in
            // round 1 this is reversed. Each format thus sees the order flip from round to round.
            if ((round + int(f)) % 2 == 0) {
                runEngine();
                runOurs();
            } else {
                runOurs();
                runEngine();
            }
        }
    }
    // Every ratio divides by the engine's median, so a single failed engine run ends the
    // benchmark.
    if (engine.failed) {
        std::printf("espeak-ng -w failed\n");
        return 1;
    }
    const double engineWall = median(engine.wall);
    const double engineCpu = median(engine.cpu);
    std::printf("2,000 Chinese characters to WAV, median of %zu runs each, alternating; the live sound output is "
                "a stand-in, which the file export does not use\n",
                engine.wall.size());
    std::printf("%-42s wall %8.1f ms  processor %8.1f ms\n", "espeak-ng -v cmn-latn-pinyin -w", engineWall, engineCpu);

    bool ok = true;
    for (size_t f = 0; f < std::size(formats); ++f) {
        // The result is dereferenced at once, so formats may hold only indices that audioFormat()
        // knows.
        const AudioFormat &format = *audioFormat(formats[f]);
        // A failed format makes the exit code 1, but the remaining formats are still reported.
        if (ours[f].failed) {
            std::printf("export in format %s failed\n", format.name);
            ok = false;
            continue;
        }
        const double wall = median(ours[f].wall);
        const double cpu = median(ours[f].cpu);
        // For example, 550 ms against the engine's 500 ms gives 1.10 and meets the bar, while 610
        // ms gives 1.22 and misses it.
        const double ratio = wall / engineWall;
        const double cpuRatio = cpu / engineCpu;
        const QString what = QStringLiteral("speech layer, %1").arg(QLatin1String(format.name));
        std::printf("%-42s wall %8.1f ms  processor %8.1f ms   ratio wall %.2f (bar <= %.1f: %s), processor %.2f\n",
                    qPrintable(what), wall, cpu, ratio, kBarRatio, ratio <= kBarRatio ? "met" : "MISSED", cpuRatio);
        ok = ok && ratio <= kBarRatio;
    }
    return ok ? 0 : 1;
}
