#pragma once
// What an export speaks when it sounds like the reading: each line of the text (see exportLines)
// as the reading would speak it, its markup applied by the reading's own rules (chunks cut at the
// pause symbols with their pauses, the delay symbol, rate and role tags, %Date%) and written down
// as steps: a text in a voice at a rate, or a silence. A line travels as one string (to the
// serial export's speaking loop and, through the piece file, to a worker): a line without
// markup stays itself, so that the plain export and a worker of before see what they always saw.

#include "reading/engine/MarkupText.h"
#include "reading/export/Subtitles.h"
#include "reading/speech/SpeechVoice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

struct ScriptStep {
    enum Kind { Text, Silence, Rate, Voice };
    Kind kind = Text;
    QString text; // Text
    int value = 0; // Silence: ms; Rate: the rate; Voice: the voice's index in the voice list
    bool operator==(const ScriptStep &) const = default;
};
using ScriptLine = QList<ScriptStep>;

// What the markup draws on in an export: the reading's values, the date tools and the moment
// (%Date%), the voice and rate the export starts with, and the voice list's index of a role's voice
// (-1: not installed, the role then changes nothing, as in the reading).
struct ExportMarkup {
    MarkupValues values;
    TextTools tools; // formatDate for %Date%; toTraditional for a Cantonese voice's text
    QDateTime now;
    QString voiceName; // the chosen voice's description
    int voiceIndex = 0;
    int rate = 0;
    std::function<int(const QString &description)> indexOf;
};

struct ExportScript {
    QList<ScriptLine> lines; // one per line given
    // "第3行的标记“【语速abc】”无法使用，…": the tags that could not be applied; their chunks are
    // spoken as written, so that nothing of the text is lost from the file.
    QStringList notes;
};

// The lines with their markup applied. Every line after a rate or role change starts with the rate
// and voice in force, so that a worker given any run of lines speaks it as the whole would.
ExportScript exportScript(const QStringList &lines, const ExportMarkup &markup);

// A line as one string, and back. A line of one text step is that text.
QString encodeScriptLine(const ScriptLine &line);
ScriptLine decodeScriptLine(const QString &encoded);
// The lines, encoded: what an export request and a worker's piece carry.
QStringList encodedScript(const ExportScript &script);
// The text of a line that a person reads: its text steps joined.
QString scriptLineText(const QString &encoded);

// Speaks one encoded line into the voice's open file stream: flags as for speak() (SpeakMarkStart
// marks the line's first sound, SpeakAsync applies to its last step, the others are always
// queued). A rate change waits for the speech queued before it, which the engine would speak at the
// new rate otherwise. A line with no sound still marks its start. False when the voice refused.
bool speakScriptLine(SpeechVoice &voice, const QString &prefix, const QString &encoded, int flags);

// The words heard while lines were spoken by speakScriptLine (their places in each text step as
// given to the voice) with their places in the line's text (scriptLineText) behind prefixLength,
// as timedWords() reads them. starts: each line's first sample. A word that goes back to an
// earlier place than the one before (or is that word again) belongs to the next step.
QList<SubtitleWord> scriptLineWords(const QStringList &encoded, qsizetype prefixLength, const QList<qint64> &starts,
                                    const QList<SubtitleWord> &words);

} // namespace velmora
