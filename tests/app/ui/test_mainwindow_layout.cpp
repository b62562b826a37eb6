// Every control of the main window stands where scripted checks and screen readers look for it: by
// its object name, with its caption or hint as its accessible name.

#include "app/ui/FirstPaintQueue.h"
#include "app/window/Tf_vocarn.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "tests/doubles/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <utility>

using namespace velmora;

namespace {

// Builds a real main window for each test and compares its widgets, menus and actions with tables
// of expected object names, captions, sizes and starting values. The fixture prepares the draft
// grid and the find strip, shows the window, and lets tests reach its parts through find(), by
// object name and type together. Menus are flattened by entriesOf() into name and caption pairs,
// which expectMenu() compares row by row. Two tests also build a window of their own, to read
// state that the fixture's preparation has not touched. Renaming an object in the window therefore
// breaks the lookups here, even when nothing changes on screen.
class MainWindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Tf_vocarn>();
        // Both preparation calls come before show(), and the grid and find strip tests check the
        // state they leave behind. Showing the window matters too: isVisible() is false for every
        // child of a window that is not shown.
        window->setupDraftGridHeader();
        window->collapseFindStrip();
        window->show();
    }
    // Searches the whole child tree, not just direct children, and gives null when no object has
    // both this name and the type T. T may be any QObject class, so actions and timers are found
    // the same way as widgets. The result belongs to the window and must not be deleted.
    template <typename T>
    T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    // Made anew for each test, so a test may resize the window or change its texts without
    // affecting the next one. Pointers from find() die with it.
    std::unique_ptr<Tf_vocarn> window;
};

// Menu entries as (object name, caption); "-" stands for a separator, a caption ending in ">" for
// a submenu.
using MenuEntries = std::vector<std::pair<std::string, std::string>>;

// Lists the menu's actions in display order. The menu must not be null; expectMenu() checks that
// first. Submenus are not descended into: each gives one row and needs its own expectMenu() call
// for its items.
MenuEntries entriesOf(const QMenu *menu)
{
    MenuEntries out;
    for (QAction *a : menu->actions()) {
        // Separators are all written as the same pair, so their place in the menu is compared but
        // not any name they carry.
        if (a->isSeparator())
            out.emplace_back("-", "-");
        else if (a->menu())
            out.emplace_back(a->menu()->objectName().toStdString(), (a->text() + QStringLiteral(">")).toStdString());
        else
            out.emplace_back(a->objectName().toStdString(), a->text().toStdString());
    }
    return out;
}

// The ASSERT checks return from this helper only, so after a missing menu or a wrong row count the
// calling test still goes on to its next menu. Captions are compared exactly, including '&', runs
// of spaces and trailing spaces.
void expectMenu(const QMenu *menu, const MenuEntries &expected)
{
    ASSERT_NE(menu, nullptr);
    const MenuEntries actual = entriesOf(menu);
    // Equal sizes are required before the loop, because it indexes actual with positions taken
    // from expected. The menu's name in the message tells which of many calls failed.
    ASSERT_EQ(actual.size(), expected.size()) << menu->objectName().toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << menu->objectName().toStdString() << " #" << i;
    }
}

} // namespace

TEST_F(MainWindowLayout, WindowCaptionAndDesignSize)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora(专业版)"));
    // A second window, neither prepared nor shown, so its size is the one set by construction
    // alone.
    auto fresh = std::make_unique<Tf_vocarn>();
    EXPECT_EQ(fresh->size(), QSize(1126, 737));
    // The icon comes once the window has been painted.
    window->firstPaint().release();
    window->show();
    // Waits instead of checking at once, since the icon arrives only while events are being
    // processed.
    EXPECT_TRUE(test::waitUntil([&] { return !window->windowIcon().isNull(); }));
}

TEST_F(MainWindowLayout, ToolBarHasEighteenButtonsInOrderWithTheirHints)
{
    // The row order is the expected order on the bar, and later checks use the row index: 4 is
    // SB_outwav2, 8 is SB_pause and 16 is SB_panel. Adding or moving a row means adjusting those
    // indexes as well.
    const std::pair<const char *, const char *> expected[] = {
        {"SB_new", "新建"},
        {"SB_open", "导入文章"},
        {"SB_save", "保存"},
        {"SB_outwav", "输出MP3声音文件"},
        {"SB_outwav2", "输出带音乐背景的MP3文件"},
        {"SB_jexu", "从最面开始朗读"},
        {"SB_play", "当前位置朗读"},
        {"SB_stop", "停止"},
        {"SB_pause", "暂停/继续"},
        {"SB_repeat1", "全文循环朗读"},
        {"SB_repeat", "选择范围循环朗读"},
        {"SB_top", "移到文章最前面"},
        {"SB_bott", "移到文章最后面"},
        {"sb_delay", "系统设置"},
        {"SB_time", "插入日期时间"},
        {"SB_schedule", "定时任务"},
        {"SB_panel", "显示或关闭面板"},
        {"SB_close", "关闭"},
    };
    auto *bar = find<QToolBar>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    // The buttons in the order the bar shows them, and the separators between them.
    QList<QToolButton *> buttons;
    // Runs parallel to buttons: entry i counts the separators met between button i - 1 and button
    // i.
    QList<int> separatorsBefore;
    int separators = 0;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator()) {
            ++separators;
            continue;
        }
        // An action whose widget is not a tool button is passed over without resetting the count,
        // so separators on both sides of it add up for the next button.
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
            buttons.append(b);
            separatorsBefore.append(separators);
            separators = 0;
        }
    }
    // Must stop the test on a mismatch, because the loop and the gap checks below index both lists
    // by the same number.
    ASSERT_EQ(buttons.size(), int(std::size(expected)));
    // Starts at -1 so that a first button standing at x = 0 still passes the strictly increasing
    // check.
    int previousX = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton *b = buttons.at(i);
        const QString hint = QString::fromUtf8(expected[i].second);
        EXPECT_EQ(b->objectName(), QString::fromLatin1(expected[i].first)) << i;
        EXPECT_EQ(b->toolTip(), hint) << expected[i].first;
        EXPECT_EQ(b->accessibleName(), hint) << expected[i].first;
        EXPECT_FALSE(b->icon().isNull()) << expected[i].first;
        EXPECT_EQ(b->size(), QSize(31, 30)) << expected[i].first;
        EXPECT_GT(b->x(), previousX) << expected[i].first;
        previousX = b->x();
        // The first button is exempt, as it has no button before it to be separated from.
        if (i > 0) {
            EXPECT_EQ(separatorsBefore.at(i), 1) << expected[i].first;
        }
    }
    // The wider gaps follow SB_outwav2, SB_pause and SB_panel.
    const auto gapAfter = [&](int i) { return buttons.at(i + 1)->x() - (buttons.at(i)->x() + 31); };
    // The gap after SB_new is the yardstick: the three wide gaps must exceed it, and the gap after
    // SB_open must equal it. No pixel value is fixed, so the style may choose the separator width.
    const int thin = gapAfter(0);
    for (int i : {4, 8, 16})
        EXPECT_GT(gapAfter(i), thin) << expected[i].first;
    EXPECT_EQ(gapAfter(1), thin);
}

TEST_F(MainWindowLayout, MainMenuCaptionsStandAsWritten)
{
    auto *bar = find<QMenuBar>("MainMenu1");
    ASSERT_NE(bar, nullptr);
    // Finding a bar by name is not enough: it must also be the one the window uses as its menu
    // bar.
    ASSERT_EQ(window->menuBar(), bar);
    QStringList tops;
    for (QAction *a : bar->actions())
        tops << a->text();
    EXPECT_EQ(tops, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("朗读(&R)"),
                                 QStringLiteral("设置(&S)"), QStringLiteral("帮助(&H)")}));

    expectMenu(find<QMenu>("F1"), {{"N35", "新建  (&N)"},
                                   {"N11", "打开  (&O)"},
                                   {"N12", "保存  (&S)"},
                                   {"N21", "另存为(&A)"},
                                   {"-", "-"},
                                   {"WAV1", "导出声音文件 (&W)"},
                                   {"N14", "导出选择范围 (&F)"},
                                   {"Book1", "导出有声书… (&B)"},
                                   {"-", "-"},
                                   {"C1", "退出 (&C)"}});
    expectMenu(find<QMenu>("E1"), {{"CCtrlC2", "复制 (&C)  Ctrl+C"},
                                   {"VCtrlV3", "粘贴 (&V)  Ctrl+V"},
                                   {"XCtrlX1", "剪切 (&X)  Ctrl+X"},
                                   {"ZCtrlZ1", "撤销 (&Z)  Ctrl+Z"},
                                   {"A1", "全选 (&A)  Ctrl+A "},
                                   {"-", "-"},
                                   {"B1", "记录书签位置     (&B) "}});
    expectMenu(find<QMenu>("S1"), {{"N23", "正文字体   (&F)"},
                                   {"N25", "正文背景色 (&B)"},
                                   {"-", "-"},
                                   {"N27", "左对齐     (&L)"},
                                   {"N28", "居中       (&C)"},
                                   {"N29", "右对齐     (&R)"},
                                   {"-", "-"},
                                   {"N40", "系统设置"}});
    expectMenu(find<QMenu>("H1"), {{"N32", "关于(&A)"}, {"-", "-"}, {"N31", "帮助(&H)"}, {"N44", "语音信息"}});

    // Left alignment is the starting choice, and the other two entries must be unchecked beside
    // it.
    EXPECT_TRUE(find<QAction>("N27")->isChecked());
    EXPECT_FALSE(find<QAction>("N28")->isChecked());
    EXPECT_FALSE(find<QAction>("N29")->isChecked());
    // Every reading command with its key; the keys are none the editor uses.
    expectMenu(find<QMenu>("R1"), {{"R_play", "从当前位置朗读(&M)"},
                                   {"R_top", "从最前面开始朗读(&T)"},
                                   {"R_bookmark", "从上次位置朗读(&R)"},
                                   {"R_line", "朗读当前行(&L)"},
                                   {"R_selection", "朗读所选范围(&S)"},
                                   {"-", "-"},
                                   {"R_cycleRange", "范围循环朗读(&W)"},
                                   {"R_cycleAll", "全文循环朗读(&A)"},
                                   {"-", "-"},
                                   {"R_mark", "记录书签位置(&B)"},
                                   {"-", "-"},
                                   {"R_stop", "停止(&P)"},
                                   {"R_pause", "暂停/继续(&Z)"},
                                   {"R_previous", "读上一段(&U)"},
                                   {"R_next", "读下一段(&N)"}});
    const std::pair<const char *, const char *> keys[] = {
        {"R_play", "F8"},          {"R_top", "F7"},          {"R_bookmark", "Ctrl+F8"}, {"R_line", "Ctrl+L"},
        {"R_selection", "Shift+F8"}, {"R_cycleRange", "Shift+F9"}, {"R_cycleAll", "F9"},   {"R_mark", "Ctrl+B"},
        {"R_stop", "F11"}, {"R_pause", "F12"}, {"R_previous", "Alt+PgUp"}, {"R_next", "Alt+PgDown"}};
    // toString() without an argument gives the portable form, so names such as "PgDown" and "Ctrl"
    // compare equal whatever the language of the system.
    for (const auto &[name, key] : keys)
        EXPECT_EQ(find<QAction>(name)->shortcut().toString().toStdString(), key) << name;
    // Elsewhere the key names are plain text: no other item takes a key away from the editor.
    for (QAction *a : window->findChildren<QAction *>()) {
        if (!a->objectName().startsWith(QLatin1String("R_"))) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowLayout, ContextMenusCarryEveryCaption)
{
    // N45 is the one submenu here, hence the ">" after its caption. Its row carries the object
    // name of the QMenu itself, which is why the next call can look the submenu up as "N45".
    expectMenu(find<QMenu>("PopupMenu1"), {{"N1", "从此处朗读    (&M)"},
                                           {"L1", "朗读当前行    (&L)"},
                                           {"N2", "朗读所选范围  (&S)"},
                                           {"N36", "范围循环朗读  (&W)"},
                                           {"N22", "全文循环朗读  (&T)"},
                                           {"Npause", "暂停/继续    (&P)"},
                                           {"Nprevious", "读上一段    (&U)"},
                                           {"Nnext", "读下一段    (&N)"},
                                           {"-", "-"},
                                           {"N3", "记录书签位置  (&B)"},
                                           {"N41", "从上次位置朗读(&R)"},
                                           {"-", "-"},
                                           {"HCtrlH1", "复制 (&C)  Ctrl+C"},
                                           {"VCtrlV1", "粘贴 (&V)  Ctrl+V"},
                                           {"XCtrlX2", "剪切 (&X)  Ctrl+X"},
                                           {"DCtrlD1", "删除 (&D)  Ctrl+D"},
                                           {"ZCtrlZ2", "撤销 (&Z)  Ctrl+Z"},
                                           {"N10", "全选 (&A)  Ctrl+A"},
                                           {"-", "-"},
                                           {"Y1", "插入延时符号  (&Y)"},
                                           {"N45", "插入朗读角色>"},
                                           {"N46", "插入语速"}});
    expectMenu(find<QMenu>("N45"), {{"Nreader1", "角色1"},
                                    {"Nreader2", "角色2"},
                                    {"Nreader3", "角色3"},
                                    {"Nreader4", "角色4"},
                                    {"Nreader5", "角色5"},
                                    {"Nreader6", "角色6"}});
    expectMenu(find<QMenu>("PopupMenu2"), {{"O1", "打开 (&O)"}, {"D2", "删除记录 (&D)"}});
    expectMenu(find<QMenu>("PopupMenu3"), {{"N42", "修改列表"}, {"N43", "打开播放内容"}});
    expectMenu(find<QMenu>("PopupMenu4"), {{"N5", "显示Velmora (&S)"}, {"N18", "隐藏Velmora (&H)"}, {"N7", "退出  (&C)"}});
    expectMenu(find<QMenu>("PopupMenu5"), {{"N47", "刷新"}, {"N48", "播放音乐"}});
    // With this policy Qt emits customContextMenuRequested instead of opening the editor's
    // built-in menu.
    EXPECT_EQ(find<QPlainTextEdit>("Memo1")->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(MainWindowLayout, PanelControlsHaveTheirNamesAndCaptions)
{
    struct Case {
        const char *name;
        const char *accessible; // caption or hint
        const char *hint;       // tool tip, "" for none
    };
    const Case cases[] = {
        {"flatComboBox1", "语音库（发音人）", ""},
        {"TrackBar2", "语速", ""},
        {"TrackBar1", "音量", ""},
        {"ListBox1", "双击或右键打开", "双击或右键打开"},
        {"bj_play", "播放", ""},
        {"bj_stop", "停止", ""},
        {"bj_next", "下一首", ""},
        {"bj_prev", "上一首", ""},
        {"bj_ok", "选择背景音乐目录", ""},
        {"bj_v", "背景音量", "背景音量"},
        {"bj_v1", "朗读时背景音量", "朗读时背景音量"},
        {"BJListBox1", "双击进行播放", "双击进行播放"},
        {"SGrid1", "空格、回车、双击或右键进行选择", "空格、回车、双击或右键进行选择"},
        {"SpinEdit1", "循环次数", ""},
        {"SpinEdit2", "间隔秒数", ""},
        {"btn_ok", "设为默认", ""},
        {"chk_showgrid", "显示表格", ""},
        {"SpeedButton1", "关闭选项栏", "关闭选项栏"},
        {"Chk_prompt", "提示音", ""},
        {"conv_yy", "Yue", ""},
    };
    for (const Case &c : cases) {
        auto *w = find<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->accessibleName(), QString::fromUtf8(c.accessible)) << c.name;
        // An empty hint means the tool tip is not compared at all, not that it must be empty.
        if (*c.hint) {
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        }
        // Applies only to buttons that show text, where caption and accessible name must be
        // identical, so a '&' in the caption would fail. Sliders, lists and spin boxes give a null
        // cast and are skipped, as are buttons without text.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            EXPECT_EQ(b->text(), QString::fromUtf8(c.accessible)) << c.name;
        }
    }

    const std::pair<const char *, const char *> groups[] = {
        {"GroupBox1", "朗读选项"}, {"GroupBox2", "历史打开文件"}, {"GroupBox3", "MP3背景音乐播放"}};
    for (const auto &[name, title] : groups) {
        auto *g = find<QGroupBox>(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_EQ(g->title(), QString::fromUtf8(title));
        // Compares the direct parent, so wrapping a group in another container inside Panel2 fails
        // here even if it looks the same.
        EXPECT_EQ(g->parentWidget(), find<QWidget>("Panel2")) << name;
    }
    EXPECT_EQ(find<QWidget>("Panel2")->width(), 170);
    EXPECT_EQ(find<QWidget>("GroupBox1")->height(), 112);
    EXPECT_EQ(find<QWidget>("GroupBox2")->height(), 160);
    EXPECT_EQ(find<QWidget>("Panel9")->height(), 32);
    EXPECT_EQ(find<QWidget>("Panel1")->height(), 43);
}

TEST_F(MainWindowLayout, SlidersSpinBoxesAndListsStartAtTheirDesignValues)
{
    auto *rate = find<QSlider>("TrackBar2");
    EXPECT_EQ(rate->minimum(), -10);
    EXPECT_EQ(rate->maximum(), 15);
    EXPECT_EQ(rate->tickPosition(), QSlider::NoTicks);
    auto *volume = find<QSlider>("TrackBar1");
    EXPECT_EQ(volume->minimum(), 0);
    EXPECT_EQ(volume->maximum(), 100);
    EXPECT_EQ(volume->value(), 95);
    // The label beside the slider must already show the slider's starting value as text, before
    // anyone moves it.
    EXPECT_EQ(find<QLabel>("StaticText9")->text(), QStringLiteral("95"));
    EXPECT_NE(find<QLabel>("StaticText6"), nullptr);

    struct Spin {
        const char *name;
        int min, max, value;
    };
    // A value of -1 lies outside the 0 to 100 range of bj_v and bj_v1 and marks their starting
    // value as unchecked; only their limits are compared.
    for (const Spin &s : {Spin{"SpinEdit1", 1, 1000000, 2}, Spin{"SpinEdit2", 1, 10000000, 60},
                          Spin{"bj_v", 0, 100, -1}, Spin{"bj_v1", 0, 100, -1}}) {
        auto *box = find<QSpinBox>(s.name);
        ASSERT_NE(box, nullptr) << s.name;
        EXPECT_EQ(box->minimum(), s.min) << s.name;
        EXPECT_EQ(box->maximum(), s.max) << s.name;
        if (s.value >= 0) {
            EXPECT_EQ(box->value(), s.value) << s.name;
        }
    }

    auto *order = find<QComboBox>("ComBox1");
    ASSERT_EQ(order->count(), 2);
    EXPECT_EQ(order->itemText(0), QStringLiteral("顺序播放"));
    EXPECT_EQ(order->itemText(1), QStringLiteral("随机播放"));
    EXPECT_NE(find<QLabel>("bj_playtime"), nullptr);
}

TEST_F(MainWindowLayout, EditorAndDraftGrid)
{
    auto *memo = find<QPlainTextEdit>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto *grid = find<DraftGrid>("SGrid1");
    ASSERT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(grid->headerText(0), QStringLiteral("No"));
    EXPECT_EQ(grid->headerText(1), QStringLiteral("主题"));
    EXPECT_EQ(grid->headerText(2), QStringLiteral("简述"));
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(1), 200);
    // The fourth column exists, as the count above requires, but is kept out of sight.
    EXPECT_TRUE(grid->isColumnHidden(3));
    window->resize(1000, 700);
    // The fit has to follow the resize, since the expected width derives from the window's: at
    // 1000 pixels the third column gets 1000 - 460 = 540.
    window->fitDraftGridToWindow();
    EXPECT_EQ(grid->columnWidth(2), 1000 - 460);

    // Shown, the grid takes its 271 pixels and the editor the rest, also when the window grows.
    auto shown = std::make_unique<Tf_vocarn>();
    // This window goes without the fixture's two preparation calls, so the grid height is that of
    // a plain show().
    shown->show();
    auto *shownGrid = shown->findChild<DraftGrid *>(QStringLiteral("SGrid1"));
    // The layout may settle only after events have run, so the height is awaited. On failure the
    // message prints the height reached by then.
    EXPECT_TRUE(test::waitUntil([&] { return shownGrid->height() == 271; }, 2000)) << shownGrid->height();
    // Keeps the design width of 1126 and raises only the height, from the design value 737 to 900,
    // so the extra pixels must not go to the grid.
    shown->resize(1126, 900);
    EXPECT_TRUE(test::waitUntil([&] { return shownGrid->height() == 271; }, 2000)) << shownGrid->height();
}

TEST_F(MainWindowLayout, FindStripIsCollapsedToItsTitle)
{
    auto *strip = find<QWidget>("Panel5");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->toolTip(), QStringLiteral("查找与替换"));
    EXPECT_EQ(strip->parentWidget(), find<QWidget>("Panel2"));
    // Collapsed means that Panel7 is hidden and, of the two images, only Image1 shows. The visible
    // Image1 also proves that the window is on screen, without which the two negative checks would
    // pass for nothing.
    EXPECT_FALSE(find<QWidget>("Panel7")->isVisible());
    EXPECT_TRUE(find<QWidget>("Image1")->isVisible());
    EXPECT_FALSE(find<QWidget>("Image2")->isVisible());
    // The strip is exactly as tall as Panel6, so no empty space is left where Panel7 would stand.
    EXPECT_EQ(strip->height(), find<QWidget>("Panel6")->height());
}

TEST_F(MainWindowLayout, StatusBarHasFourPanelsOfTheirWidths)
{
    auto *bar = find<QStatusBar>("StatusBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window->statusBar(), bar);
    // The position in this array is the panel number used in the label names, StatusPanel0 to
    // StatusPanel3, and in setStatusText() and statusText().
    const int widths[] = {100, 200, 400, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = bar->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel->width(), widths[i]) << i;
        // The width is read before the text is set, so it does not depend on this text. The text
        // is then checked both on the label and through statusText(), and each panel gets a
        // different one, so that a mixed-up index shows.
        window->setStatusText(i, QStringLiteral("p%1").arg(i));
        EXPECT_EQ(panel->text(), QStringLiteral("p%1").arg(i));
        EXPECT_EQ(window->statusText(i), QStringLiteral("p%1").arg(i));
    }
}

TEST_F(MainWindowLayout, HiddenControlsExistButAreNotShown)
{
    // The window itself is shown by the fixture, so a false isVisible() here comes from the
    // control or a parent being hidden. Chk_prompt and conv_yy must still carry accessible names,
    // as the panel test requires.
    for (const char *name : {"Memo2", "comb_temp", "Memo_yyk", "ComboBox1", "BJ_DirectoryListBox", "Chk_prompt", "conv_yy"}) {
        auto *w = find<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
    }
    auto *formats = find<QComboBox>("ComboBox1");
    // The checked entries fit blocks of four per sampling rate, ordered 8 bit mono, 8 bit stereo,
    // 16 bit mono, 16 bit stereo. Index 5 is 1 * 4 + 1, the second rate in 8 bit stereo; index 34
    // is 8 * 4 + 2, the ninth rate in 16 bit mono. Nine rates make 36 entries, and inserting one
    // would shift all that follow.
    ASSERT_EQ(formats->count(), 36);
    EXPECT_EQ(formats->itemText(0), QStringLiteral("SAFT8kHz8BitMono"));
    EXPECT_EQ(formats->itemText(5), QStringLiteral("SAFT11kHz8BitStereo"));
    EXPECT_EQ(formats->itemText(24), QStringLiteral("SAFT32kHz8BitMono"));
    EXPECT_EQ(formats->itemText(34), QStringLiteral("SAFT48kHz16BitMono"));
    EXPECT_EQ(formats->itemText(35), QStringLiteral("SAFT48kHz16BitStereo"));

    auto *cycle = find<QTimer>("readcycled");
    ASSERT_NE(cycle, nullptr);
    // The interval is in milliseconds, so the timer ticks once a second when started; at start-up
    // it must exist but stand still.
    EXPECT_EQ(cycle->interval(), 1000);
    EXPECT_FALSE(cycle->isActive());
}
