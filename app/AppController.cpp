#include "app/AppController.h"

#include "app/parts/DocumentsPart.h"
#include "app/parts/DraftsPart.h"
#include "app/parts/EditorToolsPart.h"
#include "app/parts/FindPart.h"
#include "app/parts/MarkupInsertPart.h"
#include "app/parts/ReadingKeysPart.h"
#include "app/parts/ReadingPart.h"
#include "app/parts/TimeServicesPart.h"
#include "app/parts/BookPart.h"
#include "app/parts/ExportPart.h"
#include "app/parts/MusicPart.h"
#include "app/parts/RecorderPart.h"
#include "app/parts/SettingsDialogPart.h"
#include "app/parts/TrayHotKeysPart.h"
#include "app/parts/VoiceGuidePart.h"
#include "app/ui/EditorAdapter.h"
#include "app/ui/FirstPaintQueue.h"
#include "app/desktop/FontConfigWarmUp.h"
#include "app/desktop/Icons.h"
#include "app/ui/StartupSteps.h"
#include "app/desktop/StartupThreadLimit.h"
#include "app/desktop/TrayIcon.h"
#include "core/GlobalHotKeys.h"
#include "core/PowerControl.h"
#include "core/SessionEnd.h"
#include "documents/files/WordConverter.h"
#include "reading/speech/SpeechVoice.h"
#include "audio/AudioLibrary.h"
#include "audio/music/MusicPlayer.h"
#include "timeservices/TellTimeMirror.h"
#include "core/Clock.h"
#include "core/CommandGuard.h"
#include "core/DataModule.h"
#include "core/FunctionUnit.h"
#include "documents/files/DocumentCommands.h"
#include "documents/files/DocumentFiles.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ExportActivity.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>

#include <cstdio>
#include <stdexcept>

namespace velmora {

AppController::AppController(const AppPlatform &platform)
    : m_platform(platform)
{
    if (!m_platform.complete())
        throw std::invalid_argument("AppController: a platform service is missing");
    setMessageBoxes(m_platform.boxes);
}

AppController::~AppController()
{
    // Every part's threads end before any part's objects go away.
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        (*it)->shutdown();
    while (!m_parts.empty())
        m_parts.pop_back();
    m_context.reset();
    m_converter.reset();
    m_sessionEnd.reset();
    m_hotKeyService.reset();
    m_power.reset();
    m_tray.reset(); // its menu belongs to the window
    m_window.reset();
    m_voice.reset();
    if (m_audio) {
        m_audio->recordFree();
        m_audio->free();
    }
    m_audio.reset();
    m_dm.reset();
    setMessageBoxes(nullptr);
}

ReadingCommands *AppController::readingCommands() { return m_reading ? &m_reading->commands() : nullptr; }

ReadingService &AppController::reading() { return m_reading->service(); }

DocumentFiles &AppController::documents() { return m_documents->files(); }

QString AppController::currentFileName() { return m_documents ? m_documents->files().currentFileName() : QString(); }

void AppController::openFiles(const QStringList &files)
{
    if (!m_window)
        return;
    if (m_window->isHidden() || m_window->isMinimized())
        m_window->showMaximized();
    m_window->raise();
    m_window->activateWindow();
    // The editor holds one document: the first file given opens.
    if (m_documents && !files.isEmpty())
        runCommand([&] { m_documents->commands().openFile(files.first()); });
}

bool AppController::start()
{
    m_threadLimit = std::make_unique<StartupThreadLimit>();
    // The data module comes first; without its database nothing else is made.
    QString folderError;
    if (!preparePrivateDataFolder(&folderError))
        showStandardError(folderError);
    DataModuleOptions data;
    data.clock = m_platform.clock;
    m_dm = std::make_unique<TDM>(data);
    if (!m_dm->open())
        return false;

    // The shared voice belongs to the window's commands from the first phase on.
    m_audio = m_platform.makeAudio();
    m_voice = m_platform.makeVoice(*m_audio);
    m_state = std::make_unique<ReadingState>();
    m_markup = std::make_unique<SpeechMarkup>();
    m_exports = std::make_unique<ExportActivity>(*m_state);
    FontConfigWarmUp::wait();
    createWindow();

    m_context.reset(new AppContext{*m_window, m_window->editor(), *m_dm, *m_audio, *m_voice, *m_state,
                                   *m_exports, *m_markup, *m_platform.fileDialogs, *m_platform.fontColorDialogs,
                                   *m_platform.opener, *m_platform.clock, IniFile::program(), {}, false});
    m_power = m_platform.makePowerControl();
    m_hotKeyService = m_platform.makeHotKeys();
    m_sessionEnd = m_platform.makeSessionEnd();
    m_converter = m_platform.makeWordConverter();
    makeParts();

    if (!runStart())
        return false;
    m_phasesDone = true;

    m_window->showMaximized();
    // What the user types first goes into the text, without a click into it.
    m_window->focusEditor();
    m_window->setPromptTone(false);
    m_window->fitDraftGridToWindow();
    // The caret display is there from the first moment, not only after a click or a key.
    m_window->ShowCaretPos();
    if (!phase(&AppPart::shown))
        return false;
    m_started = true;
    FirstPaintQueue &afterPaint = m_window->firstPaint();
    afterPaint.add([this] { phase(&AppPart::afterFirstPaint); });
    afterPaint.add([this] { m_threadLimit->end(); });
    // The notification area is asked for once the window is there.
    afterPaint.add([this] { m_tray->add(); });
    // The parts' work that waits for the first paint may run from now on.
    afterPaint.release();
    return true;
}

void AppController::createWindow()
{
    m_window = std::make_unique<Tf_vocarn>();
    m_tray = m_platform.makeTray(m_window->trayMenu());
    m_tray->onLeftClick = [w = m_window.get()] { w->iconclick(); };

    VocarnServices services;
    services.tray = m_tray.get();
    services.opener = m_platform.opener;
    m_window->setServices(services);

    m_window->setOwner(this);
}

void AppController::requestStop() { m_state->requestStop(); }

bool AppController::saveDocument() { return m_documents->saveForExit(); }

bool AppController::canExit()
{
    for (const auto &part : m_parts) {
        if (!part->canExit())
            return false;
    }
    return true;
}

void AppController::writeExitSettings()
{
    // Until the start has applied them, the controls hold their design values, not the user's.
    if (m_phasesDone)
        exitSettings();
}

void AppController::quit()
{
    if (!m_started)
        endDuringStart();
    else if (m_platform.quit)
        m_platform.quit();
    else
        QCoreApplication::quit();
}

// The application's quit does nothing before its event loop runs, and a box of the start would
// wait for the user for good: the boxes open now are ended and the start stops after the part
// that opened them.
void AppController::endDuringStart()
{
    m_endedDuringStart = true;
    // Each box ended shows the one it was opened over; a few levels at most.
    for (int i = 0; i < 16; ++i) {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            break;
        box->reject();
    }
}

// The subsystems, in the order they are made; each brings its objects and its wiring, and receives
// in its constructor what it uses of the parts made before it.
void AppController::makeParts()
{
    AppContext &context = *m_context;
    Tf_vocarn &w = *m_window;
    m_reading = &add<ReadingPart>(context, w.readingView());
    ReadingService &reading = m_reading->service();
    add<ReadingKeysPart>(w.readingMenuView(), reading, w.editor());
    add<EditorToolsPart>(context, w.editorToolsView());
    m_documents = &add<DocumentsPart>(context, w.documentsView(), *m_converter);
    MarkupInsertPart &inserts = add<MarkupInsertPart>(context, w.editorToolsView());
    add<FindPart>(w.findView(), w.editor());
    add<DraftsPart>(context, w.draftsView(), m_documents->commands(), inserts.rateWindow());
    m_time = &add<TimeServicesPart>(context, w.timeView(), reading, m_reading->interlude(), *m_power,
                                    *m_sessionEnd);
    m_export = &add<ExportPart>(context, w.exportView(), reading, m_documents->files());
    add<BookPart>(context, w.bookView(), reading, m_documents->files());
    m_music = &add<MusicPart>(context, w.musicView(), reading);
    m_recorder = &add<RecorderPart>(context, w.recorderView(), reading, m_music->player());
    m_hotKeys = &add<TrayHotKeysPart>(*m_hotKeyService, reading, m_music->player());
    m_settingsDialog = &add<SettingsDialogPart>(context, w.settingsView(), *m_reading, *m_export,
                                                m_time->tellTimeMirror(), m_hotKeys->commands());
    m_voiceGuide = &add<VoiceGuidePart>(context, w.voiceGuideItem());
}

bool AppController::phase(StartPhase phase)
{
    return runStartPhase(m_parts, phase, *m_context, [this] { return m_endedDuringStart; });
}

// The list of parts is the order within each phase; the controller's own share of a phase comes
// first, but for the settings' reading. A box of the start that the session's end closed stops it after the part that opened it.
bool AppController::runStart()
{
    // The parts first: the start values' reading writes the settings file, after which the run
    // is no longer the first.
    if (!phase(&AppPart::readSettings) || !readSettings())
        return false;
    if (!phase(&AppPart::applySettings))
        return false;
    m_window->collapseFindStrip();
    m_window->setupDraftGridHeader();
    if (!phase(&AppPart::fillLists))
        return false;
    startAudio();
    return phase(&AppPart::startServices);
}

// A settings file that cannot be read or written ends the program, after saying why.
bool AppController::readSettings()
{
    m_window->showStartDate(m_platform.clock->now().date());
    try {
        Settings settings(m_context->settingsFile);
        m_context->startup = readStartupSettings(settings);
        m_window->applyStartupSettings(m_context->startup);
    } catch (const std::exception &e) {
        // Also on the error stream, for whoever started the program from a terminal or a script.
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(stderr);
        showStandardError(QString::fromUtf8(e.what()));
        return false;
    }
    return !m_endedDuringStart;
}

void AppController::startAudio()
{
    // A sound server that is not there now may come later: the layer stays ready to connect (it
    // connects anew on the next stream or recording); only free() at the end switches it off.
    // Speech plays through the same output: without recording only the roles stay unbound.
    m_context->audioStarted = m_audio->init(-1, 44100) && m_audio->recordInit(-1);
}

void AppController::exitSettings()
{
    Settings settings(m_context->settingsFile);
    // A settings file that cannot be written must not keep the program from ending.
    ExitSettings e;
    e.promptTone = m_window->promptTone();
    for (const auto &part : m_parts)
        part->exitSettings(e);
    runCommand([&] { velmora::writeExitSettings(settings, e); });
}

} // namespace velmora
