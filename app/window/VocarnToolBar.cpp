// The tool bar: eighteen buttons with their hints, thin separators between them and wider gaps
// between the groups.

#include "app/desktop/Icons.h"
#include "app/window/WindowLayout.h"
#include "core/AccessibleText.h"

#include <QFrame>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Builds the tool bar from a table: a row of kButtons holds the WindowLayout field, the names, the
// hint and the icon of one button, and whether a wider gap follows. buildToolBar walks the table
// from left to right, creates a button for each row, stores it both in its own field and in
// toolButtons, and puts separators between them. It returns a new widget that holds the tool bar's
// frame and the line under it, which the caller has to place.
struct ToolButtonDef {
    QToolButton *WindowLayout::*field;
    const char *name;
    const char *hint;
    const char *icon;
    bool gapAfter;
};

// The order of the rows is the order on screen and in toolButtons, so moving a row also changes
// the indexes. The three marked gaps divide the buttons into groups of 5, 4, 8 and 1.
const ToolButtonDef kButtons[] = {
    {&WindowLayout::SB_new, "SB_new", "新建", "new", false},
    {&WindowLayout::SB_open, "SB_open", "导入文章", "open", false},
    {&WindowLayout::SB_save, "SB_save", "保存", "save", false},
    {&WindowLayout::SB_outwav, "SB_outwav", "输出MP3声音文件", "outwav", false},
    {&WindowLayout::SB_outwav2, "SB_outwav2", "输出带音乐背景的MP3文件", "outwav2", true},
    {&WindowLayout::SB_jexu, "SB_jexu", "从最面开始朗读", "jexu", false},
    {&WindowLayout::SB_play, "SB_play", "当前位置朗读", "play", false},
    {&WindowLayout::SB_stop, "SB_stop", "停止", "stop", false},
    {&WindowLayout::SB_pause, "SB_pause", "暂停/继续", "pause", true},
    {&WindowLayout::SB_repeat1, "SB_repeat1", "全文循环朗读", "repeat1", false},
    {&WindowLayout::SB_repeat, "SB_repeat", "选择范围循环朗读", "repeat", false},
    {&WindowLayout::SB_top, "SB_top", "移到文章最前面", "top", false},
    {&WindowLayout::SB_bott, "SB_bott", "移到文章最后面", "bott", false},
    {&WindowLayout::sb_delay, "sb_delay", "系统设置", "delay", false},
    {&WindowLayout::SB_time, "SB_time", "插入日期时间", "time", false},
    {&WindowLayout::SB_schedule, "SB_schedule", "定时任务", "schedule", false},
    {&WindowLayout::SB_panel, "SB_panel", "显示或关闭面板", "panel", true},
    {&WindowLayout::SB_close, "SB_close", "关闭", "close", false},
};

// The gap is an empty widget, as a tool bar has separators but no spacer of a set width.
void addGap(QToolBar *bar, int width)
{
    auto *gap = new QWidget(bar);
    gap->setFixedWidth(width);
    bar->addWidget(gap);
}

} // namespace

QWidget *buildToolBar(QWidget *parent, WindowLayout &c)
{
    c.Panel1 = new QFrame(parent);
    c.Panel1->setObjectName(QStringLiteral("Panel1"));
    c.Panel1->setFrameShape(QFrame::Box);
    c.Panel1->setFixedHeight(43);
    paintPanel(c.Panel1);

    c.ToolBar1 = new QToolBar(c.Panel1);
    c.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    c.ToolBar1->setIconSize(QSize(24, 24));
    c.ToolBar1->setMovable(false);
    c.ToolBar1->setFloatable(false);

    // The count comes from the table, so a new row needs no change in the loop, but it does need a
    // field in WindowLayout.
    const int count = int(std::size(kButtons));
    for (int i = 0; i < count; ++i) {
        const ToolButtonDef &def = kButtons[i];
        auto *button = new QToolButton(c.ToolBar1);
        button->setObjectName(QString::fromLatin1(def.name));
        // The hints are Chinese and have to be read as UTF-8; the names and icons are plain ASCII,
        // for which Latin-1 will do.
        const QString hint = QString::fromUtf8(def.hint);
        button->setToolTip(hint);
        button->setAccessibleName(withoutMnemonic(hint));
        button->setIcon(toolIcon(QString::fromLatin1(def.icon)));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(31, 30);
        button->setAutoRaise(true);
        c.ToolBar1->addWidget(button);
        // The row's member pointer picks the field, so the first pass sets c.SB_new without naming
        // it here.
        c.*def.field = button;
        c.toolButtons.append(button);
        // Leaves before a separator is added after the last button; that row's gapAfter is
        // therefore not looked at.
        if (i + 1 == count)
            break;
        if (def.gapAfter) {
            addGap(c.ToolBar1, 6);
            c.ToolBar1->addSeparator();
            addGap(c.ToolBar1, 6);
        } else {
            c.ToolBar1->addSeparator();
        }
    }

    auto *layout = new QVBoxLayout(c.Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(c.ToolBar1);

    // The bevel under the tool bar.
    auto *top = new QWidget(parent);
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The frame was created under the caller's parent; the layout now moves it into top, so that
    // frame and bevel are placed and shown as one piece, 43 + 3 = 46 pixels high.
    column->addWidget(c.Panel1);
    auto *bevel = new QFrame(top);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(3);
    column->addWidget(bevel);
    return top;
}

} // namespace velmora
