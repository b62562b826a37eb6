#pragma once
// What velmora-say does once its arguments are understood: list the voices, show the engine's
// segments, speak to the default output or write a WAV or MP3 file.

#include "app/say/SayOptions.h"

#include <QTextStream>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace velmora {
class EspeakVoice;
class AudioLibrary;
class Mp3Encoder;
} // namespace velmora

namespace velmora::say {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

class SayRunner {
public:
    // readText gives the text to speak (standard input or the arguments); it is called only after
    // the arguments have been checked, so that a mistake is reported before any input is awaited.
    SayRunner(AudioLibrary &audio, EspeakVoice &voice, QTextStream &out, QTextStream &err);

    int run(const SayOptions &options, const std::function<std::optional<QString>(QString *error)> &readText);

    // A termination signal: ends what is being spoken and the encoder, so that run() returns soon
    // with the new files removed. Any thread. False when no file is being written (nothing to
    // clean up: the caller may end the program at once).
    bool interrupt();
    bool interrupted() const { return m_interrupted.load(); }

private:
    int runSteps(const SayOptions &options, const std::function<std::optional<QString>(QString *error)> &readText);
    int fail(int code, const QString &message);
    bool checkWritable(const QString &path, QString *error) const;
    int speakToDevice(const QString &text, bool marks = false);
    int writeFile(const QString &text, const SayOptions &options, const QString &lame);
    int writePiece(const SayOptions &options);
    int writeBook(const SayOptions &options, const QString &lame);
    // Each line in a speak of its own into the open file stream; starts gets the sample each
    // begins at. False when one failed or the run was interrupted.
    bool speakLines(const QStringList &lines, const QString &prefix, QList<qint64> *starts,
                    const std::function<void(qint64 start)> &lineStarts);
    // False when already interrupted; stop is what interrupt() does to the running work.
    bool beginWriting(std::function<void()> stop);
    // What interrupt() does to work started after beginWriting(); false when interrupted already
    // (the caller drops the work).
    bool addStop(std::function<void()> stop);
    void endWriting();

    AudioLibrary &m_audio;
    EspeakVoice &m_voice;
    QTextStream &m_out;
    QTextStream &m_err;
    std::mutex m_mutex; // the two below against interrupt()
    bool m_writing = false;
    std::vector<std::function<void()>> m_stops;
    std::atomic<bool> m_interrupted{false};
};

} // namespace velmora::say
