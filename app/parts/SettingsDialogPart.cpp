/*
 * Puts the settings dialog between the stored tables and the running program. The constructor
 * makes the stores and the table models over them; the dialog itself is built by the first call
 * that needs it and reused afterwards. What is changed there reaches the reading, the export, the
 * hot keys and the hourly announcements through the callbacks collected in dialog().
 */
#include "app/parts/SettingsDialogPart.h"

#include "app/parts/ExportPart.h"
#include "app/parts/ReadingPart.h"
#include "app/ui/StartupSteps.h"
#include "app/ui/MainWindow.h"
#include "dialogs/AnnouncementTable.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/TFdelaytime.h"
#include "timeservices/TellTimeMirror.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/SpeechMarkup.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

namespace velmora {

// The announcement grid's view of telltime.
class TellTimeSource final : public AnnouncementSource {
public:
    explicit TellTimeSource(TDM &dm)
        : m_store(dm)
    {
    }
    QList<AnnouncementRow> rows() override
    {
        // Read from the store on each call, with no copy kept here. The fields are filled by
        // position, so their order must match AnnouncementRow.
        QList<AnnouncementRow> rows;
        for (const TellTimeRecord &r : m_store.tellTimes())
            rows.append({r.id, r.stime, r.text, r.vocarn, r.isPlay});
        return rows;
    }
    // Changes the stored row only; the hidden announcement table follows when refillAnnouncements
    // runs.
    bool setPlay(int id, bool isPlay) override { return m_store.setTellTimePlay(id, isPlay); }

private:
    TellTimeStore m_store;
};

SettingsDialogPart::~SettingsDialogPart()
{
    // The windows go before the models they show.
    m_dialog.reset();
}

SettingsDialogPart::SettingsDialogPart(AppContext &context, const SettingsView &view, ReadingPart &reading, ExportPart &exporter,
                                       TellTimeMirror &announcements, HotKeyCommands &hotKeys)
    : m_context(context)
    , m_reading(reading)
    , m_export(exporter)
    , m_announcements(announcements)
    , m_hotKeys(hotKeys)
{
    // The stores come first because the models are built on them. The members are declared in the
    // same order, so the models are also destroyed before their stores.
    m_pauses = std::make_unique<PauseStore>(context.dm);
    m_tellTimes = std::make_unique<TellTimeSource>(context.dm);
    m_pauseModel = std::make_unique<PauseTableModel>(*m_pauses);
    m_announcementModel = std::make_unique<AnnouncementTableModel>(*m_tellTimes);
    QWidget *window = context.window.widget();
    QObject::connect(view.sb_delay, &QToolButton::clicked, window, [this] { sb_delayClick(); });
    QObject::connect(view.N40, &QAction::triggered, window, [this] { N40Click(); });
}

TFdelaytime &SettingsDialogPart::dialog()
{
    if (m_dialog)
        return *m_dialog;
    // The callbacks outlive this call. Captured through this reference they refer to the
    // AppContext itself, not to a local, so it must live as long as the dialog.
    AppContext &context = m_context;

    SettingsEngine engine;
    engine.setDelaySymbolMs = [&context](int ms) { context.markup.setDelaySymbolMs(ms); };
    engine.reloadPauseTable = [this] { m_reading.loadPauseTable(); };
    engine.setMarkWords = [this](bool on) { m_reading.setMarkWords(on); };
    engine.setAnnounceWords = [this](bool on) { m_reading.setAnnounceWords(on); };
    engine.setExportFormat = [this](int index) { m_export.setFormatIndex(index); };
    engine.refillAnnouncements = [this] {
        QList<TellTimeRecord> records;
        // Taken from the grid's model, and turned back by position into the records that
        // TellTimeSource::rows() unpacked.
        for (const AnnouncementRow &r : m_announcementModel->rows())
            records.append({r.id, r.stime, r.text, r.vocarn, r.isPlay});
        m_announcements.fill(records);
    };
    engine.applyHotKeys = [this](const HotKeyFlags &keys) { m_hotKeys.registerKeys(keys); };
    engine.applyRoleBindings = [this, &context](const QStringList &bindings) {
        // The markup takes the bindings first; the captions it returns then go to the role items.
        m_reading.showRoleCaptions(context.markup.applyRoleBindings(bindings));
    };

    // The role lists keep the voice list's entries of this moment.
    const QStringList entries = m_reading.service().voiceLabels();
    // If the construction throws, m_dialog stays empty and the next call builds it anew.
    m_dialog = std::make_unique<TFdelaytime>(*m_pauseModel, *m_announcementModel, entries, context.settingsFile,
                                             std::move(engine));
    return *m_dialog;
}

void SettingsDialogPart::showDialog() { dialog().open(); }

} // namespace velmora
