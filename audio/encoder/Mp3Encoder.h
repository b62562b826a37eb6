#pragma once
// MP3 files are made by Debian's lame program. The encoder runs as a child process with an
// argument list; it reads either a WAV file or, so that encoding overlaps with whatever produces
// the sound, its standard input. An encoder that stops taking input or stops writing for longer
// than its stall time is ended, so that nobody waits for it for ever. Every call may block and
// belongs on a worker thread, never the user-interface thread.

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace velmora {

// The lame program on PATH; empty when there is none.
QString findLame();

struct Mp3EncoderOptions {
    // Put before the input and output paths (for raw input: "-r", "-s", "22.05", "-m", "m", ...).
    // Empty: lame's default settings.
    QStringList arguments;
    // How long the encoder may neither take input nor write output before it counts as hung.
    int stallMs = 30000;
    // The file named in messages when mp3Path is a temporary one that takes its place later.
    QString shownPath;
};

class Mp3Encoder {
public:
    // Starts lame writing mp3Path from wavPath, or from its standard input when wavPath is empty
    // (then feed it with write()). nullptr with a message when lame cannot be started.
    static std::unique_ptr<Mp3Encoder> start(const QString &lame, const QString &wavPath, const QString &mp3Path,
                                             QString *error, const Mp3EncoderOptions &options = {});
    ~Mp3Encoder(); // kills a still running encoder

    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    // Hands bytes to the encoder's standard input; blocks while it is behind. False once it has
    // gone (it failed, was killed, or hung and was ended).
    bool write(const char *data, qint64 length);
    // Ends the input, waits for the encoder and checks its work: exit status 0 and a non-empty MP3.
    // False with a message (the encoder's own last words when it gave any).
    bool finish(QString *error);
    // Ends the encoder at once (a cancelled export) and waits for it; finish() then reports failure.
    void kill();
    // Asks the encoder to end without waiting; a blocked write() or finish() then returns soon,
    // also when the encoder ignores the request. Any thread.
    void terminate();
    // The encoder's process id while it runs (for a signal handler that must end it); -1 after.
    pid_t pid() const { return m_pid; }

    // Removes the logs that encoders of processes no longer running left in the temporary folder
    // (a killed export's); returns their names.
    static QStringList removeStaleLogs();

    // The encoder and a whole file: start, wait, check. For the recorder's saved recording.
    static bool encodeFile(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error);

private:
    Mp3Encoder() = default;
    QString said() const; // the tail of what the encoder wrote to its error output
    void closeInput();
    // Waits for the encoder's end; one that makes no progress for the stall time, or that was
    // asked to end and does not, is killed.
    void reap();
    bool reapNow(); // true once the encoder has ended and was reaped
    void signal(int sig);
    void hung();

    std::mutex m_pidMutex; // terminate() against reap(): never signal a process id that was reaped
    pid_t m_pid = -1;
    int m_input = -1; // our end of the encoder's standard input
    int m_status = 0;
    bool m_waited = false;
    std::atomic<bool> m_killed{false};
    bool m_hung = false;
    int m_stallMs = 30000;
    QString m_mp3Path;
    QString m_shownPath;
    QString m_errorLog; // the encoder's error output, in our private temporary folder
    int m_logFd = -1;   // holds it (see HeldFiles), and is the encoder's error output
};

} // namespace velmora

namespace velmora {

// One piece of an MP3 that is made of pieces encoded side by side and then put one after the
// other. A piece has no tag frame (a tag in the middle of a file is heard as a gap), and its end
// is trimmed by the encoder's delay and padding, so that its frames last as long as its sound to
// within half a frame: the joined file plays like one encoded whole, without a gap at a join.
// The trimmed samples are the end of the piece's closing pause (a piece ends at a sentence end);
// where that pause is too short, silence is added to it first (padding()). The piece that ends the
// file keeps its whole end, and a little silence after it, for the joined file's padding to cut.
class Mp3PieceEncoder {
public:
    static constexpr int kFrameSamples = 576;  // MPEG-2 layer III, the layer of 22,050 Hz
    static constexpr int kEncoderDelaySamples = 576;
    static constexpr int kDelaySamples = kEncoderDelaySamples + 529; // and the decoder's

    // Input: a WAV stream of 16-bit mono at 22,050 Hz, as SpeechVoice's copy gives it.
    static std::unique_ptr<Mp3PieceEncoder> start(const QString &lame, const QString &mp3Path, QString *error,
                                                  int stallMs = 30000);
    bool write(const char *data, qint64 length);
    // Trims (unless last: the piece ends the file), ends the input and checks the encoder's work.
    bool finish(QString *error, bool last = false);
    // The silence the last piece gets after its sound: room for the joined file's padding, whose
    // frames may have lasted up to half a frame less than their pieces' sound at every join.
    static constexpr int kLastSilenceSamples = 2 * kFrameSamples;
    void terminate() { m_encoder->terminate(); }
    pid_t pid() const { return m_encoder->pid(); }

    qint64 inputSamples() const { return m_samples; }
    // The silence finish() added to the end of a piece whose own pause was too short for the
    // trim (0 for the last piece): the joined WAV is to get as much at this join.
    qint64 padding() const { return m_padding; }
    // The frames a piece of this many samples is given, and the samples trimmed from its end.
    static qint64 framesFor(qint64 samples);
    static qint64 trimFor(qint64 samples);
    // The frames the piece was given: its sound lasts frames() * kFrameSamples when decoded.
    qint64 frames() const { return m_frames; }

private:
    std::unique_ptr<Mp3Encoder> m_encoder;
    QByteArray m_header;  // the stream's header, until it is whole
    QByteArray m_held;    // the last samples, which the trim may take
    qint64 m_samples = 0; // samples come in so far
    qint64 m_frames = 0;
    qint64 m_padding = 0;
};

} // namespace velmora
