// The main menu and the context menus of the main window. The captions carry their key names as
// plain text; no item has a shortcut of its own, so the editor keeps its keys. The reading menu is
// the exception: its keys are function keys and combinations the editor does not use, so that a
// user without a mouse starts and stops every reading from anywhere in the window.

#include "app/window/WindowLayout.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>

namespace velmora {

namespace {

// Builds the menu bar and the popup menus and stores what it creates in the WindowLayout that the
// caller passes in. buildMenus runs three builders in turn; the one for the menu bar creates the
// bar first, then has the reading menu built with that bar as parent, and last hangs the finished
// menus on it. Small helpers do the creating, and Qt's parent links do the deleting. No action is
// connected to a command here, so other code has to do that through the stored pointers.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The parent decides who deletes the menu, not where it appears: a menu made here shows up in a
// bar or in another menu after addMenu has been called with it.
QMenu *submenu(QWidget *parent, const char *name, const QString &caption)
{
    auto *menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// Gets the action from item and then gives it a key. The menu stays the owner, since adding an
// action to a widget does not hand it over. Menu and window hold the same action, so the key is
// not ambiguous.
QAction *keyed(QMainWindow *window, QMenu *menu, const char *name, const QString &caption, const QKeySequence &key)
{
    QAction *action = item(menu, name, caption);
    action->setShortcut(key);
    // Also the window's own: the key works while the menu bar is hidden or another menu is open.
    window->addAction(action);
    return action;
}

// F7, F9, F11 and F12 are also the global hot keys' keys: in the window they do what the hot keys do.
void buildReadingMenu(QMainWindow *window, WindowLayout &c)
{
    // The bar must exist by now, as it becomes the parent. The menu is not put on it here; the
    // loop at the end of buildMainMenu does that.
    c.R1 = submenu(c.MainMenu1, "R1", QStringLiteral("朗读(&R)"));
    QMenu *m = c.R1;
    // A key may stand for one action in the window: when two enabled actions share a shortcut, Qt
    // triggers neither. Check the whole window before adding or changing a key here.
    c.R_play = keyed(window, m, "R_play", QStringLiteral("从当前位置朗读(&M)"), QKeySequence(Qt::Key_F8));
    c.R_top = keyed(window, m, "R_top", QStringLiteral("从最前面开始朗读(&T)"), QKeySequence(Qt::Key_F7));
    c.R_bookmark = keyed(window, m, "R_bookmark", QStringLiteral("从上次位置朗读(&R)"),
                         QKeySequence(Qt::CTRL | Qt::Key_F8));
    c.R_line = keyed(window, m, "R_line", QStringLiteral("朗读当前行(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L));
    c.R_selection = keyed(window, m, "R_selection", QStringLiteral("朗读所选范围(&S)"),
                          QKeySequence(Qt::SHIFT | Qt::Key_F8));
    m->addSeparator();
    c.R_cycleRange = keyed(window, m, "R_cycleRange", QStringLiteral("范围循环朗读(&W)"),
                           QKeySequence(Qt::SHIFT | Qt::Key_F9));
    c.R_cycleAll = keyed(window, m, "R_cycleAll", QStringLiteral("全文循环朗读(&A)"), QKeySequence(Qt::Key_F9));
    m->addSeparator();
    c.R_mark = keyed(window, m, "R_mark", QStringLiteral("记录书签位置(&B)"), QKeySequence(Qt::CTRL | Qt::Key_B));
    m->addSeparator();
    c.R_stop = keyed(window, m, "R_stop", QStringLiteral("停止(&P)"), QKeySequence(Qt::Key_F11));
    c.R_pause = keyed(window, m, "R_pause", QStringLiteral("暂停/继续(&Z)"), QKeySequence(Qt::Key_F12));
    // Alt is part of the key so that plain Page Up and Page Down go on scrolling the editor.
    c.R_previous = keyed(window, m, "R_previous", QStringLiteral("读上一段(&U)"), QKeySequence(Qt::ALT | Qt::Key_PageUp));
    c.R_next = keyed(window, m, "R_next", QStringLiteral("读下一段(&N)"), QKeySequence(Qt::ALT | Qt::Key_PageDown));
}

// The call that builds the reading menu has to stay before the final loop: that loop reads c.R1,
// which is null until then.
void buildMainMenu(QMainWindow *window, WindowLayout &c)
{
    c.MainMenu1 = new QMenuBar(window);
    c.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    window->setMenuBar(c.MainMenu1);

    c.F1 = submenu(c.MainMenu1, "F1", QStringLiteral("文件(&F)"));
    c.N35 = item(c.F1, "N35", QStringLiteral("新建  (&N)"));
    c.N11 = item(c.F1, "N11", QStringLiteral("打开  (&O)"));
    c.N12 = item(c.F1, "N12", QStringLiteral("保存  (&S)"));
    c.N21 = item(c.F1, "N21", QStringLiteral("另存为(&A)"));
    c.F1->addSeparator();
    c.WAV1 = item(c.F1, "WAV1", QStringLiteral("导出声音文件 (&W)"));
    c.N14 = item(c.F1, "N14", QStringLiteral("导出选择范围 (&F)"));
    c.Book1 = item(c.F1, "Book1", QStringLiteral("导出有声书… (&B)"));
    c.F1->addSeparator();
    c.C1 = item(c.F1, "C1", QStringLiteral("退出 (&C)"));

    c.E1 = submenu(c.MainMenu1, "E1", QStringLiteral("编辑(&E)"));
    // Spaces, not a tab, stand before the key name, so Qt does not take it for a shortcut column.
    // It is part of the caption and has to be edited by hand if the key changes.
    c.CCtrlC2 = item(c.E1, "CCtrlC2", QStringLiteral("复制 (&C)  Ctrl+C"));
    c.VCtrlV3 = item(c.E1, "VCtrlV3", QStringLiteral("粘贴 (&V)  Ctrl+V"));
    c.XCtrlX1 = item(c.E1, "XCtrlX1", QStringLiteral("剪切 (&X)  Ctrl+X"));
    c.ZCtrlZ1 = item(c.E1, "ZCtrlZ1", QStringLiteral("撤销 (&Z)  Ctrl+Z"));
    c.A1 = item(c.E1, "A1", QStringLiteral("全选 (&A)  Ctrl+A "));
    c.E1->addSeparator();
    // This item has never had a command; the bookmark is recorded from the editor's menu.
    c.B1 = item(c.E1, "B1", QStringLiteral("记录书签位置     (&B) "));

    c.S1 = submenu(c.MainMenu1, "S1", QStringLiteral("设置(&S)"));
    c.N23 = item(c.S1, "N23", QStringLiteral("正文字体   (&F)"));
    c.N25 = item(c.S1, "N25", QStringLiteral("正文背景色 (&B)"));
    c.S1->addSeparator();
    c.N27 = item(c.S1, "N27", QStringLiteral("左对齐     (&L)"));
    c.N28 = item(c.S1, "N28", QStringLiteral("居中       (&C)"));
    c.N29 = item(c.S1, "N29", QStringLiteral("右对齐     (&R)"));
    // The three are not in a QActionGroup: a click toggles the clicked one and leaves the other
    // two as they are, so the code behind them has to move the tick.
    for (QAction *a : {c.N27, c.N28, c.N29})
        a->setCheckable(true);
    c.N27->setChecked(true);
    c.S1->addSeparator();
    c.N40 = item(c.S1, "N40", QStringLiteral("系统设置"));

    buildReadingMenu(window, c);

    c.H1 = submenu(c.MainMenu1, "H1", QStringLiteral("帮助(&H)"));
    c.N32 = item(c.H1, "N32", QStringLiteral("关于(&A)"));
    c.H1->addSeparator();
    c.N31 = item(c.H1, "N31", QStringLiteral("帮助(&H)"));
    c.N44 = item(c.H1, "N44", QStringLiteral("语音信息"));

    // This list sets the order on the bar, not the order of building: reading comes third here
    // although it is built after settings.
    for (QMenu *m : {c.F1, c.E1, c.R1, c.S1, c.H1})
        c.MainMenu1->addMenu(m);
}

// The reading items here are actions of their own, separate from those of the reading menu.
// Disabling R_play, for example, leaves N1 enabled, so a change of state has to be made on both.
void buildEditorMenu(QMainWindow *window, WindowLayout &c)
{
    c.PopupMenu1 = submenu(window, "PopupMenu1", QString());
    QMenu *m = c.PopupMenu1;
    c.N1 = item(m, "N1", QStringLiteral("从此处朗读    (&M)"));
    c.L1 = item(m, "L1", QStringLiteral("朗读当前行    (&L)"));
    c.N2 = item(m, "N2", QStringLiteral("朗读所选范围  (&S)"));
    c.N36 = item(m, "N36", QStringLiteral("范围循环朗读  (&W)"));
    c.N22 = item(m, "N22", QStringLiteral("全文循环朗读  (&T)"));
    c.Npause = item(m, "Npause", QStringLiteral("暂停/继续    (&P)"));
    c.Nprevious = item(m, "Nprevious", QStringLiteral("读上一段    (&U)"));
    c.Nnext = item(m, "Nnext", QStringLiteral("读下一段    (&N)"));
    m->addSeparator();
    c.N3 = item(m, "N3", QStringLiteral("记录书签位置  (&B)"));
    c.N41 = item(m, "N41", QStringLiteral("从上次位置朗读(&R)"));
    m->addSeparator();
    c.HCtrlH1 = item(m, "HCtrlH1", QStringLiteral("复制 (&C)  Ctrl+C"));
    c.VCtrlV1 = item(m, "VCtrlV1", QStringLiteral("粘贴 (&V)  Ctrl+V"));
    c.XCtrlX2 = item(m, "XCtrlX2", QStringLiteral("剪切 (&X)  Ctrl+X"));
    c.DCtrlD1 = item(m, "DCtrlD1", QStringLiteral("删除 (&D)  Ctrl+D"));
    c.ZCtrlZ2 = item(m, "ZCtrlZ2", QStringLiteral("撤销 (&Z)  Ctrl+Z"));
    c.N10 = item(m, "N10", QStringLiteral("全选 (&A)  Ctrl+A"));
    m->addSeparator();
    c.Y1 = item(m, "Y1", QStringLiteral("插入延时符号  (&Y)"));
    c.N45 = submenu(m, "N45", QStringLiteral("插入朗读角色"));
    // Names count from 1, the list from 0: Nreader.at(0) is Nreader1 and Nreader.at(5) is
    // Nreader6.
    for (int i = 1; i <= 6; ++i) {
        auto *role = c.N45->addAction(QStringLiteral("角色%1").arg(i));
        role->setObjectName(QStringLiteral("Nreader%1").arg(i));
        c.Nreader.append(role);
    }
    // Being the parent of N45 does not place it; this call does, between Y1 and N46.
    m->addMenu(c.N45);
    c.N46 = item(m, "N46", QStringLiteral("插入语速"));
}

void buildOtherMenus(QMainWindow *window, WindowLayout &c)
{
    c.PopupMenu2 = submenu(window, "PopupMenu2", QString());
    c.O1 = item(c.PopupMenu2, "O1", QStringLiteral("打开 (&O)"));
    c.D2 = item(c.PopupMenu2, "D2", QStringLiteral("删除记录 (&D)"));

    c.PopupMenu3 = submenu(window, "PopupMenu3", QString());
    c.N42 = item(c.PopupMenu3, "N42", QStringLiteral("修改列表"));
    c.N43 = item(c.PopupMenu3, "N43", QStringLiteral("打开播放内容"));

    c.PopupMenu4 = submenu(window, "PopupMenu4", QString());
    c.N5 = item(c.PopupMenu4, "N5", QStringLiteral("显示Velmora (&S)"));
    c.N18 = item(c.PopupMenu4, "N18", QStringLiteral("隐藏Velmora (&H)"));
    c.N7 = item(c.PopupMenu4, "N7", QStringLiteral("退出  (&C)"));
    // As with the alignment items, no group links these two, so the tick on one does not clear the
    // other. At the start N5 has it.
    c.N5->setCheckable(true);
    c.N18->setCheckable(true);
    c.N5->setChecked(true);

    c.PopupMenu5 = submenu(window, "PopupMenu5", QString());
    c.N47 = item(c.PopupMenu5, "N47", QStringLiteral("刷新"));
    c.N48 = item(c.PopupMenu5, "N48", QStringLiteral("播放音乐"));
}

} // namespace

// Call it once for a WindowLayout: a second call would replace the pointers, but append six more
// roles to Nreader.
void buildMenus(QMainWindow *window, WindowLayout &c)
{
    buildMainMenu(window, c);
    buildEditorMenu(window, c);
    buildOtherMenus(window, c);
}

} // namespace velmora
