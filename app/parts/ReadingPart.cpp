#include "app/parts/ReadingPart.h"

#include "app/ui/EditorAdapter.h"
#include "app/ui/ReadingWiring.h"
#include "app/ui/StartupSteps.h"
#include "app/ui/MainWindow.h"
#include "app/ui/WordMarkOverlay.h"
#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "core/UiThreadInvoker.h"
#include "reading/engine/PauseStore.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/SpeechInterlude.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/engine/WordFollower.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/speech/SpeechVoice.h"
#include "reading/voices/VoiceList.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QAction>
#include <QTimer>
#include <QToolButton>

namespace velmora {

namespace {

QList<DelayRecord> delayRecordsOf(const QList<DelayTimeRecord> &rows)
{
    QList<DelayRecord> records;
    records.reserve(rows.size());
    for (const DelayTimeRecord &r : rows)
        records.append({r.name, r.descript, r.delayTime, r.canDelete});
    return records;
}

} // namespace

ReadingPart::~ReadingPart() = default;

ReadingCommands &ReadingPart::commands() { return m_service->commands(); }

ReadingPart::ReadingPart(AppContext &context, const ReadingView &view)
    : m_context(context)
    , m_view(view)
{
    QWidget *window = context.window.widget();
    m_pauses = std::make_unique<PauseStore>(context.dm);
    m_invoker = std::make_unique<UiThreadInvoker>(window);
    m_controls = std::make_unique<WindowReadingControls>(context.window, view);
    m_cycleTimer = std::make_unique<QtCycleTimer>(view.readcycled);
    ReadingServices services{context.state, context.markup, context.editor,  context.voice,
                             *m_controls,   *m_cycleTimer,  *m_invoker,     context.clock};
    services.settingsFile = context.settingsFile;
    m_interlude = std::make_unique<SpeechInterlude>(context.voice);
    services.interlude = m_interlude.get();
    // Said once the reading has ended, on the user-interface thread: the reading thread never
    // waits for a box. The threads end before the window goes (shutdown).
    services.tagStopped = [w = window](const QString &message) {
        QMetaObject::invokeMethod(w, [message] { ShowWarning(message); }, Qt::QueuedConnection);
    };
    m_follower = std::make_unique<WordFollower>([&voice = context.voice] { return voice.playedFrames(); });
    services.follower = m_follower.get();
    services.exports = &context.exports;
    m_service = std::make_unique<ReadingService>(services);
    // The word mark is asked for as often as a screen shows a change of it, only while reading.
    m_wordMark = new WordMarkOverlay(context.editor.widget());
    m_wordMarkTimer = new QTimer(window);
    m_wordMarkTimer->setInterval(15);
    QObject::connect(m_wordMarkTimer, &QTimer::timeout, window, [this] { showWordMark(); });
    QObject::connect(m_service.get(), &ReadingService::busyChanged, window, [this](bool busy) {
        if (busy && m_follower->enabled()) {
            m_wordMarkTimer->start();
        } else {
            m_wordMarkTimer->stop();
            m_wordMark->clearMark();
        }
    });
    bindReadingControls(view, *m_service, context.editor.widget());
    wireReadingCommands(window, view, m_service->commands(), *m_controls);
    ReadingService *service = m_service.get();
    const auto onIntent = [window](auto *control, auto signal, void (ReadingService::*intent)(), ReadingService *s) {
        if (control)
            QObject::connect(control, signal, window, [s, intent] { runCommand([s, intent] { (s->*intent)(); }); });
    };
    onIntent(view.SB_pause, &QToolButton::clicked, &ReadingService::pauseOrResume, service);
    onIntent(view.Npause, &QAction::triggered, &ReadingService::pauseOrResume, service);
    onIntent(view.Nprevious, &QAction::triggered, &ReadingService::previousChunk, service);
    onIntent(view.Nnext, &QAction::triggered, &ReadingService::nextChunk, service);
    onIntent(view.R_pause, &QAction::triggered, &ReadingService::pauseOrResume, service);
    onIntent(view.R_previous, &QAction::triggered, &ReadingService::previousChunk, service);
    onIntent(view.R_next, &QAction::triggered, &ReadingService::nextChunk, service);

    // Bad lines of the user's pronunciation list are told once, on the user-interface thread,
    // whichever thread read the list.
    readings::MandarinReadings::shared().setProblemReporter([target = QPointer<QObject>(window)](const QString &text) {
        if (target)
            QMetaObject::invokeMethod(target.data(), [text] { ShowWarning(text); }, Qt::QueuedConnection);
    });
}

void ReadingPart::setMarkWords(bool on)
{
    m_follower->setEnabled(on);
    if (on && m_service->busy()) {
        m_wordMarkTimer->start();
    } else if (!on) {
        m_wordMarkTimer->stop();
        m_wordMark->clearMark();
    }
}

void ReadingPart::setAnnounceWords(bool on) { m_wordMark->setAnnounce(on); }

void ReadingPart::showWordMark()
{
    const ReadingState &state = m_context.state;
    // After Stop nothing is marked, also before the reading thread has let go of its chunk.
    const auto mark = m_follower->enabled() && state.isActive() && !state.stopWasRequested()
        ? m_follower->current()
        : std::nullopt;
    if (!mark) {
        m_wordMark->clearMark();
        return;
    }
    const EditorAdapter &editor = m_context.editor;
    const int from = editor.positionOfByte(mark->offset);
    m_wordMark->setMark(from, editor.positionOfByte(mark->offset + mark->length) - from);
}

bool ReadingPart::loadPauseTable()
{
    return runCommand([this] { m_context.markup.getdelaystring(delayRecordsOf(m_pauses->delayTimes())); });
}

void ReadingPart::applySettings(AppContext &context)
{
    applyStartupReading(*m_service, m_view, context.startup);
    context.markup.setDateFormat(context.startup.datetimeType);
    context.markup.setDelaySymbolMs(context.startup.delay2);
    m_follower->setEnabled(context.settings().markWords());
    m_wordMark->setAnnounce(context.settings().announceWords());
}

void ReadingPart::fillLists(AppContext &context)
{
    m_view.Memo_yyk->setPlainText(friendlyNameTable().join(QLatin1Char('\n')));
    QStringList descriptions;
    for (const VoiceInfo &v : context.voice.voices())
        descriptions.append(v.description);
    const VoiceLists lists = buildVoiceLists(descriptions);
    m_service->setVoiceList(lists.raw, lists.shown);
    m_service->setVoice(selectedVoiceIndex(context.settings().vocarn(), int(lists.raw.size())));
    // A table that cannot be read costs only the pause symbols.
    loadPauseTable();
}

void ReadingPart::startServices(AppContext &context)
{
    // The role bindings need the started sound layer (its voices are those of the bindings).
    if (context.audioStarted)
        runCommand([&] { showRoleCaptions(context.markup.getreader(context.settingsFile)); });
}

void ReadingPart::afterFirstPaint(AppContext &context)
{
    (void)context;
    // The word table waits for the first reading; the user's own list is read now, so that its
    // bad lines are told at start as before.
    readings::MandarinReadings::shared().checkUserList();
}

void ReadingPart::showRoleCaptions(const QStringList &captions) { setRoleCaptions(m_view.Nreader, captions); }

void ReadingPart::exitSettings(ExitSettings &e)
{
    e.vocarn = m_service->voice();
    e.rate = m_service->rate();
    e.volume = m_service->volume();
}

void ReadingPart::shutdown()
{
    // Reading threads use the editor, the voice lists and the voice: they end first.
    readings::MandarinReadings::shared().setProblemReporter({});
    if (m_service)
        m_service->commands().shutdown();
    readings::MandarinReadings::shared().shutdown(); // no loader thread left to end at exit
}

} // namespace velmora
