#pragma once
// The speech layer every speaking subsystem uses: one shared voice with its voice list, rate and
// volume, speaking to the sound device or into a WAV file in one of 36 formats.

#include <QList>
#include <QString>

#include <functional>

namespace velmora {

struct VoiceInfo {
    QString description; // shown name, e.g. "Chinese (Mandarin, latin as Pinyin)"
    QString name;        // engine's voice name, e.g. "Chinese_(Mandarin,_latin_as_Pinyin)"
    QString identifier;  // engine's voice file, e.g. "sit/cmn-Latn-pinyin"
    QString language;    // e.g. "cmn-latn-pinyin"
    int languageId = 0;  // Windows language id, e.g. 0x804
};

enum SpeakFlags : int {
    SpeakAsync = 1,            // queue the text and return at once
    SpeakPurgeBeforeSpeak = 2, // drop queued speech, speak, return when heard
    // Only into the open file stream: with none open (a reconnect closed it) the text is dropped
    // and speak() returns false, so that what was meant for a file is never heard instead.
    SpeakIntoFileOnly = 4,
    // The file stream's sample count when the text starts is kept, for takeMarkedStarts().
    SpeakMarkStart = 8,
};

// A word the voice has sent to be heard.
struct SpokenWord {
    // Its characters in the text given to speak() (empty when it stems from none of them).
    qsizetype begin = 0;
    qsizetype end = 0;
    // Its first sample: among the sound device's frames (see playedFrames()), or, spoken into a
    // file stream, among that stream's samples (see fileStreamSamples()).
    qint64 frame = 0;
    bool intoFile = false;
};

class SpeechVoice {
public:
    virtual ~SpeechVoice() = default;

    // The installed voices, the same order every time.
    virtual QList<VoiceInfo> voices() = 0;
    virtual bool setVoice(int index) = 0; // false when there is no such voice
    virtual int voiceIndex() const = 0;   // -1 before a voice was set
    virtual bool setRate(int rate) = 0;   // any integer; -10 .. 10 is the usual range
    virtual int rate() const = 0;
    virtual bool setVolume(int volume) = 0; // 0 .. 100
    virtual int volume() const = 0;

    // flags: SpeakAsync or SpeakPurgeBeforeSpeak (see above). A leading <LANG LANGID="..."> element
    // chooses the language and is not spoken. Returns false on a failure of the engine or the sound
    // output; a text cut short by reconnect() or purge returns true.
    virtual bool speak(const QString &text, int flags) = 0;
    // ms of silence into the open file stream, queued as a text is (SpeakAsync, SpeakMarkStart;
    // SpeakIntoFileOnly is implied): the pauses of an export. False when no file stream is open,
    // or when the voice cannot write silence.
    virtual bool speakSilence(int ms, int flags)
    {
        (void)ms;
        (void)flags;
        return false;
    }
    // Returns when all queued speech has been rendered; false on timeout (timeoutMs < 0: none).
    virtual bool waitUntilDone(int timeoutMs = -1) = 0;

    // Receives, in order, the engine's own sound as a WAV stream (16-bit mono at the engine's
    // rate, whatever the file's format): the header with its sizes 0 (unknown), then the samples.
    // Returning false fails the file.
    using WavCopy = std::function<bool(const char *data, qint64 length)>;
    // Sends speech into a WAV file in the format of index formatIndex (0 .. 35) until
    // closeFileStream(), and to copy when one is given (an encoder reading as the file grows).
    // An empty path with a copy writes no file: the copy gets the sound alone. False when the
    // file cannot be created or the index is out of range.
    virtual bool openFileStream(const QString &path, int formatIndex, WavCopy copy = {}) = 0;
    virtual bool closeFileStream() = 0;
    // Why the last file stream closed failed (a full disk, the format's size limit, ...); empty
    // after a success, and when the stream was closed by reconnect() rather than by a failure.
    virtual QString fileStreamError() const { return {}; }
    // The engine's samples that went into the open file stream so far (at the engine's rate; a
    // speak() that returned has all of its own in); -1 when the voice cannot tell.
    virtual qint64 fileStreamSamples() const { return -1; }
    // The starts kept for texts spoken with SpeakMarkStart, in order, since the last call; empty
    // when the voice cannot tell. Lets a caller queue texts ahead and still know where each began.
    virtual QList<qint64> takeMarkedStarts() { return {}; }
    // The engine's sample rate: the rate of fileStreamSamples() and of the copy's stream.
    virtual int engineSampleRate() const { return 22050; }

    // Called on the voice's own thread with each word of the texts spoken from now on, once its
    // first sample has gone to the sound device or the file; an empty function ends it. Costs the
    // tracing of every text's characters, so it is set only while someone follows the words.
    virtual void setWordListener(std::function<void(const SpokenWord &)> listener) { (void)listener; }
    // The sound device's frames heard so far, on the scale of SpokenWord::frame; -1 when unknown.
    virtual qint64 playedFrames() { return -1; }
    // Holds the voice where it is, the sound already sent held on the device and the engine
    // waiting for room, or lets it go on from there. False when the voice cannot hold.
    // Ending the speech (purge, reconnect()) lets it go.
    virtual bool setHeld(bool held)
    {
        (void)held;
        return false;
    }
    virtual bool isHeld() const { return false; }

    // Ends whatever is spoken or queued, closes a file stream and sends output to the sound device
    // again. Voice, rate and volume go back to the engine's defaults; callers set them anew.
    virtual void reconnect() = 0;
};

} // namespace velmora
