/*
 * Links the draft store, the grid in the main window and the draft dialog. The grid is filled from
 * the store at the start and again when the dialog reports changes. The menu item, a double click
 * and the keys all end in N43Click, which takes the selected draft's body from the grid and hands
 * it to the document commands. The check box shows or hides the grid and keeps that choice in the
 * settings.
 */
#include "app/parts/DraftsPart.h"

#include "app/ui/MainWindow.h"
#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "documents/drafts/DraftStore.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "documents/drafts/ui/TFadddraft.h"
#include "documents/files/DocumentCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/ui/TFinsertrate.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace velmora {

namespace {

// Enter and Space in the grid open the selected draft.
class OpenKeys final : public QObject {
public:
    OpenKeys(QObject *parent, std::function<void()> open)
        : QObject(parent)
        , m_open(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                m_open();
                // The key is used up, so the grid does not also act on it. Other events take the
                // normal way.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

DraftsPart::~DraftsPart() = default;

DraftsPart::DraftsPart(AppContext &context, const DraftsView &view, DocumentCommands &documents,
                       TFinsertrate &rateWindow)
    : m_context(context)
    , m_view(view)
    , m_documents(documents)
    , m_rateWindow(rateWindow)
{
    QWidget *window = context.window.widget();
    const DraftsView &c = m_view;
    m_store = std::make_unique<DraftStore>(context.dm);
    QObject::connect(c.N42, &QAction::triggered, window, guarded([this] { N42Click(); }));
    QObject::connect(c.N43, &QAction::triggered, window, guarded([this] { N43Click(); }));
    QObject::connect(c.SGrid1, &QAbstractItemView::doubleClicked, window, guarded([this] { N43Click(); }));
    // The filter is a child of the grid and is destroyed with it.
    c.SGrid1->installEventFilter(new OpenKeys(c.SGrid1, guarded([this] { N43Click(); })));
    // Every change of the box, also by a screen reader's toggle action, which is no click.
    QObject::connect(c.chk_showgrid, &QCheckBox::toggled, window, guarded([this] { chk_showgridClick(); }));
}

TFadddraft &DraftsPart::dialog()
{
    // Made on first use and then kept, so later calls get the same window with its state. The
    // services refer to m_store and the context, which must outlive it.
    if (!m_dialog) {
        AppContext &context = m_context;
        m_dialog = std::make_unique<TFadddraft>(DraftDialogServices{*m_store, context.fileDialogs, context.markup,
                                                                    m_rateWindow, context.settingsFile},
                                                context.window.widget());
    }
    return *m_dialog;
}

void DraftsPart::applySettings(AppContext &context)
{
    // Set directly, because setChecked emits toggled only when the state changes: if the box
    // already has the stored value, chk_showgridClick does not run and the grid would keep its old
    // visibility.
    m_view.SGrid1->setVisible(context.startup.showGrid);
    m_view.chk_showgrid->setChecked(context.startup.showGrid);
}

void DraftsPart::fillLists(AppContext &context)
{
    (void)context;
    runCommand([this] { FillDraftGrid(); });
}

void DraftsPart::FillDraftGrid() { fillDraftGrid(m_view.SGrid1, m_store->draftsByOrder()); }

void DraftsPart::N42Click()
{
    TFadddraft &list = dialog();
    // The dialog is reused, so without this a change made in an earlier visit would refill the
    // grid again. exec returns only when the dialog is closed, and the flag then speaks for this
    // visit alone.
    list.setDraftsChanged(false);
    list.exec();
    if (list.draftsChanged())
        FillDraftGrid();
}

void DraftsPart::N43Click()
{
    const DraftsView &c = m_view;
    const std::optional<QString> body = selectedDraftBody(c.SGrid1);
    // With no draft selected nothing is opened, and the current text stays.
    if (!body)
        return;
    // The save question and the replacing are the document commands', which stop when the text
    // the user wanted saved was not.
    m_documents.openDraft(*body);
}

void DraftsPart::chk_showgridClick()
{
    const DraftsView &c = m_view;
    const bool show = c.chk_showgrid->isChecked();
    // The start-up setting of the box from the stored value writes nothing.
    if (m_context.settings().showGrid() != show)
        m_context.settings().setShowGrid(show);
    // Done even when nothing was stored, so the grid follows the box in either case.
    c.SGrid1->setVisible(show);
}

} // namespace velmora
