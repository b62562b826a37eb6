#pragma once
// MP3 files are made by Debian's lame program from a WAV file, with lame's default settings.

#include <QString>

namespace velmora::say {

// The lame program on PATH; empty when there is none.
QString findLame();

// Runs lame on wavPath, writing a new file that replaces mp3Path once lame has succeeded and left a
// file that is not empty. False with a message (lame's own, when it gave one) when lame cannot be
// started, fails or writes nothing; mp3Path is then untouched.
bool encodeMp3(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error);

} // namespace velmora::say
