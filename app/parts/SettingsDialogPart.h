#pragma once
// The settings dialog in the program: made once after the main window with the voice list's
// entries, shown by "系统设置" (tool button and menu), and wired to the reading engine, the export
// format list and the hidden announcement table.

#include "app/parts/AppPart.h"
#include "timeservices/TellTimeStore.h"

#include <QList>

#include <functional>
#include <memory>

namespace velmora {

class AnnouncementTableModel;
class PauseStore;
class PauseTableModel;
class TFdelaytime;
class TellTimeSource;

class SettingsDialogPart final : public AppPart {
public:
    SettingsDialogPart();
    ~SettingsDialogPart() override;

    void create(AppContext &context) override;
    void shown(AppContext &context) override;

    // The hidden announcement table that the hourly announcement reads, refilled from telltime
    // (ordered by time) when the dialog is made and when its announcement page is saved. The
    // announcement's part sets it; until then nothing listens.
    std::function<void(const QList<TellTimeRecord> &records)> refillAnnouncements;

    // Made on first need (at the latest right after the main window was first painted).
    TFdelaytime &dialog();
    void showDialog();

private:
    AppContext *m_context = nullptr;
    std::unique_ptr<PauseStore> m_pauses;
    std::unique_ptr<TellTimeSource> m_tellTimes;
    std::unique_ptr<PauseTableModel> m_pauseModel;
    std::unique_ptr<AnnouncementTableModel> m_announcementModel;
    std::unique_ptr<TFdelaytime> m_dialog;
};

} // namespace velmora
