#include "app/parts/ExportPart.h"

#include "app/ui/EditorAdapter.h"
#include "app/ui/MainWindow.h"
#include "reading/engine/ExportActivity.h"
#include "audio/encoder/Mp3Encoder.h"
#include "core/ChineseConvert.h"
#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"
#include "documents/files/DialogFolders.h"
#include "documents/files/DocumentFiles.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/export/ExportChoices.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/AudioFormats.h"
#include "reading/voices/VoiceList.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QToolButton>

#include <utility>

namespace velmora {

namespace {

// The save step's check box for the subtitle files written beside the sound file.
constexpr char kSubtitlesOption[] = "同时生成字幕文件（LRC 和 SRT，与声音文件同名）";
// And its second box: the LRC's lines carry the time of each word.
constexpr char kWordSubtitlesOption[] = "字幕中标出每个词的时间（LRC）";

} // namespace

ExportPart::ExportPart(AppContext &context, const ExportView &view, ReadingService &reading, DocumentFiles &documents)
    : m_context(context)
    , m_view(view)
    , m_reading(reading)
    , m_documents(documents)
{
    const ExportView &c = m_view;
    m_export = std::make_unique<SoundExport>(context.voice, &context.state.readingLock);
    QObject::connect(m_export.get(), &SoundExport::finished, context.window.widget(),
                     [this](int outcome, const QString &file, const QString &error) {
                         exportFinished(outcome, file, error);
                     });
    QObject::connect(c.SB_outwav, &QToolButton::clicked, context.window.widget(), guarded([this] { SB_outwavClick(); }));
    // The menu item stays enabled during a reading, while the tool button is not: it runs the
    // command itself, which stops the reading first.
    QObject::connect(c.WAV1, &QAction::triggered, context.window.widget(), guarded([this] { SB_outwavClick(); }));
    // Stop (F11, the tool button, the scheduled stop) during an export is the export's cancel.
    QObject::connect(&context.exports, &ExportActivity::cancelRequested, context.window.widget(), [this] {
        m_stoppedByStop = true;
        m_export->cancel();
    });
    QObject::connect(c.N14, &QAction::triggered, context.window.widget(), guarded([this] { N14Click(); }));
}

ExportPart::~ExportPart() = default;

void ExportPart::applySettings(AppContext &context) { setFormatIndex(context.startup.yinping); }

void ExportPart::setFormatIndex(int index)
{
    QComboBox *formats = m_view.ComboBox1;
    formats->setCurrentIndex(index >= 0 && index < formats->count() ? index : -1);
}

void ExportPart::shutdown()
{
    if (m_export) {
        m_export->cancel();
        m_export->wait();
    }
}

void ExportPart::SB_outwavClick()
{
    outsoundfile(m_context.editor.widget()->toPlainText(), isCantoneseVoice(m_reading.voiceLabel()));
}

void ExportPart::N14Click() { outsoundfile(m_context.editor.selectedText(), false); }

void ExportPart::outsoundfile(const QString &text, bool cantonese)
{
    if (m_export->isRunning())
        return;
    // The voice is the reading's too: a reading in progress ends before the file is spoken.
    if (m_context.state.isActive() || m_context.state.isThreadReading())
        m_reading.stop();
    m_reading.voiceForExport();
    const int index = m_reading.voice();
    const QList<VoiceInfo> voices = m_context.voice.voices();
    const VoiceInfo *voice = index >= 0 && index < voices.size() ? &voices[index] : nullptr;

    ExportChoices choices;
    choices.text = text;
    choices.cantonese = cantonese;
    choices.toTraditional = [](const QString &s) { return GB_CHT_CHS(s, LCMAP_TRADITIONAL_CHINESE); };
    if (!askFile(&choices))
        return;
    choices.formatIndex = m_view.ComboBox1->currentIndex();
    choices.jobsSetting = m_context.settings().exportJobs();
    choices.languageId = exportLanguageId(voice, m_reading.voiceLabel());
    choices.worker = findExportWorker();
    choices.lame = findLame();
    if (!m_context.settings().exportPlain()) {
        // The file sounds as the reading would: the same markup values, the same clock.
        ExportMarkup markup;
        markup.values = *m_context.markup.values();
        markup.tools = TextTools::standard();
        markup.now = m_context.clock.now();
        markup.voiceName = m_reading.voiceDescription();
        markup.voiceIndex = std::max(0, index);
        markup.rate = m_reading.rate();
        markup.indexOf = [this](const QString &description) { return m_reading.indexOfDescription(description); };
        choices.markup = std::move(markup);
    }
    QStringList notes;
    ExportRequest request = exportRequest(choices, &notes);
    // A tag the markup cannot use would end a reading there; the file speaks it as written.
    if (!notes.isEmpty() && !AskYesNo(notes.join(u'\n') + QStringLiteral("\n仍要导出吗？")))
        return;
    if (!askReplacements(&request, choices.chosen))
        return;
    startExport(request);
}

// The save step: the file, its type and whether subtitles go beside it, which is kept for the
// next time. False when the user cancelled.
bool ExportPart::askFile(ExportChoices *choices)
{
    int filter = kMp3FilterIndex;
    // Beside the document, else where the user last chose a file, like the document's own dialogs.
    const DialogFolders folders;
    const QString start = folders.startFolder(m_documents.currentFileName());
    bool subtitles = m_context.settings().exportSubtitles();
    bool wordSubtitles = m_context.settings().exportWordSubtitles();
    const QString chosen = m_context.fileDialogs.getSaveFileNameWithOptions(
        QString(), start, QString::fromUtf8(kSoundFileFilter), &filter, false,
        QString::fromUtf8(kSubtitlesOption), &subtitles, QString::fromUtf8(kWordSubtitlesOption), &wordSubtitles);
    folders.remember(chosen);
    if (chosen.isEmpty())
        return false;
    if (subtitles != m_context.settings().exportSubtitles()) {
        Settings settings = m_context.settings();
        settings.setExportSubtitles(subtitles);
    }
    if (wordSubtitles != m_context.settings().exportWordSubtitles()) {
        Settings settings = m_context.settings();
        settings.setExportWordSubtitles(wordSubtitles);
    }
    choices->chosen = chosen;
    choices->mp3 = filter == kMp3FilterIndex;
    choices->subtitles = subtitles;
    choices->wordSubtitles = wordSubtitles;
    return true;
}

// The WAV that goes with an MP3, and the subtitles, are files the user did not pick: asked before
// one is replaced. False when the user cancelled.
bool ExportPart::askReplacements(ExportRequest *request, const QString &chosen)
{
    const QString wav = existingCompanionWav(*request, chosen);
    if (!wav.isEmpty()) {
        switch (AskYesNoCancel(QStringLiteral("%1 已存在，要替换吗？\n（选“否”只生成MP3文件，原有的WAV文件保持不变）").arg(wav))) {
        case MessageBoxes::Choice::Yes: break;
        case MessageBoxes::Choice::No: request->keepWav = false; break;
        case MessageBoxes::Choice::Cancel: return false;
        }
    }
    const QStringList existing = existingSubtitleFiles(*request);
    if (!existing.isEmpty()) {
        switch (AskYesNoCancel(QStringLiteral("%1 已存在，要替换吗？\n（选“否”不生成字幕文件，原有的字幕文件保持不变）")
                                   .arg(existing.join(QStringLiteral("、"))))) {
        case MessageBoxes::Choice::Yes: break;
        case MessageBoxes::Choice::No: request->subtitles = false; break;
        case MessageBoxes::Choice::Cancel: return false;
        }
    }
    return true;
}

void ExportPart::startExport(const ExportRequest &request)
{
    if (!m_progress) {
        m_progress = new QProgressDialog(m_context.window.widget());
        m_progress->setObjectName(QStringLiteral("ExportProgress"));
        m_progress->setWindowTitle(QStringLiteral("导出声音文件"));
        m_progress->setCancelButtonText(QStringLiteral("取消"));
        m_progress->setRange(0, 100);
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
    m_context.exports.begin();
    // The voice speaks into the file: no reading can start until it has ended, and the buttons
    // say so, as during a reading.
    m_stoppedByStop = false;
    m_context.window.disableCommands();
    if (!m_export->start(request)) {
        m_context.exports.end();
        m_context.window.enableCommands();
        m_progress->hide();
    }
}

void ExportPart::exportFinished(int outcome, const QString &file, const QString &error)
{
    m_context.exports.end();
    m_context.window.enableCommands();
    if (m_progress)
        m_progress->hide();
    m_reading.voiceBackFromExport();
    if (outcome == SoundExport::Done)
        ShowInformation(QStringLiteral("文本已成功转换为声音文件,并存放在") + file);
    else if (outcome == SoundExport::Failed)
        showStandardError(error);
    else if (outcome == SoundExport::Cancelled && std::exchange(m_stoppedByStop, false))
        ShowInformation(QStringLiteral("导出已停止")); // the progress box's own 取消 needs no word
}

} // namespace velmora
