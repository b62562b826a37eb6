/*
 * Turns what the user chose when saving into the request an export runs from, and finds which
 * neighbouring files that export would overwrite. The editor's text is cut once into shown lines;
 * the spoken lines start as a copy and are then replaced, one for one, by encoded markup steps or
 * by Cantonese text. The two file checks work from the stem of a finished request, so
 * exportRequest() comes first.
 */
#include "reading/export/ExportChoices.h"

#include "audio/encoder/SoundFileName.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/speech/AudioFormats.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

ExportRequest exportRequest(const ExportChoices &choices, QStringList *notes)
{
    ExportRequest request;
    request.shownLines = exportLines(choices.text);
    if (request.shownLines.isEmpty())
        request.shownLines = {QString()};
    request.lines = request.shownLines;
    if (choices.markup) {
        // The Cantonese voice's preparation goes with the voice each line is spoken in.
        ExportMarkup markup = *choices.markup;
        markup.tools.toTraditional = choices.toTraditional;
        const ExportScript script = exportScript(request.shownLines, markup);
        request.lines = encodedScript(script);
        if (notes)
            *notes = script.notes;
    } else if (choices.cantonese && choices.toTraditional) {
        for (QString &line : request.lines)
            line = prepareForCantonese(line, choices.toTraditional);
    }
    // A setting of 100 gives 64 jobs, a setting of 3 gives 3. The cap applies to the setting
    // alone, not to what defaultExportJobs() returns.
    request.jobs = choices.jobsSetting > 0 ? std::min(choices.jobsSetting, kMaxExportJobs) : defaultExportJobs();
    request.worker = choices.worker;
    request.subtitles = choices.subtitles;
    request.wordSubtitles = choices.wordSubtitles;
    request.prefix = languagePrefix(choices.languageId);
    request.stem = soundFileStem(choices.chosen);
    request.mp3 = choices.mp3;
    request.formatIndex = audioFormat(choices.formatIndex) ? choices.formatIndex : kDefaultAudioFormatIndex;
    request.lame = choices.lame;
    return request;
}

QString existingCompanionWav(const ExportRequest &request, const QString &chosen)
{
    const QString wav = request.stem + QStringLiteral(".wav");
    // A chosen name that already ends in .wav was the user's own pick, so it raises no question.
    if (request.mp3 && !chosen.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive) && QFileInfo::exists(wav))
        return wav;
    return {};
}

QStringList existingSubtitleFiles(const ExportRequest &request)
{
    QStringList existing;
    if (!request.subtitles)
        return existing;
    for (const QLatin1String ending : {QLatin1String(".lrc"), QLatin1String(".srt")}) {
        if (QFileInfo::exists(request.stem + ending))
            existing << request.stem + ending;
    }
    return existing;
}

} // namespace velmora
