#pragma once
// The voice guide without its window: the six voices of the speech engine that Chinese texts use,
// whether the speech layer offers each, and their listening samples, of which one plays at a time.

#include "audio/AudioLibrary.h"
#include "reading/speech/SpeechVoice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace velmora {

struct GuideVoice {
    const char *label;      // the row's label (followed by "是否安装")
    const char *identifier; // the engine's voice file, as the speech layer reports it
    const char *sample;     // the listening sample among the program's resources
    // Said instead of "否" for a voice the program does not use (the pinyin voice reads Mandarin).
    const char *notUsed = nullptr;
};

// In display order: Mandarin read as Pinyin, Mandarin, Cantonese, Cantonese read as Jyutping,
// Hakka, and the English voice of mixed texts.
QList<GuideVoice> guideVoices();

// Whether the speech layer offers the voice (its identifier, without regard to case).
bool voiceOffered(const QList<VoiceInfo> &offered, const QString &identifier);
// "是" or "否" for each of guideVoices(), in order; a voice the program does not use and the
// speech layer does not offer has its notUsed text instead of "否".
QStringList installedMarks(const QList<VoiceInfo> &offered);

// The page about the engine's voices, and the program's own help page as it is installed.
QString voiceDocsAddress();
QUrl projectPage();

// One listening sample at a time through the sound layer; a new one stops the last.
class SamplePlayer {
public:
    explicit SamplePlayer(AudioLibrary &audio)
        : m_audio(audio)
    {
    }
    ~SamplePlayer() { stop(); }
    SamplePlayer(const SamplePlayer &) = delete;
    SamplePlayer &operator=(const SamplePlayer &) = delete;

    // The sample of a row (0 .. 5). False when it could not be played (no sound, undecodable):
    // nothing is reported then.
    bool play(int row);
    bool playImage(const QByteArray &image);
    void stop();
    AudioHandle stream() const { return m_stream; }

    static QByteArray sampleImage(int row);

private:
    AudioLibrary &m_audio;
    AudioHandle m_stream = 0;
};

} // namespace velmora
