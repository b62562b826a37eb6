// A novel to an audiobook: 350,000 Chinese characters in 40 chapters (or the count given as the
// first argument) to 40 tagged MP3s at one loudness with subtitles on 8 workers, against the
// engine's own program piping the same text into lame in one process. Prints the wall-time ratio
// (bar 0.2), the share of the loudness work in all the processor time of the export (bar 5 %), and the exporting process's
// peak memory for a quarter of the book and for all of it (flat in the book's length: no chapter's
// sound is held in memory).
#include "bench/common/BenchSupport.h"
#include "bench/soundout/EngineReference.h"
#include "audio/encoder/Mp3Encoder.h"
#include "documents/book/BookExport.h"
#include "documents/book/BookPlan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kChapters = 40;

long peakKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

QString novel(int characters)
{
    const QString body = chineseText(characters);
    QString text;
    const qsizetype per = body.size() / kChapters;
    for (int k = 0; k < kChapters; ++k)
        text += QStringLiteral("第%1章 湖边\n").arg(k + 1) + body.mid(k * per, k + 1 == kChapters ? -1 : per) + u'\n';
    return text;
}

struct Run {
    double wall = -1, cpu = 0, loudness = 0;
};

Run exportBook(const QString &path, const QString &out)
{
    QString error;
    const std::optional<BookPlan> plan = planBook(path, &error);
    if (!plan) {
        std::printf("  %s\n", qPrintable(error));
        return {};
    }
    BookSettings s;
    s.jobs = 8;
    s.worker = QStringLiteral(VELMORA_WORKER);
    s.lame = findLame();
    s.subtitles = true;
    s.voiceName = QStringLiteral("普通话");
    std::atomic<bool> cancel{false};
    const double cpu0 = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    const BookResult r = BookExport().run(*plan, s, out, cancel);
    if (r.outcome != BookResult::Done || r.made != kChapters) {
        std::printf("  export failed: %s\n", qPrintable(r.error));
        return {};
    }
    return {double(wall.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpu0, r.loudnessSeconds};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int characters = argc > 1 ? std::max(kChapters * 100, atoi(argv[1])) : 350000;
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString lame = findLame();
    if (espeak.isEmpty() || lame.isEmpty()) {
        std::printf("espeak-ng or lame not found: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString text = novel(characters);
    const auto writeText = [&](const QString &name, const QString &t) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(t.toUtf8());
        return f.fileName();
    };

    // Memory first, while nothing else has grown the process: a quarter of the book, then all.
    const Run quarter = exportBook(writeText(QStringLiteral("quarter.txt"), novel(characters / 4)), dir.filePath(QStringLiteral("q")));
    const long quarterKb = peakKb();
    const QString book = writeText(QStringLiteral("book.txt"), text);
    const ReferenceRun ref = engineReference(espeak, lame, book, dir.filePath(QStringLiteral("ref.mp3")), true);
    const Run mine = exportBook(book, dir.filePath(QStringLiteral("book")));
    const long wholeKb = peakKb();
    if (quarter.wall < 0 || mine.wall < 0 || ref.wall < 0) {
        std::printf("a run failed\n");
        return 1;
    }
    // The loudness work's share of all the work (the processor time of the export and its workers):
    // it runs in the chapters' lanes beside the speech, not after it.
    const double ratio = mine.wall / ref.wall, share = mine.loudness / mine.cpu;
    const bool fast = ratio <= 0.2, light = share <= 0.05, flat = wholeKb < quarterKb * 1.25 + 20 * 1024;
    std::printf("%d characters in %d chapters to tagged MP3s at -16 LUFS with subtitles, 8 workers,\n"
                "against espeak-ng --stdout | lame - over the same text\n"
                "  reference  wall %8.2f s\n  ours       wall %8.2f s, cpu %.2f s, of it loudness %.2f s\n"
                "  ratio      wall %8.3f    (bar <= 0.20: %s)\n"
                "  loudness share %5.1f %%    (bar <= 5 %%: %s)\n"
                "  peak memory %ld MiB after a quarter, %ld MiB after the whole (flat: %s)\n",
                characters, kChapters, ref.wall, mine.wall, mine.cpu, mine.loudness, ratio, fast ? "met" : "MISSED", share * 100,
                light ? "met" : "MISSED", quarterKb / 1024, wholeKb / 1024, flat ? "met" : "MISSED");
    return fast && light && flat ? 0 : 1;
}
