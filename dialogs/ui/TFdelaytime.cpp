/*
 * Runs the settings dialog: it builds the pages, loads them at each showing and passes the
 * controls' values to SystemSettingsCommands when a save button is pressed. The two grids work on
 * models that the caller owns and that must outlive the dialog, while the other pages hold unsaved
 * values in their controls until saved. The announcement refill makes a detour: the commands call
 * back into the dialog, which renews its hidden mirror and then calls the caller's own hook. The
 * pages must be built before wire() and before the first refill, since both use the pointers the
 * builders store.
 */
#include "dialogs/ui/TFdelaytime.h"

#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "dialogs/AnnouncementTable.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/DialogControls.h"
#include "dialogs/ui/TFaddbiaodian.h"
#include "reading/speech/AudioFormats.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace dialogs;

// The caller's refill hook is moved out of engine in the initialiser list, before the body puts
// the dialog's own function in its place.
TFdelaytime::TFdelaytime(PauseTableModel &pauses, AnnouncementTableModel &announcements,
                         const QStringList &roleEntries, IniFile settingsFile, SettingsEngine engine, QWidget *parent)
    : QDialog(parent, kToolDialogFlags)
    , m_pauses(pauses)
    , m_announcements(announcements)
    , m_outerRefill(std::move(engine.refillAnnouncements))
{
    setObjectName(QStringLiteral("Fdelaytime"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAccessibleName(windowTitle());

    // BitBtn5 thus goes from the commands to fillAnnouncementMirror and from there to
    // m_outerRefill. Capturing this is sound because the commands that hold the function belong to
    // the dialog. It must be set before engine is moved away in the next line.
    engine.refillAnnouncements = [this] { fillAnnouncementMirror(); };
    m_commands = std::make_unique<SystemSettingsCommands>(std::move(settingsFile), std::move(engine));

    DelayTimeControls &c = m_ui;
    c.PageControl1 = named(new QTabWidget(this), "PageControl1");
    c.PageControl1->addTab(buildPausePage(c.PageControl1, c), QStringLiteral("停顿及延时设置"));
    c.PageControl1->addTab(buildExportPage(c.PageControl1, c), QStringLiteral("导出音频格式"));
    c.PageControl1->addTab(buildHotKeyPage(c.PageControl1, c), QStringLiteral("快捷键设置"));
    c.PageControl1->addTab(buildAnnouncementPage(c.PageControl1, c), QStringLiteral("整点报时"));
    c.PageControl1->addTab(buildRolePage(c.PageControl1, c, roleEntries), QStringLiteral("朗读角色设置"));
    c.PageControl1->setCurrentIndex(0);
    // Every tab's caption whole, side by side: the dialog is as wide as the five need, and never
    // narrower than its designed width.
    c.PageControl1->setUsesScrollButtons(false);
    // Without scroll buttons and shortened captions the tab bar's size hint covers all five
    // captions; the fixed width below is computed from it.
    c.PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(c.PageControl1);
    const QString close = QStringLiteral("关闭");
    c.btn_close = named(new QPushButton(close, this), "btn_close", close);
    c.btn_close->setAutoDefault(false);
    auto *closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(4, 4, 4, 4);
    closeRow->addStretch(1);
    closeRow->addWidget(c.btn_close);
    layout->addLayout(closeRow);
    // The pages keep their designed height; the close button's row comes below them.
    setFixedSize(std::max(454, c.PageControl1->tabBar()->sizeHint().width() + 4),
                 346 + c.btn_close->sizeHint().height() + 8);

    // The model comes first: a header without a model has no columns, and widths set on it would
    // be lost.
    c.DBGridEh2->setModel(&m_pauses);
    // In the order of PauseTableModel::Column: name, symbol, delay, pause; together 209 pixels.
    const int pauseWidths[] = {88, 31, 55, 35};
    for (int i = 0; i < 4; ++i)
        c.DBGridEh2->setColumnWidth(i, pauseWidths[i]);
    c.DBGridEh1->setModel(&m_announcements);
    const int tellWidths[] = {28, 68, 250, 60};
    for (int i = 0; i < 4; ++i)
        c.DBGridEh1->setColumnWidth(i, tellWidths[i]);

    // Created once and reused by N1Click, so the window keeps its edits between openings.
    m_add = new TFaddbiaodian(m_pauses, this);
    wire();
    centreOnScreen(this);
    // Creation fills the mirror once, so the announcement has its table from the start.
    fillAnnouncementMirror();
}

TFdelaytime::~TFdelaytime() = default;

void TFdelaytime::wire()
{
    DelayTimeControls &c = m_ui;
    connect(c.BitBtn4, &QPushButton::clicked, this, &TFdelaytime::BitBtn4Click);
    connect(c.BitBtn1, &QPushButton::clicked, this, &TFdelaytime::BitBtn1Click);
    connect(c.BitBtn2, &QPushButton::clicked, this, &TFdelaytime::BitBtn2Click);
    connect(c.BitBtn3, &QPushButton::clicked, this, &TFdelaytime::BitBtn3Click);
    connect(c.BitBtn5, &QPushButton::clicked, this, &TFdelaytime::BitBtn5Click);
    connect(c.BitBtn6, &QPushButton::clicked, this, &TFdelaytime::BitBtn6Click);
    // The close button takes the same way out as Escape, so both leave unsaved values unwritten.
    connect(c.btn_close, &QPushButton::clicked, this, &TFdelaytime::reject);
    connect(c.N1, &QAction::triggered, this, &TFdelaytime::N1Click);
    connect(c.D1, &QAction::triggered, this, &TFdelaytime::D1Click);
    // A scroll area reports the position relative to its viewport, not to the whole view with its
    // header, so the viewport has to do the mapping.
    connect(c.DBGridEh2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_ui.PopupMenu1->popup(m_ui.DBGridEh2->viewport()->mapToGlobal(at)); });
    c.DBGridEh1->installEventFilter(this);
    c.DBGridEh2->installEventFilter(this);
}

// Replaces QDialog::open, which would make the dialog window-modal. If the dialog is already
// visible, show() causes no new show event, so FormShow does not run and unsaved values stay; the
// dialog only comes to the front.
void TFdelaytime::open()
{
    show();
    raise();
    activateWindow();
}

// FormShow runs before the base class handles the event, so the pages are filled when the dialog
// appears.
void TFdelaytime::showEvent(QShowEvent *event)
{
    // Coming back from being minimised is no new showing.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFdelaytime::FormShow()
{
    // Each showing starts on the page tabs, whatever control had the keyboard when it was closed:
    // from there the arrows reach every page and Tab each page's controls.
    m_ui.PageControl1->setFocus(Qt::OtherFocusReason);
    // The grids show the tables as they are now (a table that cannot be read says so here, when the
    // user asks for it, rather than at every start).
    m_pauses.reload();
    m_announcements.reload();
    runCommand([this] {
        // The entries are read back from the first role list, as all six were filled alike. The
        // indexes that come back therefore fit every list; with no entries each role gets -1.
        QStringList entries;
        const QComboBox *first = m_ui.comb_reader.value(0);
        for (int i = 0; first && i < first->count(); ++i)
            entries.append(first->itemText(i));
        const ShownSettings shown = m_commands->FormShow(entries);
        m_ui.S_delay2->setValue(shown.delay2);
        m_ui.chkMarkWords->setChecked(shown.markWords);
        m_ui.chkAnnounceWords->setChecked(shown.announceWords);
        // An index of -1, for a stored format out of range, clears the selection.
        m_ui.ComboBox1->setCurrentIndex(shown.exportIndex);
        m_ui.chkExportPlain->setChecked(shown.exportPlain);
        m_ui.chkf5->setChecked(shown.hotKeys.f5);
        m_ui.chkf7->setChecked(shown.hotKeys.f7);
        m_ui.chkf9->setChecked(shown.hotKeys.f9);
        m_ui.chkf11->setChecked(shown.hotKeys.f11);
        m_ui.chkf12->setChecked(shown.hotKeys.f12);
        // A role without an index also falls back to -1, an empty selection, rather than keeping
        // the choice of the last showing.
        for (int i = 0; i < m_ui.comb_reader.size(); ++i)
            m_ui.comb_reader.at(i)->setCurrentIndex(shown.roleIndexes.value(i, -1));
    });
}

void TFdelaytime::BitBtn4Click()
{
    runCommand([this] { m_commands->BitBtn4Click(m_ui.S_delay2->value(), m_ui.chkMarkWords->isChecked(),
                                                       m_ui.chkAnnounceWords->isChecked()); });
}

void TFdelaytime::BitBtn1Click()
{
    runCommand([this] { m_commands->BitBtn1Click(m_ui.ComboBox1->currentIndex(), m_ui.chkExportPlain->isChecked()); });
}

// Changes only the box; the default is neither stored nor used until BitBtn1 is pressed.
void TFdelaytime::BitBtn2Click() { m_ui.ComboBox1->setCurrentIndex(kDefaultAudioFormatIndex); }

void TFdelaytime::BitBtn3Click()
{
    // Filled by position, in the order f5, f7, f9, f11 that SystemSettingsCommands::FormShow uses
    // too; f12 is set by name.
    HotKeyFlags keys{m_ui.chkf5->isChecked(), m_ui.chkf7->isChecked(), m_ui.chkf9->isChecked(),
                     m_ui.chkf11->isChecked()};
    keys.f12 = m_ui.chkf12->isChecked();
    runCommand([&] { m_commands->BitBtn3Click(keys); });
}

void TFdelaytime::BitBtn5Click()
{
    runCommand([this] { m_commands->BitBtn5Click(); });
}

void TFdelaytime::BitBtn6Click()
{
    QStringList roles;
    // A list without a selection gives an empty text but still takes its place, so the later roles
    // do not move up. Once saved, the empty binding comes back from roleIndexOf as -1 and is shown
    // as no selection again.
    for (const QComboBox *list : std::as_const(m_ui.comb_reader))
        roles.append(list->currentIndex() >= 0 ? list->currentText() : QString());
    runCommand([&] { m_commands->BitBtn6Click(roles); });
}

void TFdelaytime::N1Click()
{
    m_add->show();
    m_add->raise();
    m_add->activateWindow();
}

// Deletes the current row after a confirmation. The table changes at once, without a save button;
// reading follows when BitBtn4 reloads the pause table.
void TFdelaytime::D1Click()
{
    const int row = m_ui.DBGridEh2->currentIndex().row();
    // Without a current cell the row is -1, and nothing is asked or deleted.
    if (row < 0 || row >= m_pauses.rowCount())
        return;
    if (AskYesNo(QStringLiteral("真的要删除这条记录？")))
        m_pauses.deleteRow(row);
}

void TFdelaytime::fillAnnouncementMirror()
{
    m_announcements.reload();
    // The old cells are an input of announcementMirror, so they must be read before the grid is
    // cleared; after clearContents each would be an empty text.
    const QList<QStringList> cells = announcementMirror(m_announcements.rows(), mirrorCells());
    QTableWidget *grid = m_ui.sgrid3;
    grid->clearContents();
    grid->setRowCount(int(cells.size()));
    for (int r = 0; r < cells.size(); ++r) {
        for (int col = 0; col < cells.at(r).size(); ++col)
            grid->setItem(r, col, new QTableWidgetItem(cells.at(r).at(col)));
    }
    // Comes last, so that the caller's hook finds the mirror complete. The constructor runs this
    // method too, so the hook is first called before the caller has the finished dialog in hand.
    if (m_outerRefill)
        m_outerRefill();
}

// A cell without an item counts as an empty text, so each row has as many entries as the grid has
// columns.
QList<QStringList> TFdelaytime::mirrorCells() const
{
    QList<QStringList> cells;
    const QTableWidget *grid = m_ui.sgrid3;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int col = 0; col < grid->columnCount(); ++col) {
            const QTableWidgetItem *item = grid->item(r, col);
            row.append(item ? item->text() : QString());
        }
        cells.append(row);
    }
    return cells;
}

bool TFdelaytime::eventFilter(QObject *watched, QEvent *event)
{
    // Last-row guard: Down on the last row stays there instead of opening an empty new row.
    if (event->type() == QEvent::KeyPress && (watched == m_ui.DBGridEh1 || watched == m_ui.DBGridEh2)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *view = static_cast<QTableView *>(watched);
        // With 10 rows, Down on row 9 is swallowed and on row 8 passed on. In an empty table the
        // current row is -1 and the count less one is -1 too, so Down is swallowed there as well.
        if (key->key() == Qt::Key_Down && view->model()
            && view->currentIndex().row() == view->model()->rowCount() - 1)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora
