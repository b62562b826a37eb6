// The program put together with an in-memory sound layer and a recording voice: the start-up steps
// in their order, the reading commands on their controls, and the exit's writes.

#include "core/IniFile.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/parts/ReadingPart.h"
#include "app/AppController.h"
#include "app/ui/WordMarkOverlay.h"
#include "app/window/Tf_vocarn.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Gives each test its own program folder with a copy of the delivered database, and a controller
// on fakes once start() is called. Whatever the start-up should find, files and flags alike, has
// to be in place before that call. The audio and voice pointers are borrowed from objects handed
// to the controller, so they are usable only after start() has made them and while app lives.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also skips the test body. TearDown still runs, and resetting the empty app
        // pointer does nothing.
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
    }

    void writeFile(const QString &name, const QByteArray &content)
    {
        // WriteOnly truncates, so a second call with the same name replaces the content. A failed
        // assertion leaves this helper only, not the test that called it.
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Takes the full set of fakes and replaces the parts the tests steer or watch. A test that
    // starts twice resets app first: otherwise the new controller would be built while the old one
    // still exists, since the assignment destroys the old one last.
    bool start()
    {
        AppPlatform parts = fakes.services();
        parts.boxes = &boxes;
        parts.makeAudio = [this] {
            // The flags are read when the controller calls this factory, so changing them later
            // has no effect on that program.
            auto a = std::make_unique<test::FakeAudioLibrary>();
            a->initResult = audioInit;
            a->recordInitResult = recordInit;
            // Taken before ownership leaves with the return value.
            audio = a.get();
            return a;
        };
        parts.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<test::FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        // Counts the request instead of ending the test process.
        parts.quit = [this] { ++quits; };
        // Held in the fixture even when the start fails, so a test can still look into the
        // controller afterwards.
        app = std::make_unique<AppController>(parts);
        const bool ok = app->start();
        return ok;
    }

    // Ends the program while the folder and the fakes it works with still exist.
    void TearDown() override { app.reset(); }

    Tf_vocarn &window() { return app->window(); }
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    QString setting(const char *section, const char *key)
    {
        // The fallback text makes a missing key differ from each value the tests expect, so an
        // absent entry cannot pass as a stored one.
        return IniFile::program().readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QStringLiteral("<none>"));
    }

    test::ProgramFolder folder;
    // Declared before fakes, which is built with a reference to it; members are constructed in
    // this order.
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    bool audioInit = true;
    bool recordInit = true;
    test::FakeAudioLibrary *audio = nullptr;
    test::FakeSpeechVoice *voice = nullptr;
    std::unique_ptr<AppController> app;
    int quits = 0;
};

} // namespace

TEST_F(Program, FirstStartAppliesTheDefaultsAndFillsTheLists)
{
    // Has to be in the folder before the start, because the first run picks it up then.
    writeFile(QStringLiteral("报价单.txt"), "price list");
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();

    // The first-run document is remembered, listed, and not loaded.
    const QString offer = folder.file(QStringLiteral("报价单.txt"));
    EXPECT_EQ(app->currentFileName(), offer);
    ASSERT_EQ(c.ListBox1->count(), 1);
    EXPECT_EQ(c.ListBox1->item(0)->text(), offer);
    EXPECT_TRUE(c.Memo1->toPlainText().isEmpty());

    // The settings file exists afterwards, and the sliders hold the defaults.
    EXPECT_EQ(setting("Memo", "memocolor"), QStringLiteral("clTeal"));
    EXPECT_EQ(c.TrackBar2->value(), 2);
    EXPECT_EQ(voice->rate(), 2);
    // The slider and the voice must agree on the clamped value, and so must the label beside them.
    EXPECT_EQ(c.TrackBar1->value(), 100); // the stored default 120, clamped
    EXPECT_EQ(voice->volume(), 100);
    EXPECT_EQ(c.StaticText9->text(), QStringLiteral("100"));
    EXPECT_EQ(c.SpinEdit1->value(), 2);
    EXPECT_EQ(c.SpinEdit2->value(), 60);
    EXPECT_EQ(c.bj_v->value(), 40);
    EXPECT_EQ(c.bj_v1->value(), 10);
    EXPECT_EQ(c.ComboBox1->currentIndex(), 24);
    EXPECT_FALSE(c.Chk_prompt->isChecked()); // the first show unchecks it

    // Voice lists: the raw descriptions and the friendly labels, voice 0 chosen in both.
    ASSERT_EQ(c.comb_temp->count(), 3);
    // Both lists hold the voices in the same order, so one index serves for both; only the wording
    // differs.
    EXPECT_EQ(c.comb_temp->itemText(0), QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    // The box names the voices in Chinese, each with the engine's name as its description.
    EXPECT_EQ(c.flatComboBox1->itemText(0), QStringLiteral("普通话（拼音）"));
    EXPECT_EQ(c.flatComboBox1->itemText(1), QStringLiteral("粤语"));
    EXPECT_EQ(c.flatComboBox1->itemText(2), QStringLiteral("英语（美国）"));
    EXPECT_EQ(c.flatComboBox1->itemData(0, Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    EXPECT_EQ(c.flatComboBox1->currentIndex(), 0);
    EXPECT_EQ(c.comb_temp->currentIndex(), 0);
    EXPECT_FALSE(c.Memo_yyk->toPlainText().isEmpty());

    // The pause symbols of the delivered table.
    const QStringList symbols = app->markup().values()->pauses.symbols();
    EXPECT_TRUE(symbols.contains(QStringLiteral("，")) && symbols.contains(QStringLiteral("。")));
    EXPECT_EQ(app->markup().values()->delaySymbolMs, 800);

    EXPECT_TRUE(window().statusText(1).startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_FALSE(c.Panel7->isVisible());
    EXPECT_EQ(c.SGrid1->headerText(1), QStringLiteral("主题"));

    // The sound layer started, so the role items carry their (empty) bindings.
    EXPECT_TRUE(audio->initialised());
    EXPECT_EQ(audio->lastInitDevice, -1);
    EXPECT_EQ(audio->lastInitFrequency, 44100u);
    EXPECT_TRUE(audio->recordInitialised());
    EXPECT_TRUE(app->audioStarted());
    // Brackets and the mnemonic mark show that bindings were applied, even an empty one. Without a
    // started sound layer the same item reads "角色1".
    EXPECT_EQ(c.Nreader.at(0)->text(), QStringLiteral("[角色&1]"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Program, StoredSettingsComeBack)
{
    struct Case {
        const char *volume; // nullptr: the key is missing
        int slider;
        int voiceVolume; // what the voice speaks at; the fake's own default is 100
    } cases[] = {
        {"0", 0, 0},
        {"60", 60, 60},
        {"95", 95, 100}, // the design position: the voice keeps its own volume
        {"250", 100, 100},
    };
    // Settings are read during the start, so each row needs a whole new program. The volume 250 is
    // cut to the slider's 100, and 0 is kept as a real value rather than taken for a missing one.
    for (const Case &k : cases) {
        // Rewrites the whole file, so nothing a former round stored is carried into this one.
        writeFile(QStringLiteral("setinfo.ini"),
                  QByteArray("[Vocarn]\r\nVocarn=1\r\nRate=15\r\nVolume=") + k.volume
                      + "\r\n[System]\r\nReadtimes=5\r\nIntervaltime=7\r\nPlaymode=1\r\ndefault_volume=70\r\n"
                        "default_volume1=20\r\nShowgrid=0\r\nYinping=3\r\n[character]\r\nreader2=English (America)\r\n");
        ASSERT_TRUE(start()) << k.volume;
        const test::WindowControls c = ui();
        EXPECT_EQ(c.TrackBar1->value(), k.slider) << k.volume;
        EXPECT_EQ(voice->volume(), k.voiceVolume) << k.volume;
        EXPECT_EQ(c.TrackBar2->value(), 15);
        EXPECT_EQ(voice->rate(), 15);
        EXPECT_EQ(c.flatComboBox1->currentIndex(), 1);
        EXPECT_EQ(c.comb_temp->currentIndex(), 1);
        EXPECT_EQ(c.SpinEdit1->value(), 5);
        EXPECT_EQ(c.SpinEdit2->value(), 7);
        EXPECT_EQ(c.ComBox1->currentIndex(), 1);
        EXPECT_EQ(c.bj_v->value(), 70);
        EXPECT_EQ(c.bj_v1->value(), 20);
        EXPECT_EQ(c.ComboBox1->currentIndex(), 3);
        // Asks whether the grid itself is hidden, independently of whether the window is on the
        // screen.
        EXPECT_FALSE(c.SGrid1->isVisibleTo(&window()));
        EXPECT_FALSE(c.chk_showgrid->isChecked());
        // The keys count from one and the lists from zero: reader2 lands at index 1 in both the
        // menu and the role voices.
        EXPECT_EQ(c.Nreader.at(1)->text(), QStringLiteral("[角色&2]English (America)"));
        EXPECT_EQ(app->markup().values()->roleVoices[1], QStringLiteral("English (America)"));
        // The old program must be gone before the next round replaces its settings file.
        app.reset();
    }
}

TEST_F(Program, AVoiceIndexBeyondTheListFallsBackToTheFirstVoiceAndReads)
{
    // The delivered fake offers three voices, indexes 0 to 2, so 999 cannot be chosen and 0 is
    // taken in both lists.
    writeFile(QStringLiteral("setinfo.ini"), "[Vocarn]\r\nVocarn=999\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(ui().flatComboBox1->currentIndex(), 0);
    EXPECT_EQ(ui().comb_temp->currentIndex(), 0);
    ui().Memo1->setPlainText(QStringLiteral("你好"));
    ui().SB_play->click();
    // A corrected index in the boxes is not enough: the text has to reach the voice as well.
    EXPECT_TRUE(waitUntil([&] { return !voice->spoken().isEmpty(); }, 5000));
    // value(0) gives an empty entry when the list is empty, so building the failure text is
    // harmless.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// audioStarted() needs both halves, playback and recording. The first part fails only the
// recording, the second fails playback, and in both the roles stay unbound.
TEST_F(Program, WithoutRecordingTheRolesStayUnboundButSpeechKeepsItsOutput)
{
    // A binding is stored so that the empty role voice below shows it was left unapplied, not
    // merely absent.
    writeFile(QStringLiteral("setinfo.ini"), "[character]\r\nreader1=English (America)\r\n");
    recordInit = false;
    ASSERT_TRUE(start());
    EXPECT_FALSE(app->audioStarted());
    EXPECT_TRUE(audio->initialised()); // speech plays through it
    EXPECT_FALSE(audio->recordInitialised());
    EXPECT_EQ(ui().Nreader.at(0)->text(), QStringLiteral("角色1"));
    EXPECT_TRUE(app->markup().values()->roleVoices[0].isEmpty());
    // Invalidates the audio and voice pointers; the next start() sets them anew.
    app.reset();

    audioInit = false;
    recordInit = true;
    ASSERT_TRUE(start());
    EXPECT_FALSE(app->audioStarted());
    EXPECT_FALSE(audio->initialised());
    // Recording is not even tried once playback has failed, although its flag would let it
    // succeed.
    EXPECT_EQ(audio->recordInitCalls, 0);
    EXPECT_EQ(ui().Nreader.at(0)->text(), QStringLiteral("角色1"));
}

TEST_F(Program, WithoutTheDatabaseNothingStartsAndNothingIsWritten)
{
    QFile::remove(folder.file(QStringLiteral("draft.dat")));
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("数据连接失败!"));
    // The start must fail before the default settings are stored.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("setinfo.ini"))));
    // SQLite normally creates a missing file on opening, so this shows that the failed start left
    // no empty database behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("draft.dat"))));
}

TEST_F(Program, APauseTableThatCannotBeReadEndsOnlyItsStep)
{
    // The table's layout is intact, but reading its rows fails (an integer overflow per row).
    {
        // A named connection keeps this change apart from the program's own. The braces make the
        // database and query objects end before removeDatabase, which needs the connection to be
        // out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("break-delaytime"));
        db.setDatabaseName(folder.file(QStringLiteral("draft.dat")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("alter table delaytime rename to delaytime_rows")));
        // The subtraction gives -9223372036854775808, the smallest 64-bit integer, whose absolute
        // value does not fit in 64 bits. SQLite raises the error only when a row is evaluated, so
        // creating the view succeeds and the columns look right.
        ASSERT_TRUE(q.exec(QStringLiteral("create view delaytime as select rowid as rowid, name, descript, "
                                          "abs(-9223372036854775807 - 1) as delaytime, candelete from delaytime_rows")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("break-delaytime"));
    ASSERT_TRUE(start());
    // One box for the failed step, not one per row; the window still opens and the pause list is
    // simply empty.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(app->markup().values()->pauses.isEmpty());
}

TEST_F(Program, AFirstRunWithADatabaseThatCannotBeWrittenShowsTheErrorAndStarts)
{
    writeFile(QStringLiteral("报价单.txt"), "price list");
    // Taking the write permission away is enough for an ordinary user. Root passes over file
    // permissions, hence the second way below.
    QFile::setPermissions(folder.file(QStringLiteral("draft.dat")), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    if (QFileInfo(folder.file(QStringLiteral("draft.dat"))).isWritable() && ::geteuid() == 0) {
        // root writes anyway: make the history table itself refuse the insert.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-history"));
        db.setDatabaseName(folder.file(QStringLiteral("draft.dat")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The trigger aborts each insert into history, while the rest of the database stays
        // usable.
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger no_history before insert on history "
                                          "begin select raise(abort, 'history is read-only'); end")));
        db.close();
        QSqlDatabase::removeDatabase(QStringLiteral("lock-history"));
    }
    ASSERT_TRUE(start());
    // Only the first box is judged, since other steps may also meet the database that refuses
    // writes.
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
    EXPECT_TRUE(window().isVisible());
}

TEST_F(Program, ASettingsFileThatCannotBeWrittenAtStartIsSaidBeforeTheProgramEnds)
{
    // A folder under the file's name means the settings can be neither opened for writing nor
    // replaced.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("setinfo.ini")));
    // Unlike an unwritable database, which still lets the program start, unwritable settings end
    // the start, and the user is told once.
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
    EXPECT_FALSE(boxes.shown.first().text.isEmpty());
}

TEST_F(Program, TheCaretDisplayIsThereFromTheStartAndTheYueCommandKeepsEdits)
{
    ASSERT_TRUE(start());
    // The position is shown without any caret movement having triggered it.
    EXPECT_EQ(window().statusText(0), QStringLiteral("   1:1"));
    // The bookmark command works before any click in the editor.
    ui().N3->trigger();
    EXPECT_TRUE(boxes.shown.isEmpty());

    ui().Memo1->setPlainText(QStringLiteral("未保存"));
    // Putting text in from code does not mark it as edited, so the flag is set by hand; the
    // command must then leave it set.
    ui().Memo1->document()->setModified(true);
    ui().conv_yy->click();
    EXPECT_TRUE(ui().Memo1->document()->isModified());
}

TEST_F(Program, ReadingCommandsRunFromTheirControls)
{
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();
    c.Memo1->setPlainText(QStringLiteral("你好，世界。"));
    // Holding keeps the voice in the middle of a chunk, so the state of the controls while reading
    // can be checked without a race.
    voice->setHold(true);

    c.SB_play->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    EXPECT_FALSE(c.SB_play->isEnabled());
    EXPECT_FALSE(c.SpinEdit1->isEnabled());
    EXPECT_TRUE(c.SB_stop->isEnabled());
    // The hold is lifted first so that the second chunk runs through; release() then lets the
    // waiting one go.
    voice->setHold(false);
    voice->release();
    ASSERT_TRUE(waitUntil([&] { return c.SB_play->isEnabled(); }));
    // The text is cut after each pause symbol, and the symbol stays with the chunk before it.
    // These are entries 0 and 1, so the next run begins at entry 2.
    EXPECT_EQ(voice->texts(), (QStringList{QStringLiteral("你好，"), QStringLiteral("世界。")}));

    // From the beginning, stopped at the first chunk.
    voice->setHold(true);
    // With the caret at the end, hearing the first chunk again shows that this command does not
    // start from the caret.
    c.Memo1->moveCursor(QTextCursor::End);
    c.SB_jexu->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    c.SB_stop->click();
    ASSERT_TRUE(waitUntil([&] { return c.SB_play->isEnabled(); }));
    EXPECT_EQ(voice->texts().at(2), QStringLiteral("你好，"));
    voice->setHold(false);

    // A whole-text cycle starts the cycle timer; Stop ends it.
    c.N22->trigger();
    EXPECT_TRUE(c.readcycled->isActive());
    c.SB_stop->click();
    // Both have to be waited for: the cycle timer must stop and the controls must come back.
    EXPECT_TRUE(waitUntil([&] { return !c.readcycled->isActive() && c.SB_play->isEnabled(); }));
}

// The test moves the fake's count of played frames by hand, and the mark has to follow it. One
// character stands for kFramesPerCharacter frames, so each position in the text can be reached
// exactly.
TEST_F(Program, TheWordBeingReadIsMarkedInsideTheChunkAndNothingAfterStop)
{
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();
    c.Memo1->setPlainText(QStringLiteral("你好，世界。"));
    WordMarkOverlay &mark = app->readingPart().wordMark();
    voice->setHold(true);
    c.SB_play->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    EXPECT_EQ(mark.markLength(), 0) << "nothing is marked before the device plays";

    // One character's worth of sound lies inside the first word, which covers offsets 0 and 1.
    voice->played.store(test::FakeSpeechVoice::kFramesPerCharacter);
    ASSERT_TRUE(waitUntil([&] { return mark.markLength() > 0; }, 2000));
    EXPECT_EQ(mark.markPosition(), 0);
    EXPECT_EQ(mark.markLength(), 2) << "你好 is one word";
    EXPECT_TRUE(mark.isVisible());
    EXPECT_FALSE(mark.markRects().isEmpty());
    // The chunk stays the selection the reading commands use; the mark is drawn over it.
    EXPECT_EQ(c.Memo1->textCursor().selectionStart(), 0);
    // The selection covers the chunk "你好，", offsets 0 to 3, while the mark covers just the two
    // characters of the word.
    EXPECT_EQ(c.Memo1->textCursor().selectionEnd(), 3);
    EXPECT_EQ(mark.markColour(), c.Memo1->palette().color(QPalette::HighlightedText));

    // A screen reader is told the word (the layer's name, changed) only when the user asked.
    EXPECT_TRUE(mark.accessibleName().isEmpty()) << "told without being asked";
    app->readingPart().setAnnounceWords(true);
    // Two characters' worth reaches offset 2, the comma, which is marked as a piece of length 1.
    voice->played.store(2 * test::FakeSpeechVoice::kFramesPerCharacter);
    ASSERT_TRUE(waitUntil([&] { return mark.markPosition() == 2; }, 2000)) << "the mark moves with the sound";
    EXPECT_EQ(mark.markLength(), 1);
    EXPECT_EQ(mark.accessibleName(), QStringLiteral("，"));
    app->readingPart().setAnnounceWords(false);
    // Switching the option off clears the name at once, without waiting for the next word.
    EXPECT_TRUE(mark.accessibleName().isEmpty());

    // 暂停/继续 from the tool button: the voice is held and so is the mark.
    c.SB_pause->click();
    EXPECT_TRUE(voice->isHeld());
    EXPECT_EQ(mark.markPosition(), 2);
    c.SB_pause->click();
    EXPECT_FALSE(voice->isHeld());
    // Paused a third time so that Stop meets a held voice.
    c.SB_pause->click();

    c.SB_stop->click();
    ASSERT_TRUE(waitUntil([&] { return c.SB_play->isEnabled(); }));
    EXPECT_FALSE(voice->isHeld()) << "Stop lets a held voice go";
    voice->setHold(false);
    // Sound reported after Stop must not bring the mark back. The loop handles events for 100 ms
    // and checks on each pass, so a late update would be caught.
    voice->played.store(3 * test::FakeSpeechVoice::kFramesPerCharacter);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) {
        QCoreApplication::processEvents();
        EXPECT_EQ(mark.markLength(), 0) << "marked after Stop";
    }
}

TEST_F(Program, WithTheOptionOffNoWordIsFollowed)
{
    // Written before the start, when the option is read.
    IniFile::program().writeString(QStringLiteral("System"), QStringLiteral("Markwords"), QStringLiteral("0"));
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();
    c.Memo1->setPlainText(QStringLiteral("你好。"));
    voice->played.store(0);
    c.SB_play->click();
    ASSERT_TRUE(waitUntil([&] { return c.SB_play->isEnabled(); }));
    // With the option off the voice is not asked for word positions at all, which is a stronger
    // check than an absent mark.
    EXPECT_EQ(voice->framesSent(), 0) << "the voice was asked to report words";
    EXPECT_EQ(app->readingPart().wordMark().markLength(), 0);
}

TEST_F(Program, ExitWritesTheVoiceRateVolumeAndMusicSettings)
{
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();
    // The values differ from those a first start sets, so finding them in the file shows that the
    // exit wrote them. The rate is negative to show that its sign survives.
    c.flatComboBox1->setCurrentIndex(2);
    c.TrackBar2->setValue(-4);
    c.TrackBar1->setValue(33);
    c.bj_v->setValue(55);
    c.bj_v1->setValue(5);
    c.ComBox1->setCurrentIndex(1);
    c.Chk_prompt->setChecked(false);

    c.C1->trigger();
    // One exit must ask to quit just once, and it also requests a stop of any reading.
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(app->readingCommands()->state().stopWasRequested());
    EXPECT_EQ(setting("Vocarn", "Vocarn"), QStringLiteral("2"));
    EXPECT_EQ(setting("Vocarn", "Rate"), QStringLiteral("-4"));
    EXPECT_EQ(setting("Vocarn", "Volume"), QStringLiteral("33"));
    EXPECT_EQ(setting("System", "Prompt_tone"), QStringLiteral("0"));
    EXPECT_EQ(setting("System", "default_volume"), QStringLiteral("55"));
    EXPECT_EQ(setting("System", "default_volume1"), QStringLiteral("5"));
    EXPECT_EQ(setting("System", "Playmode"), QStringLiteral("1"));
}

TEST_F(Program, ASettingsFileThatCannotBeWrittenStillLetsTheProgramEnd)
{
    // Started with a writable file, so that the failure comes from the exit's writes and not from
    // the start.
    ASSERT_TRUE(start());
    // A folder where the file should be: no write can replace it.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("setinfo.ini"))));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("setinfo.ini")));
    window().SB_closeClick();
    // The failed write is reported, but it must not keep the program open.
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
    // Only the beginning is compared, up to the full path; what follows in the message is left
    // open.
    EXPECT_TRUE(boxes.shown.first().text.startsWith(QStringLiteral("无法写入\"") + folder.file(QStringLiteral("setinfo.ini"))))
        << boxes.shown.first().text.toStdString();
}

TEST_F(Program, EditorToolsAndTheDateWindowHangOnTheirControls)
{
    ASSERT_TRUE(start());
    const test::WindowControls c = ui();
    c.Memo1->setPlainText(QStringLiteral("甲乙丙"));
    c.A1->trigger();
    EXPECT_EQ(c.Memo1->textCursor().selectedText(), QStringLiteral("甲乙丙"));
    c.N28->trigger();
    // The two items exclude each other: triggering one clears the other.
    EXPECT_TRUE(c.N28->isChecked());
    EXPECT_FALSE(c.N27->isChecked());

    c.SB_time->click();
    QWidget *dateWindow = nullptr;
    // Searched on each pass, since the window need not be visible as soon as the click returns. It
    // is recognised by its title.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QStringLiteral("选择动态日期时间格式") && w->isVisible())
                dateWindow = w;
        }
        return dateWindow != nullptr;
    }));
    // Closed here so that it does not stay among the top-level windows.
    dateWindow->close();
}

// The program reaches the platform only through the object it is given: each fake is the one used.
TEST_F(Program, EveryPlatformServiceIsTheOneHandedIn)
{
    // A fixed date far from the present, so the status text can match only if it came from this
    // clock.
    test::FakeClock clock(QDateTime(QDate(2030, 1, 2), QTime(8, 0)));
    // Built without start(), which would put its own audio and voice in place of the ones that
    // fakes creates and records.
    AppPlatform platform = fakes.services();
    platform.clock = &clock;
    app = std::make_unique<AppController>(platform);
    ASSERT_TRUE(app->start());
    const test::WindowControls c = ui();

    EXPECT_TRUE(window().statusText(1).startsWith(statusDateText(QDate(2030, 1, 2)))) << "the clock";
    ASSERT_NE(fakes.tray, nullptr);
    // The icon goes into the notification area once the window has been painted.
    EXPECT_TRUE(waitUntil([&] { return fakes.tray->added; }));
    EXPECT_NE(fakes.keys, nullptr);
    EXPECT_NE(fakes.power, nullptr);
    ASSERT_NE(fakes.audio, nullptr);
    ASSERT_NE(fakes.voice, nullptr);
    // Compares addresses: the controller must use this very object, not another of the same type.
    EXPECT_EQ(&app->audio(), fakes.audio);

    c.N23->trigger(); // font
    EXPECT_EQ(fakes.fontColorDialogs.fontRequests.size(), 1);
    c.N11->trigger(); // open, cancelled
    // Stops the test when the request is missing, because the next line reads entry 0.
    ASSERT_EQ(fakes.fileDialogs.requests.size(), 1);
    EXPECT_EQ(fakes.fileDialogs.requests[0].kind, QStringLiteral("open"));
    c.Memo1->setPlainText(QStringLiteral("你好。"));
    c.N2->trigger(); // nothing selected: nothing spoken, yet through the handed-in voice
    c.L1->trigger();
    EXPECT_EQ(fakes.voice->speakCount(), 1);
}

// A missing factory or a null pointer must be refused in the constructor, before start() is ever
// called.
TEST_F(Program, APlatformWithAServiceMissingIsRefused)
{
    using Drop = void (*)(AppPlatform &);
    const std::pair<const char *, Drop> cases[] = {
        {"sound", [](AppPlatform &p) { p.makeAudio = {}; }},
        {"speech", [](AppPlatform &p) { p.makeVoice = {}; }},
        {"power", [](AppPlatform &p) { p.makePowerControl = {}; }},
        {"hot keys", [](AppPlatform &p) { p.makeHotKeys = {}; }},
        {"tray", [](AppPlatform &p) { p.makeTray = {}; }},
        {"message boxes", [](AppPlatform &p) { p.boxes = nullptr; }},
        {"file dialogs", [](AppPlatform &p) { p.fileDialogs = nullptr; }},
        {"font and colour dialogs", [](AppPlatform &p) { p.fontColorDialogs = nullptr; }},
        {"opener", [](AppPlatform &p) { p.opener = nullptr; }},
        {"clock", [](AppPlatform &p) { p.clock = nullptr; }},
    };
    for (const auto &[what, drop] : cases) {
        // A fresh set for each case, so exactly one service is missing and the exception can be
        // put down to it.
        AppPlatform platform = fakes.services();
        drop(platform);
        // The braces matter: with round ones, the statement would declare a new variable called
        // platform instead of building a controller from it.
        EXPECT_THROW(AppController{platform}, std::invalid_argument) << what;
    }
}
