/*
 * Picks the folder a file dialog opens in and stores the folder of a chosen file under one
 * settings key, so that what remember writes is what a later startFolder reads back as its second
 * choice.
 */
#include "documents/files/DialogFolders.h"

#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {

bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

QString chooseStartFolder(const QString &currentFile, const QString &lastFolder, const QString &documents)
{
    if (!currentFile.isEmpty()) {
        // The file itself need not exist: for "/a/b/c.txt" only "/a/b" is tested, so a deleted
        // document still leads to its folder.
        const QString own = QFileInfo(currentFile).absolutePath();
        if (isFolder(own))
            return own;
    }
    if (isFolder(lastFolder))
        return QDir::cleanPath(lastFolder);
    return documents;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

DialogFolders::DialogFolders(std::optional<IniFile> settings)
    : m_settings(std::move(settings))
{
}

// Without a given file, the program's is asked for on each call, not kept from construction.
IniFile DialogFolders::settings() const { return m_settings ? *m_settings : IniFile::program(); }

QString DialogFolders::startFolder(const QString &currentFile) const
{
    return chooseStartFolder(currentFile, Settings(settings()).string(SettingKeys::DialogFolder), documentsFolder());
}

void DialogFolders::remember(const QString &chosenFile) const
{
    if (chosenFile.isEmpty())
        return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    Settings stored(settings());
    // Choosing again in the same folder writes nothing.
    if (stored.string(SettingKeys::DialogFolder) == folder)
        return;
    // Only a write error is swallowed; other exceptions still reach the caller.
    try {
        stored.setString(SettingKeys::DialogFolder, folder);
    } catch (const IniWriteError &) {
        // Only a convenience: the file the user chose is what matters, and the settings' own
        // commands say when the file cannot be written.
    }
}

} // namespace velmora
