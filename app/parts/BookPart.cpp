/*
 * Turns the voice, rate and volume of the reading and the stored export settings into the defaults
 * of a new book dialog. A dialog that is exporting is only brought to the front and keeps the
 * values it was made with; an idle one is replaced. Leaving the program goes through the same
 * dialog: canExit asks a running export to stop, and shutdown cancels the job and waits for its
 * end.
 */
#include "app/parts/BookPart.h"

#include "app/ui/MainWindow.h"
#include "audio/encoder/Mp3Encoder.h"
#include "core/ChineseConvert.h"
#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "documents/book/ui/BookDialog.h"
#include "documents/files/DocumentFiles.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/speech/SpeechVoice.h"
#include "reading/voices/VoiceList.h"
#include "reading/voices/VoiceNames.h"

#include <QAction>
#include <QFileInfo>

namespace velmora {

BookPart::BookPart(AppContext &context, const BookView &view, ReadingService &reading, DocumentFiles &documents)
    : m_context(context)
    , m_view(view)
    , m_reading(reading)
    , m_documents(documents)
{
    QObject::connect(view.Book1, &QAction::triggered, context.window.widget(), guarded([this] { Book1Click(); }));
}

BookPart::~BookPart() = default;

void BookPart::shutdown()
{
    // There is no dialog until the first click. The cancel comes first, since the wait alone would
    // last as long as the job.
    if (m_dialog) {
        m_dialog->job().cancel();
        m_dialog->job().wait();
    }
}

bool BookPart::canExit()
{
    if (m_dialog && m_dialog->isExporting())
        m_dialog->cancelExport();
    return true;
}

void BookPart::Book1Click()
{
    const int index = m_reading.voice();
    const QList<VoiceInfo> voices = m_context.voice.voices();
    // An index outside the list leaves voice null. With index -1 the dialog still gets voiceIndex
    // 0, and the name below comes from the voice label.
    const VoiceInfo *voice = index >= 0 && index < voices.size() ? &voices[index] : nullptr;
    BookSettings defaults;
    defaults.voiceIndex = std::max(0, index);
    // The narrator as the voice box names the voice: in Chinese where the engine's voice is known.
    const QString chinese = voice ? chineseVoiceName(voice->description) : QString();
    // The engine's own description is used only when there is neither a Chinese name nor a label.
    defaults.voiceName = !chinese.isEmpty() ? chinese
                       : m_reading.voiceLabel().isEmpty() && voice ? voice->description
                                                                   : m_reading.voiceLabel();
    defaults.rate = m_reading.rate();
    defaults.volume = m_reading.volume();
    defaults.prefix = languagePrefix(exportLanguageId(voice, m_reading.voiceLabel()));
    const Settings settings = m_context.settings();
    // A stored 0 or less means the default count; a larger number is capped, so 100 becomes 64.
    defaults.jobs = settings.exportJobs() > 0 ? std::min(settings.exportJobs(), 64) : defaultExportJobs();
    defaults.worker = findExportWorker();
    defaults.lame = findLame();
    defaults.subtitles = settings.exportSubtitles();
    defaults.engineSampleRate = m_context.voice.engineSampleRate();
    if (!settings.exportPlain()) {
        // As the export of a text: the reading's markup, its clock; the Cantonese text is prepared
        // before (see prepare).
        ExportMarkup markup;
        markup.values = *m_context.markup.values();
        markup.tools.formatDate = TextTools::standard().formatDate;
        markup.now = m_context.clock.now();
        markup.voiceName = m_reading.voiceDescription();
        markup.voiceIndex = defaults.voiceIndex;
        markup.rate = defaults.rate;
        // Captures this, so it may be called only while the part and its ReadingService live.
        markup.indexOf = [this](const QString &description) { return m_reading.indexOfDescription(description); };
        defaults.markup = std::move(markup);
    }
    // Stays empty for voices that are not Cantonese.
    std::function<QString(const QString &)> prepare;
    if (isCantoneseVoice(m_reading.voiceLabel()))
        prepare = [](const QString &text) {
            return prepareForCantonese(text, [](const QString &s) { return GB_CHT_CHS(s, LCMAP_TRADITIONAL_CHINESE); });
        };

    // Must come before the delete below, which would take a running export's dialog away.
    if (m_dialog && m_dialog->isExporting()) {
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Deleting a child widget also removes it from its parent, so the window does not delete it
    // again. On the first click the pointer is null and nothing happens.
    delete m_dialog;
    m_dialog = new BookDialog(m_context.fileDialogs, defaults, prepare, m_context.window.widget());
    const QString current = m_documents.currentFileName();
    // An unsaved or vanished document loads nothing, and the dialog opens without a book.
    if (!current.isEmpty() && QFileInfo(current).isFile())
        m_dialog->loadBook(current);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace velmora
