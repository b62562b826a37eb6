#pragma once
// The recorder window "录音程序(录制电脑发的声音)": records what the computer plays, alone, while
// the text is read from its beginning, or with background music as well, and saves it as WAV or
// MP3. The logic is Recorder's; this window only shows it and asks the questions. Saving and
// encoding run on a worker thread.

#include "audio/recorder/Recorder.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace velmora {

class DesktopOpener;
class FileDialogs;

struct RecorderHooks {
    std::function<void()> readFromStart; // the main window's SB_jexu
    std::function<void()> playMusic;     // the main window's bj_play
};

class TFrecunit1 final : public QDialog {
    Q_OBJECT
public:
    // tempWav: "Temp.wav" in the program folder. The sound layer must be started (its inputs are
    // listed once, here).
    TFrecunit1(AudioLibrary &audio, const QString &tempWav, FileDialogs &dialogs, DesktopOpener &opener,
               RecorderHooks hooks, QWidget *parent = nullptr);
    ~TFrecunit1() override;

    Recorder &recorder() { return m_recorder; }
    bool isSaving() const { return m_saving; }

    // The handlers, named as the window's controls.
    void ComboBox1Change();
    void TrackBar1Change();
    void StartRecording1();
    void bass_rec2Click();
    void bass_rec3Click();
    void bass_stopClick();
    void bass_playClick();
    void Button4Click();
    void Timer1Timer();

    QComboBox *ComboBox1 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *Label1 = nullptr, *ImgRecord = nullptr;
    QPushButton *bass_rec1 = nullptr, *bass_rec2 = nullptr, *bass_rec3 = nullptr, *bass_stop = nullptr,
                *bass_play = nullptr, *Button4 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Escape

private:
    void build();
    void setRecordingButtons(bool recording);
    // Ends the recording; false when its file could not be completed (the message was shown).
    bool endRecording();
    void save(const QString &stem, bool mp3);

    Recorder m_recorder;
    FileDialogs &m_dialogs;
    DesktopOpener &m_opener;
    RecorderHooks m_hooks;
    QPixmap m_mic1, m_mic2;
    int m_tag = 0;
    bool m_saving = false;
};

} // namespace velmora
