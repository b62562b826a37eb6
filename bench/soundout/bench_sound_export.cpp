// Export of 20,000 Chinese characters, the way the program does it (on the export's thread, piece
// by piece, progress signals to the user-interface thread), against the engine's own program:
// WAV against "espeak-ng -v cmn-latn-pinyin -w", MP3 against "espeak-ng --stdout | lame - out.mp3".
// Runs alternate so that a busy machine slows both alike. Wall and CPU time (ours: the process
// and its encoder; theirs: the child processes), and the longest stall of a 10 ms timer on the
// user-interface thread while ours runs. The bar is checked in the engine's own format (22050 Hz,
// 16-bit, mono: the same sound as the reference); the default export format (32 kHz 8-bit, which
// adds a rate conversion and makes lame encode at 32 kHz) is shown beside it.
#include "bench/speech/BenchAudio.h"
#include "bench/common/BenchSupport.h"
#include "bench/soundout/EngineReference.h"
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
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kRounds = 3;
constexpr double kBar = 1.1;
constexpr qint64 kStallBarMs = 50;

struct Run : ReferenceRun {
    qint64 stallMs = 0;
    int progressSignals = 0;
};

Run ours(SoundExport &exporter, const QString &text, const QString &stem, bool mp3, int format)
{
    Run r;
    ExportRequest request;
    request.text = text;
    request.prefix = languagePrefix(QStringLiteral("804"));
    request.stem = stem;
    request.mp3 = mp3;
    request.formatIndex = format;
    request.lame = findLame();
    bool finished = false, ok = false;
    QObject context;
    QObject::connect(&exporter, &SoundExport::progress, &context, [&] { ++r.progressSignals; });
    QObject::connect(&exporter, &SoundExport::finished, &context, [&](int outcome) {
        finished = true;
        ok = outcome == SoundExport::Done;
    });
    // The status-bar clock stands for the user-interface thread: how late does it tick?
    QElapsedTimer sinceTick;
    QTimer clock;
    clock.setInterval(10);
    QObject::connect(&clock, &QTimer::timeout, &context, [&] {
        r.stallMs = std::max(r.stallMs, sinceTick.restart() - 10);
    });
    const double cpu0 = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    clock.start();
    exporter.start(request);
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    exporter.wait();
    r.wall = double(wall.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpu0;
    if (!ok)
        r.wall = r.cpu = -1;
    return r;
}

bool report(const QString &what, const std::vector<Run> &mine, const std::vector<Run> &ref)
{
    std::vector<double> mw, mc, rw, rc;
    qint64 stall = 0;
    for (const Run &r : mine) {
        if (r.wall < 0)
            return std::printf("%s: our export failed\n", qPrintable(what)), false;
        mw.push_back(r.wall), mc.push_back(r.cpu), stall = std::max(stall, r.stallMs);
    }
    for (const Run &r : ref) {
        if (r.wall < 0)
            return std::printf("%s: the reference failed\n", qPrintable(what)), false;
        rw.push_back(r.wall), rc.push_back(r.cpu);
    }
    const double wall = median(mw) / median(rw), cpu = median(mc) / median(rc);
    std::printf("%s\n  reference  wall %6.2f s  cpu %6.2f s\n  ours       wall %6.2f s  cpu %6.2f s"
                "   (%d progress signals, longest timer stall %lld ms)\n"
                "  ratio      wall %6.2f    cpu %6.2f    (bar <= %.1f: %s; stall bar <= %lld ms: %s)\n",
                qPrintable(what), median(rw), median(rc), median(mw), median(mc), mine.front().progressSignals,
                static_cast<long long>(stall), wall, cpu, kBar, wall <= kBar && cpu <= kBar ? "met" : "MISSED",
                static_cast<long long>(kStallBarMs), stall <= kStallBarMs ? "met" : "MISSED");
    return wall <= kBar && cpu <= kBar && stall <= kStallBarMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = findLame();
    if (espeak.isEmpty() || lame.isEmpty()) {
        std::printf("espeak-ng or lame not found: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir; // private (0700) and removed afterwards
    if (!dir.isValid())
        return 1;
    const QString text = chineseText(20000);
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

    bool ok = true;
    const int sameSound = 18; // SAFT22kHz16BitMono
    for (const bool mp3 : {false, true}) {
        for (const int format : {sameSound, kDefaultAudioFormatIndex}) {
            std::vector<Run> mine, ref;
            const int rounds = format == sameSound ? kRounds : 1;
            for (int round = 0; round < rounds; ++round) {
                ref.push_back(Run{engineReference(espeak, lame, textFile,
                                                  dir.filePath(mp3 ? QStringLiteral("ref.mp3") : QStringLiteral("ref.wav")), mp3)});
                mine.push_back(ours(exporter, text, dir.filePath(QStringLiteral("ours")), mp3, format));
            }
            const QString what = QStringLiteral("20,000 characters to %1, ours in %2%3 (%4)")
                                     .arg(mp3 ? QStringLiteral("MP3") : QStringLiteral("WAV"),
                                          QLatin1String(audioFormat(format)->name),
                                          format == sameSound ? QString() : QStringLiteral(", shown only"),
                                          mp3 ? QStringLiteral("espeak-ng --stdout | lame - out.mp3")
                                              : QStringLiteral("espeak-ng -v cmn-latn-pinyin -w"));
            const bool met = report(what, mine, ref);
            if (format == sameSound)
                ok = met && ok;
        }
    }
    return ok ? 0 : 1;
}
