// Time from "当前位置朗读" (ToolButton9Click) to the first text handed to the voice, with the
// fake voice: thread start, voice selection and the editor requests of the first pass.
#include "BenchRig.h"

#include <algorithm>
#include <vector>

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Rig rig(QStringLiteral("你好，世界。今天天气很好。"), {{QStringLiteral("逗号"), QStringLiteral("，"), 0, true},
                                                                    {QStringLiteral("句号"), QStringLiteral("。"), 0, true}});
    double spokenAt = 0;
    rig.voice.onSpeak = [&](const QString &) {
        if (spokenAt == 0)
            spokenAt = bench::nowMs();
    };
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
        rig.editor.setCaretPosition(0);
        spokenAt = 0;
        const double start = bench::nowMs();
        rig.commands->ToolButton9Click();
        rig.runUntil([&] { return rig.idle(); });
        latencies.push_back(spokenAt - start);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double p95 = latencies[latencies.size() * 95 / 100];
    bench::standIns("the editor (FakeEditor) and the voice (returns at once)");
    std::printf("ToolButton9Click to the first speak call: median %.3f ms, p95 %.3f ms, max %.3f ms (200 runs)\n",
                median, p95, latencies.back());
    std::printf("bar: median under 50 ms: ");
    return bench::verdict(median < 50.0);
}
