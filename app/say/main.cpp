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

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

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

std::atomic<say::SayRunner *> g_runner{nullptr};
std::atomic<int> g_signal{0};

// SIGINT, SIGTERM and SIGHUP are taken by a thread of their own rather than a handler, so that
// their cleanup may do what a handler may not: end the encoder and drop the new file. Blocked
// here, before any thread exists, so that every later thread inherits the mask.
sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, sig);
    return set;
}

void watchTerminationSignals()
{
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int sig = 0;
        while (sigwait(&set, &sig) != 0) {
        }
        g_signal = sig;
        say::SayRunner *runner = g_runner.load();
        if (!runner || !runner->interrupt())
            _exit(128 + sig); // nothing of ours on the disk yet
        // The main thread removes the new file and ends; a second signal, or a cleanup that does
        // not end, ends the program anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        timespec slice{0, 100 * 1000 * 1000};
        while (std::chrono::steady_clock::now() < deadline) {
            if (sigtimedwait(&set, nullptr, &slice) > 0)
                break;
        }
        _exit(128 + sig);
    }).detach();
}

// After the cleanup: the program ends by the signal it was sent, as its caller expects.
[[noreturn]] void endBySignal(int sig)
{
    std::signal(sig, SIG_DFL);
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

} // namespace

int main(int argc, char **argv)
{
    watchTerminationSignals();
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
    // A command that speaks at once: the word readings are read beside its start, not after it.
    readings::MandarinReadings::shared().preload();
    // Bad lines of the user's pronunciation list are worth a word, even from a script.
    readings::MandarinReadings::shared().setProblemReporter([](const QString &message) {
        std::fprintf(stderr, "velmora-say: %s\n", message.toLocal8Bit().constData());
    });
    say::SayRunner runner(audio, voice, out, err);
    g_runner = &runner;
    const int code = runner.run(options, [&](QString *error) -> std::optional<QString> {
        if (options.readStandardInput)
            return readStandardInput(error);
        return options.text;
    });
    g_runner = nullptr;
    readings::MandarinReadings::shared().shutdown();
    if (runner.interrupted() && g_signal.load())
        endBySignal(g_signal.load());
    return code;
}
