// Sound out in the assembled program: the export commands from the save dialog to the message,
// a reading stopped before an export, the music group ducking by the reading's start and end, and
// the recorder window from its inputs to a close while recording, a recording that ends by itself,
// a save offered again, and a save under way when the program ends.
#include "app/parts/ExportPart.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/parts/MusicPart.h"
#include "app/parts/RecorderPart.h"
#include "app/AppController.h"
#include "core/Settings.h"
#include "reading/engine/ReadingService.h"
#include "app/window/Tf_vocarn.h"
#include "audio/music/MusicPlayer.h"
#include "audio/ui/TFrecunit1.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <QDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Runs the real AppController on test doubles, so a test clicks the program's own controls and
// checks what reached the fake voice, sound layer, dialogs and message boxes. The audio and voice
// pointers refer to objects the program owns, so they are dead once app has been reset.
class SoundOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database has to be in the folder before the controller starts. Without one the test
        // is skipped, not failed, and app stays null; TearDown copes with that because resetting a
        // null pointer does nothing.
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        // Empty files are enough here. The music tests count these two in the list and expect
        // one.mp3 to be the one that plays.
        for (const char *name : {"one.mp3", "two.mp3"}) {
            QFile f(folder.file(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        platform.fileDialogs = &dialogs;
        // The raw pointer is taken before ownership passes to the program, which leaves the test a
        // way to feed recordings and look at streams.
        platform.makeAudio = [this] {
            auto a = std::make_unique<test::FakeAudioLibrary>();
            audio = a.get();
            return a;
        };
        // The flag is read when the program asks for its voice, not when the lambda is made. With
        // the real engine the voice member stays null, so tests on that path must not touch it.
        platform.makeVoice = [this](AudioLibrary &a) -> std::unique_ptr<SpeechVoice> {
            if (realVoice)
                return std::make_unique<EspeakVoice>(a);
            auto v = std::make_unique<test::FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        app = std::make_unique<AppController>(platform);
        ASSERT_TRUE(app->start());
    }
    // Ends the program while the doubles it was given are still alive. A test that has already
    // reset app itself, as the shutdown test does, passes through here without harm.
    void TearDown() override { app.reset(); }
    // Dereferences app, so it must not be called after a reset.
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    // Waits for two things at once: the exporter idle and at least one box shown. A box left from
    // an earlier export already meets the second condition, so boxes.shown should be cleared
    // before a further export in the same test. The tests that get a replace question first wait
    // for a second box instead.
    bool exportDone()
    {
        return waitUntil([&] { return !app->exportPart().exporter().isRunning() && !boxes.shown.isEmpty(); }, 10000);
    }

    // Samples every stream of the sound layer was given, that is what reached the sound card.
    size_t samplesHeard() const
    {
        // A running total since the program started. It means something only as a comparison of
        // two readings, as in the test that stops an export.
        size_t n = 0;
        for (const auto &log : audio->pcmLogs)
            n += log->sampleCount();
        return n;
    }
    // A missing file, an unreadable one and an empty one give the same empty result. Tests rely on
    // this to say that a file was not made, so check existence separately where an empty file is a
    // valid outcome.
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the content if the file is there. The ASSERT ends this helper only: on a failure
    // the test is marked failed but goes on running.
    void putFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Has to be set before SetUp builds the controller; changing it later has no effect on the
    // voice already made.
    bool realVoice = false; // the real engine instead of the recording voice
    test::ProgramFolder folder;
    // Declared before the platform double, which is constructed from it.
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    test::FakeFileDialogs dialogs;
    test::FakeAudioLibrary *audio = nullptr;
    test::FakeSpeechVoice *voice = nullptr;
    // Declared last, so that it is destroyed first even if TearDown did not reset it, ahead of the
    // doubles it points to.
    std::unique_ptr<AppController> app;
};

TEST_F(SoundOut, TheExportAsksForANameAndNamesTheFileItMade)
{
    ui().Memo1->setPlainText(QStringLiteral("你好。"));
    // The upper-case extension is deliberate: the message below must name a.wav, so the export
    // settles the extension itself.
    dialogs.nextPaths = {folder.file(QStringLiteral("a.WAV"))};
    // The index counts from 1 in the filter string: 1 is MP3, which the dialog offers at first,
    // and 2 is WAV.
    dialogs.nextFilterIndex = 2;
    // Taken after the start, so that the comparison below counts only reconnections the export
    // caused.
    const int reconnects = voice->reconnectCount();
    ui().WAV1->trigger();
    ASSERT_TRUE(exportDone());
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)"));
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    // The dialog does not ask about overwriting, because the program puts its own question in a
    // message box, which the replace tests further down check.
    EXPECT_FALSE(dialogs.requests[0].confirmOverwrite);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("文本已成功转换为声音文件,并存放在") + folder.file(QStringLiteral("a.wav")));
    // As the reading speaks it: the text, then the pause of its full stop.
    EXPECT_EQ(voice->spoken().last().text, QStringLiteral("<LANG LANGID=\"804\">你好。"));
    EXPECT_EQ(voice->silences(), QList<int>{800});
    // Back on the device with the window's voice, rate and volume.
    EXPECT_GT(voice->reconnectCount(), reconnects);
    EXPECT_EQ(voice->rate(), ui().TrackBar2->value());
    EXPECT_FALSE(app->exportPart().progressDialog()->isVisible());

    // The selection alone; the encoder missing from PATH is an error, not a success.
    const QByteArray path = qgetenv("PATH");
    // The program folder holds no encoder, so the search for one must fail. PATH belongs to the
    // whole process, so the old value is put back as soon as the export is over.
    qputenv("PATH", folder.path().toLocal8Bit());
    // Without this the first export's message would satisfy exportDone before the second export
    // had said anything.
    boxes.shown.clear();
    ui().Memo1->selectAll();
    dialogs.nextPaths = {folder.file(QStringLiteral("b"))};
    dialogs.nextFilterIndex = 1;
    ui().N14->trigger();
    ASSERT_TRUE(exportDone());
    qputenv("PATH", path);
    // The second dialog starts where the first file went.
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests[1].dir, QDir::cleanPath(folder.path()));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("lame")));

    // A cancelled dialog does nothing.
    boxes.shown.clear();
    // No path is queued for this dialog, which stands for a cancel. The result can be checked at
    // once, with no wait, since a cancelled dialog starts no work.
    ui().SB_outwav->click();
    EXPECT_FALSE(app->exportPart().exporter().isRunning());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// nextOption is how the fake user leaves the subtitle box, while optionShownChecked is how the box
// looked when the dialog opened. The first request therefore shows it off although the answer is
// on, and the second shows it on although the answer is off.
TEST_F(SoundOut, SubtitlesAreChosenInTheSaveStepAndKeptForTheNextExport)
{
    ui().Memo1->setPlainText(QStringLiteral("第一句。第二句。"));
    dialogs.nextPaths = {folder.file(QStringLiteral("talk.wav"))};
    dialogs.nextFilterIndex = 2;
    dialogs.nextOption = true;
    ui().SB_outwav->click();
    ASSERT_TRUE(exportDone());
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_FALSE(dialogs.requests[0].optionCaption.isEmpty());
    EXPECT_FALSE(dialogs.requests[0].optionShownChecked) << "off until the user asks for them";
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("talk.lrc"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("talk.srt"))));

    // The next save step shows the box as the user left it; unticked, no subtitles are written.
    boxes.shown.clear();
    // A fresh name, so that no replace question comes up and the missing again.lrc can only mean
    // that none was written.
    dialogs.nextPaths = {folder.file(QStringLiteral("again.wav"))};
    dialogs.nextFilterIndex = 2;
    dialogs.nextOption = false;
    ui().SB_outwav->click();
    ASSERT_TRUE(exportDone());
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_TRUE(dialogs.requests[1].optionShownChecked);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("again.wav"))));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("again.lrc"))));
}

TEST_F(SoundOut, TheChosenVoiceAndRateReachTheExport)
{
    // Chosen elsewhere than in the list (as the settings do at start): the list and the export follow.
    app->reading().setVoice(1);
    // Goes through the reading service and not the controls, so the list at index 1 shows that the
    // window follows a change made behind it.
    app->reading().setRate(6);
    EXPECT_EQ(ui().flatComboBox1->currentIndex(), 1);
    // One character whose two forms differ: typed as 说, it must reach voice 1 as 說, which shows
    // that the export converts the text for the voice.
    ui().Memo1->setPlainText(QStringLiteral("说。"));
    dialogs.nextPaths = {folder.file(QStringLiteral("c.wav"))};
    dialogs.nextFilterIndex = 2;
    ui().SB_outwav->click();
    ASSERT_TRUE(exportDone());
    const auto spoken = voice->spoken().last();
    EXPECT_EQ(spoken.voiceIndex, 1);
    EXPECT_EQ(spoken.rate, 6);
    EXPECT_TRUE(spoken.text.contains(QStringLiteral("說"))) << "traditional characters for the Cantonese voice";
}

TEST_F(SoundOut, TheMusicFollowsTheReadingAndStopsClean)
{
    EXPECT_EQ(ui().BJListBox1->count(), 2);
    EXPECT_EQ(ui().bj_playtime->text(), QStringLiteral(" 00 / 00 "));
    // Starts the music; the waits below follow its volume between 40, the full level, and 10, the
    // level under a reading.
    ui().bj_play->click();
    MusicPlayer &music = app->musicPart().player();
    ASSERT_TRUE(music.hasStream());
    EXPECT_EQ(app->window().statusText(3), folder.file(QStringLiteral("one.mp3")));
    // The full volume has to be reached first, or the 10 awaited next could be a value passed on
    // the way up and not the effect of the reading.
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 3000));
    // The reading's start and end, as the reading state tells them.
    app->readingCommands()->state().setReadingActive(true);
    // The short limit is part of the test: the music has to give way to the voice within 200 ms,
    // while the way back up is allowed 2 seconds.
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 10; }, 200));
    // The player counts volume in percent and the stream takes a fraction, so 10 arrives as 0.1.
    EXPECT_FLOAT_EQ(audio->stream(music.stream())->volume, 0.1f);
    app->readingCommands()->state().setReadingActive(false);
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 2000));
    // The invariant on the fields.
    ui().bj_v->setValue(5);
    EXPECT_EQ(ui().bj_v->value(), 10);
    ui().bj_stop->click();
    EXPECT_FALSE(music.hasStream());
    EXPECT_EQ(ui().bj_playtime->text(), QStringLiteral(" 00 / 00 "));
    // Stopping must also end the timer behind the time display, which is found by its object name;
    // a rename in the window breaks this lookup.
    EXPECT_FALSE(app->window().findChild<QTimer *>(QStringLiteral("bj_timer1"))->isActive());
}

TEST_F(SoundOut, TheMusicRisesWhileAReadingIsHeldAndDucksWhenItGoesOn)
{
    ui().bj_play->click();
    MusicPlayer &music = app->musicPart().player();
    ASSERT_TRUE(music.hasStream());
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 3000));
    ui().Memo1->setPlainText(QStringLiteral("你好，世界。"));
    // Keeps the fake voice in the middle of its text; otherwise the reading could end by itself
    // and the music would rise for that reason instead of for the pause.
    voice->setHold(true);
    ui().SB_play->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking() && music.currentVolume() == 10; }, 3000));
    // The same button holds and resumes: the first click sets the voice on hold, the next lets it
    // go on.
    ui().SB_pause->click();
    EXPECT_TRUE(voice->isHeld());
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 3000)) << "held, the music rises as for a stop";
    ui().SB_pause->click();
    EXPECT_FALSE(voice->isHeld());
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 10; }, 3000)) << "going on, it ducks again";
    // Stops from the held state on purpose. The pause alone already brings the music back to 40,
    // so the wait below also asks for the play button, which shows that the reading has really
    // ended.
    ui().SB_pause->click();
    ui().SB_stop->click();
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40 && ui().SB_play->isEnabled(); }, 3000));
    voice->setHold(false);
    ui().bj_stop->click();
}

// Covers two ways out of a recording: closing the window, which stops it without a save dialog and
// leaves the sound in Temp.wav, and the stop button, which goes on to save it under a chosen name.
TEST_F(SoundOut, TheRecorderWindowRecordsAndAClosedWindowKeepsTheRecording)
{
    ui().SB_outwav2->click();
    TFrecunit1 *rec = app->recorderPart().recorderWindow();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->isVisible());
    EXPECT_EQ(rec->ComboBox1->count(), 2);
    EXPECT_EQ(rec->ComboBox1->currentIndex(), 0); // the monitor, on at first
    EXPECT_FALSE(rec->bass_stop->isEnabled());
    // The slider runs in percent and the input takes a fraction: 35 must arrive as 0.35 on input
    // 0, the one selected in the list.
    rec->TrackBar1->setValue(35);
    EXPECT_EQ(rec->Label1->text(), QStringLiteral("录音音量：35"));
    EXPECT_FLOAT_EQ(audio->inputs[0].volume, 0.35f);

    rec->bass_rec1->click();
    ASSERT_TRUE(rec->recorder().isRecording());
    EXPECT_TRUE(rec->bass_stop->isEnabled());
    EXPECT_FALSE(rec->bass_rec2->isEnabled());
    audio->feedRecording(QByteArray(17640, '\x01'));
    // The tick is called directly, so the test does not depend on the clock. The first tick of a
    // recording shows 0 seconds.
    rec->Timer1Timer();
    EXPECT_EQ(rec->StatusBar1->currentMessage(), QStringLiteral("已录音：0 秒"));
    rec->close();
    EXPECT_FALSE(rec->recorder().isRecording());
    EXPECT_FALSE(audio->recording());
    // A WAV header of 44 bytes and the 17640 bytes fed above, 17684 in total: the close has
    // written out the data and lost none of it.
    EXPECT_EQ(QFile(folder.file(QStringLiteral("Temp.wav"))).size(), 44 + 17640);

    // Stop and save as WAV, on a worker, with the message naming the file.
    ui().SB_outwav2->click();
    // The window object outlives its close, so the same pointer serves again. The new recording
    // starts afresh: the saved file has 44 + 4000 bytes and nothing of the earlier 17640.
    rec->bass_rec1->click();
    audio->feedRecording(QByteArray(4000, '\x02'));
    dialogs.nextPaths = {folder.file(QStringLiteral("kept.wav"))};
    dialogs.nextFilterIndex = 2;
    rec->bass_stop->click();
    // The save runs in the background, so its result is awaited through the message; the file and
    // the buttons are checked after that.
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("声音录制完毕,保存在：") + folder.file(QStringLiteral("kept.wav")));
    EXPECT_EQ(QFile(folder.file(QStringLiteral("kept.wav"))).size(), 44 + 4000);
    EXPECT_TRUE(rec->bass_play->isEnabled());
    EXPECT_EQ(rec->Edit1->text(), folder.file(QStringLiteral("kept.wav")));
}

// Nothing to play before a recording; a recording that ends by itself (its server gone) is told
// at the next tick and its count stops; the save dialog cancelled, the window closed and opened
// again, the recording is still there to play and to save. The window is the main window's own,
// kept above it only.
TEST_F(SoundOut, TheRecorderKeepsAFinishedRecordingToPlayAndSaveAgain)
{
    ui().SB_outwav2->click();
    TFrecunit1 *rec = app->recorderPart().recorderWindow();
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(rec->bass_play->isEnabled());
    EXPECT_FALSE(rec->bass_save->isEnabled());
    EXPECT_EQ(rec->bass_save->accessibleName(), QStringLiteral("保存录音"));
    EXPECT_FALSE(rec->windowFlags() & Qt::WindowStaysOnTopHint);
    // The native window handle has to exist before its transient parent can be asked for, which is
    // why this is an ASSERT.
    ASSERT_NE(rec->windowHandle(), nullptr);
    EXPECT_EQ(rec->windowHandle()->transientParent(), app->window().windowHandle());

    rec->bass_rec1->click();
    ASSERT_TRUE(rec->recorder().isRecording());
    // Kept now, while the recording is the last stream made; playing it back later makes another
    // stream the last.
    const AudioHandle channel = audio->lastStream()->handle;
    EXPECT_FALSE(rec->bass_play->isEnabled());
    audio->feedRecording(QByteArray(17640, '\x03'));
    rec->Timer1Timer();
    // The count moves with the ticks and not with the bytes fed: the same 17640 bytes show 0
    // seconds after one tick and 1 after two.
    rec->Timer1Timer();
    EXPECT_EQ(rec->StatusBar1->currentMessage(), QStringLiteral("已录音：1 秒"));
    // Nothing tells the window of the loss. It finds out at its next tick, when it sees that the
    // stream no longer plays.
    audio->stream(channel)->playing = false; // the sound layer lost the recording
    rec->Timer1Timer();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("声音服务器已断开，录音已停止。")))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(rec->recorder().isRecording());
    EXPECT_FALSE(rec->Timer1->isActive());
    // The third tick found the recording gone and did not count: the display stays at 1 and does
    // not go on to 2.
    EXPECT_EQ(rec->StatusBar1->currentMessage(), QStringLiteral("已录音：1 秒"));
    EXPECT_FALSE(rec->bass_stop->isEnabled());
    EXPECT_TRUE(rec->bass_rec1->isEnabled());
    EXPECT_TRUE(rec->bass_play->isEnabled());
    EXPECT_TRUE(rec->bass_save->isEnabled());
    EXPECT_EQ(QFile(folder.file(QStringLiteral("Temp.wav"))).size(), 44 + 17640);

    // An empty path is the fake dialog's cancel. The recording must survive it, as the enabled
    // buttons show after the window is reopened.
    dialogs.nextPaths = {QString()}; // 取消
    rec->bass_save->click();
    EXPECT_EQ(dialogs.requests.size(), 1);
    rec->close();
    ui().SB_outwav2->click();
    EXPECT_TRUE(rec->bass_play->isEnabled());
    EXPECT_TRUE(rec->bass_save->isEnabled());
    rec->bass_play->click();
    EXPECT_EQ(audio->lastStream()->path, folder.file(QStringLiteral("Temp.wav")));
    EXPECT_TRUE(audio->lastStream()->playing);

    dialogs.nextPaths = {folder.file(QStringLiteral("again.wav"))};
    dialogs.nextFilterIndex = 2;
    rec->bass_save->click();
    // The error box from the lost recording was not cleared, so the message of the save is the
    // second one.
    ASSERT_TRUE(waitUntil([&] { return boxes.shown.size() == 2; }, 5000));
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("声音录制完毕,保存在：") + folder.file(QStringLiteral("again.wav")));
    QFile temp(folder.file(QStringLiteral("Temp.wav"))), again(folder.file(QStringLiteral("again.wav")));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Saving as WAV has to give the same bytes as the temporary recording, header included.
    EXPECT_EQ(again.readAll(), temp.readAll());
}

// The program ends while an MP3 is being made of the recording (an encoder that takes its time):
// the encoder is ended and waited for, the MP3 of that name stays as it was, and nothing of the
// unfinished one is left in the folder.
TEST_F(SoundOut, ShutdownDuringAnMp3SaveEndsItAndLeavesNoTornFile)
{
    const QString bin = folder.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile lame(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
        // Stands in for the encoder: it writes its process number beside itself, puts half a file
        // at its second argument and then waits. The exec matters, since sleep takes over the
        // shell's process: the number in the file stays that of the process the program started
        // and has to end.
        lame.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nprintf 'ID3 half an mp3' > \"$2\"\nexec sleep 30\n");
        // The block closes the file before the program runs it; Linux refuses to execute a file
        // that is still open for writing.
        lame.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front, so that this script is found before an installed encoder, while the old
    // entries still supply the dirname and sleep it calls.
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
    const QString mp3 = folder.file(QStringLiteral("lecture.mp3"));
    {
        QFile old(mp3);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Known content under the target name, to show afterwards that an interrupted save leaves
        // the earlier file untouched.
        old.write("the lecture of last week");
    }

    ui().SB_outwav2->click();
    TFrecunit1 *rec = app->recorderPart().recorderWindow();
    rec->bass_rec1->click();
    audio->feedRecording(QByteArray(17640, '\x04'));
    dialogs.nextPaths = {mp3};
    dialogs.nextFilterIndex = 1;
    rec->bass_stop->click();
    // Checked straight after the click: the save must be under way in the background, or there
    // would be nothing to interrupt.
    ASSERT_TRUE(rec->isSaving());
    // The encoder has begun writing its file, beside the one of that name.
    const auto unfinished = [&] {
        // The temporary name begins with a dot, so the listing needs the Hidden filter; without it
        // the list would be empty and the last check would pass for nothing.
        return QDir(folder.path()).entryInfoList({QStringLiteral(".lecture.mp3.*.velmora-new")}, QDir::Files | QDir::Hidden);
    };
    // Waiting for a size above 0 makes sure the encoder has started to write, so the shutdown
    // comes in the middle of its work.
    ASSERT_TRUE(waitUntil([&] { return !unfinished().isEmpty() && unfinished().first().size() > 0; }, 3000));

    QElapsedTimer t;
    t.start();
    // From here on rec, audio and voice point to objects that are gone; the rest of the test looks
    // only at files and at the doubles held by the fixture.
    app.reset(); // the program ends: its parts shut down, its windows go
    qputenv("PATH", oldPath);
    EXPECT_LT(t.elapsed(), 5000); // the encoder would have taken 30 s
    QFile kept(mp3);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the lecture of last week"));
    EXPECT_TRUE(unfinished().isEmpty());
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Temp.wav")))); // the recording itself stays
    // The condition never holds, so this simply lets 100 ms pass, time for a late message to show
    // up before the count.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(boxes.shown.size(), 0); // a cancel at the end says nothing
    // The encoder itself has gone with the program.
    QFile pid(bin + QStringLiteral("/pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const QByteArray encoder = pid.readAll().trimmed();
    ASSERT_FALSE(encoder.isEmpty());
    // On Linux the entry stays until a finished process has been waited for, so its absence shows
    // that the encoder was both ended and collected.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(encoder)));
}

} // namespace

namespace {

// The same program with the real speech engine, for what the fake voice cannot show: the timing of
// words and an export that takes real time. The voice pointer is null in these tests.
class SoundOutRealVoice : public SoundOut {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which builds the controller and with it the voice.
        realVoice = true;
        SoundOut::SetUp();
    }
};

TEST_F(SoundOutRealVoice, TheSaveStepsSecondBoxTimesEachWordInTheLrc)
{
    ui().Memo1->setPlainText(QStringLiteral("我去银行。第二句。"));
    // The order gives the last two checks their meaning: the second dialog shows the box ticked,
    // as the first round left it, while the ini file already holds 0 from the second round.
    for (const bool words : {true, false}) {
        const QString name = words ? QStringLiteral("words") : QStringLiteral("lines");
        dialogs.nextPaths = {folder.file(name + QStringLiteral(".wav"))};
        dialogs.nextFilterIndex = 2;
        dialogs.nextOption = true;
        dialogs.nextSecondOption = words;
        ui().SB_outwav->click();
        ASSERT_TRUE(exportDone());
        EXPECT_FALSE(dialogs.requests.last().secondCaption.isEmpty());
        const QByteArray lrc = fileBytes(name + QStringLiteral(".lrc"));
        EXPECT_EQ(lrc.contains('<'), words) << lrc.toStdString();
        if (words) {
            // A line carries its time in square brackets, and each word has its own in angle
            // brackets in front of it. The next bracket comes after 我去, so those two characters
            // are timed as one word.
            EXPECT_TRUE(lrc.startsWith(QStringLiteral("[00:00.00]<00:00.00>我去<").toUtf8())) << lrc.toStdString();
        }
        // The word times belong to the LRC file; the SRT file stays without them whatever the box
        // says.
        EXPECT_FALSE(fileBytes(name + QStringLiteral(".srt")).contains('<'));
    }
    EXPECT_TRUE(dialogs.requests.last().secondShownChecked) << "the box is shown as the user left it";
    EXPECT_EQ(IniFile::program().readString(QStringLiteral("System"), QStringLiteral("Exportwordsubtitles"), QString()),
              QStringLiteral("0"));
}

TEST_F(SoundOutRealVoice, StopDuringAnExportCancelsItWithoutASoundAndSaysSo)
{
    putFile(QStringLiteral("talk.wav"), "old wav");
    // 25 characters repeated 300 times make 7500, enough for the export to be still at work when
    // Stop is pressed.
    ui().Memo1->setPlainText(QStringLiteral("我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(300));
    const size_t heard = samplesHeard();
    dialogs.nextPaths = {folder.file(QStringLiteral("talk"))};
    dialogs.nextFilterIndex = 2;
    ui().SB_outwav->click();
    ASSERT_TRUE(app->exportPart().exporter().isRunning());
    // The reading cannot have the voice meanwhile, and its buttons say so; Stop stays.
    for (QWidget *reading : {static_cast<QWidget *>(ui().SB_play), static_cast<QWidget *>(ui().SB_jexu),
                             static_cast<QWidget *>(ui().SB_repeat), static_cast<QWidget *>(ui().SB_repeat1),
                             static_cast<QWidget *>(ui().SB_outwav)})
        EXPECT_FALSE(reading->isEnabled()) << reading->objectName().toStdString();
    EXPECT_TRUE(ui().SB_stop->isEnabled());
    // Progress above 0 means that some of the text has been spoken into the file, so the stop
    // really interrupts a running export.
    ASSERT_TRUE(waitUntil([&] { return app->exportPart().progressDialog()->value() > 0; }, 60000));
    ui().SB_stop->click(); // F11 and the scheduled stop run the same command
    ASSERT_TRUE(waitUntil([&] { return !app->exportPart().exporter().isRunning(); }, 10000));
    waitUntil([] { return false; }, 1500); // whatever would follow the stop has had its time
    // One word that the file was not made, and nothing about the disk.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("information"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("导出已停止"));
    EXPECT_TRUE(ui().SB_play->isEnabled());
    EXPECT_EQ(samplesHeard(), heard) << "the rest of the export went to the sound card";
    EXPECT_FALSE(app->exportPart().progressDialog()->isVisible());
    EXPECT_FALSE(app->state().isExporting());
    EXPECT_EQ(fileBytes(QStringLiteral("talk.wav")), QByteArray("old wav"));
    // The pattern also matches hidden names with talk in the middle, so a temporary file left
    // behind by the export would turn up here.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*talk*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("talk.wav")});
}

} // namespace

TEST_F(SoundOut, AnMp3ExportAsksBeforeReplacingTheWavBesideIt)
{
    // A fake encoder on PATH that writes something: the question is what this is about.
    const QString bin = folder.file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    {
        QFile lame(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
        // Reads its input to the end before writing, so that a sender on the pipe is not cut off
        // by an encoder that quits early, then leaves three known bytes at its second argument.
        lame.write("#!/bin/sh\ncat >/dev/null; printf 'mp3' >\"$2\"\n");
        lame.close();
        lame.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":" + path);
    ui().Memo1->setPlainText(QStringLiteral("你好。"));
    const QString wav = folder.file(QStringLiteral("lecture.wav"));
    // The three answers: Cancel makes nothing, No makes the MP3 and keeps the old WAV, Yes makes
    // the MP3 and replaces the WAV as well.
    const struct {
        MessageBoxes::Choice answer;
        bool exported;
        QByteArray wavAfter; // empty: replaced by the new one
    } cases[] = {
        {MessageBoxes::Choice::Cancel, false, "old wav"},
        {MessageBoxes::Choice::No, true, "old wav"},
        {MessageBoxes::Choice::Yes, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each round starts from the same state, an old WAV and no MP3, so the result of one
        // answer cannot pass for that of the next.
        putFile(QStringLiteral("lecture.wav"), "old wav");
        QFile::remove(folder.file(QStringLiteral("lecture.mp3")));
        boxes.shown.clear();
        boxes.nextChoices = {c.answer};
        dialogs.nextPaths = {folder.file(QStringLiteral("lecture"))};
        dialogs.nextFilterIndex = 1;
        ui().WAV1->trigger();
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("ask3"));
        EXPECT_TRUE(boxes.shown[0].text.startsWith(wav + QStringLiteral(" 已存在，要替换吗？"))) << boxes.shown[0].text.toStdString();
        if (c.exported) {
            // The question is already in the list, so the result of the export is the second box.
            ASSERT_TRUE(waitUntil([&] { return !app->exportPart().exporter().isRunning() && boxes.shown.size() > 1; }, 10000));
        }
        EXPECT_EQ(app->exportPart().exporter().isRunning(), false);
        // After a Cancel the MP3 does not exist, and fileBytes gives the empty array expected
        // here.
        EXPECT_EQ(fileBytes(QStringLiteral("lecture.mp3")), c.exported ? QByteArray("mp3") : QByteArray());
        if (c.wavAfter.isEmpty())
            EXPECT_NE(fileBytes(QStringLiteral("lecture.wav")), QByteArray("old wav"));
        else
            EXPECT_EQ(fileBytes(QStringLiteral("lecture.wav")), c.wavAfter);
    }
    qputenv("PATH", path);
}

TEST_F(SoundOut, AnExportWithSubtitlesAsksBeforeReplacingThem)
{
    ui().Memo1->setPlainText(QStringLiteral("第一句。第二句。"));
    const QString lrc = folder.file(QStringLiteral("talk.lrc")), srt = folder.file(QStringLiteral("talk.srt"));
    // No refuses the subtitles as a whole and not just the replacement: in that round only the LRC
    // file exists, the WAV is made, and the SRT file must still be absent afterwards.
    const struct {
        MessageBoxes::Choice answer;
        bool bothThere; // else only the LRC file
        bool exported, replaced;
    } cases[] = {
        {MessageBoxes::Choice::Cancel, true, false, false},
        {MessageBoxes::Choice::No, false, true, false},
        {MessageBoxes::Choice::Yes, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        QFile::remove(folder.file(QStringLiteral("talk.wav")));
        QFile::remove(srt);
        putFile(QStringLiteral("talk.lrc"), "old lrc");
        if (c.bothThere)
            putFile(QStringLiteral("talk.srt"), "old srt");
        boxes.shown.clear();
        boxes.nextChoices = {c.answer};
        dialogs.nextPaths = {folder.file(QStringLiteral("talk.wav"))};
        dialogs.nextFilterIndex = 2;
        dialogs.nextOption = true;
        ui().SB_outwav->click();
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("ask3"));
        // The question names just the files that are really there: both paths joined by 、 or the
        // LRC path alone.
        const QString named = c.bothThere ? lrc + QStringLiteral("、") + srt : lrc;
        EXPECT_TRUE(boxes.shown[0].text.startsWith(named + QStringLiteral(" 已存在，要替换吗？"))) << boxes.shown[0].text.toStdString();
        if (c.exported) {
            ASSERT_TRUE(waitUntil([&] { return !app->exportPart().exporter().isRunning() && boxes.shown.size() > 1; }, 10000));
            EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("文本已成功转换为声音文件"))) << boxes.shown[1].text.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(folder.file(QStringLiteral("talk.wav"))), c.exported);
        if (c.replaced) {
            // The recording voice marks no line starts: new files, empty ones.
            EXPECT_TRUE(QFileInfo::exists(lrc) && QFileInfo::exists(srt));
            EXPECT_NE(fileBytes(QStringLiteral("talk.lrc")), QByteArray("old lrc"));
            EXPECT_NE(fileBytes(QStringLiteral("talk.srt")), QByteArray("old srt"));
        } else {
            EXPECT_EQ(fileBytes(QStringLiteral("talk.lrc")), QByteArray("old lrc"));
            EXPECT_EQ(fileBytes(QStringLiteral("talk.srt")), c.bothThere ? QByteArray("old srt") : QByteArray());
        }
    }
    // The answer is for that export: the save step still shows the box ticked.
    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_TRUE(dialogs.requests.last().optionShownChecked);
}

TEST_F(SoundOut, TheExportMenuItemStopsAReadingFirst)
{
    ui().Memo1->setPlainText(QStringLiteral("一，二，三，四，五，六，七，八，九，十。"));
    // Holds the voice in its first piece, so that the reading is certainly still going when the
    // menu item is used.
    voice->setHold(true);
    ui().SB_jexu->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }, 5000));
    // The button is disabled during a reading but the menu item is not, so the item has to end the
    // reading itself before it opens the dialog.
    EXPECT_FALSE(ui().SB_outwav->isEnabled());
    // Released before the export, which uses the same voice and needs it to finish its pieces.
    voice->setHold(false);
    dialogs.nextPaths = {folder.file(QStringLiteral("during.wav"))};
    dialogs.nextFilterIndex = 2;
    ui().WAV1->trigger();
    ASSERT_EQ(dialogs.requests.size(), 1) << "the menu item did nothing during the reading";
    ASSERT_TRUE(exportDone());
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("文本已成功转换为声音文件,并存放在") + folder.file(QStringLiteral("during.wav")));
}

namespace {

TEST_F(SoundOut, TheExportObeysTheMarkupUnlessTheSettingKeepsItPlain)
{
    // With markup obeyed, the tag vanishes from the spoken text and its 7 becomes the rate; kept
    // plain, the same tag is spoken as ordinary characters.
    ui().Memo1->setPlainText(QStringLiteral("你好【语速7】你好"));
    dialogs.nextPaths = {folder.file(QStringLiteral("marked.wav"))};
    dialogs.nextFilterIndex = 2;
    ui().SB_outwav->click();
    ASSERT_TRUE(exportDone());
    const test::FakeSpeechVoice::Spoken marked = voice->spoken().last();
    EXPECT_EQ(marked.text, QStringLiteral("<LANG LANGID=\"804\">你好你好"));
    EXPECT_EQ(marked.rate, 7);
    // The reading's rate is the window's again.
    EXPECT_EQ(voice->rate(), ui().TrackBar2->value());

    // Written to the ini file while the program runs, so the export has to look the setting up
    // when it begins and not keep a value from the start.
    Settings(IniFile::program()).setExportPlain(true);
    boxes.shown.clear();
    dialogs.nextPaths = {folder.file(QStringLiteral("plain.wav"))};
    dialogs.nextFilterIndex = 2;
    ui().SB_outwav->click();
    ASSERT_TRUE(exportDone());
    EXPECT_EQ(voice->spoken().last().text, QStringLiteral("<LANG LANGID=\"804\">你好【语速7】你好"));
}

} // namespace

namespace {

TEST_F(SoundOut, ATagTheMarkupCannotUseIsAskedAboutBeforeTheExport)
{
    // The faulty tag stands in the second line, so the question must count lines from 1 and say
    // 第2行.
    ui().Memo1->setPlainText(QStringLiteral("你好\n再见【语速abc】"));
    // Refusing comes first, because that round checks that tag.wav does not exist, and the
    // accepted export creates it.
    for (const bool go : {false, true}) {
        boxes.shown.clear();
        boxes.nextAnswers = {go};
        dialogs.nextPaths = {folder.file(QStringLiteral("tag.wav"))};
        dialogs.nextFilterIndex = 2;
        ui().SB_outwav->click();
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("ask"));
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("第2行的标记“【语速abc】”无法使用，按原文读出。")))
            << boxes.shown[0].text.toStdString();
        if (go) {
            ASSERT_TRUE(exportDone());
            // The last piece spoken holds the second line without the first: the lines reach the
            // voice separately, and the unusable tag is read as it is written.
            EXPECT_EQ(voice->spoken().last().text, QStringLiteral("<LANG LANGID=\"804\">再见【语速abc】"));
        } else {
            EXPECT_FALSE(app->exportPart().exporter().isRunning());
            EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("tag.wav"))));
        }
    }
}

} // namespace
