// The settings dialog, the voice guide and the hot keys inside the assembled program: when the
// reading engine and the window take up what the dialog saved, which keys register, what each key
// does, and when the guide shows.

#include "app/parts/SettingsDialogPart.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/parts/TrayHotKeysPart.h"
#include "app/parts/VoiceGuidePart.h"
#include "app/AppController.h"
#include "app/ui/FirstPaintQueue.h"
#include "app/window/Tf_vocarn.h"
#include "core/Settings.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/TFaddbiaodian.h"
#include "dialogs/ui/TFdelaytime.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechMarkup.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeGlobalHotKeys.h"
#include "app/parts/MusicPart.h"
#include "app/parts/TimeServicesPart.h"
#include "audio/music/MusicPlayer.h"
#include "timeservices/TellTimeMirror.h"

#include <QDir>
#include <QFile>
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Starts the whole AppController on fakes and checks what a key press or a click in one part
// brings about in another. A test that needs a flag stores it in Settings first, since start()
// builds the controller that takes the stored values up. The platform's factories then hand the
// fakes to the controller and leave plain pointers to them in the fixture, through which the test
// presses keys and reads what was spoken. Some tests reset the controller and call start() again,
// to see what outlasts a run.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Members are built in the order declared and destroyed in reverse: folder is there before
// settings opens the program's ini file, boxes before fakes, which is made from it, and app goes
// first of all.
class Assembled : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown() still runs; resetting the empty
    // app is harmless.
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
    }
    bool start()
    {
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        platform.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
        // The plain pointer is taken before the return gives the voice away. It doesn't own the
        // voice, so it must not be used after app.reset(); the next start() sets it anew. The same
        // goes for keys below.
        platform.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<test::FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        platform.makeHotKeys = [this] {
            auto k = std::make_unique<test::FakeGlobalHotKeys>();
            keys = k.get();
            return k;
        };
        // The new controller is built before the assignment destroys an old one, so a test that
        // starts twice calls app.reset() in between, or two would exist at once.
        app = std::make_unique<AppController>(platform);
        return app->start();
    }
    void TearDown() override { app.reset(); }
    // Made afresh from the current window on each call, so it is right after a second start() too;
    // it needs a controller.
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    TFdelaytime &dialog() { return app->settingsDialog().dialog(); }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    Settings settings{IniFile::program()};
    test::FakeSpeechVoice *voice = nullptr;
    test::FakeGlobalHotKeys *keys = nullptr;
    std::unique_ptr<AppController> app;
};

} // namespace

TEST_F(Assembled, OnlyTheFlaggedKeysRegisterAndAChangeTakesEffectAtOnce)
{
    settings.setHotKey(5, true);
    settings.setHotKey(11, true);
    settings.setHotKey(7, true);
    ASSERT_TRUE(start());
    // Not the order of the calls above, but the program's own: together with {9, 11, 5} further
    // down, 7 and 9 each come before 11, and 5 is last.
    EXPECT_EQ(keys->registered, (QList<int>{7, 11, 5}));

    // Saved in the dialog: F9 works from now on, F7 is given back to the desktop, no restart.
    dialog().show();
    dialog().ui().chkf9->setChecked(true);
    dialog().ui().chkf7->setChecked(false);
    dialog().ui().BitBtn3->click();
    EXPECT_EQ(boxes.shown.last().text, u("保存成功!"));
    // The fake keeps a log of registrations, not the set now held: 7 stays in it although given
    // back, and only 9 is added, as 5 and 11 were not touched.
    EXPECT_EQ(keys->registered, (QList<int>{7, 11, 5, 9}));
    EXPECT_EQ(keys->unregistered, (QList<int>{7}));
    ui().Memo1->setPlainText(u("第一句。第二句。"));
    keys->press(7);
    EXPECT_EQ(voice->speakCount(), 0);
    keys->press(9);
    EXPECT_TRUE(ui().readcycled->isActive());
    keys->press(11);
    EXPECT_FALSE(ui().readcycled->isActive());

    // Saving the same flags again registers nothing twice.
    dialog().ui().BitBtn3->click();
    EXPECT_EQ(keys->registered, (QList<int>{7, 11, 5, 9}));
    app.reset();

    ASSERT_TRUE(start());
    // A new fake with an empty log, so this list comes from the stored flags alone: the dialog's
    // save had written F9 on and F7 off.
    EXPECT_EQ(keys->registered, (QList<int>{9, 11, 5}));
}

TEST_F(Assembled, NoFlagNoKey)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(keys->registered.isEmpty());
}

TEST_F(Assembled, EachKeyRunsItsCommands)
{
    for (int f : {5, 7, 9, 11})
        settings.setHotKey(f, true);
    keys = nullptr;
    ASSERT_TRUE(start());
    ui().Memo1->setPlainText(u("第一句。第二句。第三句。"));
    // A reading from the caret would have nothing left here, so hearing the first sentence proves
    // that F7 ignores the caret.
    ui().Memo1->moveCursor(QTextCursor::End);

    // F7: from the very beginning, also with the caret at the end.
    voice->setHold(true);
    keys->press(7);
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    ASSERT_FALSE(voice->texts().isEmpty());
    EXPECT_TRUE(voice->texts().first().contains(u("第一句")));
    EXPECT_FALSE(ui().SB_jexu->isEnabled());

    // F11 stops it.
    const int reconnects = voice->reconnectCount();
    keys->press(11);
    // At the voice the stop shows as a further reconnect, which is why the count was taken before
    // the key press.
    EXPECT_GT(voice->reconnectCount(), reconnects);
    voice->setHold(false);
    voice->release();
    ASSERT_TRUE(waitUntil([&] { return ui().SB_jexu->isEnabled() && !voice->isSpeaking(); }));

    // F9: the whole-text cycle.
    keys->press(9);
    // Either sign will do: the cycle's timer is active, or a second speak has followed the one F7
    // caused.
    EXPECT_TRUE(waitUntil([&] { return ui().readcycled->isActive() || voice->speakCount() > 1; }));
    keys->press(11);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Assembled, F7WhileAReadingRunsStopsItAndReadsFromTheTop)
{
    settings.setHotKey(7, true);
    ASSERT_TRUE(start());
    ui().Memo1->setPlainText(u("第一句。第二句。第三句。"));
    QTextCursor at = ui().Memo1->textCursor();
    // Each sentence is four characters with its full stop, so position 4 is the start of the
    // second one.
    at.setPosition(4);
    ui().Memo1->setTextCursor(at);
    voice->setHold(true);
    ui().SB_play->click(); // from the caret: the second sentence
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));

    keys->press(7);
    ASSERT_TRUE(waitUntil([&] { return voice->speakCount() >= 2; }));
    voice->setHold(false);
    voice->release();
    ASSERT_TRUE(waitUntil([&] { return ui().SB_jexu->isEnabled() && !app->reading().busy(); }));
    // The first entry is the click's reading from the caret, cut off by F7; the other three are
    // F7's own, from the top to the end.
    EXPECT_EQ(voice->texts(), (QStringList{u("第二句。"), u("第一句。"), u("第二句。"), u("第三句。")}));
    EXPECT_TRUE(voice->spoken().first().cut) << "the running reading was stopped, not waited for";
}

TEST_F(Assembled, TheEngineTakesUpPauseSymbolsOnlyWhenTheDelayIsSaved)
{
    ASSERT_TRUE(start());
    ui().sb_delay->click();
    EXPECT_TRUE(dialog().isVisible());
    TFaddbiaodian &add = dialog().addSymbolWindow();
    add.Edit1->setText(u("井号"));
    add.Edit2->setText(u("＃"));
    add.SpinEdit1->setValue(1234);
    add.Button1->click();
    // Button1 alone leaves the engine without the symbol; the click on BitBtn4 below brings in
    // both its 1234 and the 2500 of the spin box.
    EXPECT_FALSE(app->markup().values()->pauses.pauseOf(U'＃'));

    dialog().ui().S_delay2->setValue(2500);
    dialog().ui().BitBtn4->click();
    EXPECT_EQ(app->markup().values()->pauses.pauseOf(U'＃'), 1234);
    EXPECT_EQ(app->markup().values()->delaySymbolMs, 2500);
    EXPECT_EQ(settings.delay2(), 2500);
    EXPECT_EQ(boxes.shown.last().text, u("保存成功!"));
}

TEST_F(Assembled, ExportFormatRolesAndAnnouncementsReachTheProgram)
{
    ASSERT_TRUE(start());
    TellTimeMirror &announcements = app->timeServices().tellTimeMirror();
    // Emptied first, so that the rows counted at the end can only come from the save.
    announcements.fill(QList<TellTimeRecord>{});
    ui().N40->trigger();
    DelayTimeControls &d = dialog().ui();

    d.ComboBox1->setCurrentIndex(7);
    d.BitBtn1->click();
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 7);

    // The role lists hold the voice list's entries.
    ASSERT_EQ(d.comb_reader[0]->count(), ui().flatComboBox1->count());
    d.comb_reader[0]->setCurrentIndex(1);
    const QString before = ui().Nreader[0]->text();
    d.BitBtn6->click();
    // settings.reader() counts the roles from 1, while comb_reader, roleVoices and Nreader count
    // from 0: reader(1) belongs to index 0.
    EXPECT_EQ(settings.reader(1), d.comb_reader[0]->itemText(1));
    EXPECT_FALSE(app->markup().values()->roleVoices[0].isEmpty());
    EXPECT_NE(ui().Nreader[0]->text(), before);

    d.BitBtn5->click();
    ASSERT_EQ(announcements.rowCount(), 49) << "a title row and 48 times";
    EXPECT_EQ(announcements.cell(1, 1), u("00:00:00"));
    // Row n stands for (n - 1) half hours: row 48 is 47 × 30 = 1410 minutes, which is 23:30.
    EXPECT_EQ(announcements.cell(48, 1), u("23:30:00"));
}

TEST_F(Assembled, TheGuideShowsAtStartUnlessToldNotTo)
{
    ASSERT_TRUE(start());
    // It comes once the main window has been painted.
    ASSERT_TRUE(waitUntil([&] { return app->window().firstPaint().ran(); }));
    TFttsinstall *guide = app->voiceGuide().lastGuide();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    guide->CheckBox5->setChecked(true);
    guide->close();
    // lastGuide() may turn null only some time after close(), so this waits instead of checking
    // once.
    EXPECT_TRUE(waitUntil([&] { return app->voiceGuide().lastGuide() == nullptr; }));
    app.reset();

    ASSERT_TRUE(start());
    ASSERT_TRUE(waitUntil([&] { return app->window().firstPaint().ran(); }));
    EXPECT_EQ(app->voiceGuide().lastGuide(), nullptr);
    ui().N44->trigger();
    guide = app->voiceGuide().lastGuide();
    ASSERT_NE(guide, nullptr);
    // The menu command opens the guide even when it is turned off at start, and the box shows the
    // stored choice.
    EXPECT_TRUE(guide->CheckBox5->isChecked());
    // Each use opens another.
    ui().N44->trigger();
    EXPECT_NE(app->voiceGuide().lastGuide(), guide);
}

TEST_F(Assembled, TheEditorHasTheKeyboardAtStartAndAgainWhenTheGuideCloses)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitUntil([&] { return app->window().firstPaint().ran(); }));
    // Behind the guide the window keeps the editor as the control its keyboard goes to.
    EXPECT_EQ(app->window().focusWidget(), ui().Memo1);
    TFttsinstall *guide = app->voiceGuide().lastGuide();
    ASSERT_NE(guide, nullptr);
    // Without this the editor would still hold the focus, and the check after closing would prove
    // nothing.
    ui().SB_new->setFocus(); // a tool button took it meanwhile (the window's first control)
    guide->close();
    ASSERT_TRUE(waitUntil([&] { return app->voiceGuide().lastGuide() == nullptr; }));
    EXPECT_EQ(app->window().focusWidget(), ui().Memo1);
    // Typed, the keys arrive in the text without a click into it.
    app->window().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == ui().Memo1; }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(ui().Memo1->toPlainText(), QStringLiteral("abc"));
}

TEST_F(Assembled, F5ReachesTheMusicAndTheDialogsSaveRefillsTheAnnouncementTable)
{
    const QString music = folder.file(QStringLiteral("music"));
    ASSERT_TRUE(QDir().mkpath(music));
    {
        // The inner block closes f, so the file is complete on disk before the program starts.
        QFile f(music + QStringLiteral("/一.mp3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really sound, the fake sound layer plays anything");
    }
    settings.setMp3Folder(music);
    settings.setHotKey(5, true);
    ASSERT_TRUE(start());

    // The hourly timer's table follows a save of the announcement page.
    TimeServicesPart *time = &app->timeServices();
    time->tellTimeMirror().fill(QList<TellTimeRecord>{});
    // Measured, not taken as 0, because the table has a title row besides the times.
    const int emptied = time->tellTimeMirror().rowCount();
    ui().N40->trigger();
    dialog().ui().BitBtn5->click();
    EXPECT_GT(time->tellTimeMirror().rowCount(), emptied);

    // F5 starts the music of the folder and stops it again.
    MusicPlayer &player = app->musicPart().player();
    // F5 toggles, so the two presses below mean start and stop only if nothing plays yet.
    ASSERT_FALSE(player.isPlaying());
    keys->press(5);
    EXPECT_TRUE(player.isPlaying());
    keys->press(5);
    EXPECT_FALSE(player.isPlaying());
}
