// Per-chunk cost of a reading through a 20 MB text with an instant voice: the time between one
// chunk handed to the voice and the next, over the whole text, and at its start against its end
// (the cost must not grow with the position in the text). Bar: under 1 ms per chunk.
#include "BenchRig.h"

#include "core/GbkText.h"

#include <algorithm>
#include <mutex>
#include <vector>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // Sentences of about 480 bytes ending in "。", 22 to a line; 20 MB in all.
    const QString sentence = QString(239, u'字') + QStringLiteral("。");
    QString line;
    for (int i = 0; i < 22; ++i)
        line += sentence;
    line += u'\n';
    const qint64 lineBytes = GbkText::bytesOf(line);
    QString text;
    const qint64 lines = 20'000'000 / lineBytes + 1;
    text.reserve(line.size() * lines);
    for (qint64 i = 0; i < lines; ++i)
        text += line;

    bench::Rig rig(text, {{QStringLiteral("句号"), QStringLiteral("。"), 0, true}});
    std::vector<double> stamps;
    stamps.reserve(size_t(lines) * 24);
    rig.voice.onSpeak = [&](const QString &) { stamps.push_back(bench::nowMs()); };

    bench::standIns("the editor (a FakeEditor over a string: no layout, no painting) and the voice (returns at "
                    "once); bench_reading_editor measures the real editor");
    const double start = bench::nowMs();
    rig.commands->ToolButton9Click();
    rig.runUntil([&] { return rig.idle(); });
    const double total = bench::nowMs() - start;

    const size_t n = stamps.size();
    if (n < 2000) {
        std::printf("only %zu chunks were read\n", n);
        return 1;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < n; ++i)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    const auto mean = [](const std::vector<double> &v, size_t from, size_t count) {
        double s = 0;
        for (size_t i = from; i < from + count; ++i)
            s += v[i];
        return s / double(count);
    };
    const double avg = mean(gaps, 0, gaps.size());
    const double head = mean(gaps, 0, 1000);
    const double tail = mean(gaps, gaps.size() - 1000, 1000);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[sorted.size() * 99 / 100];

    std::printf("text: %.1f MB (GB18030 bytes), %zu chunks, read in %.2f s\n",
                double(GbkText::bytesOf(text)) / 1e6, n, total / 1000);
    std::printf("per chunk: mean %.3f ms, p99 %.3f ms; first 1000 %.3f ms, last 1000 %.3f ms (ratio %.2f)\n", avg, p99,
                head, tail, tail / head);
    std::printf("caret at the end: %s\n", rig.editor.selectionStart() == rig.editor.textLength() ? "yes" : "NO");
    std::printf("bar: mean under 1 ms per chunk: ");
    return bench::verdict(avg < 1.0 && rig.editor.selectionStart() == rig.editor.textLength());
}
