#pragma once
// The reading markup as velmora-say applies it to a file: the values the program reads with, from
// its own files (the pause symbols of draft.dat, the delay, date format and role voices of
// setinfo.ini), so that a file made here sounds as one exported from the program.

#include "reading/export/ExportScript.h"
#include "reading/speech/SpeechVoice.h"

#include <QList>
#include <QString>

namespace velmora::say {

// The markup for a text spoken with voices[voiceIndex] at rate. A database that is missing or
// unreadable gives no pause symbols (the rest still applies); it is only read, never changed.
ExportMarkup programMarkup(const QList<VoiceInfo> &voices, int voiceIndex, int rate,
                           const QString &databasePath);

} // namespace velmora::say
