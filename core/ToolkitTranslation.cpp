/*
 * Picks one of two Qt base translations by locale, loads it and hands it to the running
 * application.
 */
#include "core/ToolkitTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora {

QString toolkitTranslationName(const QLocale &locale)
{
    // Script or territory decides only within Chinese: an English locale in Hong Kong still gets
    // qtbase_zh_CN.
    const bool traditional = locale.language() == QLocale::Chinese
        && (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan
            || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao);
    return traditional ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
}

QString toolkitTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QTranslator *installToolkitTranslation(const QLocale &locale, const QString &folder)
{
    auto *app = QCoreApplication::instance();
    // The application object becomes the translator's parent, so without one nothing is loaded.
    if (!app)
        return nullptr;
    auto *translator = new QTranslator(app);
    if (!translator->load(toolkitTranslationName(locale), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace velmora
