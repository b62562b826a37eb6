#pragma once
// A voice that records what it is asked to say. Synchronous speech can take a set time or be held
// until the test lets it go; reconnect() or a purge from another thread cuts it short.

#include "reading/speech/SpeechVoice.h"

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace velmora::test {

class FakeSpeechVoice final : public SpeechVoice {
public:
    struct Spoken {
        QString text;
        int flags = 0;
        int voiceIndex = -1; // in force when the text was handed over
        int rate = 0;
        int volume = 0;
        bool cut = false; // ended early by reconnect() or a purge
    };

    // Three voices by default: Mandarin, Cantonese, English.
    explicit FakeSpeechVoice(QList<VoiceInfo> voices = defaultVoices());
    static QList<VoiceInfo> defaultVoices();

    QList<VoiceInfo> voices() override;
    bool setVoice(int index) override;
    int voiceIndex() const override;
    bool setRate(int rate) override;
    int rate() const override;
    bool setVolume(int volume) override;
    int volume() const override;
    bool speak(const QString &text, int flags) override;
    // Into the open file stream only; recorded in silences().
    bool speakSilence(int ms, int flags) override;
    QList<int> silences() const;
    bool waitUntilDone(int timeoutMs = -1) override;
    bool openFileStream(const QString &path, int formatIndex, WavCopy copy = {}) override;
    bool closeFileStream() override;
    void reconnect() override;
    // Each character that is not blank is reported as a word of kFramesPerCharacter frames, the
    // frames counting on from one text to the next; the played frames are what the test sets.
    static constexpr qint64 kFramesPerCharacter = 1000;
    void setWordListener(std::function<void(const SpokenWord &)> listener) override;
    qint64 playedFrames() override { return played.load(); }
    bool setHeld(bool held) override;
    bool isHeld() const override;
    std::atomic<qint64> played{-1};
    qint64 framesSent() const;
    int heldChanges() const;

    // How long each synchronous text takes (0: returns at once).
    void setSpeakDurationMs(int ms);
    // While held, synchronous speech lasts until release() (or a cut).
    void setHold(bool hold);
    void release();
    // From the n-th speak call on (1-based; 0: never), speak fails and returns false.
    void failFromCall(int n);
    // setVoice / setRate answer false from now on.
    void setEngineErrors(bool on);

    QList<Spoken> spoken() const;
    QStringList texts() const; // texts of the synchronous speak calls, in order
    int speakCount() const;
    int reconnectCount() const;
    bool isSpeaking() const; // a synchronous speak is under way
    int waitUntilDoneCount() const;

    // Called on the speaking thread when a text is handed over, before it "sounds".
    std::function<void(const QString &text)> onSpeak;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<VoiceInfo> m_voices;
    int m_voice = 0;
    int m_rate = 0;
    int m_volume = 100;
    int m_durationMs = 0;
    bool m_hold = false;
    quint64 m_released = 0;
    quint64 m_cuts = 0;
    int m_failFrom = 0;
    bool m_engineErrors = false;
    int m_calls = 0;
    int m_reconnects = 0;
    int m_waits = 0;
    int m_speaking = 0;
    bool m_fileOpen = false;
    QList<Spoken> m_spoken;
    QList<int> m_silences;
    std::function<void(const SpokenWord &)> m_listener;
    qint64 m_framesSent = 0;
    bool m_held = false;
    int m_heldChanges = 0;
};

} // namespace velmora::test
