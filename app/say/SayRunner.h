#pragma once
// What velmora-say does once its arguments are understood: list the voices, show the engine's
// segments, speak to the default output or write a WAV or MP3 file.

#include "app/say/SayOptions.h"

#include <QTextStream>

#include <functional>

namespace velmora {
class EspeakVoice;
class AudioLibrary;
} // namespace velmora

namespace velmora::say {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

class SayRunner {
public:
    // readText gives the text to speak (standard input or the arguments); it is called only after
    // the arguments have been checked, so that a mistake is reported before any input is awaited.
    SayRunner(AudioLibrary &audio, EspeakVoice &voice, QTextStream &out, QTextStream &err);

    int run(const SayOptions &options, const std::function<std::optional<QString>(QString *error)> &readText);

private:
    int runSteps(const SayOptions &options, const std::function<std::optional<QString>(QString *error)> &readText);
    int fail(int code, const QString &message);
    bool checkWritable(const QString &path, QString *error) const;
    int speakToDevice(const QString &text);
    int writeWav(const QString &text, const QString &path, int formatIndex);
    int writeMp3(const QString &text, const SayOptions &options, const QString &lame);

    AudioLibrary &m_audio;
    EspeakVoice &m_voice;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace velmora::say
