/*
 * Saves a text under a time-stamped name and remembers the path of the latest one in the settings
 * file. keep writes both, noted reads the path back and forget clears it without touching the
 * saved text.
 */
#include "timeservices/RecoveryFile.h"

#include "core/FunctionUnit.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

RecoveryFile::RecoveryFile(QString folder, IniFile settingsFile, WriteText write)
    : m_folder(AddBackslash(std::move(folder)))
    , m_settings(std::move(settingsFile))
    , m_write(std::move(write))
{
}

QString RecoveryFile::fileName(const QDateTime &moment)
{
    return QStringLiteral("未保存的文章_") + moment.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".txt");
}

QString RecoveryFile::keep(const QString &text, const QDateTime &moment)
{
    const QString base = fileName(moment);
    // chopped(4) drops ".txt", so further texts of the same second end in _2.txt, then _3.txt.
    QString path = m_folder + base;
    // Two within one second (or a clock set back) must not replace what the first one kept.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = m_folder + base.chopped(4) + QStringLiteral("_%1.txt").arg(n);
    // The text goes first: if writing throws, the setting is not pointed at a file that was never
    // made.
    m_write(path, text);
    Settings(m_settings).setString(SettingKeys::RecoveryFile, path);
    return path;
}

QString RecoveryFile::noted() const
{
    const QString path = Settings(m_settings).string(SettingKeys::RecoveryFile);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void RecoveryFile::forget()
{
    Settings settings(m_settings);
    if (!settings.string(SettingKeys::RecoveryFile).isEmpty())
        settings.setString(SettingKeys::RecoveryFile, QString());
}

} // namespace velmora
