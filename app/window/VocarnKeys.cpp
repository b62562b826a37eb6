// The keys that reach the main window's areas without a mouse: F10 opens the menu bar, Shift+F10
// the focused control's menu (the editor's, the history's, the draft table's, the music list's), F6 and Shift+F6 move between the tool bar, the editor, the draft table, the
// option bar and the side panel.

#include "app/window/WindowLayout.h"
#include "documents/drafts/ui/DraftGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolBar>

namespace velmora {

namespace {

bool canTakeFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The first control of an area that takes the focus by Tab, in the order Tab visits them.
QWidget *firstFocusable(QWidget *area)
{
    if (!area || !area->isVisible())
        return nullptr;
    if (canTakeFocus(area))
        return area;
    QWidget *start = area;
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (area->isAncestorOf(w) && canTakeFocus(w))
            return w;
    }
    return nullptr;
}

void moveBetweenAreas(const WindowLayout &c, int step)
{
    const QList<QWidget *> areas{c.ToolBar1, c.Memo1, c.SGrid1, c.Panel9, c.Panel2};
    QWidget *focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < areas.size(); ++i) {
        if (focus && (focus == areas.at(i) || areas.at(i)->isAncestorOf(focus)))
            current = i;
    }
    if (current < 0)
        current = step > 0 ? int(areas.size()) - 1 : 0;
    for (int n = 1; n <= areas.size(); ++n) {
        const int next = int((current + n * step + areas.size() * 2) % areas.size());
        if (QWidget *target = firstFocusable(areas.at(next))) {
            target->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void chooseFirstItem(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator() && a->isEnabled() && a->isVisible()) {
            menu->setActiveAction(a);
            return;
        }
    }
}

// The focused control's menu, at the caret in the editor, at the current entry in a list or table,
// with its first item chosen, so that Enter runs it and the arrows move from there.
void openContextMenu(const WindowLayout &c)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (focus == c.Memo1) {
        const QRect caret = c.Memo1->cursorRect();
        c.PopupMenu1->popup(c.Memo1->viewport()->mapToGlobal(caret.bottomLeft()));
        chooseFirstItem(c.PopupMenu1);
        return;
    }
    // The other controls open their menus on the request the menu key makes.
    QPoint at = focus->rect().center();
    if (auto *view = qobject_cast<QAbstractItemView *>(focus); view && view->currentIndex().isValid())
        at = view->viewport()->mapTo(view, view->visualRect(view->currentIndex()).center());
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QCoreApplication::sendEvent(focus, &request);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && !menu->activeAction())
        chooseFirstItem(menu);
}

} // namespace

void wireWindowKeys(QMainWindow *window, WindowLayout &c)
{
    auto *menuBarKey = new QShortcut(QKeySequence(Qt::Key_F10), window);
    menuBarKey->setObjectName(QStringLiteral("MenuBarKey"));
    QObject::connect(menuBarKey, &QShortcut::activated, window, [&c] {
        c.MainMenu1->setFocus(Qt::MenuBarFocusReason);
        c.MainMenu1->setActiveAction(c.F1->menuAction());
    });

    // The menus also open by the menu key, with no item chosen: the toolkit's own.
    auto *contextMenuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), window);
    QObject::connect(contextMenuKey, &QShortcut::activated, window, [&c] { openContextMenu(c); });

    auto *nextArea = new QShortcut(QKeySequence(Qt::Key_F6), window);
    QObject::connect(nextArea, &QShortcut::activated, window, [&c] { moveBetweenAreas(c, 1); });
    auto *previousArea = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
    QObject::connect(previousArea, &QShortcut::activated, window, [&c] { moveBetweenAreas(c, -1); });
}

} // namespace velmora
