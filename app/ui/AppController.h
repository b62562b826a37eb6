#pragma once
// Puts the program together: creates the desktop services and the subsystems' objects in the
// start-up order, hands them to the main window and runs the window's creation steps.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace velmora {

class AudioLibrary;
class ComboVoiceSelection;
class EditorTools;
class MessageBoxes;
class QtDesktopOpener;
class QtFileDialogs;
class QtFontColorDialogs;
class QtTrayIcon;
class ReadingCommands;
class ReadingState;
class SpeechMarkup;
class SpeechVoice;
class TDM;
class Tf_vocarn;
class Tfdateformat;
class UiThreadInvoker;
class QtCycleTimer;
class WindowReadingControls;
class DateFormatHolder;
class DocumentFiles;
class DocumentText;
class FileDialogs;
class MarkupInsertCommands;
class TFinsertrate;
struct StartupSettings;

// The parts a test replaces; by default the real ones.
struct AppParts {
    std::function<std::unique_ptr<AudioLibrary>()> makeAudio;
    std::function<std::unique_ptr<SpeechVoice>(AudioLibrary &)> makeVoice;
    // Installed for the program's life; nullptr: the real message boxes.
    MessageBoxes *boxes = nullptr;
    // nullptr: the real file dialogs.
    FileDialogs *fileDialogs = nullptr;
};

class AppController final : public QObject {
    Q_OBJECT
public:
    explicit AppController(AppParts parts = {});
    ~AppController() override;

    // Creates everything and shows the main window. False when the program must end (the
    // database cannot be reached, the settings cannot be applied).
    bool start();

    Tf_vocarn &window() { return *m_window; }
    ReadingCommands *readingCommands() { return m_reading.get(); }
    SpeechMarkup &markup() { return *m_markup; }
    AudioLibrary &audio() { return *m_audio; }
    DocumentFiles &documents() { return *m_documents; }
    // The current document's file name; empty while the document is untitled.
    QString currentFileName() const;
    // Whether the sound layer's output and recording started (the roles are bound only then).
    bool audioStarted() const { return m_audioStarted; }

private:
    void createWindow();
    void createReading();
    void createEditorTools();
    void createDocuments();
    void createMarkupInserts();
    bool formCreate();
    void formShow();
    void startAudio();
    void exitSettings();

    AppParts m_parts;
    std::unique_ptr<MessageBoxes> m_ownBoxes;
    std::unique_ptr<QtFileDialogs> m_fileDialogs;
    std::unique_ptr<QtFontColorDialogs> m_fontColorDialogs;
    std::unique_ptr<QtDesktopOpener> m_opener;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<AudioLibrary> m_audio;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<ReadingState> m_state;
    std::unique_ptr<SpeechMarkup> m_markup;
    std::unique_ptr<DateFormatHolder> m_dateFormat;
    std::unique_ptr<Tf_vocarn> m_window;
    std::unique_ptr<QtTrayIcon> m_tray;
    std::unique_ptr<UiThreadInvoker> m_invoker;
    std::unique_ptr<ComboVoiceSelection> m_voiceSelection;
    std::unique_ptr<WindowReadingControls> m_readingControls;
    std::unique_ptr<QtCycleTimer> m_cycleTimer;
    std::unique_ptr<ReadingCommands> m_reading;
    std::unique_ptr<EditorTools> m_editorTools;
    std::unique_ptr<Tfdateformat> m_dateWindow;
    std::unique_ptr<DocumentText> m_documentText;
    std::unique_ptr<DocumentFiles> m_documents;
    std::unique_ptr<TFinsertrate> m_rateWindow;
    std::unique_ptr<MarkupInsertCommands> m_markupInserts;

    bool m_audioStarted = false;
    // Kept for the parts that come with the hot keys and the background music.
    bool m_hotKeys[4] = {false, false, false, false}; // F5, F7, F9, F11
    QString m_musicFolder;
    int m_readingMusicVolume = 0;
};

} // namespace velmora
