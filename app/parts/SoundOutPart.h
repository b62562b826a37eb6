#pragma once
// Sound out in the program: export of the text to WAV and MP3 with its progress dialog, the
// recorder window, and the background music group with its two timers and its ducking under the
// reading.

#include "app/parts/AppPart.h"

#include <QString>

#include <memory>

class QProgressDialog;
class QTimer;

namespace velmora {

class MusicPlayer;
class MusicWindowView;
class SoundExport;
class TFrecunit1;

class SoundOutPart final : public AppPart {
public:
    SoundOutPart();
    ~SoundOutPart() override;

    void create(AppContext &context) override;
    void addStartSteps(StartSteps &steps, AppContext &context) override;
    void shutdown() override;

    // SB_outwav (and WAV1): the whole text, prepared for the Cantonese voice.
    void SB_outwavClick();
    // N14: the selection as it is.
    void N14Click();
    // SB_outwav2: the recorder window.
    void SB_outwav2Click();
    // bj_ok: the music folder.
    void bj_okClick();

    SoundExport &exporter() { return *m_export; }
    MusicPlayer &music() { return *m_music; }
    // nullptr until the sound layer has started (the window lists its inputs once).
    TFrecunit1 *recorderWindow() { return m_recorder.get(); }
    QProgressDialog *progressDialog() { return m_progress; }

private:
    void outsoundfile(const QString &text, bool cantonese);
    void exportFinished(int outcome, const QString &file, const QString &error);
    void restoreVoice();
    void wireMusic();

    AppContext *m_context = nullptr;
    std::unique_ptr<SoundExport> m_export;
    QProgressDialog *m_progress = nullptr; // owned by the window
    std::unique_ptr<MusicWindowView> m_musicView;
    std::unique_ptr<MusicPlayer> m_music;
    QTimer *m_positionTimer = nullptr, *m_rampTimer = nullptr; // bj_timer1, bj_timer2
    std::unique_ptr<TFrecunit1> m_recorder;
};

} // namespace velmora
