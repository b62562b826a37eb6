/*
 * Finds the tag-writing module at run time and passes each tagging call on to it. The first call
 * to writeMp3Tags makes tagWriter search two places and resolve one C symbol; the function
 * pointer, or the reason there is none, stays in statics that later calls reuse.
 */
#include "audio/book/Mp3Tags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

namespace velmora {

namespace {

using WriteTags = bool (*)(const QString &, const Mp3TagInfo &, QString *);

// The module beside the program (the build folder), else where the package puts it, relative to the
// program so that any install prefix finds it.
WriteTags tagWriter(QString *where)
{
    static std::once_flag once;
    static WriteTags writer = nullptr;
    static QString tried;
    // The outcome is kept for the life of the process, a failure too: a module installed later is
    // not noticed until a restart. Threads that call meanwhile wait here until the search has
    // ended.
    std::call_once(once, [] {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        const QString name = QStringLiteral(VELMORA_MP3TAGS_MODULE);
        for (const QString &candidate :
             {dir + QLatin1Char('/') + name,
              QDir::cleanPath(dir + QStringLiteral("/" VELMORA_MODULE_DIR_FROM_BIN "/") + name)}) {
            if (!QFileInfo::exists(candidate))
                continue;
            static QLibrary library;
            library.setFileName(candidate);
            writer = reinterpret_cast<WriteTags>(library.resolve("velmora_writeMp3Tags"));
            if (writer)
                return;
            tried = library.errorString();
        }
        // Still empty only when neither candidate exists; a module that failed to load has left
        // its own error text.
        if (tried.isEmpty())
            tried = QStringLiteral("找不到 %1").arg(name);
    });
    *where = tried;
    return writer;
}

} // namespace

bool writeMp3Tags(const QString &path, const Mp3TagInfo &info, QString *error)
{
    QString why;
    if (const WriteTags writer = tagWriter(&why))
        return writer(path, info, error);
    *error = QStringLiteral("无法写入 %1 的标签：%2").arg(path, why);
    return false;
}

} // namespace velmora
