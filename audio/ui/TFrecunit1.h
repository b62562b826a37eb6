#pragma once
// The recorder window "录音程序(录制电脑发的声音)": records what the computer plays, alone, while
// the text is read from its beginning, or with background music as well, and saves it as WAV or
// MP3. The logic is Recorder's; this window only shows it and asks the questions. Saving and
// encoding run on a thread of RecordingSave's, which shutdown() ends.
//
// The window belongs to the main window (kept above it, below the program's other dialogs). A
// finished recording stays in "Temp.wav" until the next one starts: "保存录音" saves it again, for
// example after the save dialog was cancelled.

#include "audio/recorder/Recorder.h"
#include "audio/recorder/RecordingSave.h"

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
    bool isSaving() const { return m_save.isRunning(); }
    // The program ends: a recording is stopped (its file completed), a save under way is cancelled
    // and waited for, so that no thread or encoder outlives the window.
    void shutdown();

    // The handlers, named as the window's controls.
    void ComboBox1Change();
    void TrackBar1Change();
    void StartRecording1();
    void bass_rec2Click();
    void bass_rec3Click();
    void bass_stopClick();
    void bass_saveClick();
    void bass_playClick();
    void Button4Click();
    void Timer1Timer();

    QComboBox *ComboBox1 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *Label1 = nullptr, *ImgRecord = nullptr;
    QPushButton *bass_rec1 = nullptr, *bass_rec2 = nullptr, *bass_rec3 = nullptr, *bass_stop = nullptr,
                *bass_save = nullptr, *bass_play = nullptr, *Button4 = nullptr;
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
    // The buttons as the recorder's state allows: start while idle, stop while recording, play
    // and save while a finished recording is there.
    void updateButtons();
    // Ends the recording; false when its file could not be completed. interruption: why it ended
    // by itself, shown instead of the usual messages. The message was shown.
    bool endRecording(const QString &interruption = {});
    // The save dialog and the save of the recording.
    void saveRecording();
    void save(const QString &stem, bool mp3);
    void saveFinished(int outcome, const QString &target, const QString &error);

    Recorder m_recorder;
    FileDialogs &m_dialogs;
    DesktopOpener &m_opener;
    RecorderHooks m_hooks;
    QPixmap m_mic1, m_mic2;
    int m_tag = 0;
    RecordingSave m_save;
};

} // namespace velmora
