#pragma once
// The settings dialog in the program: made once, when first shown, with the voice list's entries;
// shown by "系统设置" (tool button and menu), and wired to the reading engine, the export format
// list and the hidden announcement table.

#include "app/parts/AppPart.h"
#include "app/ui/views/SettingsView.h"
#include "timeservices/TellTimeStore.h"

#include <QList>

#include <functional>
#include <memory>

namespace velmora {

class AnnouncementTableModel;
class ExportPart;
class HotKeyCommands;
class PauseStore;
class PauseTableModel;
class ReadingPart;
class TFdelaytime;
class TellTimeMirror;
class TellTimeSource;

class SettingsDialogPart final : public AppPart {
public:
    // reading: the voice list of the role lists, the pause table; announcements: the hidden table
    // that the hourly announcement reads, refilled from telltime (ordered by time) when the
    // announcement page is saved.
    // exporter: the WAV format chosen on the dialog.
    // hotKeys: registers the keys that the hot-key page saves.
    // view: "系统设置" of the tool bar and of the menu.
    SettingsDialogPart(AppContext &context, const SettingsView &view, ReadingPart &reading, ExportPart &exporter,
                       TellTimeMirror &announcements, HotKeyCommands &hotKeys);
    ~SettingsDialogPart() override;

    // Made on first need: a program that is only opened keeps no hidden dialog in memory.
    TFdelaytime &dialog();
    void showDialog();
    void sb_delayClick() { showDialog(); }
    void N40Click() { showDialog(); }

private:
    AppContext &m_context;
    ReadingPart &m_reading;
    ExportPart &m_export;
    TellTimeMirror &m_announcements;
    HotKeyCommands &m_hotKeys;
    std::unique_ptr<PauseStore> m_pauses;
    std::unique_ptr<TellTimeSource> m_tellTimes;
    std::unique_ptr<PauseTableModel> m_pauseModel;
    std::unique_ptr<AnnouncementTableModel> m_announcementModel;
    std::unique_ptr<TFdelaytime> m_dialog;
};

} // namespace velmora
