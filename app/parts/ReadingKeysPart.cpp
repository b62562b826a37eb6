#include "app/parts/ReadingKeysPart.h"

#include "app/ui/EditorAdapter.h"

#include "app/ui/AnnouncementLabel.h"
#include "core/CommandGuard.h"
#include "reading/engine/ReadingAnnouncer.h"
#include "reading/engine/ReadingService.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

#include <utility>
#include <vector>

namespace velmora {

namespace {

// Escape in the editor stops what is read (and only then: otherwise the key is the editor's), and
// the items that start a reading are enabled exactly when their tool buttons are. The buttons
// coming back also tell the announcer of a stop between two passes of a cycle, whichever command
// stopped it (a tool button, a key, a hot key).
class ReadingKeys final : public QObject {
public:
    ReadingKeys(const ReadingMenuView &view, ReadingService &reading, ReadingAnnouncer &announcer,
                QPlainTextEdit *editor)
        : m_view(view)
        , m_editor(editor)
        , m_reading(reading)
        , m_announcer(announcer)
    {
        editor->installEventFilter(this);
        m_followers = {{view.R_play, view.SB_play}, {view.R_bookmark, view.SB_play}, {view.R_cycleRange, view.SB_repeat}};
        for (const auto &[item, button] : m_followers) {
            button->installEventFilter(this);
            item->setEnabled(button->isEnabled());
        }
    }

    bool reading() const { return m_reading.busy() || m_reading.commands().cycleArmed(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && reading()) {
                m_view.R_stop->trigger();
                return true;
            }
        }
        if (event->type() == QEvent::EnabledChange) {
            for (const auto &[item, button] : m_followers) {
                if (watched == button)
                    item->setEnabled(button->isEnabled());
            }
            // Once the command that gave the buttons back has ended: Stop gives them back before it
            // ends the cycle.
            if (watched == m_view.SB_play && m_view.SB_play->isEnabled())
                QMetaObject::invokeMethod(&m_announcer, &ReadingAnnouncer::stopAsked, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ReadingMenuView m_view;
    QPlainTextEdit *m_editor;
    ReadingService &m_reading;
    ReadingAnnouncer &m_announcer;
    std::vector<std::pair<QAction *, QToolButton *>> m_followers;
};

} // namespace

ReadingKeysPart::~ReadingKeysPart() = default;

ReadingKeysPart::ReadingKeysPart(const ReadingMenuView &view, ReadingService &reading, EditorAdapter &editor)
    : m_view(view)
    , m_announcer(std::make_unique<ReadingAnnouncer>(reading))
    , m_keys(std::make_unique<ReadingKeys>(view, reading, *m_announcer, editor.widget()))
{
    ReadingService *r = &reading;
    ReadingCommands *commands = &reading.commands();
    const auto onItem = [](QAction *item, std::function<void()> command) {
        QObject::connect(item, &QAction::triggered, item, guarded(std::move(command)));
    };
    // The items run what the tool buttons and the editor's menu run; F7 and F9 stop first, as the
    // global hot keys of the same keys do.
    onItem(view.R_play, [commands] { commands->ToolButton9Click(); });
    onItem(view.R_top, [r] { r->readFromTop(); });
    onItem(view.R_bookmark, [commands] { commands->N41Click(); });
    onItem(view.R_line, [commands] { commands->L1Click(); });
    onItem(view.R_selection, [commands] { commands->N2Click(); });
    onItem(view.R_cycleRange, [commands] { commands->ToolButton13Click(); });
    onItem(view.R_cycleAll, [r] { r->cycleAll(); });
    onItem(view.R_mark, [commands] { commands->N3Click(); });
    onItem(view.R_stop, [commands] { commands->SB_stopClick(); });

    ReadingAnnouncer *announcer = m_announcer.get();
    AnnouncementLabel *status = view.StatusReading;
    QObject::connect(announcer, &ReadingAnnouncer::announced, status, &AnnouncementLabel::announce);
}

} // namespace velmora
