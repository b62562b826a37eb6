// Reading or writing one key of a 1 MB settings file (bar: under 20 ms each). The key sits in the
// last section, so every read scans the whole file.
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Builds a settings file in a temporary folder and times IniFile reading or writing a single key
// of it. Each benchmark makes its BigFile before the loop, so generating the file is not timed.
// The folder is deleted with the BigFile, which therefore has to outlive the IniFile using its
// path.
struct BigFile {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/setinfo.ini");

    explicit BigFile(qsizetype bytes)
    {
        QByteArray data;
        int section = 0;
        // The size is checked only between whole sections, so the file ends up somewhat larger
        // than asked: 2 KB gives two filler sections and about 2.8 KB in all.
        while (data.size() < bytes) {
            data += "[Section" + QByteArray::number(section++) + "]\r\n";
            for (int k = 0; k < 50; ++k)
                data += "key" + QByteArray::number(k) + "=\xC5\xAE\xC9\xF9 \xB9\xFA\xD3\xEF - value " + QByteArray::number(k) + "\r\n";
        }
        data += "[Vocarn]\r\nRate=2\r\nVolume=95\r\n";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write the test file");
    }
};

void BM_ReadOneKeyOf1MB(benchmark::State &state)
{
    BigFile file(1024 * 1024);
    IniFile ini(file.path);
    // The names are in lower case while the file has [Vocarn] and Volume, so finding the key
    // depends on a lookup that ignores case.
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readInteger(QStringLiteral("vocarn"), QStringLiteral("volume"), 0));
    state.counters["bar_ms"] = 20;
}
BENCHMARK(BM_ReadOneKeyOf1MB)->Unit(benchmark::kMillisecond);

void BM_WriteOneKeyOf1MB(benchmark::State &state)
{
    BigFile file(1024 * 1024);
    IniFile ini(file.path);
    int v = 0;
    // The value runs from 0 to 99 and starts again, so each write differs from the one before and
    // really changes the file.
    for (auto _ : state)
        ini.writeInteger(QStringLiteral("Vocarn"), QStringLiteral("Volume"), v++ % 100);
    state.counters["bar_ms"] = 20;
}
BENCHMARK(BM_WriteOneKeyOf1MB)->Unit(benchmark::kMillisecond);

void BM_ReadOneKeyOfTypicalFile(benchmark::State &state)
{
    BigFile file(2 * 1024);
    IniFile ini(file.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readInteger(QStringLiteral("Vocarn"), QStringLiteral("Rate"), 0));
}
BENCHMARK(BM_ReadOneKeyOfTypicalFile)->Unit(benchmark::kMicrosecond);

} // namespace
