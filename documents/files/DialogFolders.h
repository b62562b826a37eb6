#pragma once
// Where the open and save dialogs start: in the folder of the current document, else in the folder
// the user last chose a document in (kept in setinfo.ini), else in the user's Documents folder.

#include "core/IniFile.h"

#include <QString>

#include <optional>

namespace velmora {

// The rule itself: the first of the current document's folder and lastFolder that exists, else
// documents. Empty names are skipped.
QString chooseStartFolder(const QString &currentFile, const QString &lastFolder, const QString &documents);

// The user's Documents folder; the home folder when there is none.
QString documentsFolder();

class DialogFolders {
public:
    // settings: the file that keeps the last folder; the program's "setinfo.ini" when not given.
    explicit DialogFolders(std::optional<IniFile> settings = std::nullopt);

    QString startFolder(const QString &currentFile) const;
    // After a dialog gave chosenFile: its folder is where the next dialog starts without a
    // document. Empty: nothing is kept.
    void remember(const QString &chosenFile) const;

private:
    IniFile settings() const;

    std::optional<IniFile> m_settings;
};

} // namespace velmora
