// The settings dialog's logic without its window: the add-symbol rule, the pause grid over the real
// table (rows told apart by rowid), the announcement grid and its mirror, and what each page's save
// writes, hands to the program and says.

#include "core/IniFile.h"
#include "core/Settings.h"
#include "dialogs/AddSymbolRule.h"
#include "dialogs/AnnouncementTable.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/SystemSettingsCommands.h"
#include "tests/doubles/DatabaseFixture.h"

#include <QSqlQuery>

using namespace velmora;
using velmora::test::DatabaseTest;

namespace {

QString sym(const char *utf8) { return QString::fromUtf8(utf8); }

// Runs the grid's model on a real database table that starts empty, so the first appended record
// is row 0 and the row numbers in the tests are exact.
class PauseGrid : public DatabaseTest {
protected:
    // The base class has to prepare the database before the delete can run, and the reload comes
    // last so that the model starts from the emptied table. The store and the model are members,
    // so they are built before any of this happens.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        exec(QStringLiteral("delete from delaytime"));
        model.reload();
    }
    // Asks the database directly and not the model, so a test can tell a stored change from one
    // that is merely shown. The condition goes into the SQL as it stands; "1" counts all rows.
    // next() must run before value(), as a fresh query stands before its first row.
    int count(const QString &where)
    {
        QSqlQuery q(dm.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from delaytime where ") + where));
        q.next();
        return q.value(0).toInt();
    }
    // Declared before the model, which is built from it and, as members are destroyed in reverse
    // order, goes away first.
    PauseStore store{dm};
    PauseTableModel model{store};
};

} // namespace

TEST(AddSymbolRule, RefusesWhatCannotWorkAndKeepsTheRest)
{
    // The third entry has a leading space on purpose: the case that adds the same symbol without
    // the space must still be found a duplicate.
    const QStringList table{sym("，"), sym("。"), sym(" ；")};
    // One row is one attempt and the answer expected. A missing symbol is reported before a
    // missing name, as the row with both empty shows; a name of blanks counts as missing; and ※ is
    // refused anywhere in the symbol, as in "a※". The warning flag is set for the reserved sign
    // and for duplicates, not for input left out.
    struct Case {
        const char *name, *symbol;
        bool refused, warning;
        const char *text;
    } cases[] = {
        {"逗号", "", true, false, "请输入标点符号!"},
        {"", "", true, false, "请输入标点符号!"},
        {"延时", "※", true, true, "该符号为系统功能符号，不能添加!"},
        {"两个", "a※", true, true, "该符号为系统功能符号，不能添加!"},
        {"", "！", true, false, "请输入名称!"},
        {"  ", "！", true, false, "请输入名称!"},
        {"又一个逗号", "，", true, true, "该符号已在表格中，不能重复添加!"},
        {"分号", "；", true, true, "该符号已在表格中，不能重复添加!"}, // the engine trims " ；"
        {"感叹号", "！", false, false, ""},
        {"单引号", "'", false, false, ""},
        {"词", "and", false, false, ""}, // longer texts stay allowed, as the table always took them
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto refusal = refuseNewSymbol(sym(c.name), sym(c.symbol), table);
        // An empty optional means the symbol may be added. ASSERT ends the test at a mismatch,
        // before the kind and the text are compared.
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->warning, c.warning);
            EXPECT_EQ(refusal->text, sym(c.text));
        }
    }
}

TEST_F(PauseGrid, TwoAlikeRowsAreEditedAndDeletedOneAtATime)
{
    // Both rows get the same name, symbol, pause and flag, so an update or delete that looked for
    // matching values would hit both. The counts after each step show that just one row changed.
    const DelayTimeRecord twin{-1, sym("逗号"), sym("，"), 300, true};
    ASSERT_EQ(model.appendRecord(twin), 0);
    ASSERT_EQ(model.appendRecord(twin), 1);
    ASSERT_EQ(model.rowCount(), 2);

    EXPECT_TRUE(model.setData(model.index(1, PauseTableModel::DelayColumn), 900));
    EXPECT_EQ(count(QStringLiteral("delaytime = 900")), 1);
    EXPECT_EQ(count(QStringLiteral("delaytime = 300")), 1);
    // Unticking the pause column stores 0 in candelete. Row 0 is edited here while row 1 already
    // holds 900, so the two stay distinguishable from now on.
    EXPECT_TRUE(model.setData(model.index(0, PauseTableModel::PauseColumn), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(count(QStringLiteral("candelete = 0")), 1);
    EXPECT_TRUE(model.setData(model.index(0, PauseTableModel::NameColumn), sym("停一下")));
    EXPECT_EQ(count(QStringLiteral("name = '停一下' and delaytime = 300")), 1);

    // Row 1 is the one with 900; the renamed row with 300 must be the one left, in the database
    // and in the model alike.
    EXPECT_TRUE(model.deleteRow(1));
    EXPECT_EQ(count(QStringLiteral("1")), 1);
    EXPECT_EQ(count(QStringLiteral("delaytime = 300")), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, PauseTableModel::DelayColumn)).toInt(), 300);

    // What the grid shows is what the table holds.
    model.reload();
    // After the reload the values come from the database again, so an edit that had reached the
    // model alone would be lost here.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, PauseTableModel::NameColumn)).toString(), sym("停一下"));
    EXPECT_EQ(model.data(model.index(0, PauseTableModel::PauseColumn), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

TEST_F(PauseGrid, TheSymbolIsReadOnlyAndQuotesTravelSafely)
{
    EXPECT_FALSE(model.flags(model.index(0, PauseTableModel::SymbolColumn)).testFlag(Qt::ItemIsEditable));
    // Each text is stored as name and as symbol, then the name is edited to end in a quote. Text
    // pasted into the SQL would break the statement or change its meaning, and the comparison
    // after the reload would show it.
    for (const QString &text : test::kNastyTexts) {
        SCOPED_TRACE(text.toStdString());
        const int row = model.appendRecord({-1, text, text, 5, true});
        ASSERT_GE(row, 0);
        EXPECT_TRUE(model.setData(model.index(row, PauseTableModel::NameColumn), text + QLatin1Char('\'')));
    }
    model.reload();
    ASSERT_EQ(model.rowCount(), int(std::size(test::kNastyTexts)));
    for (int i = 0; i < model.rowCount(); ++i) {
        // Comparing by index also checks that a reload returns the rows in the order they were
        // appended.
        EXPECT_EQ(model.record(i).descript, test::kNastyTexts[i]);
        EXPECT_EQ(model.record(i).name, test::kNastyTexts[i] + QLatin1Char('\''));
    }
    // A pause that is not a number is turned down without a message box, unlike an edit the
    // database refuses, which does bring up an error.
    EXPECT_FALSE(model.setData(model.index(0, PauseTableModel::DelayColumn), sym("abc")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PauseGrid, ATableThatRefusesAnEditKeepsTheOldValueAndSaysWhy)
{
    ASSERT_EQ(model.appendRecord({-1, sym("逗号"), sym("，"), 300, true}), 0);
    // The trigger aborts updates but not inserts, and it is created after the row is in, so the
    // failure falls on the edit alone.
    exec(QStringLiteral("create trigger no_edits before update on delaytime begin select raise(abort, 'locked'); end"));
    EXPECT_FALSE(model.setData(model.index(0, PauseTableModel::DelayColumn), 1));
    // The model may take over a new value only once the database has accepted it; otherwise the
    // grid would show 1 while the table holds 300.
    EXPECT_EQ(model.data(model.index(0, PauseTableModel::DelayColumn)).toInt(), 300);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
}

namespace {

// Stands in for the stored announcements. The table is public so that a test can change it behind
// the model's back, and setPlay returns false for an id it does not find, which is how a vanished
// row is reported.
class FakeAnnouncements final : public AnnouncementSource {
public:
    QList<AnnouncementRow> rows() override { return table; }
    bool setPlay(int id, bool isPlay) override
    {
        for (AnnouncementRow &r : table) {
            if (r.id == id) {
                r.isPlay = isPlay;
                return true;
            }
        }
        return false;
    }
    QList<AnnouncementRow> table;
};

} // namespace

// The mirror is a list of text rows with an empty row of five cells on top, so record n sits at
// index n + 1 and two records give three rows. A play mark becomes "√" and its absence an empty
// cell.
TEST(AnnouncementMirror, RowZeroEmptyThenOneRowPerRecord)
{
    const QList<AnnouncementRow> rows{{3, sym("08:00:00"), sym("整点报时"), QString(), true},
                                      {7, sym("08:30:00"), sym("半点报时"), sym("Chinese"), false}};
    const QList<QStringList> mirror = announcementMirror(rows);
    ASSERT_EQ(mirror.size(), 3);
    EXPECT_EQ(mirror[0], QStringList(5));
    EXPECT_EQ(mirror[1], (QStringList{sym("3"), sym("08:00:00"), sym("整点报时"), QString(), sym("√")}));
    EXPECT_EQ(mirror[2], (QStringList{sym("7"), sym("08:30:00"), sym("半点报时"), sym("Chinese"), QString()}));

    // No records: two rows, the second keeping what it held.
    const QList<QStringList> empty = announcementMirror({}, mirror);
    ASSERT_EQ(empty.size(), 2);
    EXPECT_EQ(empty[1], mirror[1]);
    // The second row is there even when no earlier mirror is passed in to fill it.
    EXPECT_EQ(announcementMirror({}).size(), 2);
}

TEST(AnnouncementGrid, OnlyThePlayMarkChangesAndIsStoredAtOnce)
{
    FakeAnnouncements source;
    source.table = {{1, sym("00:00:00"), sym("整点报时"), QString(), false}};
    // The model starts without rows; reload() has to run before the indexes below are valid.
    AnnouncementTableModel model(source);
    model.reload();
    for (int col = 0; col < AnnouncementTableModel::PlayColumn; ++col)
        EXPECT_EQ(model.flags(model.index(0, col)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable), 0) << col;
    EXPECT_TRUE(model.setData(model.index(0, AnnouncementTableModel::PlayColumn), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(source.table[0].isPlay);
    EXPECT_FALSE(model.setData(model.index(0, AnnouncementTableModel::TextColumn), sym("x")));
    source.table.clear(); // the row went away meanwhile
    EXPECT_FALSE(model.setData(model.index(0, AnnouncementTableModel::PlayColumn), int(Qt::Unchecked), Qt::CheckStateRole));
    // The source no longer knows id 1, so setPlay returns false and the model must keep the tick
    // it showed instead of taking over a change that was not stored.
    EXPECT_EQ(model.data(model.index(0, AnnouncementTableModel::PlayColumn), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

namespace {

// Runs the dialog's commands without a window. The engine's callbacks write a line each into
// calls, the message boxes record what would be shown, and the ini file is real, so a test can
// compare what was stored, handed on and said.
class SettingsPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callbacks share one list, so it holds the order of the calls as well as their
        // arguments. Two further callbacks, setMarkWords and setAnnounceWords, stay unset here,
        // and the commands must run without them.
        engine.setDelaySymbolMs = [this](int ms) { calls.append(QStringLiteral("delay %1").arg(ms)); };
        engine.reloadPauseTable = [this] { calls.append(QStringLiteral("reload pauses")); };
        engine.setExportFormat = [this](int i) { calls.append(QStringLiteral("format %1").arg(i)); };
        engine.refillAnnouncements = [this] { calls.append(QStringLiteral("refill")); };
        engine.applyRoleBindings = [this](const QStringList &b) { calls.append(QStringLiteral("roles ") + b.join(QLatin1Char('|'))); };
    }
    QString value(const char *section, const char *key)
    {
        return file.readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &s : boxes.shown)
            texts.append(s.kind + QLatin1Char(':') + s.text);
        return texts;
    }
    // The folder comes before the ini file, whose path is made from it.
    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    IniFile file{folder.file(QStringLiteral("setinfo.ini"))};
    SettingsEngine engine;
    QStringList calls;
};

} // namespace

TEST_F(SettingsPages, EachSaveWritesItsKeysHandsThemOnAndSaysSo)
{
    SystemSettingsCommands pages(file, engine);
    pages.BitBtn4Click(1200);
    EXPECT_EQ(value("System", "Delay2"), sym("1200"));
    pages.BitBtn1Click(24);
    EXPECT_EQ(value("System", "Yinping"), sym("24"));
    // The four braces fill f5, f7, f9 and f11 in turn, as the stored 1, 0, 1, 0 show; f12 is set
    // by name.
    HotKeyFlags keys{true, false, true, false};
    keys.f12 = true;
    pages.BitBtn3Click(keys);
    EXPECT_EQ(value("System", "F12"), sym("1"));
    EXPECT_EQ(value("System", "F5"), sym("1"));
    EXPECT_EQ(value("System", "F7"), sym("0"));
    EXPECT_EQ(value("System", "F9"), sym("1"));
    EXPECT_EQ(value("System", "F11"), sym("0"));
    pages.BitBtn5Click();
    // Six roles are passed, the middle four empty. They are stored and handed on as well, which is
    // why the joined text has five bars in a row.
    pages.BitBtn6Click({sym("Chinese (Cantonese)"), QString(), QString(), QString(), QString(), sym("English (America)")});
    EXPECT_EQ(value("character", "reader1"), sym("Chinese (Cantonese)"));
    EXPECT_EQ(value("character", "reader2"), QString());
    EXPECT_EQ(value("character", "reader6"), sym("English (America)"));

    // Saving the hot keys adds no line of its own: their new state goes to the file and the
    // confirmation, not to one of these callbacks.
    EXPECT_EQ(calls, (QStringList{sym("delay 1200"), sym("reload pauses"), sym("format 24"), sym("refill"),
                                  sym("roles Chinese (Cantonese)|||||English (America)")}));
    const QString saved = sym("information:保存成功!");
    // Five saves, five confirmations; a page that stayed silent or spoke twice would change the
    // count.
    EXPECT_EQ(messages(), (QStringList{saved, saved, saved, saved, saved}));
}

TEST_F(SettingsPages, TheWordMarkIsOnUntilTheReadingPageTurnsItOff)
{
    // Set before pages is built, so the test does not depend on whether the engine is copied or
    // referred to.
    engine.setMarkWords = [this](bool on) { calls.append(QStringLiteral("mark %1").arg(on)); };
    engine.setAnnounceWords = [this](bool on) { calls.append(QStringLiteral("tell %1").arg(on)); };
    SystemSettingsCommands pages(file, engine);
    EXPECT_TRUE(pages.FormShow({}).markWords);
    EXPECT_FALSE(pages.FormShow({}).announceWords) << "a screen reader is told only when the user asks";
    // The second argument is the word mark and the third the announcement, which is off when left
    // out, so this save hands on "mark 0" and "tell 0".
    pages.BitBtn4Click(800, false);
    EXPECT_EQ(value("System", "Markwords"), sym("0"));
    EXPECT_FALSE(pages.FormShow({}).markWords);
    pages.BitBtn4Click(800, true, true);
    EXPECT_TRUE(pages.FormShow({}).markWords);
    EXPECT_TRUE(pages.FormShow({}).announceWords);
    EXPECT_EQ(value("System", "Announcewords"), sym("1"));
    // The same saves also log the delay and the pause reload, so the list is filtered down to the
    // lines of interest.
    EXPECT_EQ(calls.filter(QStringLiteral("mark")), (QStringList{sym("mark 0"), sym("mark 1")}));
    EXPECT_EQ(calls.filter(QStringLiteral("tell")), (QStringList{sym("tell 0"), sym("tell 1")}));
}

TEST_F(SettingsPages, AFileThatCannotBeWrittenChangesNothingAndConfirmsNothing)
{
    const QString blocker = folder.file(QStringLiteral("blocker"));
    // The unnamed QFile creates an empty file and closes it at the end of the statement. The ini
    // path then runs through a plain file, and opening it for writing must fail.
    QFile(blocker).open(QIODevice::WriteOnly);
    SystemSettingsCommands pages(IniFile(blocker + QStringLiteral("/setinfo.ini")), engine);
    // The order inside a save is what counts: write first, then hand on, then confirm. With the
    // write throwing, neither the engine nor the user may hear of a setting that was not stored.
    EXPECT_THROW(pages.BitBtn4Click(5), IniWriteError);
    EXPECT_THROW(pages.BitBtn1Click(3), IniWriteError);
    EXPECT_THROW(pages.BitBtn6Click(QStringList(6)), IniWriteError);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SettingsPages, ShowingReadsThePagesWithTheirDefaults)
{
    const QStringList entries{sym("男声 国语 - Chinese (Mandarin, latin as Pinyin)"), sym("Chinese (Cantonese)"),
                              sym("English (America)")};
    SystemSettingsCommands pages(file, engine);
    ShownSettings shown = pages.FormShow(entries);
    EXPECT_EQ(shown.delay2, 800);
    EXPECT_EQ(shown.exportIndex, 24);
    EXPECT_FALSE(shown.hotKeys.f5 || shown.hotKeys.f7 || shown.hotKeys.f9 || shown.hotKeys.f11 || shown.hotKeys.f12);
    // With no role stored, each of the six selects nothing, which is index -1.
    EXPECT_EQ(shown.roleIndexes, QList<int>(6, -1));

    Settings s(file);
    s.setDelay2(50);
    s.setYinping(99); // no such format
    s.setHotKey(11, true);
    s.setHotKey(12, true);
    // Voices are matched without regard to case, so this finds entry 2. Reader 2 finds entry 1,
    // and a voice that is not in the list gives -1, as do the three readers left unset.
    s.setReader(1, sym("english (AMERICA)"));
    s.setReader(2, sym("Chinese (Cantonese)"));
    s.setReader(3, sym("a voice no longer installed"));
    // The same pages object shows the values stored meanwhile through Settings, so FormShow has to
    // read the file anew and may not keep what it showed before.
    shown = pages.FormShow(entries);
    EXPECT_EQ(shown.delay2, 50);
    EXPECT_EQ(shown.exportIndex, -1);
    EXPECT_TRUE(shown.hotKeys.f11);
    EXPECT_TRUE(shown.hotKeys.f12);
    EXPECT_FALSE(shown.hotKeys.f7);
    EXPECT_EQ(shown.roleIndexes, (QList<int>{2, 1, -1, -1, -1, -1}));
}

TEST_F(SettingsPages, TheExportPageKeepsThePlainExportWhenAskedAndShowsIt)
{
    SystemSettingsCommands pages(file, engine);
    EXPECT_FALSE(pages.FormShow({}).exportPlain); // by default the export speaks the markup
    // The second argument asks for the plain export; saving with false has to write the choice
    // back, or the earlier 1 would stay in force.
    pages.BitBtn1Click(24, true);
    EXPECT_EQ(value("System", "Exportplain"), sym("1"));
    EXPECT_TRUE(pages.FormShow({}).exportPlain);
    pages.BitBtn1Click(24, false);
    EXPECT_FALSE(Settings(file).exportPlain());
}
