#pragma once
// A modified text that the program keeps for the user when it ends without asking (a shutdown
// task's power-off, the end of the desktop session): a new file in the program folder, named with
// the date and time, and a note in "setinfo.ini" so that the next start says where it is.

#include "core/IniFile.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace velmora {

class RecoveryFile {
public:
    // Writes the text to path (atomically, in the program's text encoding); throws on failure.
    using WriteText = std::function<void(const QString &path, const QString &text)>;

    RecoveryFile(QString folder, IniFile settingsFile, WriteText write);

    // "未保存的文章_2024-05-06_143500.txt"
    static QString fileName(const QDateTime &moment);

    // Writes the text to a file of its own (never over an existing one) and notes it for the next
    // start. Returns its path; throws, leaving no note, when either could not be written.
    QString keep(const QString &text, const QDateTime &moment);

    // The file an earlier run kept, when it is still there; empty otherwise.
    QString noted() const;
    // The next start has nothing to tell.
    void forget();

private:
    QString m_folder;
    IniFile m_settings;
    WriteText m_write;
};

} // namespace velmora
