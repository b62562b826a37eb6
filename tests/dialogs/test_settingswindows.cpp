// The three settings windows as a user meets them: the pages' controls with their names, the save
// buttons' messages, the add-symbol window's refusals, the last-row guard of both grids, the role
// lists after an unsaved change, and the voice guide's rows, samples and "do not show" box.

#include "core/Settings.h"
#include "dialogs/AnnouncementTable.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/TFaddbiaodian.h"
#include "dialogs/ui/TFdelaytime.h"
#include "dialogs/ui/TFttsinstall.h"
#include "tests/doubles/DatabaseFixture.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace velmora;

namespace {

// Builds text from UTF-8 bytes, so the Chinese literals in these tests match only if the compiler
// stores narrow strings as UTF-8.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Keeps its rows in a public list, so a test can seed the announcements before the dialog is built
// and later see at once what the grid has written, without asking the model.
class ListAnnouncements final : public AnnouncementSource {
public:
    QList<AnnouncementRow> rows() override { return table; }
    // Sets the flag on the row with this id. An unknown id changes nothing and still returns true,
    // so these tests never take the path of a refused write.
    bool setPlay(int id, bool isPlay) override
    {
        for (AnnouncementRow &r : table) {
            if (r.id == id)
                r.isPlay = isPlay;
        }
        return true;
    }
    QList<AnnouncementRow> table;
};

// Builds a fresh dialog for each test on real pause data and a settings file in the test's folder.
// The engine is replaced by callbacks that note their calls in one list, so a test can check both
// what was saved and what the engine was told.
class SettingsDialog : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Ids run from 1 to 3 and the times from 00:00:00 to 02:00:00. Just the middle row is
        // marked to play. The rows have to be there before the dialog is made, because its mirror
        // of the announcements is filled from them.
        for (int i = 0; i < 3; ++i)
            announcements.table.append({i + 1, QStringLiteral("0%1:00:00").arg(i), u("整点报时"), QString(), i == 1});
        SettingsEngine engine;
        // The delay is noted with its value, the two other calls by name alone. As they share one
        // list, their order can be checked as well as their number.
        engine.setDelaySymbolMs = [this](int ms) { calls.append(QStringLiteral("delay %1").arg(ms)); };
        engine.reloadPauseTable = [this] { calls.append(QStringLiteral("reload")); };
        engine.refillAnnouncements = [this] { calls.append(QStringLiteral("refill")); };
        // The dialog gets the same file that the fixture's settings object uses, so each side sees
        // what the other has stored.
        dialog = std::make_unique<TFdelaytime>(pauseModel, announcementModel, roleEntries, settings.file(), engine);
    }
    // Ends the dialog while the models, the settings and the call list it was built with still
    // exist.
    void TearDown() override { dialog.reset(); }
    DelayTimeControls &c() { return dialog->ui(); }
    // Hands the key press straight to the view and returns when it has been handled, so the result
    // does not depend on which window has the focus.
    void pressDown(QTableView *view)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
    }

    // Members are built in this order: each model follows the source it is made from. A new member
    // used by another one has to be declared above it.
    PauseStore store{dm};
    PauseTableModel pauseModel{store};
    ListAnnouncements announcements;
    AnnouncementTableModel announcementModel{announcements};
    const QStringList roleEntries{u("男声 国语 - Chinese (Mandarin, latin as Pinyin)"), u("Chinese (Cantonese)"),
                                  u("English (America)")};
    Settings settings{IniFile(folder.file(QStringLiteral("setinfo.ini")))};
    QStringList calls;
    std::unique_ptr<TFdelaytime> dialog;
};

} // namespace

TEST_F(SettingsDialog, FivePagesWithTheirControlsNamedForScreenReaders)
{
    EXPECT_EQ(dialog->windowTitle(), u("系统设置"));
    // The pages' designed 346 pixels, and the close button's row below them.
    EXPECT_GT(dialog->height(), 346);
    EXPECT_GE(dialog->width(), 454);
    ASSERT_EQ(c().PageControl1->count(), 5);
    const char *tabs[] = {"停顿及延时设置", "导出音频格式", "快捷键设置", "整点报时", "朗读角色设置"};
    // Each caption whole and every tab inside the dialog, without scroll arrows.
    QTabBar *bar = c().PageControl1->tabBar();
    // Sizes are read only after the dialog is shown, since a layout need not have placed its
    // children before that.
    dialog->show();
    EXPECT_GE(c().PageControl1->height(), 346);
    EXPECT_FALSE(c().PageControl1->usesScrollButtons());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c().PageControl1->tabText(i), u(tabs[i]));
        // QRect::right() is left + width - 1, so a tab of 100 pixels starting at 0 ends at 99. The
        // next check compares the width with the drawn length of the caption, which fails if the
        // text would have to be cut.
        EXPECT_LE(bar->tabRect(i).right(), bar->width()) << i;
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(u(tabs[i]))) << i;
    }
    // The tabs were measured inside their bar; this moves the bar's right edge into the dialog's
    // coordinates, as the bar itself could reach beyond the window.
    EXPECT_LE(bar->mapTo(dialog.get(), QPoint(bar->width(), 0)).x(), dialog->width());
    dialog->hide();
    EXPECT_EQ(c().PageControl1->currentIndex(), 0);

    // Every command control carries its caption or hint, without the mnemonic marker.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QSpinBox *>(w)
            || qobject_cast<QTableView *>(w) || qobject_cast<QLineEdit *>(w)) {
            // Parts that Qt builds into its own controls, such as the edit inside a spin box, have
            // a name starting with qt_ or none. A new control therefore needs an object name to be
            // covered by this check.
            if (w->objectName().startsWith(QLatin1String("qt_")) || w->objectName().isEmpty())
                continue;
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            EXPECT_FALSE(w->accessibleName().contains(QLatin1Char('&'))) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(c().N1->text(), u("&A.新增"));
    EXPECT_EQ(c().D1->text(), u("&D.删除"));
    EXPECT_EQ(c().BitBtn4->toolTip(), u("保存"));
    // The count is asserted first because item 24 is read next. It is the same index that the
    // default button selects in the saving test below.
    ASSERT_EQ(c().ComboBox1->count(), 36);
    EXPECT_EQ(c().ComboBox1->itemText(24), u("32kHz 8Bit   Mono"));
    EXPECT_EQ(c().chkf5->text(), u("是否设置F5 (播放或停止音乐)"));
    EXPECT_EQ(c().chkf11->text(), u("是否设置F11 (停止朗读)"));
    EXPECT_EQ(c().S_delay2->minimum(), 1);
    EXPECT_EQ(c().S_delay2->maximum(), 1000000);
    ASSERT_EQ(c().comb_reader.size(), 6);
    for (QComboBox *list : c().comb_reader) {
        EXPECT_FALSE(list->isEditable());
        // Three is the number of role entries handed to the dialog: no blank line is added, so a
        // role without a voice has to show as index -1.
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->width(), 378);
    }
    // The dialog is hidden again here, so every child would report that it is not visible.
    // isHidden() tells whether this grid was itself put away.
    EXPECT_TRUE(c().sgrid3->isHidden());

    TFaddbiaodian &add = dialog->addSymbolWindow();
    EXPECT_EQ(add.windowTitle(), u("新增延时符号"));
    EXPECT_EQ(add.Button1->accessibleName(), u("新增"));
    EXPECT_EQ(add.Edit2->accessibleName(), u("符号"));
}

TEST_F(SettingsDialog, ShowingReloadsThePagesAndDiscardsUnsavedChanges)
{
    // These values are stored after the dialog was built, so they can reach the controls only if
    // showing it reads the settings again.
    settings.setDelay2(1500);
    settings.setYinping(3);
    settings.setHotKey(7, true);
    // Stored in lower case on purpose: the entry must be found whatever its case, and the list
    // then shows its own spelling. Roles count from 1 in the settings and from 0 in the lists, so
    // role 2 is comb_reader[1].
    settings.setReader(2, u("english (america)"));
    dialog->show();
    EXPECT_EQ(c().S_delay2->value(), 1500);
    EXPECT_EQ(c().ComboBox1->currentIndex(), 3);
    EXPECT_TRUE(c().chkf7->isChecked());
    EXPECT_FALSE(c().chkf5->isChecked());
    EXPECT_EQ(c().comb_reader[1]->currentText(), u("English (America)"));
    EXPECT_EQ(c().comb_reader[0]->currentIndex(), -1);

    // A role changed but not saved shows the stored binding again at the next showing.
    c().comb_reader[1]->setCurrentIndex(0);
    c().comb_reader[0]->setCurrentIndex(1);
    c().S_delay2->setValue(7);
    dialog->hide();
    dialog->show();
    EXPECT_EQ(c().comb_reader[1]->currentText(), u("English (America)"));
    EXPECT_EQ(c().comb_reader[0]->currentIndex(), -1);
    EXPECT_EQ(c().S_delay2->value(), 1500);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SettingsDialog, SaveButtonsWriteTheirPageAndSayWhatThePartSays)
{
    dialog->show();
    c().S_delay2->setValue(1234);
    c().BitBtn4->click();
    EXPECT_EQ(settings.delay2(), 1234);

    c().ComboBox1->setCurrentIndex(2);
    c().BitBtn2->click(); // "使用默认值" selects, saves nothing
    EXPECT_EQ(c().ComboBox1->currentIndex(), 24);
    // A different value is put into the file while the box still shows 24. If the default button
    // had saved and the save button did nothing, the file would now hold 5 and the next check
    // would fail.
    settings.setYinping(5);
    c().BitBtn1->click();
    EXPECT_EQ(settings.yinping(), 24);

    c().chkf9->setChecked(true);
    c().BitBtn3->click();
    EXPECT_TRUE(settings.hotKey(9));
    EXPECT_FALSE(settings.hotKey(5));

    c().comb_reader[2]->setCurrentIndex(1);
    c().BitBtn6->click();
    // The third list is role 3. The first list was left at -1, and saving the page stores that as
    // an empty text, not as the first entry.
    EXPECT_EQ(settings.reader(3), u("Chinese (Cantonese)"));
    EXPECT_EQ(settings.reader(1), QString());

    // The whole list is compared, so an extra, missing or reordered call to the engine fails the
    // test. The refill stands before the delay of 1234 ms.
    EXPECT_EQ(calls, (QStringList{u("refill"), u("delay 1234"), u("reload")}));
    QStringList texts;
    for (const auto &s : boxes.shown)
        texts.append(s.text);
    // Five buttons were clicked but four messages are expected: choosing the default is silent.
    EXPECT_EQ(texts, (QStringList{u("保存成功!"), u("保存成功!"), u("保存成功!"), u("保存成功!")}));
}

TEST_F(SettingsDialog, AnnouncementMarksReachTheMirrorOnlyWhenSaved)
{
    dialog->show();
    // Made with the dialog: row 0 empty, one row per record.
    ASSERT_EQ(dialog->mirrorCells().size(), 4);
    // The record at index i is in mirror row i + 1, so the one marked record, index 1, is found in
    // row 2. Three records and the empty row 0 make the size of 4.
    EXPECT_EQ(dialog->mirrorCells()[2][4], u("√"));
    EXPECT_EQ(dialog->mirrorCells()[1][4], QString());

    QAbstractItemModel *grid = c().DBGridEh1->model();
    // Goes through the model with the check state role, the way a click on a check box in the grid
    // does.
    ASSERT_TRUE(grid->setData(grid->index(0, AnnouncementTableModel::PlayColumn), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(announcements.table[0].isPlay); // stored at once
    EXPECT_EQ(dialog->mirrorCells()[1][4], QString()); // the announcement has not taken it up

    c().BitBtn5->click();
    EXPECT_EQ(dialog->mirrorCells()[1][4], u("√"));
    // One refill dates from before the click, the other comes from saving. The mark reaches the
    // mirror with the second one.
    EXPECT_EQ(calls.count(u("refill")), 2);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, u("保存成功!"));
}

TEST_F(SettingsDialog, DownOnTheLastRowOfEitherGridAddsNoRow)
{
    dialog->show();
    for (QTableView *view : {c().DBGridEh1, c().DBGridEh2}) {
        SCOPED_TRACE(view->objectName().toStdString());
        const int rows = view->model()->rowCount();
        ASSERT_GT(rows, 1);
        // Starts one row above the last to prove that Down still moves. With three rows it goes
        // from 1 to 2, and two further presses stay at 2 with the row count still 3.
        view->setCurrentIndex(view->model()->index(rows - 2, 0));
        pressDown(view);
        EXPECT_EQ(view->currentIndex().row(), rows - 1);
        pressDown(view);
        pressDown(view);
        EXPECT_EQ(view->currentIndex().row(), rows - 1);
        EXPECT_EQ(view->model()->rowCount(), rows);
    }
}

TEST_F(SettingsDialog, AddingRefusesWhatTheTableCannotUseAndKeepsQuotes)
{
    dialog->show();
    TFaddbiaodian &add = dialog->addSymbolWindow();
    c().N1->trigger();
    EXPECT_TRUE(add.isVisible());
    const int before = pauseModel.rowCount();

    // Three refusals in turn: a symbol the program keeps for itself, an empty symbol, and one that
    // is already there. The edits are changed between the clicks while the window stays open.
    add.Edit1->setText(u("延时"));
    add.Edit2->setText(u("※"));
    add.Button1->click();
    add.Edit2->clear();
    add.Button1->click();
    add.Edit2->setText(pauseModel.record(0).descript); // already in the table
    add.Button1->click();
    EXPECT_EQ(pauseModel.rowCount(), before);
    ASSERT_EQ(boxes.shown.size(), 3);
    // Kind and text are joined so that one comparison checks both the sort of box and its words.
    EXPECT_EQ(boxes.shown[0].kind + boxes.shown[0].text, u("warning该符号为系统功能符号，不能添加!"));
    EXPECT_EQ(boxes.shown[1].kind + boxes.shown[1].text, u("information请输入标点符号!"));
    EXPECT_EQ(boxes.shown[2].kind, u("warning"));

    add.Edit1->setText(u("单引号"));
    // An apostrophe ends a text literal in SQL, so it arrives in the table only if the value is
    // not simply pasted into the statement. It has to come back as this one character.
    add.Edit2->setText(u("'"));
    add.SpinEdit1->setValue(250);
    add.Button1->click();
    // The new record is the last one, at the index equal to the old count. The assertion keeps the
    // reads below from going past the end.
    ASSERT_EQ(pauseModel.rowCount(), before + 1);
    EXPECT_EQ(pauseModel.record(before).descript, u("'"));
    EXPECT_EQ(pauseModel.record(before).delayTime, 250);
    EXPECT_TRUE(pauseModel.record(before).canDelete);
    // The window stays open with its edits, and the engine was not told.
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(add.Edit2->text(), u("'"));
    EXPECT_EQ(boxes.shown.size(), 3);
    EXPECT_FALSE(calls.contains(u("reload")));
    pauseModel.reload();
    EXPECT_EQ(pauseModel.record(before).descript, u("'"));
}

TEST_F(SettingsDialog, DeleteAsksAndRemovesOnlyTheCurrentRow)
{
    dialog->show();
    const int before = pauseModel.rowCount();
    // The row's own id is kept, because after the deletion index 1 belongs to the record that
    // followed it.
    const qint64 second = pauseModel.record(1).rowId;
    c().DBGridEh2->setCurrentIndex(pauseModel.index(1, 0));
    // First answer no, then yes. Both triggers ask, so two boxes are seen, but just the second
    // removes a record.
    boxes.nextAnswers = {false};
    c().D1->trigger();
    EXPECT_EQ(pauseModel.rowCount(), before);
    boxes.nextAnswers = {true};
    c().D1->trigger();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].text, u("真的要删除这条记录？"));
    EXPECT_EQ(pauseModel.rowCount(), before - 1);
    // Reads the table again before looking for the id, so the check covers what is stored as well
    // as what the model held.
    pauseModel.reload();
    for (int i = 0; i < pauseModel.rowCount(); ++i)
        EXPECT_NE(pauseModel.record(i).rowId, second);
}

namespace {

class VoiceGuideWindow : public ::testing::Test {
protected:
    void SetUp() override { audio.init(-1, 44100); }
    std::unique_ptr<TFttsinstall> open(const QList<VoiceInfo> &offered)
    {
        auto guide = std::make_unique<TFttsinstall>(offered, audio, opener, IniFile(folder.file(QStringLiteral("setinfo.ini"))));
        // With the attribute on, closing would delete the window that the unique_ptr also owns,
        // and the tests could not look at it after close().
        guide->setAttribute(Qt::WA_DeleteOnClose, false); // the test keeps it
        guide->show();
        return guide;
    }
    static VoiceInfo voice(const char *identifier)
    {
        VoiceInfo v;
        v.identifier = QString::fromLatin1(identifier);
        return v;
    }
    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakeAudioLibrary audio;
    test::FakeDesktopOpener opener;
};

} // namespace

TEST_F(VoiceGuideWindow, RowsFollowTheSpeechLayerAndEverySamplePlays)
{
    for (const bool installed : {false, true}) {
        QList<VoiceInfo> offered;
        // The first pass offers no voice, the second offers the guide's own list, so both texts of
        // each row are seen without repeating the identifiers here.
        if (installed) {
            for (const GuideVoice &v : guideVoices())
                offered.append(voice(v.identifier));
        }
        auto guide = open(offered);
        EXPECT_EQ(guide->windowTitle(), u("使用须知"));
        // The size is the larger of hint and minimum in each direction: a hint of 400 x 500 would
        // give 440 x 500.
        EXPECT_EQ(guide->size(), guide->sizeHint().expandedTo(QSize(440, 431)));
        ASSERT_EQ(guide->statusLabels.size(), 6);
        EXPECT_TRUE(guide->sb_stop->isHidden());
        for (int i = 0; i < 6; ++i) {
            // Row 1 has its own words when its voice is absent. Once the voice is offered it reads
            // like the others.
            const QString missing = i == 1 ? u("不用（普通话由拼音语音朗读）") : u("否");
            EXPECT_EQ(guide->statusLabels[i]->text(), installed ? u("是") : missing);
            QPushButton *listen = guide->listenButtons[i];
            EXPECT_EQ(listen->text(), u("试听"));
            EXPECT_EQ(listen->toolTip(), u("试听效果"));
            listen->click();
            ASSERT_NE(audio.lastStream(), nullptr);
            EXPECT_TRUE(audio.lastStream()->playing);
            // Comparing the bytes with the sample of the same row catches a button that is wired
            // to another row.
            EXPECT_EQ(audio.lastStream()->memory, SamplePlayer::sampleImage(i));
        }
        EXPECT_FALSE(guide->sb_stop->isHidden());
        guide->close();
    }
    // The texts speak of the Linux package, the links open the two pages.
    auto guide = open({});
    for (QWidget *w : guide->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(w) || w == guide->Label1 || w == guide->Label6) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    QStringList texts;
    for (const QLabel *l : guide->findChildren<QLabel *>())
        texts.append(l->text());
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(u("espeak-ng-data")));
    // The signal is sent by hand with a bare "#", so the addresses checked below must come from
    // the guide and not from the link text.
    guide->Label1->linkActivated(QStringLiteral("#"));
    guide->Label6->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened[0].toString(), voiceDocsAddress());
    // The program's own page is the help page it carries, never an address on the net.
    EXPECT_EQ(opener.opened[1], projectPage());
    EXPECT_TRUE(opener.opened[1].isLocalFile());
    EXPECT_TRUE(opener.opened[1].toLocalFile().endsWith(QStringLiteral("/velmora.html")));
}

TEST_F(VoiceGuideWindow, ASecondSampleStopsTheFirstAndClosingSilencesIt)
{
    auto guide = open({});
    guide->listenButtons[0]->click();
    // The handle is kept before the next click, because the player then holds the new stream. The
    // fake library can still be asked about the old one.
    const AudioHandle first = guide->player().stream();
    guide->listenButtons[2]->click();
    EXPECT_TRUE(audio.stream(first)->freed);
    const AudioHandle second = guide->player().stream();
    EXPECT_TRUE(audio.stream(second)->playing);
    guide->sb_stop->click();
    EXPECT_TRUE(audio.stream(second)->freed);
    // The stop button appears with the first sample and stays after it was used.
    EXPECT_TRUE(guide->sb_stop->isVisible());

    guide->listenButtons[5]->click();
    const AudioHandle third = guide->player().stream();
    guide->close();
    EXPECT_TRUE(audio.stream(third)->freed);
}

TEST_F(VoiceGuideWindow, DoNotShowAgainRoundTrip)
{
    // A second settings object on the same file stands for the rest of the program: it has to see
    // what the closed window left there.
    Settings settings{IniFile(folder.file(QStringLiteral("setinfo.ini")))};
    auto guide = open({});
    EXPECT_FALSE(guide->CheckBox5->isChecked());
    guide->CheckBox5->setChecked(true);
    guide->close();
    EXPECT_TRUE(settings.ttsInformation());

    // A new window on the same file must come up ticked, and unticking must be stored just like
    // ticking.
    auto again = open({});
    EXPECT_TRUE(again->CheckBox5->isChecked());
    again->CheckBox5->setChecked(false);
    again->close();
    EXPECT_FALSE(settings.ttsInformation());
    EXPECT_TRUE(boxes.shown.isEmpty());
}
