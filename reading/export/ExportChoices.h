#pragma once
// The export's request made from what the user chose in the save step and from the program's
// settings, and the files beside the chosen one that the export would replace without the user
// having picked them, which the user is asked about first. Without a window: the window only asks.

#include "reading/export/ExportScript.h"
#include "reading/export/SoundExport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

struct ExportChoices {
    QString text;           // as written in the editor (the whole text or the selection)
    bool cantonese = false; // prepared for the Cantonese voice, line by line
    std::function<QString(const QString &)> toTraditional; // for the Cantonese voice
    QString chosen;         // the file the save dialog gave
    bool mp3 = false;       // its MP3 type was chosen
    bool subtitles = false; // its box for the subtitle files was ticked
    bool wordSubtitles = false; // and its box for word times in the LRC
    int formatIndex = -1;   // the WAV format list's choice; one outside the list: the default
    int jobsSetting = 0;    // Exportjobs; 0 or less: as many as there are processors
    QString languageId;     // exportLanguageId() of the chosen voice
    QString worker;         // findExportWorker()
    QString lame;           // findLame()
    // The reading's markup, applied to what is spoken (pauses, delays, rates, roles, %Date%);
    // none: the text is spoken as written, markup and all.
    std::optional<ExportMarkup> markup;
};

// The most worker processes an export starts, whatever the setting says.
inline constexpr int kMaxExportJobs = 64;

// The request for these choices: the text cut as written (the subtitles show the editor's text)
// and each line prepared for the voice on its own (with the markup, see exportScript); an empty
// text gives one empty line. notes (may be null) gets what the markup could not apply.
ExportRequest exportRequest(const ExportChoices &choices, QStringList *notes = nullptr);

// The WAV that goes with the request's MP3 when one is there already and the user chose another
// file; empty when there is nothing to ask.
QString existingCompanionWav(const ExportRequest &request, const QString &chosen);
// The subtitle files of the request that are there already; empty when there is nothing to ask.
QStringList existingSubtitleFiles(const ExportRequest &request);

} // namespace velmora
