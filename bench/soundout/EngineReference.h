#pragma once
// The anchor of the export benchmarks: the engine's own program writing the same text (espeak-ng -w),
// or piping it into lame for an MP3, timed as whole processes, wall and CPU.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace velmora::bench {

inline double cpuSeconds(int who)
{
    rusage r{};
    getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct ReferenceRun {
    double wall = -1, cpu = -1; // both -1 when a process failed
};

inline ReferenceRun engineReference(const QString &espeak, const QString &lame, const QString &textFile,
                                    const QString &out, bool mp3)
{
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QProcess engine, encoder;
    const QStringList voice{QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-f"), textFile};
    if (mp3) {
        engine.setStandardOutputProcess(&encoder);
        encoder.setStandardOutputFile(QProcess::nullDevice());
        // The engine's header on a pipe claims 2 GiB of sound (some 13 hours), and lame would stop
        // there and end the engine by a broken pipe: a long text is read to its end.
        encoder.start(lame, {QStringLiteral("--silent"), QStringLiteral("--ignorelength"), QStringLiteral("-"), out});
        engine.start(espeak, voice + QStringList{QStringLiteral("--stdout")});
    } else {
        engine.start(espeak, voice + QStringList{QStringLiteral("-w"), out});
    }
    const bool ok = engine.waitForFinished(-1) && engine.exitCode() == 0
                    && (!mp3 || (encoder.waitForFinished(-1) && encoder.exitCode() == 0));
    if (!ok)
        return {};
    return {double(wall.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu0};
}

} // namespace velmora::bench
