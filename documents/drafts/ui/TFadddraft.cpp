/*
 * Edits the draft table in two ways: title and order number in the grid, through the SQL table
 * model, and the body in the text box, written by btn_saveClick() through the store. Changes
 * through the store are followed by refresh(), which selects the table again and finds the wanted
 * row by its id. m_unsaved marks typed text and m_loadedId the draft it belongs to, while
 * m_loading keeps text set by the dialog from counting as typing. Saving writes to the grid's
 * current row, so eventFilter() asks about unsaved text before a click or key can move that row.
 */
#include "documents/drafts/ui/TFadddraft.h"

#include "core/CommandGuard.h"
#include "core/DesktopServices.h"
#include "core/FunctionUnit.h"
#include "documents/drafts/DraftStore.h"
#include "documents/files/TextDecoding.h"
#include "documents/ui/FindStrip.h"
#include "documents/ui/KeyboardLeave.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/ui/MarkupInsertCommands.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A row the database refuses is reported with the platform's error and left as it was.
class PostingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class writes the value first. An error with the model still dirty means the write
    // was refused; the error alone is not enough, as it may be left from an earlier statement. The
    // text is copied before the revert, so the message tells of the refused write and appears over
    // the restored row.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        auto *table = qobject_cast<QSqlTableModel *>(model);
        if (table && table->lastError().isValid() && table->isDirty()) {
            const QString text = table->lastError().text();
            table->revertAll();
            showStandardError(text);
        }
    }
};

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Screen readers get the caption without the key's mark: "&S.保存稿件" is read as "S.保存稿件".
    b->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// Keys that can change the current row, so that eventFilter() has to ask about unsaved text before
// the grid sees them. Left and Right stay in the row and need no question.
bool movesBetweenRows(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// m_model is made from m_services, so m_services has to be declared ahead of it in the class.
TFadddraft::TFadddraft(DraftDialogServices services, QWidget *parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_model(m_services.store.makeTableModel(this))
{
    setObjectName(QStringLiteral("Fadddraft"));
    setWindowTitle(QStringLiteral("文稿列表编辑"));
    resize(890, 609);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("直接修改或点右键删除"));
    m_grid->setToolTip(QStringLiteral("直接修改或点右键删除"));
    m_grid->setModel(m_model);
    // A view does not take ownership of its delegate, hence the grid as its parent.
    m_grid->setItemDelegate(new PostingDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    // Columns are looked up by field name, since the model has them in the table's own order. The
    // body column is hidden but stays in the model, where currentBody() reads it.
    const QSqlRecord fields = m_model->record();
    m_grid->setColumnWidth(fields.indexOf(QStringLiteral("id")), 37);
    m_grid->setColumnWidth(fields.indexOf(QStringLiteral("name")), 425);
    m_grid->setColumnWidth(fields.indexOf(QStringLiteral("orderno")), 49);
    m_grid->setColumnHidden(fields.indexOf(QStringLiteral("memory")), true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridMenu = new QMenu(this);
    QAction *remove = m_gridMenu->addAction(QStringLiteral("删除记录"));
    remove->setObjectName(QStringLiteral("N1"));
    connect(remove, &QAction::triggered, this, guarded([this] { N1Click(); }));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });

    auto *titleLabel = new QLabel(QStringLiteral("主题"), this);
    m_title = new QLineEdit(QStringLiteral("主题内容"), this);
    m_title->setObjectName(QStringLiteral("Edit1"));
    m_title->setAccessibleName(QStringLiteral("主题"));
    titleLabel->setBuddy(m_title);
    m_add = button(this, "BitBtn1", QStringLiteral("&A.增加记录"));
    m_save = button(this, "btn_save", QStringLiteral("&S.保存稿件"), QStringLiteral("保存当前文件"));
    m_save->setEnabled(false);
    m_import = button(this, "btn_open1", QStringLiteral("导入文件"));
    m_close = button(this, "Btn_close", QStringLiteral("退        出"), QStringLiteral("关闭"));
    connect(m_add, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(m_save, &QPushButton::clicked, this, guarded([this] { btn_saveClick(); }));
    connect(m_import, &QPushButton::clicked, this, guarded([this] { btn_open1Click(); }));
    connect(m_close, &QPushButton::clicked, this, &TFadddraft::reject);

    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("Memo1"));
    m_body->setAccessibleName(QStringLiteral("播音内容"));
    letCtrlTabLeave(m_body); // Tab types a tab character
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bodyFont = m_body->font();
    bodyFont.setPixelSize(16);
    m_body->setFont(bodyFont);
    m_find = new FindStrip(m_body, this);
    // Made before buildBodyMenu(), whose menu commands hold the raw pointer. Replacing m_inserts
    // later would leave them pointing at a deleted object.
    m_inserts = std::make_unique<MarkupInsertCommands>(m_body, m_services.rateWindow);
    buildBodyMenu();

    auto *side = new QVBoxLayout;
    side->addWidget(titleLabel);
    side->addWidget(m_title);
    for (QPushButton *b : {m_add, m_save, m_import, m_close})
        side->addWidget(b);
    side->addWidget(m_find);
    side->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addWidget(m_body, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);

    // Every change of the current record or of the data counts as a change of the drafts.
    const auto changed = [this] { m_draftsChanged = true; };
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, changed);
    connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    // The row to return to is noted by id, because a reset clears the current cell and may change
    // the row numbers. An id forced by refresh() goes before the one now current.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keepId = m_forcedId >= 0 ? m_forcedId : currentId(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, changed] {
        changed();
        if (m_keepId >= 0)
            selectDraft(m_keepId);
    });
    connect(m_grid, &QTableView::clicked, this, guarded([this] { DBGridEh2CellClick(); }));
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
    // Both are watched because key events go to the grid itself and mouse presses to its viewport.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
}

TFadddraft::~TFadddraft() = default;

void TFadddraft::buildBodyMenu()
{
    m_body->setContextMenuPolicy(Qt::CustomContextMenu);
    m_bodyMenu = new QMenu(this);
    // Adds one entry and runs its command through guarded(); the action is returned so that the
    // caller can name it or keep it.
    const auto item = [this](QMenu *menu, const QString &caption, std::function<void()> command) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, guarded(std::move(command)));
        return a;
    };
    QPlainTextEdit *body = m_body;
    item(m_bodyMenu, QStringLiteral("复制(C)  CTRL+C"), [body] { body->copy(); });
    item(m_bodyMenu, QStringLiteral("粘贴(V) CTRL+V"), [body] { body->paste(); });
    item(m_bodyMenu, QStringLiteral("剪切 (&X)  Ctrl+X"), [body] { body->cut(); });
    item(m_bodyMenu, QStringLiteral("删除 (&D)  Ctrl+D"), [body] { body->textCursor().removeSelectedText(); });
    item(m_bodyMenu, QStringLiteral("撤销 (&Z)  Ctrl+Z"), [body] { body->undo(); });
    item(m_bodyMenu, QStringLiteral("全选(A) CTRL+A"), [body] { body->selectAll(); });
    m_bodyMenu->addSeparator();
    MarkupInsertCommands *inserts = m_inserts.get();
    item(m_bodyMenu, QStringLiteral("插入延时符号"), [inserts] { inserts->Y1Click(); })
        ->setObjectName(QStringLiteral("Y1"));
    QMenu *roles = m_bodyMenu->addMenu(QStringLiteral("插入朗读角角"));
    // Role n is kept at index n - 1 of m_roleItems. The captions given here stand until
    // showEvent() puts those from the settings in their place.
    for (int role = 1; role <= 6; ++role) {
        QAction *a = item(roles, QStringLiteral("[角色%1]").arg(role), [inserts, role] { inserts->NreaderClick(role); });
        a->setObjectName(QStringLiteral("Nreader%1").arg(role));
        m_roleItems.append(a);
    }
    item(m_bodyMenu, QStringLiteral("插入语速"), [inserts] { inserts->N46Click(); })->setObjectName(QStringLiteral("N46"));
    connect(m_body, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_bodyMenu->popup(m_body->viewport()->mapToGlobal(at)); });
}

bool TFadddraft::hasDrafts() const { return m_model->rowCount() > 0; }

// Answers -1 when no row is current, which btn_saveClick() takes as a request for a new draft.
int TFadddraft::currentId() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return -1;
    return m_model->record(current.row()).value(QStringLiteral("id")).toInt();
}

QString TFadddraft::currentBody() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return {};
    const QVariant memory = m_model->record(current.row()).value(QStringLiteral("memory"));
    return memory.isNull() ? QString() : memory.toString();
}

// Looks for the id from the top and falls back to the first row when it is not found, so -1 serves
// as a way to ask for the first draft.
void TFadddraft::selectDraft(int id)
{
    const int idColumn = m_model->record().indexOf(QStringLiteral("id"));
    const int nameColumn = m_model->record().indexOf(QStringLiteral("name"));
    for (int row = 0;; ++row) {
        // The SQL model may load its rows in portions. More are fetched before the search gives
        // up, or a draft beyond the first portion would seem to be missing.
        while (row >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        if (row >= m_model->rowCount())
            break;
        if (m_model->index(row, idColumn).data().toInt() == id) {
            m_grid->setCurrentIndex(m_model->index(row, nameColumn));
            return;
        }
    }
    if (hasDrafts())
        m_grid->setCurrentIndex(m_model->index(0, nameColumn));
}

void TFadddraft::refresh(int keepId)
{
    // m_forcedId counts only while select() resets the model, when the constructor's handlers read
    // it. It is cleared before the error is thrown, so a failed refresh does not steer a later
    // one. With -1 the current draft is kept.
    m_forcedId = keepId;
    const bool selected = m_model->select();
    m_forcedId = -1;
    if (!selected)
        throw DatabaseError(m_model->lastError().text());
}

void TFadddraft::loadBody(const QString &text)
{
    // setPlainText() calls Memo1Change() before it returns. That still enables the save button and
    // clears m_draftsChanged, so callers that want them otherwise set them after this call.
    m_loading = true;
    m_body->setPlainText(text);
    m_loading = false;
    m_unsaved = false;
    // Takes the id from the grid, so the wanted row has to be current before the body is loaded.
    m_loadedId = currentId();
}

void TFadddraft::Memo1Change()
{
    m_save->setEnabled(true);
    m_draftsChanged = false;
    if (!m_loading)
        m_unsaved = true;
}

// True means that the text may be replaced. After Yes the answer depends on m_unsaved, as saving
// refuses a blank body and the user then stays. After No the text remains in the box until the
// caller loads another.
bool TFadddraft::mayLeaveBody()
{
    if (!m_unsaved)
        return true;
    switch (AskYesNoCancel(QStringLiteral("文稿已修改，没有保存，要保存吗？"))) {
    case MessageBoxes::Choice::Yes:
        btn_saveClick();
        return !m_unsaved;
    case MessageBoxes::Choice::No:
        m_unsaved = false;
        return true;
    case MessageBoxes::Choice::Cancel:
        break;
    }
    return false;
}

void TFadddraft::DBGridEh2CellClick()
{
    if (!hasDrafts())
        return;
    // Clicking the row already shown also reads its body again from the table; typed text was
    // asked about at the mouse press.
    loadBody(currentBody());
    m_save->setEnabled(false);
    // Set after loadBody(), which has just cleared it through Memo1Change().
    m_draftsChanged = true;
}

void TFadddraft::DBGridEh2KeyUp()
{
    // Typing kept after the question (or a key that did not move) stays in the body.
    if (!hasDrafts() || (m_unsaved && currentId() == m_loadedId))
        return;
    loadBody(currentBody());
    m_save->setEnabled(false);
}

void TFadddraft::BitBtn1Click()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        ShowInformation(QStringLiteral("请输入主题内容!"));
        m_title->setFocus();
        return;
    }
    // Asked before the new draft is added: a save writes to the current row, which by then would
    // be the new one.
    if (!mayLeaveBody())
        return;
    DraftRecord draft;
    draft.name = title;
    draft.orderNo = 0;
    // The new draft starts with order number 0 and a null body. refresh() makes its row current
    // first, so loadBody() records its id as the one being edited.
    refresh(m_services.store.addDraft(draft));
    loadBody(QString());
    m_draftsChanged = true;
}

void TFadddraft::btn_saveClick()
{
    const QString body = m_body->toPlainText();
    // Blanks matter only to this check; the text is stored untrimmed. Returning here leaves
    // m_unsaved set, by which mayLeaveBody() knows that nothing was saved.
    if (body.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入播音内容!"));
        return;
    }
    int id = currentId();
    // With no current row the text becomes a new draft with an empty title and order number 0.
    if (id < 0) {
        DraftRecord draft;
        draft.memory = body;
        id = m_services.store.addDraft(draft);
    } else {
        m_services.store.setMemory(id, body);
    }
    // The flags change only after the table has been read again, so when the store or refresh()
    // throws, the text still counts as unsaved. The text box itself is not reloaded.
    refresh(id);
    m_unsaved = false;
    m_loadedId = id;
    m_save->setEnabled(false);
    m_draftsChanged = true;
}

void TFadddraft::btn_open1Click()
{
    const QString path =
        m_services.dialogs.getOpenFileName(QStringLiteral("导入文件"), AppDir(), QStringLiteral("文本文件(*.txt)"), nullptr);
    if (path.isEmpty())
        return;
    const DecodedText file = readTextFile(path);
    m_body->clear();
    // Set directly and not through loadBody(), so the imported text counts as typed: it belongs to
    // the current draft and reaches the table only with a save.
    m_body->setPlainText(file.text);
}

void TFadddraft::N1Click()
{
    if (!hasDrafts() || !AskYesNo(QStringLiteral("真的要删除该记录吗？")))
        return;
    // Noted before the delete, because refresh(-1) looks for the deleted id and ends on the first
    // row. Deleting row 1 of 5 then selects the draft that moved up to row 1; deleting row 4 gives
    // min(4, 3), the new last row.
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    m_services.store.deleteDraft(currentId());
    refresh(-1);
    // The body shown is the draft's that is now current, so that a save cannot put the deleted
    // draft's text into another one.
    if (hasDrafts()) {
        m_grid->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1),
                                               m_model->record().indexOf(QStringLiteral("name"))));
    }
    // When the last draft is gone, currentBody() is empty and m_loadedId becomes -1.
    loadBody(currentBody());
    m_save->setEnabled(false);
    m_draftsChanged = true;
}

// True lets the dialog close. m_draftsChanged is set by a save, a click on a row or a change in
// the table and cleared by a change of the body text, so it tells which came last; the question
// appears only when it is clear.
bool TFadddraft::FormCloseQuery()
{
    // 否, which keeps the edits open, is what Enter and Escape answer.
    return m_draftsChanged || AskYesNoDefaultNo(QStringLiteral("文稿已修改，没有保存，要退出吗"));
}

void TFadddraft::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TFadddraft::closeEvent(QCloseEvent *event)
{
    // Only through reject(), which asks once.
    event->ignore();
    // When the answer allows it, QDialog::reject() hides the window, so the ignored event does not
    // hold it open.
    reject();
}

void TFadddraft::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read at each showing, so changed role names appear the next time the dialog opens. The loop
    // stops at the shorter of the two lists, and roles without a name keep their caption.
    runCommand([this] {
        const QStringList captions = m_services.markup.getreader(m_services.settingsFile);
        for (int i = 0; i < m_roleItems.size() && i < captions.size(); ++i)
            m_roleItems.at(i)->setText(captions.at(i));
    });
    // No draft is expected to have the id -1, so this selects the first row.
    if (!m_grid->currentIndex().isValid() && hasDrafts())
        selectDraft(-1);
    m_unsaved = false;
    runCommand([this] { DBGridEh2CellClick(); });
    m_title->setFocus();
}

bool TFadddraft::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress && m_unsaved) {
        // Asked before the click moves the row or reloads the body; staying swallows the click.
        bool leave = false;
        // leave starts as false, so a question that does not run to its end counts as staying.
        runCommand([&] { leave = mayLeaveBody(); });
        return !leave;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_grid->currentIndex();
        // The last loaded row is the end of the table only when nothing more can be fetched;
        // otherwise Down goes on to the grid.
        if (key == Qt::Key_Down && current.isValid() && current.row() == m_model->rowCount() - 1
            && !m_model->canFetchMore())
            return true; // never a new empty row from the keyboard
        if (movesBetweenRows(key) && m_unsaved) {
            bool leave = false;
            runCommand([&] { leave = mayLeaveBody(); });
            if (!leave)
                return true;
        }
    }
    // The grid moves its row on the press, so the body is loaded on the release, when currentId()
    // is already the new draft's. The event is passed on afterwards.
    if (watched == m_grid && event->type() == QEvent::KeyRelease)
        runCommand([this] { DBGridEh2KeyUp(); });
    return QDialog::eventFilter(watched, event);
}

} // namespace velmora
