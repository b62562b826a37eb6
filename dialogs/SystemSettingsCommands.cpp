/*
 * Carries the settings dialog's values between the settings file and the running program. FormShow
 * reads the file into one ShownSettings value. The save commands that write settings do so first,
 * then call the matching SettingsEngine hooks, and confirm last, so a write that throws reaches
 * neither the hooks nor the confirmation. A hook is tested before its call, because calling an
 * empty std::function throws.
 */
#include "dialogs/SystemSettingsCommands.h"

#include "core/FunctionUnit.h"
#include "core/Settings.h"
#include "reading/speech/AudioFormats.h"

#include <utility>

namespace velmora {

SystemSettingsCommands::SystemSettingsCommands(IniFile settingsFile, SettingsEngine engine)
    : m_file(std::move(settingsFile))
    , m_engine(std::move(engine))
{
}

QString SystemSettingsCommands::savedText() { return QStringLiteral("保存成功!"); }

// Searches from the front, so of entries that differ only in case the first wins: "Anna", "anna"
// with the binding "ANNA" gives 0.
int SystemSettingsCommands::roleIndexOf(const QStringList &entries, const QString &binding)
{
    // An unset role must not match an entry that happens to be empty.
    if (binding.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).compare(binding, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ShownSettings SystemSettingsCommands::FormShow(const QStringList &roleEntries) const
{
    const Settings settings(m_file);
    ShownSettings shown;
    shown.delay2 = settings.delay2();
    shown.markWords = settings.markWords();
    shown.announceWords = settings.announceWords();
    const int yinping = settings.yinping();
    shown.exportPlain = settings.exportPlain();
    // The last valid index is kAudioFormatCount - 1; a stored value equal to the count already
    // gives -1, which leaves the format box without a selection.
    shown.exportIndex = yinping >= 0 && yinping < kAudioFormatCount ? yinping : -1;
    // The braces fill the flags by position, so 5, 7, 9, 11 must keep the order of HotKeyFlags.
    // They replace the whole value, so f12 has to be set afterwards.
    shown.hotKeys = {settings.hotKey(5), settings.hotKey(7), settings.hotKey(9), settings.hotKey(11)};
    shown.hotKeys.f12 = settings.hotKey(12);
    // Roles count from 1 in the settings and from 0 in the list: role 1 becomes roleIndexes[0].
    for (int role = 1; role <= kRoleCount; ++role)
        shown.roleIndexes.append(roleIndexOf(roleEntries, settings.reader(role)));
    return shown;
}

void SystemSettingsCommands::BitBtn4Click(int delay2, bool markWords, bool announceWords)
{
    Settings(m_file).setDelay2(delay2);
    Settings(m_file).setMarkWords(markWords);
    Settings(m_file).setAnnounceWords(announceWords);
    if (m_engine.setMarkWords)
        m_engine.setMarkWords(markWords);
    if (m_engine.setAnnounceWords)
        m_engine.setAnnounceWords(announceWords);
    if (m_engine.setDelaySymbolMs)
        m_engine.setDelaySymbolMs(delay2);
    // Edits in the pause grid are already in the table; this reload is what makes reading use
    // them.
    if (m_engine.reloadPauseTable)
        m_engine.reloadPauseTable();
    ShowInformation(savedText());
}

void SystemSettingsCommands::BitBtn1Click(int exportIndex, bool exportPlain)
{
    Settings(m_file).setYinping(exportIndex);
    Settings(m_file).setExportPlain(exportPlain);
    if (m_engine.setExportFormat)
        m_engine.setExportFormat(exportIndex);
    ShowInformation(savedText());
}

void SystemSettingsCommands::BitBtn3Click(const HotKeyFlags &keys)
{
    Settings settings(m_file);
    settings.setHotKey(7, keys.f7);
    settings.setHotKey(9, keys.f9);
    settings.setHotKey(11, keys.f11);
    settings.setHotKey(5, keys.f5);
    settings.setHotKey(12, keys.f12);
    if (m_engine.applyHotKeys)
        m_engine.applyHotKeys(keys);
    ShowInformation(savedText());
}

// Writes no setting itself; its whole effect is the refill hook.
void SystemSettingsCommands::BitBtn5Click()
{
    // The marks reached telltime when they were ticked; the announcement takes them up now.
    if (m_engine.refillAnnouncements)
        m_engine.refillAnnouncements();
    ShowInformation(savedText());
}

void SystemSettingsCommands::BitBtn6Click(const QStringList &roles)
{
    Settings settings(m_file);
    QStringList bindings;
    for (int role = 1; role <= kRoleCount; ++role) {
        // value() gives an empty string past the end, so a short list still writes all six roles
        // and clears the ones it lacks.
        const QString text = roles.value(role - 1);
        settings.setReader(role, text);
        bindings.append(text);
    }
    // Called once, after the loop, so the program gets the six bindings together and only when all
    // were written.
    if (m_engine.applyRoleBindings)
        m_engine.applyRoleBindings(bindings);
    ShowInformation(savedText());
}

} // namespace velmora
