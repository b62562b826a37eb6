#pragma once
// The reading as the rest of the program sees it: start, stop and whether a reading is under way,
// and the voice, rate and volume that every speaking command uses. The voice list, the chosen
// voice, the rate and the volume live here and nowhere else: the window's controls are bound to
// them, the settings are loaded into and saved from them, and the reading thread reads them
// without asking the user-interface thread. Changes come from the user-interface thread; reading
// is safe from any thread.

#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace velmora {

class ReadingActivity;

class ReadingService final : public QObject {
    Q_OBJECT
public:
    // services: what the reading commands work with; this service is their voice model.
    explicit ReadingService(ReadingServices services, QObject *parent = nullptr);
    ~ReadingService() override; // the reading threads end first

    // --- The model

    // The voices in the engine's order: their descriptions and the labels the list shows.
    void setVoiceList(const QStringList &descriptions, const QStringList &labels);
    QStringList voiceDescriptions() const;
    QStringList voiceLabels() const;
    // The chosen voice, -1: none. An index outside the list chooses none.
    int voice() const { return m_voice.load(); }
    void setVoice(int index);
    QString voiceDescription() const; // of the chosen voice; empty when none
    QString voiceLabel() const;       // as the list shows it; empty when none
    // The list's entry of a voice description, ignoring case; -1 when there is none.
    int indexOfDescription(const QString &description) const;

    // The speaking rate; a change reaches the voice at once, and so a running reading's next chunk.
    int rate() const { return m_rate.load(); }
    void setRate(int rate);
    // The volume; the voice keeps the engine's own volume until the first change.
    int volume() const { return m_volume.load(); }
    void setVolume(int volume);

    // A reading, a cycle or its interval is under way (as told on the user-interface thread).
    bool busy() const;

    // --- Intents

    void start();       // read from the caret, as the tool bar's "当前位置朗读"
    void stop();        // "停止"
    void readFromTop(); // stop whatever reads, then read from the top (F7)
    void cycleAll();    // stop whatever reads, then repeat the whole text (F9)
    // "暂停/继续": holds a running reading where it is, the sound on the device and the word mark
    // with it, or lets it go on from the same syllable. Nothing when no reading runs on a thread.
    void pauseOrResume();
    bool isPaused() const { return m_paused; }
    // While a reading runs: the chunk after (next) or before (previous) the one being read is
    // read next, at once; a paused reading stays paused and starts there when it goes on.
    void nextChunk();
    void previousChunk();
    // Makes the chosen voice, the rate and the volume the speaking voice's again (after an export
    // or anything else that set the voice otherwise).
    void restoreVoice();
    // Makes the chosen voice the speaking one; false when there is none or the engine refused it.
    bool useChosenVoice();
    // An export is about to speak into a file: the chosen voice at the chosen rate.
    void voiceForExport();
    // The export has ended: the voice back on the sound device, with the chosen voice, rate and
    // volume.
    void voiceBackFromExport();

    ReadingCommands &commands() { return *m_commands; }
    ReadingState &state() { return m_state; }
    SpeechVoice &speechVoice() { return m_speech; }

Q_SIGNALS:
    void voicesChanged();
    void voiceChanged(int index);
    void rateChanged(int rate);
    void volumeChanged(int volume);
    void busyChanged(bool busy);
    // A reading was held (暂停) or goes on; also false when a held reading ended.
    void pausedChanged(bool paused);

private:
    ReadingState &m_state;
    SpeechVoice &m_speech;
    mutable std::mutex m_listMutex;
    QStringList m_descriptions;
    QStringList m_labels;
    std::atomic<int> m_voice{-1};
    std::atomic<int> m_rate{0};
    std::atomic<int> m_volume;
    bool m_paused = false; // as last told by pausedChanged
    void skip(int direction);
    void letGo();
    std::unique_ptr<ReadingActivity> m_activity;
    std::unique_ptr<ReadingCommands> m_commands;
};

} // namespace velmora
