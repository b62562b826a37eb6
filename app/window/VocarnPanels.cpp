// The right-hand panel, the centre (editor, draft grid, option bar), the status bar and the
// controls that are never shown but used from code.

#include "app/ui/AnnouncementLabel.h"
#include "app/desktop/Icons.h"
#include "app/window/WindowLayout.h"
#include "core/AccessibleText.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "documents/ui/HistoryList.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Creates the widgets of the right-hand panel, the centre, the status bar and the hidden controls,
// gives them their start values and lays them out. Each public builder fills its part of the
// shared WindowLayout; the two for panels return a frame that the caller has to place, and the one
// for the status bar installs it in the window itself. The group builders are called from the
// panel builders and take the panel as parent. No signals are connected here, so start values can
// be set without setting anything off, and the wiring has to come after the builders.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
// Background of the editor and the draft grid. tealText sets white text along with it, so a
// lighter colour here would need another text colour too.
const QColor kTeal(0x00, 0x80, 0x80);

// Returns the widget with its own type, so that a control can be created, named and stored in its
// field in one statement.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A command control: its caption or hint is also what the accessibility bus calls it.
template <typename W>
W *command(W *widget, const char *name, const QString &accessible, const QString &hint = QString())
{
    named(widget, name);
    widget->setAccessibleName(withoutMnemonic(accessible));
    // Without a hint no tooltip is set. Controls made by button, for example, have an accessible
    // name but no tooltip.
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return command(new QPushButton(caption, parent), name, caption);
}

// The range is set before the value, because a new QSpinBox runs from 0 to 99 and would cut a
// larger start value to 99.
QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int value, const QString &accessible,
               const QString &hint = QString())
{
    auto *box = command(new QSpinBox(parent), name, accessible, hint);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

// Changes a copy of the widget's own palette, so the other colours, such as that of the selection,
// stay as they are. Text editors and item views paint their background with Base, where a panel
// uses Window.
void tealText(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kTeal);
    p.setColor(QPalette::Text, Qt::white);
    w->setPalette(p);
}

// A grid of three columns: the label and the voice list span all three, while rate and volume each
// have a label, a slider and a value. The voice list is left empty here.
QWidget *buildVoiceGroup(QWidget *parent, WindowLayout &c)
{
    c.GroupBox1 = named(new QGroupBox(QStringLiteral("朗读选项"), parent), "GroupBox1");
    c.GroupBox1->setFixedHeight(112);
    auto *grid = new QGridLayout(c.GroupBox1);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);

    auto *voiceLabel = new QLabel(QStringLiteral("语音库（发音人）:"), c.GroupBox1);
    c.flatComboBox1 = command(new QComboBox(c.GroupBox1), "flatComboBox1", QStringLiteral("语音库（发音人）"));
    // The box takes the fixed panel's width whatever its entries: its size is not measured over the
    // hundred and more voice names when it is first shown (that took 2 ms of the start). The
    // entries have no pictures, so no room is kept for one; that makes the list now, named as the box.
    c.flatComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.flatComboBox1->setMinimumContentsLength(1);
    c.flatComboBox1->setIconSize(QSize(0, 0));
    c.flatComboBox1->view()->setAccessibleName(c.flatComboBox1->accessibleName());
    // The list that drops down is as wide as the longest Chinese voice name (fourteen characters),
    // also where the box is narrower; measured on one character, not on every entry.
    c.flatComboBox1->view()->setMinimumWidth(c.flatComboBox1->fontMetrics().horizontalAdvance(QChar(0x8BED)) * 14
                                             + c.flatComboBox1->view()->verticalScrollBar()->sizeHint().width() + 8);
    // The label has no & letter, so the buddy brings no key; it ties the label to the box for
    // screen readers. The same goes for the other labels with a buddy.
    voiceLabel->setBuddy(c.flatComboBox1);
    grid->addWidget(voiceLabel, 0, 0, 1, 3);
    grid->addWidget(c.flatComboBox1, 1, 0, 1, 3);

    auto *rateLabel = new QLabel(QStringLiteral("语速:"), c.GroupBox1);
    c.TrackBar2 = command(new QSlider(Qt::Horizontal, c.GroupBox1), "TrackBar2", QStringLiteral("语速"));
    // The range is lopsided, so the neutral 0 is not in the middle: it lies 10 steps from the left
    // end and 15 from the right, at 40 percent of the width.
    c.TrackBar2->setRange(-10, 15);
    c.TrackBar2->setValue(0);
    c.TrackBar2->setTickPosition(QSlider::NoTicks);
    // The text repeats the slider's start value by hand. The label does not follow the slider by
    // itself, so a change of the start value has to be made in both places, and likewise for the
    // volume's 95.
    c.StaticText6 = named(new QLabel(QStringLiteral("0"), c.GroupBox1), "StaticText6");
    rateLabel->setBuddy(c.TrackBar2);
    grid->addWidget(rateLabel, 2, 0);
    grid->addWidget(c.TrackBar2, 2, 1);
    grid->addWidget(c.StaticText6, 2, 2);

    auto *volumeLabel = new QLabel(QStringLiteral("音量:"), c.GroupBox1);
    c.TrackBar1 = command(new QSlider(Qt::Horizontal, c.GroupBox1), "TrackBar1", QStringLiteral("音量"));
    c.TrackBar1->setRange(0, 100);
    c.TrackBar1->setValue(95);
    c.TrackBar1->setTickPosition(QSlider::NoTicks);
    c.StaticText9 = named(new QLabel(QStringLiteral("95"), c.GroupBox1), "StaticText9");
    volumeLabel->setBuddy(c.TrackBar1);
    grid->addWidget(volumeLabel, 3, 0);
    grid->addWidget(c.TrackBar1, 3, 1);
    grid->addWidget(c.StaticText9, 3, 2);
    // Keeps the value column from shrinking under a short text, which would change the length of
    // the sliders as the value goes from 0 to -10 or 100.
    for (QLabel *value : {c.StaticText6, c.StaticText9})
        value->setMinimumWidth(22);
    return c.GroupBox1;
}

QWidget *buildHistoryGroup(QWidget *parent, WindowLayout &c)
{
    c.GroupBox2 = named(new QGroupBox(QStringLiteral("历史打开文件"), parent), "GroupBox2");
    c.GroupBox2->setFixedHeight(160);
    const QString hint = QStringLiteral("双击或右键打开");
    c.ListBox1 = command(new QListWidget(c.GroupBox2), "ListBox1", hint, hint);
    // With this policy a right click makes the list emit customContextMenuRequested and opens
    // nothing by itself; connected code has to pop up the menu. The music list, the editor and the
    // draft grid are set the same way.
    c.ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    showHistoryElided(c.ListBox1);
    auto *layout = new QVBoxLayout(c.GroupBox2);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(c.ListBox1);
    return c.GroupBox2;
}

// Unlike the voice and history groups this one has no fixed height, so it can take up what the
// right panel has left over.
QWidget *buildMusicGroup(QWidget *parent, WindowLayout &c)
{
    c.GroupBox3 = named(new QGroupBox(QStringLiteral("MP3背景音乐播放"), parent), "GroupBox3");
    auto *grid = new QGridLayout(c.GroupBox3);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setSpacing(2);

    c.bj_play = button(c.GroupBox3, "bj_play", QStringLiteral("播放"));
    c.bj_stop = button(c.GroupBox3, "bj_stop", QStringLiteral("停止"));
    c.bj_next = button(c.GroupBox3, "bj_next", QStringLiteral("下一首"));
    c.bj_prev = button(c.GroupBox3, "bj_prev", QStringLiteral("上一首"));
    c.bj_ok = button(c.GroupBox3, "bj_ok", QStringLiteral("选择背景音乐目录"));
    grid->addWidget(c.bj_play, 0, 0);
    grid->addWidget(c.bj_stop, 0, 1);
    grid->addWidget(c.bj_next, 1, 0);
    grid->addWidget(c.bj_prev, 1, 1);
    grid->addWidget(c.bj_ok, 2, 0, 1, 2);

    auto *volumeLabel = new QLabel(QStringLiteral("音乐音量:"), c.GroupBox3);
    c.bj_v = spin(c.GroupBox3, "bj_v", 0, 100, 0, QStringLiteral("背景音量"), QStringLiteral("背景音量"));
    volumeLabel->setBuddy(c.bj_v);
    grid->addWidget(volumeLabel, 3, 0);
    grid->addWidget(c.bj_v, 3, 1);
    auto *readingLabel = new QLabel(QStringLiteral("朗读时音量:"), c.GroupBox3);
    c.bj_v1 = spin(c.GroupBox3, "bj_v1", 0, 100, 0, QStringLiteral("朗读时背景音量"),
                   QStringLiteral("朗读时背景音量"));
    readingLabel->setBuddy(c.bj_v1);
    grid->addWidget(readingLabel, 4, 0);
    grid->addWidget(c.bj_v1, 4, 1);

    c.ComBox1 = command(new QComboBox(c.GroupBox3), "ComBox1", QStringLiteral("播放顺序"));
    // The position in the list is what currentIndex gives: 0 plays in order, 1 at random. Code
    // that goes by the index depends on this order.
    c.ComBox1->addItems({QStringLiteral("顺序播放"), QStringLiteral("随机播放")});
    c.ComBox1->setCurrentIndex(0);
    grid->addWidget(c.ComBox1, 5, 0);
    c.bj_playtime = named(new QLabel(QStringLiteral("00:00/00:00"), c.GroupBox3), "bj_playtime");
    grid->addWidget(c.bj_playtime, 5, 1);

    const QString hint = QStringLiteral("双击进行播放");
    c.BJListBox1 = command(new QListWidget(c.GroupBox3), "BJListBox1", hint, hint);
    c.BJListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list gives up its height when the find strip opens below it, down to two rows, so that
    // the window need not grow.
    c.BJListBox1->setMinimumHeight(2 * c.BJListBox1->fontMetrics().height() + 8);
    grid->addWidget(c.BJListBox1, 6, 0, 1, 2);
    // Spare height goes to the list's row alone; the rows of buttons and fields above keep their
    // natural height.
    grid->setRowStretch(6, 1);
    return c.GroupBox3;
}

// Stacks a title bar of 19 pixels on a body of 129. Both pictures start out visible, and the strip
// starts unfolded.
QWidget *buildFindStrip(QWidget *parent, WindowLayout &c)
{
    const QString title = QStringLiteral("查找与替换");
    c.Panel5 = named(new QFrame(parent), "Panel5");
    c.Panel5->setToolTip(title);
    paintPanel(c.Panel5);
    auto *column = new QVBoxLayout(c.Panel5);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    c.Panel6 = named(new QFrame(c.Panel5), "Panel6");
    c.Panel6->setToolTip(title);
    c.Panel6->setFrameShape(QFrame::StyledPanel);
    c.Panel6->setFixedHeight(19);
    auto *row = new QHBoxLayout(c.Panel6);
    row->setContentsMargins(4, 0, 2, 0);
    row->addWidget(new QLabel(title, c.Panel6));
    row->addStretch();
    c.Image1 = command(new QToolButton(c.Panel6), "Image1", QStringLiteral("展开查找与替换"));
    c.Image1->setIcon(toolIcon(QStringLiteral("expand")));
    c.Image2 = command(new QToolButton(c.Panel6), "Image2", QStringLiteral("收起查找与替换"));
    c.Image2->setIcon(toolIcon(QStringLiteral("collapse")));
    for (QToolButton *picture : {c.Image1, c.Image2}) {
        picture->setAutoRaise(true);
        // Two pixels less than the title bar's height, so that the buttons fit into it.
        picture->setFixedSize(17, 17);
        row->addWidget(picture);
    }
    column->addWidget(c.Panel6);

    // The strip's fields come with the find-and-replace commands; until then the body stays empty.
    c.Panel7 = named(new QFrame(c.Panel5), "Panel7");
    c.Panel7->setFixedHeight(129);
    column->addWidget(c.Panel7);
    // The sum of the two parts, 19 + 129, as the column has no margins or spacing. The height is
    // fixed, so hiding Panel7 alone would leave the strip at 148; code that folds it has to set
    // this height as well.
    c.Panel5->setFixedHeight(148);
    return c.Panel5;
}

QWidget *buildOptionBar(QWidget *parent, WindowLayout &c)
{
    c.Panel9 = named(new QFrame(parent), "Panel9");
    c.Panel9->setFixedHeight(32);
    paintPanel(c.Panel9);
    auto *row = new QHBoxLayout(c.Panel9);
    row->setContentsMargins(6, 2, 4, 2);

    auto *timesLabel = new QLabel(QStringLiteral("循环次数"), c.Panel9);
    // At least one pass and one second can be entered in these two fields, so readers of the
    // values get no zero. The interval's upper limit of 10000000 seconds is about 115 days.
    c.SpinEdit1 = spin(c.Panel9, "SpinEdit1", 1, 1000000, 2, QStringLiteral("循环次数"));
    timesLabel->setBuddy(c.SpinEdit1);
    auto *intervalLabel = new QLabel(QStringLiteral("间隔秒数"), c.Panel9);
    c.SpinEdit2 = spin(c.Panel9, "SpinEdit2", 1, 10000000, 60, QStringLiteral("间隔秒数"));
    intervalLabel->setBuddy(c.SpinEdit2);
    c.btn_ok = button(c.Panel9, "btn_ok", QStringLiteral("设为默认"));
    c.chk_showgrid = command(new QCheckBox(QStringLiteral("显示表格"), c.Panel9), "chk_showgrid",
                             QStringLiteral("显示表格"));
    // The tick agrees with the start state, since buildCentre does not hide the grid.
    c.chk_showgrid->setChecked(true);
    c.SpeedButton1 = command(new QToolButton(c.Panel9), "SpeedButton1", QStringLiteral("关闭选项栏"),
                             QStringLiteral("关闭选项栏"));
    c.SpeedButton1->setIcon(toolIcon(QStringLiteral("closebar")));
    c.SpeedButton1->setAutoRaise(true);
    c.SpeedButton1->setFixedSize(20, 20);

    row->addWidget(timesLabel);
    row->addWidget(c.SpinEdit1);
    row->addSpacing(10);
    row->addWidget(intervalLabel);
    row->addWidget(c.SpinEdit2);
    row->addSpacing(10);
    row->addWidget(c.btn_ok);
    row->addSpacing(10);
    row->addWidget(c.chk_showgrid);
    // Takes the spare width and so pushes the close button to the right edge.
    row->addStretch();
    row->addWidget(c.SpeedButton1);
    return c.Panel9;
}

} // namespace

// Filling has to be switched on too: without it a plain child widget shows its parent's background
// and the palette colour has no effect. The tool bar's builder uses this function as well, so it
// stands outside the unnamed namespace.
void paintPanel(QWidget *panel)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, kMoneyGreen);
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

// The stretch of 1 gives all spare height to the music group. The other three are fixed at 112,
// 160 and 148; with three gaps and two margins of 2 pixels they take 430 pixels while the find
// strip is open, and the music list gets more room when the strip is made lower.
QWidget *buildRightPanel(QWidget *parent, WindowLayout &c)
{
    c.Panel2 = named(new QFrame(parent), "Panel2");
    c.Panel2->setFixedWidth(170);
    paintPanel(c.Panel2);
    auto *column = new QVBoxLayout(c.Panel2);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(buildVoiceGroup(c.Panel2, c));
    column->addWidget(buildHistoryGroup(c.Panel2, c));
    column->addWidget(buildMusicGroup(c.Panel2, c), 1);
    column->addWidget(buildFindStrip(c.Panel2, c));
    return c.Panel2;
}

// The editor and the draft grid share a splitter, and the option bar stands below it, outside the
// splitter, so dragging the handle does not move the bar.
QWidget *buildCentre(QWidget *parent, WindowLayout &c)
{
    c.Panel3 = named(new QFrame(parent), "Panel3");
    auto *column = new QVBoxLayout(c.Panel3);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    c.Splitter1 = named(new QSplitter(Qt::Vertical, c.Panel3), "Splitter1");
    c.Splitter1->setHandleWidth(2);
    // Neither half can be dragged shut; the grid stops at its minimum height of 60 pixels set
    // below.
    c.Splitter1->setChildrenCollapsible(false);

    c.Memo1 = named(new QPlainTextEdit(c.Splitter1), "Memo1");
    c.Memo1->setAccessibleName(QStringLiteral("正文"));
    c.Memo1->setFrameShape(QFrame::NoFrame);
    c.Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that came and went would change the width of the text, and with wrapping at the
    // widget's width the lines would break anew.
    c.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    tealText(c.Memo1);
    QFont memoFont = c.Memo1->font();
    memoFont.setPixelSize(16);
    c.Memo1->setFont(memoFont);

    const QString gridHint = QStringLiteral("空格、回车、双击或右键进行选择");
    c.SGrid1 = command(new DraftGrid(c.Splitter1), "SGrid1", gridHint, gridHint);
    c.SGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    c.SGrid1->verticalHeader()->hide();
    // Double click, Space and Enter are there for choosing a row, as the hint says, so they must
    // not open a cell for editing.
    c.SGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.SGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.SGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    tealText(c.SGrid1);
    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setPixelSize(14);
    c.SGrid1->setFont(gridFont);
    c.SGrid1->setMinimumHeight(60);

    // Both are already children of the splitter. Adding them in this order settles their places, 0
    // for the editor and 1 for the grid, which the stretch factors and sizes below count on.
    c.Splitter1->addWidget(c.Memo1);
    c.Splitter1->addWidget(c.SGrid1);
    // When the window grows, the editor takes the extra height and the grid keeps its own.
    c.Splitter1->setStretchFactor(0, 1);
    c.Splitter1->setStretchFactor(1, 0);
    // The numbers work as shares when the real height differs from their sum of 671: the editor
    // gets 400 parts of it, about 60 percent.
    c.Splitter1->setSizes({400, 271});

    column->addWidget(c.Splitter1, 1);
    column->addWidget(buildOptionBar(c.Panel3, c));
    return c.Panel3;
}

// Four labels of fixed width come first, then the reading label, whose stretch of 1 gives it the
// rest of the bar. The fixed ones take 750 pixels together, without frames and gaps.
void buildStatusBar(QMainWindow *window, WindowLayout &c)
{
    c.StatusBar1 = named(new QStatusBar(window), "StatusBar1");
    c.StatusBar1->setSizeGripEnabled(false);
    const int widths[] = {100, 200, 400, 50};
    // The loop's limit has to match the number of widths. A label's place in statusPanels is also
    // the number in its object name.
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(c.StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        c.StatusBar1->addWidget(panel);
        c.statusPanels.append(panel);
    }
    c.StatusReading = new AnnouncementLabel(c.StatusBar1);
    c.StatusReading->setObjectName(QStringLiteral("StatusReading"));
    c.StatusReading->setFrameShape(QFrame::StyledPanel);
    c.StatusBar1->addWidget(c.StatusReading, 1);
    window->setStatusBar(c.StatusBar1);
}

// These controls are children of the window so that they are deleted with it, but they are in no
// layout.
void buildHiddenControls(QWidget *window, WindowLayout &c)
{
    c.Memo2 = named(new QPlainTextEdit(window), "Memo2");
    c.comb_temp = named(new QComboBox(window), "comb_temp");
    c.Memo_yyk = named(new QPlainTextEdit(window), "Memo_yyk");
    c.ComboBox1 = named(new QComboBox(window), "ComboBox1");
    // Gives 9 x 2 x 2 = 36 entries, with the channels changing fastest, then the bits, then the
    // rate. SAFT22kHz16BitMono, for example, has index 4 * 4 + 1 * 2 + 0 = 18. Inserting a rate
    // shifts the index of the entries after it.
    const int rates[] = {8, 11, 12, 16, 22, 24, 32, 44, 48};
    for (int rate : rates) {
        for (const char *bits : {"8Bit", "16Bit"}) {
            for (const char *channels : {"Mono", "Stereo"})
                c.ComboBox1->addItem(QStringLiteral("SAFT%1kHz%2%3").arg(rate).arg(QLatin1String(bits),
                                                                           QLatin1String(channels)));
        }
    }
    c.BJ_DirectoryListBox = named(new QListWidget(window), "BJ_DirectoryListBox");
    c.Chk_prompt = command(new QCheckBox(QStringLiteral("提示音"), window), "Chk_prompt", QStringLiteral("提示音"));
    c.conv_yy = button(window, "conv_yy", QStringLiteral("Yue"));
    // Without hide they would appear in the window's top left corner once it is shown. The element
    // type is spelled out because the pointers are of different classes and the compiler could not
    // deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{c.Memo2, c.comb_temp, c.Memo_yyk, c.ComboBox1,
                                                        c.BJ_DirectoryListBox, c.Chk_prompt, c.conv_yy})
        w->hide();

    c.readcycled = new QTimer(window);
    c.readcycled->setObjectName(QStringLiteral("readcycled"));
    // Set to tick once a second and to repeat until stopped, but not started here.
    c.readcycled->setInterval(1000);
}

} // namespace velmora
