// The five pages of the settings dialog: their controls, texts and sizes.

#include "dialogs/ui/DialogControls.h"
#include "dialogs/ui/TFdelaytime.h"
#include "reading/speech/AudioFormats.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace dialogs;

namespace {

// The one caption serves as button text, accessible name and tooltip. The object name is what
// tells the five pages' save buttons apart.
QPushButton *saveButton(QWidget *parent, const char *name)
{
    const QString caption = QStringLiteral("保存");
    return named(new QPushButton(caption, parent), name, caption, caption);
}

// Common setup of the pause grid and the announcement grid. No model is set here; the dialog's
// constructor sets it later, and the column widths after it.
QTableView *grid(QWidget *parent, const char *name, const QString &accessible)
{
    auto *view = named(new QTableView(parent), name, accessible);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab and Shift+Tab go on to the next control; the arrows move from cell to cell.
    view->setTabKeyNavigation(false);
    // One row at a time, which fits D1Click: it deletes just the row of the current cell.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->setVisible(false);
    // Fixed widths: measuring a thousand rows' contents would cost the dialog its quick opening.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A double click, the platform's edit key or simply typing starts an edit. The announcement
    // page replaces these triggers with none.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    return view;
}

// The stretch in front takes all spare width and pushes the widget to the right. The layout is
// returned without a parent, so the caller must add it to another layout, which then owns it.
QHBoxLayout *rightAligned(QWidget *w)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(w);
    return row;
}

} // namespace

// Builds the page and leaves pointers to its controls in c. The controls belong to the page
// through Qt's parent chain, so c only borrows them and must not delete them.
QWidget *buildPausePage(QWidget *parent, DelayTimeControls &c)
{
    auto *page = new QWidget(parent);
    c.DBGridEh2 = grid(page, "DBGridEh2", QStringLiteral("停顿符号"));
    // With this policy the view emits customContextMenuRequested instead of handling the menu
    // itself; wire() connects that signal to PopupMenu1.
    c.DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    c.PopupMenu1 = named(new QMenu(page), "PopupMenu1");
    // The menu owns both actions. An action is not a QWidget, so named() sets only its object
    // name.
    c.N1 = named(c.PopupMenu1->addAction(QStringLiteral("&A.新增")), "N1");
    c.D1 = named(c.PopupMenu1->addAction(QStringLiteral("&D.删除")), "D1");

    auto *note = blueLabel(QStringLiteral("注意：句中出现表格中的符号，便会停顿。可以设置停顿毫秒数。符号\".\"没有在表格中会读"
                                          "\"点\"，在表格中则会停顿。可在表格中点右键新增或删除。"),
                           page);
    note->setObjectName(QStringLiteral("Label1"));
    const QString delayCaption = QStringLiteral("\"※\" 符号延时毫秒数  ");
    auto *delayLabel = named(new QLabel(delayCaption, page), "Label2", delayCaption);
    // The caption ends in spaces meant for the layout; they are trimmed from the accessible name.
    c.S_delay2 = named(new QSpinBox(page), "S_delay2", delayCaption.trimmed());
    // Milliseconds, from 1 to 1000 seconds. The spin box clamps what FormShow puts in: a stored 0
    // would be shown as 1, and saved as 1 by the next press of BitBtn4.
    c.S_delay2->setRange(1, 1000000);
    // Matches the default of ShownSettings::delay2, as the ticked word mark below matches
    // markWords. Each successful FormShow replaces these values with the stored ones.
    c.S_delay2->setValue(800);
    delayLabel->setBuddy(c.S_delay2);
    auto *delayNote = blueLabel(QStringLiteral("注意：句中出现该符号，便会延迟。1毫秒=1/1000秒。 "), page);
    const QString markCaption = QStringLiteral("朗读时标出正在读的词");
    c.chkMarkWords = named(new QCheckBox(markCaption, page), "chkMarkWords", markCaption);
    c.chkMarkWords->setChecked(true);
    const QString announceCaption = QStringLiteral("把正在读的词告诉读屏软件");
    c.chkAnnounceWords = named(new QCheckBox(announceCaption, page), "chkAnnounceWords", announceCaption);
    c.BitBtn4 = saveButton(page, "BitBtn4");

    auto *right = new QVBoxLayout;
    right->addWidget(note);
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(delayLabel);
    delayRow->addWidget(c.S_delay2, 1);
    right->addLayout(delayRow);
    right->addWidget(delayNote);
    right->addWidget(c.chkMarkWords);
    right->addWidget(c.chkAnnounceWords);
    right->addStretch(1);
    right->addLayout(rightAligned(c.BitBtn4));
    auto *layout = new QHBoxLayout(page);
    // The stretch factors 3 and 2 share the width between grid and settings, about 270 to 180 of
    // 450 pixels where the minimum sizes allow it.
    layout->addWidget(c.DBGridEh2, 3);
    layout->addLayout(right, 2);
    return page;
}

QWidget *buildExportPage(QWidget *parent, DelayTimeControls &c)
{
    auto *page = new QWidget(parent);
    const QString caption = QStringLiteral("选择导出音频格式：");
    auto *label = new QLabel(caption, page);
    c.ComboBox1 = named(new QComboBox(page), "ComboBox1", caption);
    // The position in the box is the format index that BitBtn1Click saves and hands on, with no
    // mapping in between. The entries must therefore stay in the order of audioFormats(), without
    // sorting or extra lines.
    for (const AudioFormat &f : audioFormats())
        c.ComboBox1->addItem(QString::fromUtf8(f.label));
    // The same constant is used by BitBtn2Click, so the preselection and the default button agree.
    c.ComboBox1->setCurrentIndex(kDefaultAudioFormatIndex);
    label->setBuddy(c.ComboBox1);
    const QString plainCaption = QStringLiteral("导出时不应用朗读标记（按原文读出）");
    c.chkExportPlain = named(new QCheckBox(plainCaption, page), "chkExportPlain", plainCaption);
    const QString useDefault = QStringLiteral("使用默认值");
    c.BitBtn2 = named(new QPushButton(useDefault, page), "BitBtn2", useDefault);
    c.BitBtn1 = saveButton(page, "BitBtn1");

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(c.ComboBox1);
    layout->addWidget(c.chkExportPlain);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(c.BitBtn2);
    buttons->addWidget(c.BitBtn1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

QWidget *buildHotKeyPage(QWidget *parent, DelayTimeControls &c)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    // Creates a box and adds it to the page's layout at once, so the order of the calls below is
    // the order on screen.
    const auto box = [&](const char *name, const QString &caption) {
        auto *check = named(new QCheckBox(caption, page), name, caption);
        layout->addWidget(check);
        return check;
    };
    c.chkf5 = box("chkf5", QStringLiteral("是否设置F5 (播放或停止音乐)"));
    c.chkf7 = box("chkf7", QStringLiteral("是否设置F7 (从最前面朗读)"));
    c.chkf9 = box("chkf9", QStringLiteral("是否设置F9 (全文循环朗读)"));
    c.chkf11 = box("chkf11", QStringLiteral("是否设置F11 (停止朗读)"));
    c.chkf12 = box("chkf12", QStringLiteral("是否设置F12 (暂停或继续朗读)"));
    layout->addStretch(1);
    c.BitBtn3 = saveButton(page, "BitBtn3");
    layout->addLayout(rightAligned(c.BitBtn3));
    return page;
}

QWidget *buildAnnouncementPage(QWidget *parent, DelayTimeControls &c)
{
    auto *page = new QWidget(parent);
    c.DBGridEh1 = grid(page, "DBGridEh1", QStringLiteral("整点报时"));
    // Overrides the triggers that grid() has just set, so it has to come after that call.
    c.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers); // only the marks change
    c.sgrid3 = named(new QTableWidget(page), "sgrid3", QStringLiteral("报时表"));
    // The width of the mirror is fixed here: fillAnnouncementMirror changes only the number of
    // rows, and mirrorCells returns five texts for each row.
    c.sgrid3->setColumnCount(5);
    // In no layout and never shown; it serves as storage that the page owns and deletes.
    c.sgrid3->hide();
    c.BitBtn5 = saveButton(page, "BitBtn5");

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(c.DBGridEh1, 1);
    auto *strip = named(new QFrame(page), "Panel1");
    auto *stripLayout = new QHBoxLayout(strip);
    // Without margins the button lines up with the right edge of the grid above.
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addStretch(1);
    stripLayout->addWidget(c.BitBtn5);
    layout->addWidget(strip);
    return page;
}

// Each of the six lists gets the same entries, which lets FormShow read them back from the first
// list alone. The local layout named grid hides the helper function grid() inside this method.
QWidget *buildRolePage(QWidget *parent, DelayTimeControls &c, const QStringList &roleEntries)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    static const char *const names[] = {"comb_reader1", "comb_reader2", "comb_reader3",
                                        "comb_reader4", "comb_reader5", "comb_reader6"};
    // The index ties everything together: i = 0 is role 1, with caption "角色1", name comb_reader1
    // and layout row 0. The count has to agree with kRoleCount, by which the commands load and
    // save the roles.
    for (int i = 0; i < 6; ++i) {
        const QString caption = QStringLiteral("角色%1").arg(i + 1);
        auto *label = new QLabel(caption, page);
        auto *list = named(new QComboBox(page), names[i], caption);
        list->setFixedWidth(378);
        list->addItems(roleEntries);
        // Adding entries to an empty combo box selects the first one. Clearing that keeps a role
        // without a binding from looking bound to the first voice.
        list->setCurrentIndex(-1);
        label->setBuddy(list);
        grid->addWidget(label, i, 0);
        grid->addWidget(list, i, 1);
        // Appended in role order, because loading and saving address the lists by position.
        c.comb_reader.append(list);
    }
    // Row 6, below the six roles, holds the note across both columns; row 7 holds the button. The
    // empty row 8 takes the spare height, so the rows above stay together at the top.
    grid->addWidget(blueLabel(QStringLiteral("        设置角色朗读后，在文字输入框点右键插入角色，在角色后面的文字将会按角色设置的"
                                             "语音库朗读。同一个广告语可以多个角色语音混合朗读，也可以中英文混合朗读。"),
                              page),
                    6, 0, 1, 2);
    c.BitBtn6 = saveButton(page, "BitBtn6");
    grid->addLayout(rightAligned(c.BitBtn6), 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    return page;
}

} // namespace velmora
