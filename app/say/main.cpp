// velmora-say: the program's speech layer on the command line, for announcement files made from a
// script and for checking what the engine is given.

#include "app/say/SayOptions.h"
#include "app/say/SayRunner.h"
#include "audio/PulseAudioLibrary.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

using namespace velmora;

namespace {

// Standard input as UTF-8, without a byte-order mark and without the one line break that echo and
// here-strings add at the end.
std::optional<QString> readStandardInput(QString *error)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read standard input");
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(in.readAll());
    if (utf8.hasError()) {
        *error = QStringLiteral("standard input is not valid UTF-8");
        return std::nullopt;
    }
    if (text.endsWith(u'\n'))
        text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const say::ParseResult parsed = say::parseArguments(args);
    if (!parsed.options) {
        err << "velmora-say: " << parsed.error << "\nTry velmora-say --help.\n";
        return say::ExitUsage;
    }
    const say::SayOptions &options = *parsed.options;

    // Not initialised until something is spoken: --show, --list-voices and files need no server.
    PulseAudioLibrary audio;
    EspeakVoice voice(audio);
    // Bad lines of the user's pronunciation list are worth a word, even from a script.
    readings::MandarinReadings::shared().setProblemReporter([](const QString &message) {
        std::fprintf(stderr, "velmora-say: %s\n", message.toLocal8Bit().constData());
    });
    say::SayRunner runner(audio, voice, out, err);
    const int status = runner.run(options, [&](QString *error) -> std::optional<QString> {
        if (options.readStandardInput)
            return readStandardInput(error);
        return options.text;
    });
    readings::MandarinReadings::shared().shutdown();
    return status;
}
