#pragma once
// What an export makes of the user's choices before any sound is made: the output names, the
// text's preparation for the Cantonese voice, the language element in front of it and the pieces
// it is spoken in.

#include "audio/encoder/SoundFileName.h"
#include "reading/speech/SpeechVoice.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

// The whole text as the Cantonese voice is given it: its full stops, semicolons, colons, question
// and exclamation marks and commas become " ," (the Chinese ones) or "," (the ASCII ones), and the
// result is in traditional characters.
QString prepareForCantonese(const QString &text, const std::function<QString(const QString &)> &toTraditional);

// The hexadecimal language id of a voice list entry found by the names in it ("804", "C04", ...);
// empty when no name matches. A later match in the table wins over an earlier one.
QString languageIdFromNames(const QString &entry);
// The voice's registered language as hexadecimal ("804"), else what its entry's names say.
QString exportLanguageId(const VoiceInfo *voice, const QString &entry);
// <LANG LANGID="804">: the text's language for the engine; the element is never closed.
QString languagePrefix(const QString &languageId);

// The text cut into pieces of about maxChars characters, each ending at a sentence end or a line
// break where there is one, so that an export can say how far it has come and stop between
// pieces. Joined, the pieces give the text back; an empty text gives one empty piece.
QStringList exportPieces(const QString &text, int maxChars = 1000);

// The text cut into the lines it is spoken in, one speak each, which are also the lines of its
// subtitles: a sentence each (up to a full stop, question or exclamation mark, semicolon or line
// break, with the closing quotes and blanks after it), a sentence longer than maxLine characters
// split after its commas into parts of about maxLine, and a stretch without any mark cut after
// maxChars. Joined, the lines give the text back; an empty text gives no line.
QStringList exportLines(const QString &text, int maxLine = 30, int maxChars = 1000);
// Whether a line ends a sentence (not a part of one cut at a comma or by length).
bool endsSentence(const QString &line);

// The lines shared out into at most `runs` runs of consecutive lines of similar length, each
// ending at a sentence end where the text has one: the first line index of each run, ascending,
// starting with 0. The pieces of a parallel export, spoken by workers of their own.
QList<qsizetype> exportRuns(const QStringList &lines, int runs);

} // namespace velmora
