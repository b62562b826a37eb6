#pragma once
// The settings dialog's commands without its window: what each page shows when the dialog is
// shown, and what each page's save button writes and hands to the running program.
// A settings file that cannot be written throws IniWriteError before anything is taken up or
// confirmed; the window's command guard shows it.

#include "core/HotKeyCommands.h"
#include "core/IniFile.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace velmora {

// The running program's state that the dialog changes; any may be missing.
struct SettingsEngine {
    std::function<void(int ms)> setDelaySymbolMs;
    std::function<void()> reloadPauseTable;
    std::function<void(int index)> setExportFormat;
    // Refills the hidden announcement table from telltime, which the hourly announcement reads.
    std::function<void()> refillAnnouncements;
    // The six role bindings, as [character] reader1..6 now hold them.
    std::function<void(const QStringList &bindings)> applyRoleBindings;
    // The four hot-key flags as now saved: the keys are registered or given back at once.
    std::function<void(const HotKeyFlags &keys)> applyHotKeys;
    // Whether the word being read is marked.
    std::function<void(bool on)> setMarkWords;
    // Whether a screen reader is told the word being read.
    std::function<void(bool on)> setAnnounceWords;
};

inline constexpr int kRoleCount = 6;

struct ShownSettings {
    int delay2 = 800;
    bool markWords = true;
    bool announceWords = false;
    int exportIndex = 24; // -1 when the stored index is none of the formats
    bool exportPlain = false; // the export speaks the markup as written
    HotKeyFlags hotKeys;
    QList<int> roleIndexes; // per role, the list entry of the binding; -1 for none
};

class SystemSettingsCommands {
public:
    SystemSettingsCommands(IniFile settingsFile, SettingsEngine engine);

    // Pages 1, 2, 3 and 5 as the file holds them; roleEntries: the role lists' entries.
    ShownSettings FormShow(const QStringList &roleEntries) const;
    // The entry that equals the binding without regard to case; -1 when none does (or it is empty).
    static int roleIndexOf(const QStringList &entries, const QString &binding);

    // Pauses, delay, the word mark and whether it is told to a screen reader.
    void BitBtn4Click(int delay2, bool markWords = true, bool announceWords = false);
    void BitBtn1Click(int exportIndex, bool exportPlain = false); // export format and its markup
    void BitBtn3Click(const HotKeyFlags &keys);  // hot keys, effective at once
    void BitBtn5Click();                         // announcement marks
    void BitBtn6Click(const QStringList &roles); // the six role lists' texts

    static QString savedText();

private:
    IniFile m_file;
    SettingsEngine m_engine;
};

} // namespace velmora
