// Writing a file with velmora-say must cost little more than the engine alone: the same
// 2,000-character text, same voice, velmora-say --out x.wav against espeak-ng -w. Goal: ratio ≤ 1.2.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Repeats the paragraph past 2,000 UTF-16 units and cuts the surplus, so the length is exactly
// 2,000 even if the cut falls inside a sentence.
QString text2000()
{
    const QString paragraph = QStringLiteral(
        "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。今天是个好日子，大家一起去公园散步，"
        "看见湖边的柳树发芽了，孩子们在草地上奔跑，老人们坐在长椅上聊天，阳光温暖地照在每个人的脸上。"
        "现在是北京时间08:00正，气温12.5℃，湿度50%。");
    QString text;
    while (text.size() < 2000)
        text += paragraph;
    return text.left(2000);
}

// Best wall-clock time of a few runs in ms; -1 when the program failed.
double bestRunMs(const QString &program, const QStringList &args, int runs = 5)
{
    // Starts above any real time, so the first successful run replaces it; runs must be at least
    // 1.
    double best = 1e12;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        // Only standard output is discarded; standard error stays readable for the failure
        // message.
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        // Started before the process, so launching and exit count as part of the cost.
        t.start();
        p.start(program, args);
        // A program that cannot be started also lands here, since waitForFinished then returns
        // false. One failed run ends the whole measurement.
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    // A missing engine counts as skipped, not failed, hence exit code 0.
    if (espeak.isEmpty()) {
        std::printf("bench_say: espeak-ng is not installed; nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString text = text2000();
    const double ours = bestRunMs(QStringLiteral(VELMORA_SAY_PATH),
                                  {QStringLiteral("--voice"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("--out"),
                                   dir.filePath(QStringLiteral("say.wav")), QStringLiteral("--"), text});
    const double engine = bestRunMs(espeak, {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-w"),
                                             dir.filePath(QStringLiteral("espeak.wav")), QStringLiteral("--"), text});
    // Must come before the division: two failures would give -1 / -1 = 1, which would pass the
    // goal.
    if (ours < 0 || engine < 0)
        return 1;
    const double ratio = ours / engine;
    std::printf("velmora-say --out x.wav, %lld characters: %.0f ms\n", static_cast<long long>(text.size()), ours);
    std::printf("espeak-ng -v cmn-latn-pinyin -w, same text: %.0f ms\n", engine);
    std::printf("ratio %.2f (goal <= 1.2) %s\n", ratio, ratio <= 1.2 ? "OK" : "TOO SLOW");
    return ratio <= 1.2 ? 0 : 1;
}
