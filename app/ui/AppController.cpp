/*
 * Creates the program's long-lived objects, connects them to the window and takes them down again.
 * start() opens the database first, then makes the audio library, the voice and the shared reading
 * state, then the window and the command objects that work on it; formCreate() fills that window
 * from the settings, the database and the voice. Later objects hold references or bare pointers to
 * earlier ones, so the order of creation matters, and the destructor ends the reading threads
 * before it releases what they use. A stop request, whether it comes from the window or from the
 * file commands, goes through the one ReadingState that the reading commands also use.
 */
#include "app/ui/AppController.h"

#include "core/Clock.h"
#include "core/DataModule.h"
#include "core/FunctionUnit.h"
#include "core/Settings.h"
#include "core/UiThreadInvoker.h"
#include "app/ui/CommandGuard.h"
#include "app/ui/EditorAdapter.h"
#include "app/ui/Icons.h"
#include "app/ui/QtDesktopOpener.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/QtMessageBoxes.h"
#include "app/ui/QtTrayIcon.h"
#include "app/ui/ReadingWiring.h"
#include "app/ui/StartupSteps.h"
#include "app/ui/Tf_vocarn.h"
#include "audio/PulseAudioLibrary.h"
#include "documents/files/DocumentFiles.h"
#include "documents/texttools/DateFormatHolder.h"
#include "documents/ui/EditorInsert.h"
#include "documents/ui/EditorTools.h"
#include "documents/ui/Tfdateformat.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/speech/EspeakVoice.h"
#include "reading/ui/MarkupInsertCommands.h"
#include "reading/ui/TFinsertrate.h"
#include "reading/voices/VoiceList.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolButton>

namespace velmora {

namespace {

// The date window writes the format number here; the reading thread reads it with the markup.
class MarkupDateFormat final : public DateFormatHolder {
public:
    explicit MarkupDateFormat(SpeechMarkup &markup)
        : m_markup(markup)
    {
    }
    // No copy of the number is kept here: reading and writing both go to the SpeechMarkup, so the
    // date window and the reading cannot disagree about it.
    int dateFormat() const override { return m_markup.values()->dateFormat; }
    void setDateFormat(int number) override { m_markup.setDateFormat(number); }

private:
    SpeechMarkup &m_markup;
};

// The main editor's text for the file commands.
class MemoText final : public DocumentText {
public:
    explicit MemoText(QPlainTextEdit *memo)
        : m_memo(memo)
    {
    }

    QString text() const override
    {
        // The raw text, since the plain text turns no-break spaces into ordinary ones; only the
        // separators between lines become the '\n' that the file's CR LF stands for.
        QString text = m_memo->document()->toRawText();
        // These are the four code points that QTextDocument::toPlainText() also turns into line
        // breaks. Each is replaced in place by one character, so the length stays the same: "a",
        // U+2029, "b" becomes "a", '\n', "b", and a no-break space passes through untouched.
        for (QChar &c : text) {
            const char16_t u = c.unicode();
            if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xfdd0 || u == 0xfdd1)
                c = QLatin1Char('\n');
        }
        return text;
    }
    void setModified(bool modified) override { m_memo->document()->setModified(modified); }

private:
    QPlainTextEdit *m_memo;
};

// Converts the database's rows into the markup's own record type, in the same order; no rows give
// an empty list.
QList<DelayRecord> delayRecordsOf(const QList<DelayTimeRecord> &rows)
{
    QList<DelayRecord> records;
    records.reserve(rows.size());
    for (const DelayTimeRecord &r : rows)
        records.append({r.name, r.descript, r.delayTime, r.canDelete});
    return records;
}

} // namespace

// Whatever the caller left empty in parts gets a default. Boxes and file dialogs are held in
// m_parts as bare pointers, so the defaults are owned by members of the controller, and those
// supplied by the caller must outlive it. The two factories are only stored here and called in
// start().
AppController::AppController(AppParts parts)
    : m_parts(std::move(parts))
    , m_fileDialogs(std::make_unique<QtFileDialogs>())
    , m_fontColorDialogs(std::make_unique<QtFontColorDialogs>())
    , m_opener(std::make_unique<QtDesktopOpener>())
{
    if (!m_parts.boxes) {
        m_ownBoxes = std::make_unique<QtMessageBoxes>();
        m_parts.boxes = m_ownBoxes.get();
    }
    setMessageBoxes(m_parts.boxes);
    if (!m_parts.makeAudio)
        m_parts.makeAudio = [] { return std::make_unique<PulseAudioLibrary>(); };
    if (!m_parts.fileDialogs)
        m_parts.fileDialogs = m_fileDialogs.get();
    if (!m_parts.makeVoice)
        m_parts.makeVoice = [](AudioLibrary &audio) { return std::make_unique<EspeakVoice>(audio); };
}

AppController::~AppController()
{
    // Reading threads use the editor, the voice lists and the voice: they end first.
    if (m_reading)
        m_reading->shutdown();
    // From here each object goes before those it refers to: the reading commands before the window
    // and the voice, the documents before their text adapter, the voice before the audio library.
    // After a start that failed early some pointers are still empty, and resetting those does
    // nothing.
    m_reading.reset();
    m_markupInserts.reset();
    // It must go before the window: a parent widget deletes its children, and this pointer would
    // then delete the same object a second time.
    m_rateWindow.reset(); // a child of the window
    m_documents.reset();
    m_documentText.reset();
    m_dateWindow.reset();
    m_editorTools.reset();
    m_tray.reset(); // its menu belongs to the window
    m_window.reset();
    m_voice.reset();
    if (m_audio && m_audioStarted) {
        m_audio->recordFree();
        m_audio->free();
    }
    m_audio.reset();
    m_dm.reset();
    // Withdrawn before the members are destroyed, m_ownBoxes among them, so that no pointer to a
    // destroyed object stays registered.
    setMessageBoxes(nullptr);
}

// Returns false when the database does not open or formCreate() gives up. What was made until then
// stays in the members for the destructor to release. The call that shows the window comes after
// all the creation steps, so a failed start does not reach it.
bool AppController::start()
{
    // The data module comes first; without its database nothing else is made.
    m_dm = std::make_unique<TDM>();
    if (!m_dm->open())
        return false;

    // The shared voice belongs to the window's commands from the first step on.
    m_audio = m_parts.makeAudio();
    // The voice is given a reference to the library, which therefore has to exist first and
    // outlive it. The controller itself calls the library's init() only in the last step of
    // formCreate().
    m_voice = m_parts.makeVoice(*m_audio);
    m_state = std::make_unique<ReadingState>();
    m_markup = std::make_unique<SpeechMarkup>();
    m_dateFormat = std::make_unique<MarkupDateFormat>(*m_markup);

    // The next three stages all take controls from this window, and formCreate() uses m_documents
    // without a check, so none of these calls can be moved behind it.
    createWindow();
    createReading();
    createEditorTools();
    createDocuments();
    if (!formCreate())
        return false;
    // The rate window is the last window the program creates.
    createMarkupInserts();
    m_window->showMaximized();
    formShow();
    return true;
}

void AppController::createWindow()
{
    m_window = std::make_unique<Tf_vocarn>();
    m_tray = std::make_unique<QtTrayIcon>(programIcon(), m_window->ui().PopupMenu4);
    // The handler keeps a bare window pointer; this holds because the destructor drops the tray
    // before the window.
    m_tray->onLeftClick = [w = m_window.get()] { w->iconclick(); };

    VocarnServices services;
    services.tray = m_tray.get();
    services.opener = m_opener.get();
    services.voice = m_voice.get();
    m_window->setServices(services);

    VocarnHooks &hooks = m_window->hooks();
    hooks.requestStop = [this] { m_state->requestStop(); };
    // m_documents is still empty when this hook is set. The lambda looks it up when called, so the
    // hook may be used only after createDocuments() has run.
    hooks.save = [this] { return runCommand([this] { m_documents->N12Click(); }); };
    hooks.writeExitSettings = [this] { exitSettings(); };
    hooks.quit = [] { QCoreApplication::quit(); };
}

void AppController::createReading()
{
    VocarnControls &c = m_window->ui();
    m_invoker = std::make_unique<UiThreadInvoker>(m_window.get());
    m_voiceSelection = std::make_unique<ComboVoiceSelection>(c.flatComboBox1, c.comb_temp);
    m_readingControls = std::make_unique<WindowReadingControls>(*m_window);
    m_cycleTimer = std::make_unique<QtCycleTimer>(c.readcycled);
    // The services are passed as references and matched by position. Everything named here must
    // outlive m_reading, which is why the destructor shuts it down and resets it first.
    m_reading = std::make_unique<ReadingCommands>(ReadingServices{*m_state, *m_markup, m_window->editor(), *m_voice,
                                                                  *m_voiceSelection, *m_readingControls,
                                                                  *m_cycleTimer, *m_invoker});
    wireReadingCommands(*m_window, *m_reading, *m_readingControls);
}

void AppController::createEditorTools()
{
    VocarnControls &c = m_window->ui();
    m_editorTools = std::make_unique<EditorTools>(c.Memo1, *m_fontColorDialogs, IniFile::program());
    m_editorTools->setAlignmentActions(c.N27, c.N28, c.N29);
    EditorTools *tools = m_editorTools.get();
    // Connects a menu action to an EditorTools method, run inside runCommand(). The window is the
    // context object, so the connection ends with it. For example, triggering N23 calls
    // tools->N23Click().
    const auto wire = [this, tools](QAction *item, void (EditorTools::*command)()) {
        connect(item, &QAction::triggered, m_window.get(), [tools, command] { runCommand([&] { (tools->*command)(); }); });
    };
    wire(c.N23, &EditorTools::N23Click);
    wire(c.N25, &EditorTools::N25Click);
    wire(c.N27, &EditorTools::N27Click);
    wire(c.N28, &EditorTools::N28Click);
    wire(c.N29, &EditorTools::N29Click);
    wire(c.CCtrlC2, &EditorTools::CCtrlC2Click);
    wire(c.VCtrlV3, &EditorTools::VCtrlV3Click);
    wire(c.XCtrlX1, &EditorTools::XCtrlX1Click);
    wire(c.ZCtrlZ1, &EditorTools::ZCtrlZ1Click);
    wire(c.A1, &EditorTools::A1Click);
    wire(c.HCtrlH1, &EditorTools::HCtrlH1Click);
    wire(c.VCtrlV1, &EditorTools::VCtrlV1Click);
    wire(c.XCtrlX2, &EditorTools::XCtrlX2Click);
    wire(c.DCtrlD1, &EditorTools::DCtrlD1Click);
    wire(c.ZCtrlZ2, &EditorTools::ZCtrlZ2Click);
    wire(c.N10, &EditorTools::N10Click);

    QPlainTextEdit *memo = c.Memo1;
    QToolButton *timeButton = c.SB_time;
    // The window's position is passed as a function, not a value, so it can be worked out from
    // where the time button is when the window asks for it.
    m_dateWindow = std::make_unique<Tfdateformat>(
        *m_dateFormat, IniFile::program(), [memo](const QString &text) { inserttime(memo, text); }, systemClock(),
        [timeButton] { return Tfdateformat::placeBelowToolBar(timeButton); });
    connect(c.SB_time, &QToolButton::clicked, m_window.get(), [w = m_dateWindow.get()] { w->open(); });
}

void AppController::createDocuments()
{
    VocarnControls &c = m_window->ui();
    m_documentText = std::make_unique<MemoText>(c.Memo1);
    m_documents = std::make_unique<DocumentFiles>(
        DocumentServices{*m_documentText, *m_parts.fileDialogs, [this] { m_state->requestStop(); }});
    DocumentFiles *files = m_documents.get();
    // Makes a slot from a DocumentFiles method. Both captures are copies, because the slot runs
    // long after guarded() has returned.
    const auto guarded = [files](void (DocumentFiles::*command)()) {
        return [files, command] { runCommand([files, command] { (files->*command)(); }); };
    };
    connect(c.SB_save, &QToolButton::clicked, m_window.get(), guarded(&DocumentFiles::SB_saveClick));
    connect(c.N12, &QAction::triggered, m_window.get(), guarded(&DocumentFiles::N12Click));
    connect(c.N21, &QAction::triggered, m_window.get(), guarded(&DocumentFiles::N21Click));
}

void AppController::createMarkupInserts()
{
    VocarnControls &c = m_window->ui();
    m_rateWindow = std::make_unique<TFinsertrate>(m_window.get());
    m_markupInserts = std::make_unique<MarkupInsertCommands>(c.Memo1, *m_rateWindow);
    MarkupInsertCommands *inserts = m_markupInserts.get();
    connect(c.Y1, &QAction::triggered, m_window.get(), [inserts] { inserts->Y1Click(); });
    // Roles count from 1 and the list from 0, so the action at index 0 inserts role 1. Each lambda
    // copies its role; a reference would outlive the loop variable.
    for (int role = 1; role <= c.Nreader.size(); ++role) {
        connect(c.Nreader.at(role - 1), &QAction::triggered, m_window.get(),
                [inserts, role] { inserts->NreaderClick(role); });
    }
    connect(c.N46, &QAction::triggered, m_window.get(), [inserts] { inserts->N46Click(); });
}

// Gives an empty string as long as the file commands have not been created.
QString AppController::currentFileName() const { return m_documents ? m_documents->currentFileName() : QString(); }

// The window's creation steps, in their order. False when the program must end.
bool AppController::formCreate()
{
    Tf_vocarn &w = *m_window;
    VocarnControls &c = w.ui();
    Settings settings;

    m_tray->add();            // 1
    m_state->singleReading = true; // 2
    // 3: the MP3 encoder is the system's own program, nothing to write.
    m_documents->setNameOfUnloadedFile(recordFirstRunDocument(settings, *m_dm)); // 4
    w.showStartDate(systemClock().now().date());                // 5
    // 6: the scheduled task comes with its own part.

    // 7: a settings file that cannot be read or written ends the program.
    StartupSettings start;
    // Reading and applying share one try block, so a standard exception from either ends the
    // start. Values already applied are not undone, which does no harm because start() then
    // returns without showing the window.
    try {
        start = readStartupSettings(settings);
        applyStartupSettings(w, start);
        m_markup->setDateFormat(start.datetimeType);
        m_markup->setDelaySymbolMs(start.delay2);
        // The slots follow the order of the keys, not their numbers: F5 is at 0 and F11 at 3.
        m_hotKeys[0] = start.hotKeyF5;
        m_hotKeys[1] = start.hotKeyF7;
        m_hotKeys[2] = start.hotKeyF9;
        m_hotKeys[3] = start.hotKeyF11;
        m_musicFolder = start.musicFolder;
    } catch (const std::exception &) {
        return false;
    }

    m_readingMusicVolume = c.bj_v1->value(); // 8
    // The result is dropped on purpose of the flow: unlike step 13, a failure in filling the
    // history does not end the start.
    runCommand([&] { fillHistory(c, m_dm->historyFileNames()); }); // 9

    // 10
    c.Memo_yyk->setPlainText(friendlyNameTable().join(QLatin1Char('\n')));
    QStringList descriptions;
    for (const VoiceInfo &v : m_voice->voices())
        descriptions.append(v.description);
    // The lists must be built before the selection is worked out, since the saved choice is looked
    // up against the number of raw entries.
    const VoiceLists lists = buildVoiceLists(descriptions);
    fillVoiceLists(c, lists.raw, lists.shown, selectedVoiceIndex(settings.vocarn(), int(lists.raw.size())));

    w.collapseFindStrip(); // 11
    // 12: the hot keys come with their own part.
    if (!runCommand([&] { m_markup->getdelaystring(delayRecordsOf(m_dm->delayTimes())); })) // 13
        return false;
    w.setupDraftGridHeader(); // 14 (the drafts come with their own part)
    // Nothing is returned, so a machine without a usable sound device still gets its window.
    startAudio();             // 15
    return true;
}

void AppController::startAudio()
{
    // Without an output, recording is not tried. The library is released at once, and
    // m_audioStarted stays false so that the destructor does not release it again.
    if (!m_audio->init(-1, 44100)) {
        m_audio->free();
        return;
    }
    if (!m_audio->recordInit(-1)) {
        // Speech plays through the same output: only recording is given up.
        m_audio->recordFree();
        return;
    }
    // Reached only when both output and recording have opened; the destructor then closes them in
    // the opposite order, recording first.
    m_audioStarted = true;
    setRoleCaptions(m_window->ui(), m_markup->getreader(IniFile::program()));
}

void AppController::formShow()
{
    Tf_vocarn &w = *m_window;
    Settings settings;
    // Tts_information decides about the voice guide, which comes with its own part.
    (void)settings.ttsInformation();
    // Runs after the startup settings were applied, so the box starts cleared whatever they left
    // in it.
    w.ui().Chk_prompt->setChecked(false);
    w.fitDraftGridToWindow();
}

// Called through the window's writeExitSettings hook, while the controls still exist. Collecting
// the values and writing them happen in one guarded command, so a failure in either is handled
// alike.
void AppController::exitSettings()
{
    Settings settings;
    // A settings file that cannot be written must not keep the program from ending.
    runCommand([&] { writeExitSettings(settings, exitSettingsOf(m_window->ui())); });
}

} // namespace velmora
