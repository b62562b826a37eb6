// The Mandarin word readings: the first use of the word table and the polyphone model (mapped
// on a thread of its own) under 150 ms and together under 30 MB; normalising plus the readings
// (table and model) of 1 MB of Chinese text under 200 ms, on one processor as on all of them, and
// linear, so that 4 MB takes about four times as long; and a reading chunk's preparation under 1 ms.

#include "reading/normalize/SpeechText.h"
#include "bench/common/BenchSupport.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/speech/SpeechPlan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Everyday prose with numbers, polyphones, 一 and 不, and a little English.
const char16_t kParagraph[] =
    u"列车即将到达重庆北站，请带好您的行李。我们一起去银行取钱，这里的水果很便宜，一个只要3元。"
    u"孩子长大了，他了解情况，不对的地方一定要改。她是会计，每天睡觉前听一会儿音乐。"
    u"第一次来的旅客请注意：十一路公交车在2号出口，营业时间9:00到18:00，电话010-12345678。"
    u"他用iPhone拍了一张照片，不知道发到哪里去了。春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。\n";

QString textOfBytes(qsizetype utf8Bytes)
{
    const QString p = QString::fromUtf16(kParagraph);
    const qsizetype perParagraph = p.toUtf8().size();
    QString text;
    while (text.size() / p.size() * perParagraph < utf8Bytes)
        text += p;
    return text;
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

const char *verdict(bool ok) { return ok ? "ok" : "TOO SLOW"; }

// f run with this thread, and the threads it starts, held to the one processor it runs on now.
template<typename F>
double onOneProcessor(F &&f)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return -1;
    const double ms = f();
    sched_setaffinity(0, sizeof all, &all);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const QString tablePath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_WORD_TABLE);
    QTemporaryDir dir;
    const QString userList = dir.filePath(QStringLiteral("pronunciation.txt"));

    // First use: a reader waited for right after the load was started, as the first speech would.
    const long before = residentKb();
    QElapsedTimer first;
    first.start();
    const QString modelPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELMORA_POLYPHONES);
    readings::MandarinReadings readings(tablePath, userList, modelPath);
    readings.preload();
    const auto reader = readings.reader();
    const double firstMs = first.nsecsElapsed() / 1e6;
    const long after = residentKb();
    if (!reader->table() || (!reader->model() && !qEnvironmentVariableIsSet("BENCH_NO_MODEL"))) {
        std::fprintf(stderr, "no word table or model: %s\n", qPrintable(readings.tableError()));
        return 1;
    }
    const double tableMb = reader->table()->memoryBytes() / (1024.0 * 1024.0);
    const double modelMb = reader->model() ? reader->model()->memoryBytes() / (1024.0 * 1024.0) : 0.0;
    std::printf("word table: %lld words, with the model first use %.1f ms (goal < 150 ms) %s\n",
                static_cast<long long>(reader->table()->wordCount()), firstMs, verdict(firstMs < 150));
    std::printf("word table %.1f MB + model %.1f MB mapped\n", tableMb, modelMb);

    constexpr qsizetype kMB = 1024 * 1024;
    const QString text1 = textOfBytes(kMB);
    const QString text4 = textOfBytes(4 * kMB);
    qsizetype sink = 0;
    const auto prepare = [&](const QString &text) {
        QList<SpeechSegment> segments = prepareSpeechText(text, ChineseVariant::Mandarin);
        applyMandarinReadings(segments, *reader);
        for (const SpeechSegment &s : segments)
            sink += s.text.size();
    };
    const double prepare1 = bestMs([&] { prepare(text1); });
    const double prepare4 = bestMs([&] { prepare(text4); }, 3);
    const double single1 = onOneProcessor([&] { return bestMs([&] { prepare(text1); }); });
    const double single4 = onOneProcessor([&] { return bestMs([&] { prepare(text4); }, 3); });
    const QString normalised = normalizeChinese(text1, ChineseVariant::Mandarin);
    const double normalise1 = onOneProcessor([&] { return bestMs([&] { sink += prepareSpeechText(text1, ChineseVariant::Mandarin).size(); }); });
    const double readings1 = onOneProcessor([&] { return bestMs([&] { sink += reader->engineText(normalised).size(); }); });
    const long afterUse = residentKb();
    std::printf("table and model: %.1f MB mapped, %.1f MB resident at first use (goal < 30 MB) %s; after reading 4 MB "
                "the process holds %.1f MB more, with its texts\n",
                tableMb + modelMb, (after - before) / 1024.0, verdict(tableMb + modelMb < 30 && (after - before) / 1024.0 < 30),
                (afterUse - before) / 1024.0);
    std::printf("normalise + readings, 1 MB of Chinese text (%lld chars), one processor: %.1f ms (goal < 200 ms) %s\n",
                static_cast<long long>(text1.size()), single1, verdict(single1 > 0 && single1 < 200));
    std::printf("normalise + readings, 1 MB, all processors: %.1f ms (goal < 200 ms) %s\n", prepare1,
                verdict(prepare1 < 200));
    std::printf("normalise + readings, 4 MB: one processor %.1f ms, ratio to 1 MB %.2f; all processors %.1f ms, ratio "
                "%.2f (linear: about 4)\n",
                single4, single4 / single1, prepare4, prepare4 / prepare1);
    std::printf("on one processor, 1 MB: normalising and the language split %.1f ms, the readings of the normalised "
                "text %.1f ms\n",
                normalise1, readings1);
    // A reading chunk: a few sentences, as the reading threads hand them over.
    const QString chunk = QString::fromUtf16(kParagraph).left(120);
    const double chunkMs = bestMs([&] { prepare(chunk); }, 50);
    std::printf("one reading chunk (%lld chars): %.3f ms (goal < 1 ms) %s\n", static_cast<long long>(chunk.size()),
                chunkMs, verdict(chunkMs < 1));
    // BENCH_PROSE=file: other prose as well, its lines' first fields (a benchmark's sentences, say,
    // whose every line holds a character with several readings: more work for the model than the
    // paragraph above).
    if (qEnvironmentVariableIsSet("BENCH_PROSE")) {
        QFile file(qEnvironmentVariable("BENCH_PROSE"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
        QString prose;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.startsWith('#'))
                prose += QString::fromUtf8(line.left(line.indexOf('\t'))) + u'\n';
        }
        const double bytes = double(prose.toUtf8().size());
        const double ms = onOneProcessor([&] { return bestMs([&] { prepare(prose); }, 5); });
        std::printf("normalise + readings of %s (%.2f MB), one processor: %.1f ms, %.1f ms per MB (goal < 200 ms) %s\n",
                    qPrintable(file.fileName()), bytes / kMB, ms, ms * kMB / bytes, verdict(ms > 0 && ms * kMB / bytes < 200));
    }
    return sink == 0;
}
