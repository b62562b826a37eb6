#include "app/parts/TimeServicesPart.h"

#include "app/ui/EditorAdapter.h"
#include "app/ui/MainWindow.h"
#include "core/SessionEnd.h"
#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "documents/files/TextFile.h"
#include "reading/engine/ExportActivity.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechInterlude.h"
#include "reading/engine/ReadingService.h"
#include "timeservices/Chime.h"
#include "timeservices/HourlyAnnouncer.h"
#include "timeservices/RecoveryFile.h"
#include "timeservices/ScheduledTask.h"
#include "timeservices/TellTimeMirror.h"
#include "timeservices/UnattendedExit.h"
#include "timeservices/ui/Tf_sch.h"
#include "timeservices/ui/Tf_shutprompt.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include <stdexcept>
#include <utility>

namespace velmora {

// Defaulted here and not in the header, where the owned classes are only declared: unique_ptr
// needs their full definitions to delete them.
TimeServicesPart::~TimeServicesPart() = default;

TimeServicesPart::TimeServicesPart(AppContext &context, const TimeView &c, ReadingService &reading,
                                   SpeechInterlude &interlude, PowerControl &power, SessionEnd &sessionEnd)
    : m_context(context)
    , m_sessionEnd(sessionEnd)
{
    MainWindow &main = context.window;
    QWidget *window = main.widget();
    const Clock &clock = context.clock;

    m_store = std::make_unique<TellTimeStore>(context.dm);
    m_mirror = std::make_unique<TellTimeMirror>();
    m_chime = std::make_unique<AudioChime>(context.audio);
    AnnouncerServices announcing{clock, *m_mirror, {}, {}, {}};
    announcing.showClock = [&main](const QString &text) { main.setStatusText(1, text); };
    announcing.playChime = [this] { m_chime->play(); };
    const auto say = [&reading, &interlude](const QString &phrase) {
        // The chosen voice, handed to the phrase alone: a reading keeps its own.
        if (!interlude.say(phrase, reading.voice()))
            throw std::runtime_error("The speech engine could not speak the time.");
    };
    // A phrase due during an export waits for its end: it would go into the file being written.
    QObject::connect(&context.exports, &ExportActivity::ended, window, [this, say] {
        if (m_pendingPhrase.isEmpty())
            return;
        runCommand([&] { say(std::exchange(m_pendingPhrase, QString())); });
    });
    announcing.say = [this, say](const QString &phrase) {
        if (m_context.exports.running()) {
            m_pendingPhrase = phrase; // a later time replaces one that is still waiting
            return;
        }
        say(phrase);
    };
    m_announcer = std::make_unique<HourlyAnnouncer>(announcing);

    m_recovery = std::make_unique<RecoveryFile>(AppDir(), context.settingsFile, [](const QString &path, const QString &text) {
        writeFileAtomically(path, encodeTextFile(text, TextFileEncoding::Gb18030));
    });
    QPlainTextEdit *memo = context.editor.widget();
    m_unattended = std::make_unique<UnattendedExit>(UnattendedServices{
        power, *m_recovery, clock, [memo] { return memo->document()->isModified(); },
        [memo] { return memo->toPlainText(); }, [&main] { main.endProgram(); },
        [this] {
            if (m_prompt)
                m_prompt->close(); // "关机提醒" no longer says something that will not happen
        }});

    TaskServices tasks{clock, {}, {}, {}};
    tasks.stopReading = [&reading] { reading.stop(); };
    tasks.showWarning = [this, window](const QString &taskTime) {
        if (!m_prompt)
            m_prompt = std::make_unique<Tf_shutprompt>(window);
        m_prompt->showFor(taskTime);
    };
    tasks.shutDown = [this] { m_unattended->shutDown(); };
    m_task = std::make_unique<ScheduledTask>(tasks);
    QObject::connect(c.SB_schedule, &QToolButton::clicked, window, guarded([this] { taskDialog().showTask(); }));

    // The end of the desktop session, however it is told: the session manager's request, SIGTERM,
    // or the event loop ending without the exit command.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window, [this, &main] {
        if (!main.exiting())
            endSession();
    });
    sessionEnd.onEnded = [this] { endSession(); };
}

Tf_sch &TimeServicesPart::taskDialog()
{
    if (!m_dialog)
        m_dialog = std::make_unique<Tf_sch>(*m_task, m_context.window.widget());
    return *m_dialog;
}

bool TimeServicesPart::refillTellTimeMirror()
{
    return runCommand([this] { m_mirror->fill(*m_store); });
}

void TimeServicesPart::startServices(AppContext &context)
{
    (void)context;
    // The announcement table as the settings dialog's creation fills it, and the clock from then
    // on. A table that cannot be read leaves only the clock.
    refillTellTimeMirror();
    m_announcer->start();
    m_announcer->telltimeTimer();
}

void TimeServicesPart::shown(AppContext &context)
{
    (void)context;
    QString kept;
    // When reading the note fails, kept stays empty and nothing is shown.
    runCommand([&] { kept = m_recovery->noted(); });
    if (kept.isEmpty())
        return;
    ShowInformation(QStringLiteral("上次程序结束前未保存的文章已另存为：\n") + kept);
    // Forgotten after the message and not before, so that a run ending in between tells it again
    // next time.
    runCommand([this] { m_recovery->forget(); });
}

// Several routes can report the same end; once the window is exiting, the later ones do nothing.
void TimeServicesPart::endSession()
{
    if (m_unattended && !m_context.window.exiting())
        m_unattended->endSession();
}

void TimeServicesPart::shutdown()
{
    m_sessionEnd.onEnded = {};
    if (m_announcer)
        m_announcer->stop();
    if (m_task)
        m_task->cancel();
}

} // namespace velmora
