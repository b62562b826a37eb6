// CPU time the reading thread spends while it waits out a 5-second pause after a chunk, measured
// on that thread (CLOCK_THREAD_CPUTIME_ID) from the first chunk handed to the voice to the second.
// Bar: under 5% of one core.
#include "BenchRig.h"

using namespace velmora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Rig rig(QStringLiteral("第一句，第二句。"), {{QStringLiteral("逗号"), QStringLiteral("，"), 5000, true}});

    double wall[2] = {0, 0};
    double cpu[2] = {0, 0};
    int calls = 0;
    rig.voice.onSpeak = [&](const QString &) {
        if (calls < 2) {
            wall[calls] = bench::nowMs();
            cpu[calls] = bench::threadCpuMs();
        }
        ++calls;
    };
    const double uiCpu0 = bench::threadCpuMs();
    rig.commands->ToolButton9Click();
    rig.runUntil([&] { return rig.idle(); });
    const double uiCpu = bench::threadCpuMs() - uiCpu0;

    if (calls < 2) {
        std::printf("the reading did not reach its second chunk\n");
        return 1;
    }
    const double elapsed = wall[1] - wall[0];
    const double share = (cpu[1] - cpu[0]) / elapsed * 100;
    bench::standIns("the editor (FakeEditor) and the voice (returns at once)");
    std::printf("pause of 5000 ms: %.0f ms elapsed between the chunks, reading thread CPU %.2f ms (%.3f%% of a core)\n",
                elapsed, cpu[1] - cpu[0], share);
    std::printf("user-interface thread meanwhile (its 1 ms poll included): %.1f ms CPU\n", uiCpu);
    std::printf("bar: under 5%% of a core, pause not cut short: ");
    return bench::verdict(share < 5.0 && elapsed >= 5000);
}
