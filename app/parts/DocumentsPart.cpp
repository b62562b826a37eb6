/*
 * Builds the document objects and connects them to the buttons, menu items and history list.
 * DocumentFiles saves the current text, DocumentCommands starts and opens documents, and both
 * reach the editor through the same MemoText. The objects are made in the order in which they
 * refer to each other, and the members are declared in that order too, so each is destroyed before
 * the ones it uses. The connections hold plain pointers to them, so no command may arrive once the
 * part is gone.
 */
#include "app/parts/DocumentsPart.h"

#include "app/ui/StartupSteps.h"
#include "app/ui/EditorAdapter.h"
#include "app/ui/MainWindow.h"
#include "core/CommandGuard.h"
#include "documents/files/BackgroundWork.h"
#include "documents/files/DocumentCommands.h"
#include "documents/files/DocumentFiles.h"
#include "documents/files/HistoryStore.h"
#include "documents/files/WordConverter.h"
#include "documents/ui/BusyIndicatorWork.h"
#include "documents/ui/HistoryList.h"
#include "reading/engine/ReadingState.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

namespace velmora {

namespace {

// The main editor's text for the file commands.
class MemoText final : public DocumentEditor {
public:
    explicit MemoText(QPlainTextEdit *memo)
        : m_memo(memo)
    {
    }

    QString text() const override
    {
        // The raw text, since the plain text turns no-break spaces into ordinary ones; only the
        // separators between lines become the '\n' that the file's CR LF stands for.
        QString text = m_memo->document()->toRawText();
        // Each separator is replaced by a single character, so the length and the positions stay
        // as in the document: "a", U+2029, "b" becomes "a", '\n', "b".
        for (QChar &c : text) {
            const char16_t u = c.unicode();
            if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xfdd0 || u == 0xfdd1)
                c = QLatin1Char('\n');
        }
        return text;
    }
    void setModified(bool modified) override { m_memo->document()->setModified(modified); }
    bool isModified() const override { return m_memo->document()->isModified(); }
    void setText(const QString &text) override
    {
        // This also clears the undo history, so undo cannot bring back the text of the previous
        // document.
        m_memo->setPlainText(text);
        m_memo->moveCursor(QTextCursor::Start);
    }

private:
    QPlainTextEdit *m_memo;
};

} // namespace

DocumentsPart::~DocumentsPart() = default;

DocumentsPart::DocumentsPart(AppContext &context, const DocumentsView &view, WordConverter &converter)
    : m_view(view)
{
    MainWindow &main = context.window;
    QWidget *window = main.widget();
    const DocumentsView &c = m_view;
    m_history = std::make_unique<HistoryStore>(context.dm);
    m_text = std::make_unique<MemoText>(context.editor.widget());
    ReadingState *state = &context.state;
    m_files = std::make_unique<DocumentFiles>(DocumentServices{*m_text, context.fileDialogs, [state] { state->requestStop(); }});
    DocumentFiles *files = m_files.get();
    QObject::connect(c.SB_save, &QToolButton::clicked, window, guarded([files] { files->SB_saveClick(); }));
    QObject::connect(c.N12, &QAction::triggered, window, guarded([files] { files->N12Click(); }));
    QObject::connect(c.N21, &QAction::triggered, window, guarded([files] { files->N21Click(); }));

    m_work = std::make_unique<BusyIndicatorWork>(window);
    // The status text callback refers to the window itself, not to the local name main, so it
    // stays valid after the constructor for as long as the window lives.
    OpenServices open{*m_files, *m_text, context.fileDialogs, *m_history, converter, *m_work,
                      [state] { state->requestStop(); }, [state] { return state->isActive(); },
                      [&main](const QString &name) { main.setStatusText(2, name); }};
    m_commands = std::make_unique<DocumentCommands>(std::move(open));
    DocumentCommands *commands = m_commands.get();
    QObject::connect(c.SB_new, &QToolButton::clicked, window, guarded([commands] { commands->N35Click(); }));
    QObject::connect(c.N35, &QAction::triggered, window, guarded([commands] { commands->N35Click(); }));
    QObject::connect(c.SB_open, &QToolButton::clicked, window, guarded([commands] { commands->SB_openClick(); }));
    QObject::connect(c.N11, &QAction::triggered, window, guarded([commands] { commands->N11Click(); }));
    // Comes last because it takes the pointer from m_commands.
    wireHistoryList(context);
}

bool DocumentsPart::saveForExit()
{
    // Set only when N12Click returns, so a save that breaks off before that counts as not saved
    // and the text is not taken for written.
    bool saved = false;
    runCommand([&] { saved = m_files->N12Click(); });
    return saved;
}

void DocumentsPart::shutdown() { m_work->abandon(); }

void DocumentsPart::wireHistoryList(AppContext &context)
{
    QWidget *window = context.window.widget();
    QListWidget *list = m_view.ListBox1;
    DocumentCommands *commands = m_commands.get();
    // A list can have a current item that is not selected, for instance after the selection was
    // cleared; that counts as no choice.
    const auto selected = [list]() -> std::optional<QString> {
        QListWidgetItem *item = list->currentItem();
        if (!item || !item->isSelected())
            return std::nullopt;
        return item->text();
    };
    // An empty choice is passed on too, and openFromHistory deals with it; the delete command
    // below stops by itself instead.
    const auto open = guarded([commands, selected] { commands->openFromHistory(selected()); });
    // The signal brings the clicked item, which the wrapper drops: the command goes by the
    // selection, as the menu item does.
    QObject::connect(list, &QListWidget::itemDoubleClicked, window, [open] { open(); });
    QObject::connect(m_view.O1, &QAction::triggered, window, open);
    QObject::connect(m_view.D2, &QAction::triggered, window, guarded([commands, list, selected] {
                         const std::optional<QString> name = selected();
                         if (!name)
                             return;
                         // The name was copied out above, because the item is gone after this.
                         // takeItem hands the item to the caller, who must delete it.
                         delete list->takeItem(list->currentRow());
                         commands->deleteHistoryRecord(*name);
                     }));
    // The full path as the pointer's hint; the entry may be wider than the list.
    QObject::connect(list, &QListWidget::itemClicked, window, [list](QListWidgetItem *item) {
        if (item)
            list->setToolTip(item->text());
    });
}

void DocumentsPart::readSettings(AppContext &context)
{
    // This phase runs before fillLists, so a history record made here is already in the store when
    // the list is filled.
    runCommand([&] { m_files->setNameOfUnloadedFile(recordFirstRunDocument(context.settings(), *m_history)); });
}

void DocumentsPart::fillLists(AppContext &context)
{
    (void)context;
    runCommand([&] { fillHistoryList(m_view.ListBox1, m_history->historyFileNames()); });
}

} // namespace velmora
