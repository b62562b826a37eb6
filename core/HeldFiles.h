#pragma once
// Files and folders in the private temporary folder that live only as long as the process that
// made them (an export's pieces, an encoder's log): each is held by a lock while its maker runs,
// so that what a killed process left behind is known by nobody holding it, whatever its age and
// whatever process now has that process's id.

#include <QString>
#include <QStringList>

namespace velmora {

// A new file prefix + random letters + suffix in folder, which must be a folder of ours that
// nobody else may write in; made with O_EXCL | O_NOFOLLOW, mode 0600. Returns its descriptor,
// open for writing and holding the file until it is closed; -1 when it cannot be made (errno).
// *path gets its name.
int createWorkFile(const QString &folder, const QString &prefix, const QString &suffix, QString *path);
// The same for a new folder (mode 0700), held by the returned descriptor of the folder.
int createWorkFolder(const QString &folder, const QString &prefix, QString *path);

// Removes, in folder (not below it), the entries named prefix*suffix that are ours and that no
// process holds: a folder with what is in it, a file. Links are never followed. Returns the names
// removed.
QStringList removeUnheldWorkFiles(const QString &folder, const QString &prefix, const QString &suffix = QString());

} // namespace velmora
