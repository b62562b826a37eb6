// What velmora-say --show costs against the engine showing its phonemes: the same text,
// velmora-say --show against espeak-ng -q -x, whole processes run in turn. Goal: ratio <= 1.5.
// The word table and the polyphone model are read at start, so this is mostly start-up.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Wall-clock time of one run in ms; -1 when the program failed.
double runMs(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (espeak.isEmpty()) {
        std::printf("bench_say_show: espeak-ng is not installed; nothing measured\n");
        return 0;
    }
    const QString say = QStringLiteral(VELMORA_SAY_PATH);
    const QString texts[] = {
        QStringLiteral("文本"),
        QStringLiteral("列车即将到达重庆北站，请带好您的行李。我们一起去银行取钱，这里的水果很便宜。"),
    };
    bool ok = true;
    for (const QString &text : texts) {
        std::vector<double> ours, engine;
        for (int i = 0; i < 15; ++i) { // in turn, so that both meet the same machine
            ours.push_back(runMs(say, {QStringLiteral("--voice"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("--show"),
                                       QStringLiteral("--"), text}));
            engine.push_back(runMs(espeak, {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-q"),
                                            QStringLiteral("-x"), QStringLiteral("--"), text}));
            if (ours.back() < 0 || engine.back() < 0)
                return 1;
        }
        const double ratio = median(ours) / median(engine);
        std::printf("%lld characters: velmora-say --show %.1f ms, espeak-ng -q -x %.1f ms (medians), ratio %.2f "
                    "(goal <= 1.5) %s\n",
                    static_cast<long long>(text.size()), median(ours), median(engine), ratio,
                    ratio <= 1.5 ? "OK" : "TOO SLOW");
        ok = ok && ratio <= 1.5;
    }
    return ok ? 0 : 1;
}
