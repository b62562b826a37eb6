#pragma once
// The shared voice over espeak-ng. Any thread may call any method: requests are queued to the one
// synthesis thread that owns the engine, which hands the samples to a PCM stream of the sound layer
// or, while a file stream is open, to a WAV file writer.

#include "audio/AudioLibrary.h"
#include "reading/speech/SpeechPlan.h"
#include "reading/speech/SpeechVoice.h"

#include <functional>
#include <memory>

namespace velmora {

class EspeakVoice final : public SpeechVoice {
public:
    static constexpr int kSampleRate = 22050; // the engine's output: 16-bit mono

    // The sound layer must outlive the voice.
    explicit EspeakVoice(AudioLibrary &audio);
    ~EspeakVoice() override;

    EspeakVoice(const EspeakVoice &) = delete;
    EspeakVoice &operator=(const EspeakVoice &) = delete;

    QList<VoiceInfo> voices() override;
    bool setVoice(int index) override;
    int voiceIndex() const override;
    bool setRate(int rate) override;
    int rate() const override;
    bool setVolume(int volume) override;
    int volume() const override;

    // Rate and volume changes reach speech already queued at its next piece; the voice is taken
    // when speak() is called.
    bool speak(const QString &text, int flags) override;
    bool speakSilence(int ms, int flags) override;
    bool waitUntilDone(int timeoutMs = -1) override;

    bool openFileStream(const QString &path, int formatIndex, WavCopy copy = {}) override;
    bool closeFileStream() override;
    // Why the last file stream closed failed (disk full, the format's size limit, ...); empty
    // after a success.
    QString fileStreamError() const override;
    qint64 fileStreamSamples() const override;
    QList<qint64> takeMarkedStarts() override;
    void setWordListener(std::function<void(const SpokenWord &)> listener) override;
    qint64 playedFrames() override;
    bool setHeld(bool held) override;
    bool isHeld() const override;
    void reconnect() override;

    // The pieces, with their engine voices and exact texts, that speak(text) would hand to the
    // engine with the current voice; nothing is spoken.
    QList<EngineSegment> engineSegments(const QString &text);

    // Called on the synthesis thread just before each piece goes to the engine (for checks and
    // diagnostics); an empty function removes it.
    void setSegmentObserver(std::function<void(const EngineSegment &)> observer);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velmora
