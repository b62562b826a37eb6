/*
 * Speaks text into sound files, and also runs the background music and the recorder window.
 * create() must come first: it stores the context and makes the export and the player that the
 * other methods use; the start steps then give the player its settings and make the recorder. An
 * export goes from a click through outsoundfile(), which ends a running reading, asks for a file
 * and starts SoundExport, to exportFinished(), which gives the voice back to the reading. Reading
 * and export share one voice, so they take turns.
 */
#include "app/parts/SoundOutPart.h"

#include "app/parts/DocumentsPart.h"
#include "app/parts/MusicWindowView.h"
#include "app/parts/ReadingPart.h"
#include "app/ui/Tf_vocarn.h"
#include "app/ui/EditorAdapter.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/music/MusicPlayer.h"
#include "audio/ui/TFrecunit1.h"
#include "core/ChineseConvert.h"
#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"
#include "documents/files/DialogFolders.h"
#include "documents/files/DocumentFiles.h"
#include "reading/engine/ReadingActivity.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/AudioFormats.h"
#include "reading/voices/VoiceList.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace velmora {

SoundOutPart::SoundOutPart() = default;
SoundOutPart::~SoundOutPart() = default;

void SoundOutPart::create(AppContext &context)
{
    // Null until here; shutdown() checks for that, while the click handlers rely on it being set.
    m_context = &context;
    VocarnControls &c = context.window.ui();
    m_export = std::make_unique<SoundExport>(context.voice, &context.state.readingLock);
    // With the window as context object, the handler runs in the window's thread, where it may
    // touch controls and show messages.
    QObject::connect(m_export.get(), &SoundExport::finished, &context.window,
                     [this](int outcome, const QString &file, const QString &error) {
                         exportFinished(outcome, file, error);
                     });
    QObject::connect(c.SB_outwav, &QToolButton::clicked, &context.window, guarded([this] { SB_outwavClick(); }));
    // The menu item stays enabled during a reading, while the tool button is not: it runs the
    // command itself, which stops the reading first.
    QObject::connect(c.WAV1, &QAction::triggered, &context.window, guarded([this] { SB_outwavClick(); }));
    // Stop (F11, the tool button, the scheduled stop) during an export is the export's cancel.
    context.state.setExportCanceller([e = m_export.get()] { e->cancel(); });
    QObject::connect(c.N14, &QAction::triggered, &context.window, guarded([this] { N14Click(); }));
    QObject::connect(c.SB_outwav2, &QToolButton::clicked, &context.window, guarded([this] { SB_outwav2Click(); }));
    wireMusic();
}

void SoundOutPart::wireMusic()
{
    Tf_vocarn &window = m_context->window;
    VocarnControls &c = window.ui();
    // The window owns both timers as their parent, so the members are plain pointers that are
    // never deleted here.
    m_positionTimer = new QTimer(&window);
    m_positionTimer->setObjectName(QStringLiteral("bj_timer1"));
    m_positionTimer->setInterval(1000);
    m_rampTimer = new QTimer(&window);
    m_rampTimer->setObjectName(QStringLiteral("bj_timer2"));
    m_rampTimer->setInterval(20);
    // A tick every 20 ms makes 50 steps a second; the precise type asks for millisecond accuracy,
    // which keeps the steps even.
    m_rampTimer->setTimerType(Qt::PreciseTimer);
    // The view comes before the player, which is built on a reference to it.
    m_musicView = std::make_unique<MusicWindowView>(window, m_positionTimer, m_rampTimer);
    m_music = std::make_unique<MusicPlayer>(m_context->audio, *m_musicView);
    // The connections below keep this raw pointer, so the player must not be replaced once they
    // are made.
    MusicPlayer *music = m_music.get();

    QObject::connect(m_positionTimer, &QTimer::timeout, &window, [music] { music->positionTick(); });
    QObject::connect(m_rampTimer, &QTimer::timeout, &window, [music] { music->rampTick(); });
    QObject::connect(c.bj_play, &QPushButton::clicked, &window, [music] { music->play(); });
    QObject::connect(c.N48, &QAction::triggered, &window, [music] { music->play(); });
    QObject::connect(c.BJListBox1, &QListWidget::itemDoubleClicked, &window, [music] { music->play(); });
    QObject::connect(c.bj_stop, &QPushButton::clicked, &window, [music] { music->stop(); });
    QObject::connect(c.bj_next, &QPushButton::clicked, &window, [music] { music->next(); });
    QObject::connect(c.bj_prev, &QPushButton::clicked, &window, [music] { music->previous(); });
    QObject::connect(c.N47, &QAction::triggered, &window, [music] { music->refresh(); });
    QObject::connect(c.BJListBox1, &QListWidget::currentRowChanged, &window, [music] { music->listChanged(); });
    QObject::connect(c.bj_ok, &QPushButton::clicked, &window, guarded([this] { bj_okClick(); }));
    QObject::connect(c.bj_v, &QSpinBox::valueChanged, &window, [music](int v) { music->setMusicVolume(v); });
    QObject::connect(c.bj_v1, &QSpinBox::valueChanged, &window, [music](int v) { music->setReadingVolume(v); });
    // Index 1 is random; every other index, including the -1 of a box with no selection, is
    // sequential.
    QObject::connect(c.ComBox1, &QComboBox::currentIndexChanged, &window,
                     [music](int i) { music->setMode(i == 1 ? PlayMode::Random : PlayMode::Sequential); });
    // The player learns of a reading's start and end from these two signals alone in this part.
    QObject::connect(&m_context->activity, &ReadingActivity::readingStarted, &window,
                     [music] { music->setReading(true); });
    QObject::connect(&m_context->activity, &ReadingActivity::readingEnded, &window,
                     [music] { music->setReading(false); });
    c.bj_playtime->setText(musicPositionText(0, 0));
}

void SoundOutPart::addStartSteps(StartSteps &steps, AppContext &context)
{
    // After the settings were read and put on the fields (the controller's own step 7).
    steps.add(7, [this, &context] {
        VocarnControls &c = context.window.ui();
        // The values are passed on by hand, because a spin box or combo box sends no change signal
        // when it is set to the value it already has.
        m_music->setMusicVolume(c.bj_v->value());
        m_music->setReadingVolume(c.bj_v1->value());
        m_music->setMode(c.ComBox1->currentIndex() == 1 ? PlayMode::Random : PlayMode::Sequential);
        m_music->setFolder(context.startup.musicFolder);
        return true;
    });
    // The recorder lists the inputs of the started sound layer (step 15).
    steps.add(15, [this, &context] {
        RecorderHooks hooks;
        // The reading part is looked up at each call, so the hook does nothing when there is none.
        hooks.readFromStart = [&context] {
            if (ReadingPart *reading = context.part<ReadingPart>())
                runCommand([&] { reading->commands().SB_jexuClick(); });
        };
        hooks.playMusic = [this] { m_music->play(); };
        m_recorder = std::make_unique<TFrecunit1>(context.audio, AppDir() + QStringLiteral("Temp.wav"),
                                                  context.fileDialogs, context.opener, std::move(hooks),
                                                  &context.window);
        return true;
    });
}

// Each pointer is checked, so this also works when create() or the recorder's start step never
// ran. The canceller goes first, since it holds a raw pointer to the export; the export is then
// cancelled and waited for before the rest is stopped.
void SoundOutPart::shutdown()
{
    if (m_context)
        m_context->state.setExportCanceller({});
    if (m_export) {
        m_export->cancel();
        m_export->wait();
    }
    if (m_recorder)
        m_recorder->shutdown();
    if (m_music)
        m_music->stop();
    // The timers stop after the player, so that a tick left running by its stop() cannot follow.
    if (m_rampTimer)
        m_rampTimer->stop();
    if (m_positionTimer)
        m_positionTimer->stop();
}

// Exports the whole editor text; the label of the chosen voice decides whether the lines are
// converted for Cantonese.
void SoundOutPart::SB_outwavClick()
{
    outsoundfile(m_context->window.ui().Memo1->toPlainText(),
                 isCantoneseVoice(m_context->window.ui().flatComboBox1->currentText()));
}

void SoundOutPart::N14Click() { outsoundfile(m_context->window.editor().selectedText(), false); }

void SoundOutPart::SB_outwav2Click()
{
    // Null until start step 15 has made the window.
    if (!m_recorder)
        return;
    m_recorder->show();
    m_recorder->raise();
    m_recorder->activateWindow();
}

void SoundOutPart::bj_okClick()
{
    const QString folder = m_context->fileDialogs.getExistingDirectory(QStringLiteral("选择背景音乐目录"),
                                                                      m_music->folder());
    // An empty path means that no folder was chosen; the player and the stored setting keep the
    // old one.
    if (folder.isEmpty())
        return;
    m_music->setFolder(folder);
    m_context->settings().setMp3Folder(folder);
}

// Takes voice, rate and volume from the controls as they are now, not from values saved before the
// export, so changes made meanwhile count.
void SoundOutPart::restoreVoice()
{
    VocarnControls &c = m_context->window.ui();
    if (ReadingPart *reading = m_context->part<ReadingPart>())
        reading->selectListedVoice();
    m_context->voice.setRate(c.TrackBar2->value());
    m_context->voice.setVolume(c.TrackBar1->value());
}

void SoundOutPart::outsoundfile(const QString &text, bool cantonese)
{
    // One export at a time: a second request ends here, before it could stop a reading or change
    // the voice in use.
    if (m_export->isRunning())
        return;
    // The voice is the reading's too: a reading in progress ends before the file is spoken.
    if (m_context->state.readingActive || m_context->state.threadReading) {
        if (ReadingPart *reading = m_context->part<ReadingPart>())
            reading->commands().SB_stopClick();
    }
    VocarnControls &c = m_context->window.ui();
    if (ReadingPart *reading = m_context->part<ReadingPart>())
        reading->selectListedVoice();
    m_context->voice.setRate(c.TrackBar2->value());
    const int index = c.flatComboBox1->currentIndex();
    const QList<VoiceInfo> voices = m_context->voice.voices();
    // Points into the local list above, so it is valid only within this call. With 3 voices,
    // indexes 0 to 2 give an entry, while -1 or 3 gives nullptr.
    const VoiceInfo *voice = index >= 0 && index < voices.size() ? &voices[index] : nullptr;

    // Goes in as the preselected filter and comes back as the user's choice, which later decides
    // between MP3 and WAV.
    int filter = kMp3FilterIndex;
    // Beside the document, else where the user last chose a file, like the document's own dialogs.
    const DialogFolders folders;
    DocumentsPart *documents = m_context->part<DocumentsPart>();
    const QString start = folders.startFolder(documents ? documents->files().currentFileName() : QString());
    const QString chosen = m_context->fileDialogs.getSaveFileName(QString(), start, QString::fromUtf8(kSoundFileFilter),
                                                                  &filter, false);
    folders.remember(chosen);
    if (chosen.isEmpty())
        return;
    ExportRequest request;
    // Cut as written, so that the subtitles show the editor's text; each line prepared for the
    // voice on its own.
    request.shownLines = exportLines(text);
    // A text that yields no lines becomes one empty line, so the request never has an empty list.
    if (request.shownLines.isEmpty())
        request.shownLines = {QString()};
    // A copy: the Cantonese conversion below changes only the spoken lines, one for one, so line n
    // of the subtitles still belongs to spoken line n.
    request.lines = request.shownLines;
    if (cantonese) {
        for (QString &line : request.lines)
            line = prepareForCantonese(line, [](const QString &s) { return GB_CHT_CHS(s, LCMAP_TRADITIONAL_CHINESE); });
    }
    const Settings settings = m_context->settings();
    // A setting of 0 or less means the default count, and larger ones are capped: 8 stays 8, 100
    // becomes 64.
    request.jobs = settings.exportJobs() > 0 ? std::min(settings.exportJobs(), 64) : defaultExportJobs();
    request.worker = findExportWorker();
    request.subtitles = settings.exportSubtitles();
    request.prefix = languagePrefix(exportLanguageId(voice, c.flatComboBox1->currentText()));
    request.stem = soundFileStem(chosen);
    request.mp3 = filter == kMp3FilterIndex;
    // An index without a known format, such as -1 for no selection, falls back to the default
    // format.
    request.formatIndex = audioFormat(c.ComboBox1->currentIndex()) ? c.ComboBox1->currentIndex()
                                                                    : kDefaultAudioFormatIndex;
    request.lame = findLame();
    // The WAV that goes with an MP3 is a file the user did not pick: ask before replacing one.
    const QString wav = request.stem + QStringLiteral(".wav");
    // With the stem "talk", an existing talk.wav brings up the question. A chosen name that itself
    // ends in .wav does not, since the user then picked that very file.
    if (request.mp3 && !chosen.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive) && QFileInfo::exists(wav)) {
        switch (AskYesNoCancel(QStringLiteral("%1 已存在，要替换吗？\n（选“否”只生成MP3文件，原有的WAV文件保持不变）").arg(wav))) {
        case MessageBoxes::Choice::Yes: break;
        case MessageBoxes::Choice::No: request.keepWav = false; break;
        // Nothing has been started or marked as exporting yet, so a plain return is enough.
        case MessageBoxes::Choice::Cancel: return;
        }
    }

    // Made on the first export and reused, so the signals are connected once and do not fire twice
    // on later exports.
    if (!m_progress) {
        m_progress = new QProgressDialog(&m_context->window);
        m_progress->setObjectName(QStringLiteral("ExportProgress"));
        m_progress->setWindowTitle(QStringLiteral("导出声音文件"));
        m_progress->setCancelButtonText(QStringLiteral("取消"));
        m_progress->setRange(0, 100);
        // Without auto close and auto reset, reaching 100 leaves the dialog up with its value;
        // exportFinished() hides it, as encoding may still follow.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setWindowModality(Qt::WindowModal);
        QObject::connect(m_export.get(), &SoundExport::progress, m_progress, &QProgressDialog::setValue);
        QObject::connect(m_export.get(), &SoundExport::encoding, m_progress,
                         [p = m_progress] { p->setLabelText(QStringLiteral("正在编码MP3文件……")); });
        QObject::connect(m_progress, &QProgressDialog::canceled, m_export.get(), [e = m_export.get()] { e->cancel(); });
    }
    m_progress->setLabelText(QStringLiteral("正在生成声音文件……"));
    m_progress->setValue(0);
    m_progress->show();
    // Set before the start, so that the flag already holds when the export begins; a refused start
    // takes it back and hides the dialog.
    m_context->state.exporting = true;
    if (!m_export->start(request)) {
        m_context->state.exporting = false;
        m_progress->hide();
    }
}

// Runs for every outcome that the export reports. The flag, the dialog and the voice are put back
// before any message, so a box waiting for the user does not hold them up. An outcome other than
// done or failed ends without a message.
void SoundOutPart::exportFinished(int outcome, const QString &file, const QString &error)
{
    m_context->state.exporting = false;
    if (m_progress)
        m_progress->hide();
    // Back to the sound device, with the voice, rate and volume the window shows.
    m_context->voice.reconnect();
    // Must follow the reconnect, so that the settings go to the voice in its reconnected state.
    restoreVoice();
    if (outcome == SoundExport::Done)
        ShowInformation(QStringLiteral("文本已成功转换为声音文件,并存放在") + file);
    else if (outcome == SoundExport::Failed)
        showStandardError(error);
}

} // namespace velmora
