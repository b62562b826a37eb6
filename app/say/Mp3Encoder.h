#pragma once
// MP3 files are made by Debian's lame program from a WAV file, with lame's default settings.

#include <QString>

namespace velmora::say {

// The lame program on PATH; empty when there is none.
QString findLame();

// Runs lame on wavPath, writing mp3Path. False with a message (lame's own, when it gave one) when
// lame cannot be started, fails or leaves no file.
bool encodeMp3(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error);

} // namespace velmora::say
