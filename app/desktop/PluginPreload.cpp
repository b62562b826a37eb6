#include "app/desktop/PluginPreload.h"

#include <QDir>
#include <QLibraryInfo>

#include <dlfcn.h>

namespace velmora {

void preloadPlugins()
{
    const QString root = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const struct {
        const char *folder;
        const char *pattern;
    } sets[] = {
        {"imageformats", "*.so"}, // all of them: Qt asks each whether it reads the image
        {"iconengines", "*.so"},
        {"sqldrivers", "libqsqlite.so"},
    };
    for (const auto &set : sets) {
        const QDir folder(root + QLatin1Char('/') + QLatin1String(set.folder));
        for (const QString &name : folder.entryList({QLatin1String(set.pattern)}, QDir::Files)) {
            // Kept loaded: Qt keeps its plugins until the end as well. A file that cannot be
            // loaded is Qt's to report when it tries.
            dlopen(QFile::encodeName(folder.filePath(name)).constData(), RTLD_LAZY | RTLD_LOCAL);
        }
    }
}

} // namespace velmora
