// WAV export of a 2,000-character Chinese text through the speech layer against the engine's own
// command-line program writing the same text with the same voice. Prints both times and the ratio.
#include "bench/speech/BenchAudio.h"
#include "reading/speech/AudioFormats.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kRounds = 7;
constexpr double kBarRatio = 1.2;

QString chineseText(int characters)
{
    const QString sentences = QString::fromUtf16(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。"
                                                 u"春天来了，花开了，小鸟在树上唱歌。");
    QString text;
    while (text.size() < characters)
        text += sentences;
    text.truncate(characters);
    return text;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// -1 on failure.
double exportOnce(EspeakVoice &voice, const QString &path, int format, const QString &text)
{
    const Clock::time_point start = Clock::now();
    if (!voice.openFileStream(path, format))
        return -1;
    voice.speak(text, SpeakAsync);
    voice.waitUntilDone();
    if (!voice.closeFileStream())
        return -1;
    return ms(start);
}

double engineProgramOnce(const QString &program, const QString &path, const QString &text)
{
    QProcess process;
    const Clock::time_point start = Clock::now();
    process.start(program, {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-w"), path, text});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return ms(start);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty()) {
        std::printf("espeak-ng program not found: nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir; // private (0700) and removed afterwards
    if (!dir.isValid())
        return 1;
    const QString text = chineseText(2000);

    TimingAudio audio;
    EspeakVoice voice(audio);
    voice.setVoice(0);

    // Rounds alternate between the two so that a busy machine slows both alike.
    const int formats[] = {kDefaultAudioFormatIndex, 18, 35};
    std::vector<double> engineTimes;
    std::vector<std::vector<double>> ourTimes(std::size(formats));
    for (int round = 0; round < kRounds; ++round) {
        engineTimes.push_back(engineProgramOnce(program, dir.filePath(QStringLiteral("engine.wav")), text));
        for (size_t f = 0; f < std::size(formats); ++f)
            ourTimes[f].push_back(exportOnce(voice, dir.filePath(QStringLiteral("ours.wav")), formats[f], text));
    }
    if (*std::min_element(engineTimes.begin(), engineTimes.end()) < 0) {
        std::printf("espeak-ng -w failed\n");
        return 1;
    }
    const double engine = median(engineTimes);
    std::printf("2,000 Chinese characters to WAV, median of %d rounds\n", kRounds);
    std::printf("%-42s %8.1f ms\n", "espeak-ng -v cmn-latn-pinyin -w", engine);

    bool ok = true;
    for (size_t f = 0; f < std::size(formats); ++f) {
        const AudioFormat &format = *audioFormat(formats[f]);
        if (*std::min_element(ourTimes[f].begin(), ourTimes[f].end()) < 0) {
            std::printf("export in format %s failed\n", format.name);
            ok = false;
            continue;
        }
        const double ours = median(ourTimes[f]);
        const double ratio = ours / engine;
        const QString what = QStringLiteral("speech layer, %1").arg(QLatin1String(format.name));
        std::printf("%-42s %8.1f ms   ratio %.2f (bar <= %.1f: %s)\n", qPrintable(what), ours, ratio, kBarRatio,
                    ratio <= kBarRatio ? "met" : "MISSED");
    }
    return ok ? 0 : 1;
}
