/*
 * Checks how the stored settings travel between setinfo.ini and the running program. The tests put
 * raw bytes or setter values into an ini file in a temporary program folder, call
 * readStartupSettings, and compare the result with the defaults and with the ranges the values are
 * clamped to. That read also writes: it stores memocolor, so it changes a fresh file and throws
 * when the file cannot be written. The way back, writeExitSettings, is checked on the file's own
 * text and through the getters.
 */
#include "core/DataModule.h"
#include "core/GbkText.h"
#include "core/Settings.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected text fails in both cases.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsTest : public ::testing::Test {
protected:
    // Members are built in this order, and it matters: iniPath is derived from folder, and the
    // default-built Settings finds its file through the folder that is already in place.
    test::ProgramFolder folder;
    QString iniPath = folder.file(QStringLiteral("setinfo.ini"));
    Settings settings; // the program's own file, in the test's folder
};

} // namespace

TEST_F(SettingsTest, FirstRunStartsWithTheDefaultsAndLeavesTheEditorColour)
{
    ASSERT_EQ(settings.file().path(), iniPath);
    EXPECT_TRUE(settings.isFirstRun());

    // This call ends the first run: isFirstRun() is true before it and false after it, because
    // memocolor has been stored. Code that needs the answer has to ask before reading.
    const StartupSettings s = readStartupSettings(settings);
    EXPECT_TRUE(s.promptTone);
    EXPECT_EQ(s.memoColor, Colors::clTeal);
    EXPECT_EQ(s.fontColor, Colors::clWhite);
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_TRUE(s.fontName.isEmpty());
    EXPECT_TRUE(s.showGrid);
    EXPECT_EQ(s.fontStyle, FontStyles());
    EXPECT_EQ(s.rate, 2);
    EXPECT_EQ(s.volume, 100); // the stored default 120, as the slider takes it
    EXPECT_EQ(s.datetimeType, 1);
    EXPECT_EQ(s.defaultVolume, 40);
    EXPECT_EQ(s.defaultVolume1, 10);
    EXPECT_EQ(s.yinping, 24);
    EXPECT_EQ(s.readTimes, 2);
    EXPECT_EQ(s.intervalTime, 60);
    EXPECT_EQ(s.playMode, 0);
    EXPECT_FALSE(s.hotKeyF5 || s.hotKeyF7 || s.hotKeyF9 || s.hotKeyF11);
    EXPECT_FALSE(s.isDelay);
    EXPECT_EQ(s.delay1, 300);
    EXPECT_EQ(s.delay2, 800);
    EXPECT_EQ(s.musicFolder, folder.path());
    EXPECT_EQ(s.vocarn, 0);

    EXPECT_FALSE(settings.isFirstRun());
    EXPECT_EQ(readRaw(iniPath), QByteArray("[Memo]\r\nmemocolor=clTeal\r\n"));
}

TEST_F(SettingsTest, StoredValuesAreAppliedAndClampedLikeTheControls)
{
    // Encoded as GBK because the font name is Chinese. Several values lie outside their range and
    // come back at its edge: 150 becomes 100, -3 becomes 0, Readtimes 0 becomes 1, Intervaltime
    // 20000000 becomes 10000000 and Rate 99 becomes 15. F9=2 shows that a flag is on for a value
    // other than 1 too.
    writeRaw(iniPath, GbkText::encode(QStringLiteral(
        "[System]\nPrompt_tone=0\nShowgrid=0\ndefault_volume=150\ndefault_volume1=-3\nYinping=7\n"
        "Readtimes=0\nIntervaltime=20000000\nPlaymode=1\nF5=1\nF9=2\nIsdealy=1\nDelay1=10\nDelay2=1200\n"
        "[Vocarn]\nRate=99\nVolume=120\nDatetimetype=8\nVocarn=3\n"
        "[Memo]\nmemocolor=$0000A5FF\nfontcolor=clBlack\nfontsize=20\nfontname=文泉驿正黑\n"
        "FontStyle=[fsBold,fsUnderline]\n")));
    const StartupSettings s = readStartupSettings(settings);
    EXPECT_FALSE(s.promptTone);
    EXPECT_FALSE(s.showGrid);
    EXPECT_EQ(s.defaultVolume, 100);
    EXPECT_EQ(s.defaultVolume1, 0);
    EXPECT_EQ(s.yinping, 7);
    EXPECT_EQ(s.readTimes, 1);
    EXPECT_EQ(s.intervalTime, 10000000);
    EXPECT_EQ(s.playMode, 1);
    EXPECT_TRUE(s.hotKeyF5);
    EXPECT_FALSE(s.hotKeyF7);
    EXPECT_TRUE(s.hotKeyF9);
    EXPECT_TRUE(s.isDelay);
    EXPECT_EQ(s.delay1, 10);
    EXPECT_EQ(s.delay2, 1200);
    EXPECT_EQ(s.rate, 15);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(s.datetimeType, 8);
    EXPECT_EQ(s.vocarn, 3);
    // The hex digits run blue, green, red: 00, A5, FF is red 255, green 165, blue 0.
    EXPECT_EQ(s.memoColor, colorFromRgb(255, 165, 0));
    EXPECT_EQ(s.fontColor, Colors::clBlack);
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.fontName, QStringLiteral("文泉驿正黑"));
    EXPECT_EQ(s.fontStyle, FontStyle::Bold | FontStyle::Underline);
    // Written back as it was read.
    EXPECT_EQ(settings.file().readString(QStringLiteral("Memo"), QStringLiteral("memocolor"), QString()),
              QStringLiteral("$0000A5FF"));

    // The first pair names its type so that the bare brace lists after it can convert to it.
    for (const auto &[stored, shown] : {std::pair{-5, 0}, {60, 60}, {95, 95}, {100, 100}}) {
        settings.setVolume(stored);
        EXPECT_EQ(readStartupSettings(settings).volume, shown) << stored;
    }
}

TEST_F(SettingsTest, AColourThatIsNotOneKeepsTheDesignColour)
{
    writeRaw(iniPath, "[Memo]\r\nmemocolor=pink-ish\r\nfontcolor=\r\n");
    const StartupSettings s = readStartupSettings(settings);
    EXPECT_EQ(s.memoColor, Colors::clTeal);
    EXPECT_EQ(s.fontColor, Colors::clWhite);
    // The unreadable memocolor is replaced in the file by the name of the colour used in its
    // place.
    EXPECT_EQ(settings.file().readString(QStringLiteral("Memo"), QStringLiteral("memocolor"), QString()),
              QStringLiteral("clTeal"));
}

TEST_F(SettingsTest, OnlyTheFirst31BytesOfTheFontNameTakeEffect)
{
    settings.setFontName(QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789"));
    // 26 letters and the digits 01234 make 31 bytes.
    EXPECT_EQ(readStartupSettings(settings).fontName, QStringLiteral("Abcdefghijklmnopqrstuvwxyz01234"));
    // Sixteen characters of two bytes: a cut never halves a character.
    settings.setFontName(QStringLiteral("一二三四五六七八九十一二三四五六"));
    // Fifteen characters take 30 bytes; the 31st byte would be half of the sixteenth character, so
    // that one is dropped whole.
    EXPECT_EQ(readStartupSettings(settings).fontName, QStringLiteral("一二三四五六七八九十一二三四五"));
}

TEST_F(SettingsTest, MusicFolderFallsBackToMp3filesThenTheProgramFolder)
{
    // The stored folder does not exist and neither does mp3files yet, so the program folder is
    // left. Once a stored folder exists, it wins over mp3files.
    settings.setMp3Folder(folder.file(QStringLiteral("gone")));
    EXPECT_EQ(readStartupSettings(settings).musicFolder, folder.path());
    QDir(folder.path()).mkdir(QStringLiteral("mp3files"));
    EXPECT_EQ(readStartupSettings(settings).musicFolder, folder.file(QStringLiteral("mp3files")));
    QDir(folder.path()).mkdir(QStringLiteral("音乐"));
    settings.setMp3Folder(folder.file(QStringLiteral("音乐")));
    EXPECT_EQ(readStartupSettings(settings).musicFolder, folder.file(QStringLiteral("音乐")));
}

TEST_F(SettingsTest, ExitWritesItsKeysWhateverTheyHeld)
{
    writeRaw(iniPath, "[System]\r\nPrompt_tone=1\r\nPlaymode=1\r\n[Vocarn]\r\nVocarn=2\r\n");
    // The file already holds 1, 1 and 2 for Prompt_tone, Playmode and Vocarn; they must become 0,
    // 0 and -1, so a zero, false or negative value is written and not skipped.
    writeExitSettings(settings, {-1, -10, 0, false, 55, 5, 0});
    const IniFile &ini = settings.file();
    EXPECT_EQ(ini.readString(QStringLiteral("System"), QStringLiteral("Prompt_tone"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("Vocarn"), QStringLiteral("Vocarn"), QString()), QStringLiteral("-1"));
    EXPECT_EQ(settings.rate(), -10);
    EXPECT_EQ(settings.volume(), 0);
    EXPECT_EQ(settings.defaultVolume(), 55);
    EXPECT_EQ(settings.defaultVolume1(), 5);
    EXPECT_EQ(settings.playMode(), 0);
}

TEST_F(SettingsTest, AnUnwritableFileStopsTheStartWithUnableToWrite)
{
    // A plain file stands where the path needs a folder, so the write fails whatever the user's
    // rights are.
    writeRaw(folder.file(QStringLiteral("notafolder")), "x");
    const QString path = folder.file(QStringLiteral("notafolder/setinfo.ini"));
    Settings unwritable{IniFile(path)};
    try {
        readStartupSettings(unwritable);
        FAIL() << "the memocolor write must fail";
    } catch (const IniWriteError &e) {
        // Only the start is compared, since the reason after the colon comes from the system.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法写入\"") + path + QStringLiteral("\"："))) << e.what();
    }
    EXPECT_THROW(writeExitSettings(unwritable, {}), IniWriteError);
}

TEST_F(SettingsTest, TheKeyTableHasEveryKeyOnce)
{
    QSet<QString> seen;
    for (const SettingKey &k : allSettingKeys()) {
        // Lowercased, so two entries that differ only in case count as the same key.
        const QString id = (QLatin1String(k.section) + QLatin1Char('/') + QLatin1String(k.name)).toLower();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
    }
    // Adding or removing a key in the table means changing this number too.
    EXPECT_EQ(seen.size(), 43);
    settings.setReader(6, QStringLiteral("女声 国语 - VW Lily"));
    // Readers are numbered up to 6: 6 works, 7 throws, and one not stored yet reads as empty.
    EXPECT_EQ(settings.reader(6), QStringLiteral("女声 国语 - VW Lily"));
    EXPECT_EQ(settings.reader(1), QString());
    EXPECT_THROW(settings.reader(7), std::invalid_argument);
    settings.setHotKey(11, true);
    EXPECT_TRUE(settings.hotKey(11));
    EXPECT_FALSE(settings.hotKey(5));
}

