#pragma once
// The toolkit's own texts in Chinese: the buttons of message boxes (是, 否, 取消), the file, font
// and colour dialogs, the editors' context menus. The program's own captions are Chinese whatever
// the locale, so a locale that is not Chinese gets simplified Chinese too.

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace velmora {

// "qtbase_zh_TW" for the locales written in traditional characters (Taiwan, Hong Kong, Macao, or
// any with the Hant script), "qtbase_zh_CN" for every other.
QString toolkitTranslationName(const QLocale &locale);

// The toolkit's translations folder (Debian: /usr/share/qt6/translations, from the package
// qt6-translations-l10n).
QString toolkitTranslationsFolder();

// Loads the translation chosen for locale from folder and installs it in the application, which
// owns it from then on. Returns it; nullptr when the file is not there (the toolkit stays English).
QTranslator *installToolkitTranslation(const QLocale &locale = QLocale::system(),
                                       const QString &folder = toolkitTranslationsFolder());

} // namespace velmora
