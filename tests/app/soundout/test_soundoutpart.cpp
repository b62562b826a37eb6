// Sound out in the assembled program: the export commands from the save dialog to the message,
// a reading stopped before an export, the music group ducking by the reading's start and end, and
// the recorder window from its inputs to a close while recording.
#include "app/parts/ExportPart.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/parts/MusicPart.h"
#include "app/parts/RecorderPart.h"
#include "app/ui/AppController.h"
#include "reading/engine/ReadingService.h"
#include "app/ui/Tf_vocarn.h"
#include "audio/music/MusicPlayer.h"
#include "audio/ui/TFrecunit1.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/export/SoundExport.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QComboBox>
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
#include <QTimer>
#include <QToolButton>

#include <QDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

class SoundOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        for (const char *name : {"one.mp3", "two.mp3"}) {
            QFile f(folder.file(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        platform.fileDialogs = &dialogs;
        platform.makeAudio = [this] {
            auto a = std::make_unique<test::FakeAudioLibrary>();
            audio = a.get();
            return a;
        };
        platform.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<test::FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        app = std::make_unique<AppController>(platform);
        ASSERT_TRUE(app->start());
    }
    void TearDown() override { app.reset(); }
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    bool exportDone()
    {
        return waitUntil([&] { return !app->exportPart().exporter().isRunning() && !boxes.shown.isEmpty(); }, 10000);
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    test::FakeFileDialogs dialogs;
    test::FakeAudioLibrary *audio = nullptr;
    test::FakeSpeechVoice *voice = nullptr;
    std::unique_ptr<AppController> app;
};

TEST_F(SoundOut, TheExportAsksForANameAndNamesTheFileItMade)
{
    ui().Memo1->setPlainText(QStringLiteral("你好。"));
    dialogs.nextPaths = {folder.file(QStringLiteral("a.WAV"))};
    dialogs.nextFilterIndex = 2;
    const int reconnects = voice->reconnectCount();
    ui().WAV1->trigger();
    ASSERT_TRUE(exportDone());
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("MP3文件(*.mp3);;WAV文件(*.wav)"));
    EXPECT_EQ(dialogs.requests[0].filterIndex, 1);
    EXPECT_FALSE(dialogs.requests[0].confirmOverwrite);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("文本已成功转换为声音文件,并存放在") + folder.file(QStringLiteral("a.wav")));
    EXPECT_EQ(voice->texts().last(), QStringLiteral("<LANG LANGID=\"804\">你好。"));
    // Back on the device with the window's voice, rate and volume.
    EXPECT_GT(voice->reconnectCount(), reconnects);
    EXPECT_EQ(voice->rate(), ui().TrackBar2->value());
    EXPECT_FALSE(app->exportPart().progressDialog()->isVisible());

    // The selection alone; the encoder missing from PATH is an error, not a success.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toLocal8Bit());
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
    ui().SB_outwav->click();
    EXPECT_FALSE(app->exportPart().exporter().isRunning());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SoundOut, TheChosenVoiceAndRateReachTheExport)
{
    // Chosen elsewhere than in the list (as the settings do at start): the list and the export follow.
    app->reading().setVoice(1);
    app->reading().setRate(6);
    EXPECT_EQ(ui().flatComboBox1->currentIndex(), 1);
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
    ui().bj_play->click();
    MusicPlayer &music = app->musicPart().player();
    ASSERT_TRUE(music.hasStream());
    EXPECT_EQ(app->window().statusText(3), folder.file(QStringLiteral("one.mp3")));
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 3000));
    // The reading's start and end, as the reading state tells them.
    app->readingCommands()->state().setReadingActive(true);
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 10; }, 200));
    EXPECT_FLOAT_EQ(audio->stream(music.stream())->volume, 0.1f);
    app->readingCommands()->state().setReadingActive(false);
    ASSERT_TRUE(waitUntil([&] { return music.currentVolume() == 40; }, 2000));
    // The invariant on the fields.
    ui().bj_v->setValue(5);
    EXPECT_EQ(ui().bj_v->value(), 10);
    ui().bj_stop->click();
    EXPECT_FALSE(music.hasStream());
    EXPECT_EQ(ui().bj_playtime->text(), QStringLiteral(" 00 / 00 "));
    EXPECT_FALSE(app->window().findChild<QTimer *>(QStringLiteral("bj_timer1"))->isActive());
}

TEST_F(SoundOut, TheRecorderWindowRecordsAndAClosedWindowKeepsTheRecording)
{
    ui().SB_outwav2->click();
    TFrecunit1 *rec = app->recorderPart().recorderWindow();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->isVisible());
    EXPECT_EQ(rec->ComboBox1->count(), 2);
    EXPECT_EQ(rec->ComboBox1->currentIndex(), 0); // the monitor, on at first
    EXPECT_FALSE(rec->bass_stop->isEnabled());
    rec->TrackBar1->setValue(35);
    EXPECT_EQ(rec->Label1->text(), QStringLiteral("录音音量：35"));
    EXPECT_FLOAT_EQ(audio->inputs[0].volume, 0.35f);

    rec->bass_rec1->click();
    ASSERT_TRUE(rec->recorder().isRecording());
    EXPECT_TRUE(rec->bass_stop->isEnabled());
    EXPECT_FALSE(rec->bass_rec2->isEnabled());
    audio->feedRecording(QByteArray(17640, '\x01'));
    rec->Timer1Timer();
    EXPECT_EQ(rec->StatusBar1->currentMessage(), QStringLiteral("已录音：0 秒"));
    rec->close();
    EXPECT_FALSE(rec->recorder().isRecording());
    EXPECT_FALSE(audio->recording());
    EXPECT_EQ(QFile(folder.file(QStringLiteral("Temp.wav"))).size(), 44 + 17640);

    // Stop and save as WAV, on a worker, with the message naming the file.
    ui().SB_outwav2->click();
    rec->bass_rec1->click();
    audio->feedRecording(QByteArray(4000, '\x02'));
    dialogs.nextPaths = {folder.file(QStringLiteral("kept.wav"))};
    dialogs.nextFilterIndex = 2;
    rec->bass_stop->click();
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("声音录制完毕,保存在：") + folder.file(QStringLiteral("kept.wav")));
    EXPECT_EQ(QFile(folder.file(QStringLiteral("kept.wav"))).size(), 44 + 4000);
    EXPECT_TRUE(rec->bass_play->isEnabled());
    EXPECT_EQ(rec->Edit1->text(), folder.file(QStringLiteral("kept.wav")));
}

} // namespace
