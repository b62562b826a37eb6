#pragma once
// MP3 files are made by Debian's lame program with its default settings. The encoder runs as a
// child process with an argument list; it reads either a WAV file or, so that encoding overlaps
// with whatever produces the WAV, its standard input. Every call may block and belongs on a worker
// thread, never the user-interface thread.

#include <QString>

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace velmora {

// The lame program on PATH; empty when there is none.
QString findLame();

class Mp3Encoder {
public:
    // Starts lame writing mp3Path from wavPath, or from its standard input when wavPath is empty
    // (then feed it with write()). nullptr with a message when lame cannot be started.
    static std::unique_ptr<Mp3Encoder> start(const QString &lame, const QString &wavPath, const QString &mp3Path,
                                             QString *error);
    ~Mp3Encoder(); // kills a still running encoder

    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    // Hands WAV bytes to the encoder's standard input; blocks while it is behind. False once it has
    // gone (it failed, or was killed).
    bool write(const char *data, qint64 length);
    // Ends the input, waits for the encoder and checks its work: exit status 0 and a non-empty MP3.
    // False with a message (the encoder's own last words when it gave any).
    bool finish(QString *error);
    // Ends the encoder at once (a cancelled export) and waits for it; finish() then reports failure.
    void kill();
    // Asks the encoder to end without waiting; a blocked write() then fails. Any thread.
    void terminate();

    // The encoder and a whole file: start, wait, check. For the recorder's saved recording.
    static bool encodeFile(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error);

private:
    Mp3Encoder() = default;
    QString said() const; // the tail of what the encoder wrote to its error output
    void closeInput();
    void reap(); // waits for the encoder's end

    std::mutex m_pidMutex; // terminate() against reap(): never signal a process id that was reaped
    pid_t m_pid = -1;
    int m_input = -1; // our end of the encoder's standard input
    int m_status = 0;
    bool m_waited = false;
    std::atomic<bool> m_killed{false};
    QString m_mp3Path;
    QString m_errorLog; // the encoder's error output, in our private temporary folder
};

} // namespace velmora
