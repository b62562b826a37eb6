// The background music over the in-memory sound layer, its timers' ticks driven by the test: the
// ramp under a reading, the order of files, the volume invariant, the position and the end of a
// file, files that cannot be played and a large folder.
#include "audio/music/MusicPlayer.h"
#include "tests/doubles/FakeAudioLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

using namespace velmora;
using namespace velmora::test;

namespace {

class FakeMusicView final : public MusicView {
public:
    void setFiles(const QStringList &names) override { files = names; }
    int selectedEntry() const override { return selected; }
    void selectEntry(int index) override { selected = index >= 0 && index < files.size() ? index : -1; }
    void showPosition(const QString &text) override { position = text; }
    void showPath(const QString &p) override { path = p; }
    void setPositionTimer(bool on) override { positionTimer = on; }
    void setRampTimer(bool on) override { rampTimer = on; }
    void setMusicVolumeField(int value) override { musicField = value; }
    void setReadingVolumeField(int value) override { readingField = value; }
    void showNote(const QString &text) override { notes.append(text); }

    QStringList files, notes;
    int selected = -1;
    QString position, path;
    bool positionTimer = false, rampTimer = false;
    int musicField = -1, readingField = -1;
};

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(audio.init(-1, 44100));
        for (const char *name : {"c.mp3", "a.MP3", "b.mp3", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        player.setFolder(dir.path());
        player.setMusicVolume(40);
        player.setReadingVolume(10);
    }
    FakeAudioLibrary::Stream *stream() { return audio.stream(player.stream()); }
    int heard() { return stream() ? int(std::lround(stream()->volume * 100)) : -1; }

    QTemporaryDir dir;
    FakeAudioLibrary audio;
    FakeMusicView view;
    std::deque<int> draws;
    MusicPlayer player{audio, view, [this](int n) {
                           const int d = draws.empty() ? 0 : draws.front();
                           if (!draws.empty())
                               draws.pop_front();
                           return d % n;
                       }};
};

TEST_F(MusicPlayerTest, TheMusicFallsFastUnderAReadingAndRisesSlowlyAfter)
{
    player.play();
    ASSERT_TRUE(player.hasStream());
    EXPECT_EQ(heard(), 10); // every file starts at the reading volume
    for (int tick = 1; tick <= 30; ++tick)
        player.rampTick();
    EXPECT_EQ(heard(), 40);
    player.rampTick();
    EXPECT_EQ(heard(), 40);

    // A reading starts: 30 at once, 10 two ticks (40 ms) later, and it stays there.
    player.setReading(true);
    EXPECT_EQ(heard(), 30);
    player.rampTick();
    player.rampTick();
    EXPECT_EQ(heard(), 10);
    player.rampTick();
    EXPECT_EQ(heard(), 10);

    // It ends: one point a tick, back at 40 after 30 ticks (0.6 s).
    player.setReading(false);
    for (int tick = 1; tick <= 29; ++tick)
        player.rampTick();
    EXPECT_EQ(heard(), 39);
    player.rampTick();
    EXPECT_EQ(heard(), 40);
}

TEST_F(MusicPlayerTest, TheMusicVolumeNeverFallsBelowTheReadingVolume)
{
    player.play();
    const struct {
        bool music; // which field changes
        int value;
        int music_after, reading_after, field; // field: what the window's field is set to, -1 untouched
    } cases[] = {
        {true, 5, 10, 10, 10},   // below the reading volume: raised to it
        {true, 60, 60, 10, -1},
        {false, 70, 60, 60, 60}, // above the music volume: lowered to it
        {false, 20, 60, 20, -1},
    };
    for (const auto &c : cases) {
        view.musicField = view.readingField = -1;
        if (c.music)
            player.setMusicVolume(c.value);
        else
            player.setReadingVolume(c.value);
        EXPECT_EQ(player.musicVolume(), c.music_after) << c.value;
        EXPECT_EQ(player.readingVolume(), c.reading_after) << c.value;
        EXPECT_EQ(c.music ? view.musicField : view.readingField, c.field) << c.value;
    }
    // Without a reading the music volume is heard at once; the reading volume waits for one.
    EXPECT_EQ(heard(), 60);
    player.setReading(true);
    player.setReadingVolume(15);
    EXPECT_EQ(heard(), 15);
}

TEST_F(MusicPlayerTest, NextWrapsToTheFirstAndPreviousStopsAtTheFirst)
{
    EXPECT_EQ(view.files, (QStringList{QStringLiteral("a.MP3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    player.play(); // nothing selected, in order: the first file
    EXPECT_EQ(player.currentIndex(), 0);
    EXPECT_EQ(view.path, dir.filePath(QStringLiteral("a.MP3")));
    player.next();
    player.next();
    EXPECT_EQ(player.currentIndex(), 2);
    player.next();
    EXPECT_EQ(player.currentIndex(), 0);
    EXPECT_EQ(view.selected, 0);
    player.previous();
    EXPECT_EQ(player.currentIndex(), 0);
    EXPECT_EQ(audio.lastStream()->path, dir.filePath(QStringLiteral("a.MP3"))); // the first again
    view.selectEntry(2);
    player.play();
    player.previous();
    EXPECT_EQ(player.currentIndex(), 1);
    EXPECT_EQ(audio.lastStream()->path, dir.filePath(QStringLiteral("b.mp3")));
    // Only one stream at a time.
    int alive = 0;
    for (const AudioHandle h : audio.handles())
        alive += audio.stream(h)->freed ? 0 : 1;
    EXPECT_EQ(alive, 1);
}

TEST_F(MusicPlayerTest, TheEndOfAFileShowsItsLengthThenTheNextPlays)
{
    audio.defaultLength = qint64(180 * audio.bytesPerSecond + 1000); // 180 s and a little
    player.play();
    EXPECT_EQ(player.trackLength(), 180);
    EXPECT_TRUE(view.positionTimer);
    stream()->position = qint64(179.5 * audio.bytesPerSecond);
    player.positionTick();
    EXPECT_EQ(view.position, QStringLiteral(" 179 / 180 "));
    EXPECT_EQ(player.currentIndex(), 0);
    stream()->position = qint64(180.2 * audio.bytesPerSecond);
    player.positionTick();
    EXPECT_EQ(view.position, QStringLiteral(" 180 / 180 "));
    EXPECT_EQ(player.currentIndex(), 1);
    stream()->position = qint64(5 * audio.bytesPerSecond);
    player.positionTick();
    EXPECT_EQ(view.position, QStringLiteral(" 05 / 180 "));

    // In random order any file may follow, the last one and the same one included.
    player.setMode(PlayMode::Random);
    for (const int draw : {2, 1, 1, 0}) {
        draws = {draw};
        audio.setFinished(player.stream());
        player.positionTick();
        EXPECT_EQ(player.currentIndex(), draw);
    }

    // Stopped music stays stopped and shows nothing running.
    player.stop();
    EXPECT_FALSE(player.hasStream());
    EXPECT_FALSE(view.positionTimer);
    EXPECT_FALSE(view.rampTimer);
    EXPECT_EQ(view.position, QStringLiteral(" 00 / 00 "));
    const int streams = int(audio.handles().size());
    player.positionTick();
    player.rampTick();
    EXPECT_EQ(int(audio.handles().size()), streams);
    EXPECT_EQ(view.position, QStringLiteral(" 00 / 00 "));
}

TEST_F(MusicPlayerTest, AFileThatCannotBeOpenedIsSkippedAndToldOnce)
{
    const QString b = dir.filePath(QStringLiteral("b.mp3"));
    audio.unreadableFiles.insert(b);
    player.play();
    ASSERT_TRUE(player.hasStream());
    // a.MP3 ends (or breaks off early): b.mp3 does not open, c.mp3 plays in its place.
    audio.setFinished(player.stream());
    stream()->position = 0;
    player.positionTick();
    ASSERT_TRUE(player.hasStream());
    EXPECT_EQ(player.currentIndex(), 2);
    EXPECT_EQ(view.selected, 2);
    EXPECT_EQ(stream()->path, dir.filePath(QStringLiteral("c.mp3")));
    EXPECT_TRUE(stream()->playing);
    EXPECT_EQ(view.path, stream()->path);
    EXPECT_TRUE(view.positionTimer);
    EXPECT_EQ(view.notes, QStringList{QStringLiteral("无法播放b.mp3，已跳到下一首")});

    // Round the folder again, and chosen by hand: skipped without a second note.
    player.next();
    EXPECT_EQ(player.currentIndex(), 0);
    view.selectEntry(1);
    player.play();
    EXPECT_EQ(player.currentIndex(), 2);
    EXPECT_EQ(view.notes.size(), 1);
    // A file deleted before its turn is skipped the same way; read anew, the folder is told of again.
    QFile::remove(dir.filePath(QStringLiteral("a.MP3")));
    player.next();
    EXPECT_EQ(stream()->path, dir.filePath(QStringLiteral("c.mp3")));
    EXPECT_EQ(view.notes.size(), 2);
    EXPECT_TRUE(view.notes.last().contains(QStringLiteral("a.MP3"))) << view.notes.last().toStdString();
    player.refresh();
    view.notes.clear();
    view.selectEntry(0);
    player.play();
    EXPECT_EQ(view.notes, QStringList{QStringLiteral("无法播放b.mp3，已跳到下一首")});
    EXPECT_EQ(stream()->path, dir.filePath(QStringLiteral("c.mp3")));

    // Only when no file of the folder opens does the music stop, and it says why.
    audio.unreadableFiles.insert(dir.filePath(QStringLiteral("c.mp3")));
    audio.setFinished(player.stream());
    player.positionTick();
    EXPECT_FALSE(player.hasStream());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(view.positionTimer);
    EXPECT_FALSE(view.rampTimer);
    EXPECT_EQ(view.notes.last(), QStringLiteral("背景音乐目录中没有可以播放的MP3文件"));
    const int streams = int(audio.handles().size());
    player.positionTick();
    EXPECT_EQ(int(audio.handles().size()), streams);

    // An empty folder plays nothing.
    player.setFolder(dir.filePath(QStringLiteral("nothing-here")));
    player.play();
    EXPECT_FALSE(view.positionTimer);
    player.next();
    player.previous();
    EXPECT_FALSE(player.hasStream());
}

TEST_F(MusicPlayerTest, AFolderOfTenThousandFiles)
{
    QTemporaryDir big;
    for (int i = 0; i < 10000; ++i) {
        QFile f(big.filePath(QStringLiteral("%1.mp3").arg(i, 5, 10, QLatin1Char('0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    player.setFolder(big.path());
    ASSERT_EQ(view.files.size(), 10000);
    EXPECT_EQ(view.files.last(), QStringLiteral("09999.mp3"));
    view.selectEntry(9999);
    player.play();
    player.next();
    EXPECT_EQ(player.currentIndex(), 0);
}

} // namespace
