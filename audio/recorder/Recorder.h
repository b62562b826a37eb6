#pragma once
// The recorder's logic, without its window: the inputs and their level, a recording streamed to
// "Temp.wav" in the program folder, the seconds counter, listening to the result and saving it.
// Everything here runs on the user-interface thread, except saveWav(), which copies a whole file
// and belongs on a worker thread (RecordingSave runs it there).

#include "audio/AudioLibrary.h"
#include "audio/recorder/RecordingFile.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace velmora {

class Recorder {
public:
    // tempWav: where the recording is streamed ("Temp.wav" in the program folder).
    Recorder(AudioLibrary &audio, QString tempWav);
    ~Recorder(); // ends a recording and frees the play-back stream

    // The inputs by name, and the one selected at first: the last one that is switched on (the
    // sound layer switches on the monitor of the default output); -1 when none is.
    QStringList inputNames() const;
    int initialInput() const;
    // Switches every input off and the chosen one on (-1: none).
    void selectInput(int input);
    int selectedInput() const { return m_input; }
    // The level slider: sets the input's level to position / 100 and returns the label's text.
    QString setLevel(int position);

    enum class Start { Started, NoInput, Failed };
    // Discards the previous recording and starts a new one into the temporary file. Failed: the
    // message is in error(). maxBytes: where the file stops taking samples (the WAV limit; smaller
    // only in tests).
    Start start(qint64 maxBytes = kMaxRecordingBytes);
    bool isRecording() const { return m_channel != 0; }
    // The file stopped taking samples (the disk is full, ...): the window stops the recording and
    // shows error().
    bool writeFailed() const;
    // Why a running recording has ended by itself: the disk filled, the file reached the WAV limit,
    // or the sound server went away. Empty while it runs on. The window then stops it (stop()),
    // and what came before is a valid file.
    QString interruption() const;
    QString error() const { return m_error; }

    // The timer's second: the status text ("已录音：N 秒", N counting from 0) for this tick.
    QString tick();
    int seconds() const { return m_seconds; }

    // Ends the recording and completes the file (its sizes made true). False when the file could
    // not be completed or the disk had filled (error() says why; the file holds what was written).
    // playable() tells whether a play-back stream over the result exists.
    bool stop();
    bool playable() const { return m_playback != 0; }
    // A finished recording with sound in it is in the temporary file: it can be played and saved.
    bool hasRecording() const { return !m_channel && m_recordedBytes > 0; }
    // From the start; the play-back stream is made now when it could not be at the stop (the sound
    // server was away then).
    bool play();
    const QString &tempWav() const { return m_tempWav; }
    qint64 recordedBytes() const { return m_recordedBytes; }

    // The finished recording written to target through a new file beside it, renamed over target
    // when complete. Any thread; false with a message. A cancel that is set stops the copy, and
    // target stays as it was.
    static bool saveWav(const QString &tempWav, const QString &target, QString *error,
                        const std::atomic<bool> *cancel = nullptr);

private:
    void freePlayback();

    AudioLibrary &m_audio;
    const QString m_tempWav;
    int m_input = -1;
    std::unique_ptr<RecordingFile> m_file;
    AudioHandle m_channel = 0;
    AudioHandle m_playback = 0;
    int m_seconds = 0;
    qint64 m_recordedBytes = 0;
    QString m_error;
};

// The status bar's text for a number of seconds.
QString recordedSecondsText(int seconds);

} // namespace velmora
