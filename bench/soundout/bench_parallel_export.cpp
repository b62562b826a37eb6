// The export on every core: 200,000 Chinese characters (or the count given as the first argument)
// in the default format (32 kHz 8-bit, MP3 from the engine's 22,050 Hz stream) exported by the
// program's export with 8 workers and with 1, against the engine's own program: MP3 against
// "espeak-ng --stdout | lame -", WAV against "espeak-ng -w". Runs alternate (reference, ours), so
// that a busy machine slows both alike; every ratio comes from the same run. The parent's peak
// memory is shown for the whole text and for a quarter of it: it stays flat in the text's length.
// A second argument picks some of the runs ("mp3-8", "wav-8", "mp3-1", "wav-1", joined by commas;
// the memory runs only with all), a third makes each comparison the median of that many
// alternated rounds (default 1), for a machine that others load too.
#include "bench/common/BenchSupport.h"
#include "bench/soundout/EngineReference.h"
#include "bench/speech/BenchAudio.h"
#include "audio/encoder/Mp3Encoder.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/AudioFormats.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

long peakKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

using Run = ReferenceRun;

Run ours(SoundExport &exporter, const QString &text, const QString &stem, bool mp3, int jobs)
{
    ExportRequest request;
    request.text = text;
    request.prefix = languagePrefix(QStringLiteral("804"));
    request.stem = stem;
    request.mp3 = mp3;
    request.keepWav = false; // the reference makes the MP3 alone
    request.formatIndex = kDefaultAudioFormatIndex;
    request.lame = findLame();
    request.jobs = jobs;
    request.worker = QStringLiteral(VELMORA_WORKER);
    bool finished = false, ok = false;
    QObject context;
    QObject::connect(&exporter, &SoundExport::finished, &context, [&](int outcome, const QString &, const QString &e) {
        finished = true;
        ok = outcome == SoundExport::Done;
        if (!ok)
            std::printf("  export failed: %s\n", qPrintable(e));
    });
    const double cpu0 = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    exporter.start(request);
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    exporter.wait();
    Run r{double(wall.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpu0};
    return ok ? r : Run{};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int characters = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;
    const QStringList picked = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(u',') : QStringList();
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 1;
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = findLame();
    if (espeak.isEmpty() || lame.isEmpty()) {
        std::printf("espeak-ng or lame not found: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString text = chineseText(characters);
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    TimingAudio audio;
    EspeakVoice voice(audio);
    voice.setVoice(0);
    SoundExport exporter(voice);

    // Memory first, while nothing else has grown the process: a quarter of the text, then all.
    bool flat = true;
    if (picked.isEmpty()) {
        ours(exporter, text.left(characters / 4), dir.filePath(QStringLiteral("m")), true, 8);
        const long quarterKb = peakKb();
        ours(exporter, text, dir.filePath(QStringLiteral("m")), true, 8);
        const long wholeKb = peakKb();
        std::printf("peak memory of the program's process, 8 workers: %ld MiB after %d characters, %ld MiB after %d\n",
                    quarterKb / 1024, characters / 4, wholeKb / 1024, characters);
        flat = wholeKb < quarterKb * 1.25 + 20 * 1024;
    }

    struct Bar {
        bool mp3;
        int jobs;
        double bar;
    };
    bool ok = flat;
    for (const Bar &b : {Bar{true, 8, 0.2}, Bar{false, 8, 0.3}, Bar{true, 1, 1.05}, Bar{false, 1, 1.05}}) {
        const QString name = QStringLiteral("%1-%2").arg(b.mp3 ? QStringLiteral("mp3") : QStringLiteral("wav")).arg(b.jobs);
        if (!picked.isEmpty() && !picked.contains(name))
            continue;
        std::vector<double> refWall, refCpu, mineWall, mineCpu;
        for (int round = 0; round < rounds; ++round) {
            const Run r = engineReference(espeak, lame, textFile, dir.filePath(b.mp3 ? QStringLiteral("ref.mp3") : QStringLiteral("ref.wav")), b.mp3);
            const Run m = ours(exporter, text, dir.filePath(QStringLiteral("ours")), b.mp3, b.jobs);
            refWall.push_back(r.wall), refCpu.push_back(r.cpu), mineWall.push_back(m.wall), mineCpu.push_back(m.cpu);
        }
        const Run ref{*std::min_element(refWall.begin(), refWall.end()) < 0 ? -1 : median(refWall), median(refCpu)};
        const Run mine{*std::min_element(mineWall.begin(), mineWall.end()) < 0 ? -1 : median(mineWall), median(mineCpu)};
        if (ref.wall < 0 || mine.wall < 0) {
            std::printf("%s on %d: a run failed\n", b.mp3 ? "MP3" : "WAV", b.jobs);
            ok = false;
            continue;
        }
        const double wall = mine.wall / ref.wall, cpu = mine.cpu / ref.cpu;
        // The bar on the processor time holds for one worker only; eight spend more in all.
        const bool met = wall <= b.bar && (b.jobs > 1 || cpu <= b.bar);
        std::printf("%d characters to %s, %d worker(s), against %s%s\n"
                    "  reference  wall %7.2f s  cpu %7.2f s\n  ours       wall %7.2f s  cpu %7.2f s\n"
                    "  ratio      wall %7.3f    cpu %7.3f    (bar <= %.2f: %s)\n",
                    characters, b.mp3 ? "MP3" : "WAV", b.jobs,
                    b.mp3 ? "espeak-ng --stdout | lame -" : "espeak-ng -w",
                    rounds > 1 ? qPrintable(QStringLiteral(" (medians of %1 rounds)").arg(rounds)) : "", ref.wall, ref.cpu, mine.wall, mine.cpu, wall,
                    cpu, b.bar, met ? "met" : "MISSED");
        ok = ok && met;
    }
    if (picked.isEmpty())
        std::printf("memory flat in the text's length: %s\n", flat ? "met" : "MISSED");
    return ok ? 0 : 1;
}
