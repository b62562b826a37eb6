#pragma once
// Every key of "setinfo.ini" with its type and default, typed accessors over them, and the
// start-up and exit steps that read or write many keys at once. Nothing is cached: each accessor
// opens the file (see IniFile).

#include "core/IniFile.h"
#include "core/SettingsValues.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace velmora {

enum class SettingType { Integer, Boolean, String, Colour, FontStyle };

struct SettingKey {
    const char *section;
    const char *name;
    SettingType type;
    int defaultNumber;       // Integer and Boolean keys
    const char *defaultText; // String, Colour and FontStyle keys; "" when there is none
};

namespace SettingKeys {
// [Vocarn]
inline constexpr SettingKey Vocarn{"Vocarn", "Vocarn", SettingType::Integer, 0, ""};
inline constexpr SettingKey Rate{"Vocarn", "Rate", SettingType::Integer, 2, ""};
inline constexpr SettingKey Volume{"Vocarn", "Volume", SettingType::Integer, 120, ""};
inline constexpr SettingKey Datetimetype{"Vocarn", "Datetimetype", SettingType::Integer, 1, ""};
// [System]
inline constexpr SettingKey PromptTone{"System", "Prompt_tone", SettingType::Boolean, 1, ""};
inline constexpr SettingKey Showgrid{"System", "Showgrid", SettingType::Boolean, 1, ""};
inline constexpr SettingKey DefaultVolume{"System", "default_volume", SettingType::Integer, 40, ""};
inline constexpr SettingKey DefaultVolume1{"System", "default_volume1", SettingType::Integer, 10, ""};
inline constexpr SettingKey Yinping{"System", "Yinping", SettingType::Integer, 24, ""};
inline constexpr SettingKey Readtimes{"System", "Readtimes", SettingType::Integer, 2, ""};
inline constexpr SettingKey Intervaltime{"System", "Intervaltime", SettingType::Integer, 60, ""};
inline constexpr SettingKey Playmode{"System", "Playmode", SettingType::Integer, 0, ""};
inline constexpr SettingKey F5{"System", "F5", SettingType::Boolean, 0, ""};
inline constexpr SettingKey F7{"System", "F7", SettingType::Boolean, 0, ""};
inline constexpr SettingKey F9{"System", "F9", SettingType::Boolean, 0, ""};
inline constexpr SettingKey F11{"System", "F11", SettingType::Boolean, 0, ""};
inline constexpr SettingKey F12{"System", "F12", SettingType::Boolean, 0, ""};
inline constexpr SettingKey Isdealy{"System", "Isdealy", SettingType::Boolean, 0, ""};
inline constexpr SettingKey Delay1{"System", "Delay1", SettingType::Integer, 300, ""};
inline constexpr SettingKey Delay2{"System", "Delay2", SettingType::Integer, 800, ""};
// Default: the program folder (computed, see Settings::mp3Folder).
inline constexpr SettingKey Mp3bj{"System", "Mp3bj", SettingType::String, 0, ""};
inline constexpr SettingKey TtsInformation{"System", "Tts_information", SettingType::Boolean, 0, ""};
// Worker processes of a sound-file export; 0: the processors, at most 8.
inline constexpr SettingKey ExportJobs{"System", "Exportjobs", SettingType::Integer, 0, ""};
// LRC and SRT subtitles beside an exported sound file.
inline constexpr SettingKey ExportSubtitles{"System", "Exportsubtitles", SettingType::Boolean, 0, ""};
// The LRC beside an exported sound file times each word inside its lines as well.
inline constexpr SettingKey ExportWordSubtitles{"System", "Exportwordsubtitles", SettingType::Boolean, 0, ""};
// The word being read is told to a screen reader as it is marked.
inline constexpr SettingKey AnnounceWords{"System", "Announcewords", SettingType::Boolean, 0, ""};
// An export speaks the text as written, markup and all, instead of as the reading speaks it.
inline constexpr SettingKey ExportPlain{"System", "Exportplain", SettingType::Boolean, 0, ""};
// The word being read is marked inside the chunk's highlight.
inline constexpr SettingKey MarkWords{"System", "Markwords", SettingType::Boolean, 1, ""};
// A modified text kept before the program ended without asking; the next start says where it is.
inline constexpr SettingKey RecoveryFile{"System", "Recoveryfile", SettingType::String, 0, ""};
// The folder the user last chose a document in, where the open and save dialogs start when no
// document is current.
inline constexpr SettingKey DialogFolder{"System", "Dialogfolder", SettingType::String, 0, ""};
// [Memo]
inline constexpr SettingKey Memocolor{"Memo", "memocolor", SettingType::Colour, 0, ""};
inline constexpr SettingKey Fontcolor{"Memo", "fontcolor", SettingType::Colour, 0, ""};
inline constexpr SettingKey Fontsize{"Memo", "fontsize", SettingType::Integer, 12, ""};
inline constexpr SettingKey Fontname{"Memo", "fontname", SettingType::String, 0, ""};
inline constexpr SettingKey FontStyleKey{"Memo", "FontStyle", SettingType::FontStyle, 0, "[]"};
// [character]
inline constexpr SettingKey Reader1{"character", "reader1", SettingType::String, 0, ""};
inline constexpr SettingKey Reader2{"character", "reader2", SettingType::String, 0, ""};
inline constexpr SettingKey Reader3{"character", "reader3", SettingType::String, 0, ""};
inline constexpr SettingKey Reader4{"character", "reader4", SettingType::String, 0, ""};
inline constexpr SettingKey Reader5{"character", "reader5", SettingType::String, 0, ""};
inline constexpr SettingKey Reader6{"character", "reader6", SettingType::String, 0, ""};
// [Position]
inline constexpr SettingKey Lastposi{"Position", "Lastposi", SettingType::Integer, 0, ""};
inline constexpr SettingKey Line{"Position", "Line", SettingType::Integer, 0, ""};
} // namespace SettingKeys

// Every key above, in file order.
std::span<const SettingKey> allSettingKeys();

// The designed look of the editor, which the settings only override when they hold a value.
inline constexpr quint32 kDesignMemoColor = Colors::clTeal;
inline constexpr quint32 kDesignFontColor = Colors::clWhite;
// The font name takes effect up to this many GB18030 bytes (longer names are cut).
inline constexpr int kFontNameMaxBytes = 31;

class Settings {
public:
    explicit Settings(IniFile file = IniFile::program());

    const IniFile &file() const { return m_file; }
    // A missing "setinfo.ini" marks the program's first run.
    bool isFirstRun() const { return !m_file.exists(); }

    // Reads and writes by the table; the default is the key's own.
    int integer(const SettingKey &key) const;
    bool boolean(const SettingKey &key) const;
    QString string(const SettingKey &key) const;
    void setInteger(const SettingKey &key, int value);
    void setBoolean(const SettingKey &key, bool value);
    void setString(const SettingKey &key, const QString &value);

    int vocarn() const { return integer(SettingKeys::Vocarn); }
    void setVocarn(int v) { setInteger(SettingKeys::Vocarn, v); }
    int rate() const { return integer(SettingKeys::Rate); }
    void setRate(int v) { setInteger(SettingKeys::Rate, v); }
    int volume() const { return integer(SettingKeys::Volume); }
    void setVolume(int v) { setInteger(SettingKeys::Volume, v); }
    int datetimeType() const { return integer(SettingKeys::Datetimetype); }
    void setDatetimeType(int v) { setInteger(SettingKeys::Datetimetype, v); }

    bool promptTone() const { return boolean(SettingKeys::PromptTone); }
    void setPromptTone(bool v) { setBoolean(SettingKeys::PromptTone, v); }
    bool showGrid() const { return boolean(SettingKeys::Showgrid); }
    void setShowGrid(bool v) { setBoolean(SettingKeys::Showgrid, v); }
    int defaultVolume() const { return integer(SettingKeys::DefaultVolume); }
    void setDefaultVolume(int v) { setInteger(SettingKeys::DefaultVolume, v); }
    int defaultVolume1() const { return integer(SettingKeys::DefaultVolume1); }
    void setDefaultVolume1(int v) { setInteger(SettingKeys::DefaultVolume1, v); }
    int exportJobs() const { return integer(SettingKeys::ExportJobs); }
    void setExportJobs(int v) { setInteger(SettingKeys::ExportJobs, v); }
    bool exportWordSubtitles() const { return boolean(SettingKeys::ExportWordSubtitles); }
    void setExportWordSubtitles(bool v) { setBoolean(SettingKeys::ExportWordSubtitles, v); }
    bool announceWords() const { return boolean(SettingKeys::AnnounceWords); }
    void setAnnounceWords(bool v) { setBoolean(SettingKeys::AnnounceWords, v); }
    bool exportPlain() const { return boolean(SettingKeys::ExportPlain); }
    void setExportPlain(bool v) { setBoolean(SettingKeys::ExportPlain, v); }
    bool markWords() const { return boolean(SettingKeys::MarkWords); }
    void setMarkWords(bool v) { setBoolean(SettingKeys::MarkWords, v); }
    bool exportSubtitles() const { return boolean(SettingKeys::ExportSubtitles); }
    void setExportSubtitles(bool v) { setBoolean(SettingKeys::ExportSubtitles, v); }
    int yinping() const { return integer(SettingKeys::Yinping); }
    void setYinping(int v) { setInteger(SettingKeys::Yinping, v); }
    int readTimes() const { return integer(SettingKeys::Readtimes); }
    void setReadTimes(int v) { setInteger(SettingKeys::Readtimes, v); }
    int intervalTime() const { return integer(SettingKeys::Intervaltime); }
    void setIntervalTime(int v) { setInteger(SettingKeys::Intervaltime, v); }
    int playMode() const { return integer(SettingKeys::Playmode); }
    void setPlayMode(int v) { setInteger(SettingKeys::Playmode, v); }
    // fKey is 5, 7, 9 or 11.
    bool hotKey(int fKey) const;
    void setHotKey(int fKey, bool enabled);
    bool isDelay() const { return boolean(SettingKeys::Isdealy); }
    int delay1() const { return integer(SettingKeys::Delay1); }
    int delay2() const { return integer(SettingKeys::Delay2); }
    void setDelay2(int v) { setInteger(SettingKeys::Delay2, v); }
    // The stored folder, or the program folder when the key is missing.
    QString mp3Folder() const;
    void setMp3Folder(const QString &folder) { setString(SettingKeys::Mp3bj, folder); }
    bool ttsInformation() const { return boolean(SettingKeys::TtsInformation); }
    void setTtsInformation(bool v) { setBoolean(SettingKeys::TtsInformation, v); }

    // nullopt when the value is empty, missing or not a colour.
    std::optional<quint32> memoColor() const { return colour(SettingKeys::Memocolor); }
    void setMemoColor(quint32 c) { setString(SettingKeys::Memocolor, colorToText(c)); }
    std::optional<quint32> fontColor() const { return colour(SettingKeys::Fontcolor); }
    void setFontColor(quint32 c) { setString(SettingKeys::Fontcolor, colorToText(c)); }
    int fontSize() const { return integer(SettingKeys::Fontsize); }
    void setFontSize(int v) { setInteger(SettingKeys::Fontsize, v); }
    QString fontName() const { return string(SettingKeys::Fontname); }
    void setFontName(const QString &v) { setString(SettingKeys::Fontname, v); }
    FontStyles fontStyle() const { return fontStyleFromText(string(SettingKeys::FontStyleKey)); }
    void setFontStyle(FontStyles s) { setString(SettingKeys::FontStyleKey, fontStyleToText(s)); }

    // role is 1 to 6.
    QString reader(int role) const;
    void setReader(int role, const QString &entry);

    int lastPosition() const { return integer(SettingKeys::Lastposi); }
    void setLastPosition(int v) { setInteger(SettingKeys::Lastposi, v); }
    void setBookmarkLine(int v) { setInteger(SettingKeys::Line, v); }

private:
    std::optional<quint32> colour(const SettingKey &key) const;
    IniFile m_file;
};

// What the main window applies at start, in the order it reads the keys.
struct StartupSettings {
    bool promptTone = true;
    quint32 memoColor = kDesignMemoColor; // the design colour when none is stored
    quint32 fontColor = kDesignFontColor;
    int fontSize = 12;
    QString fontName; // empty: keep the design font; at most kFontNameMaxBytes bytes
    bool showGrid = true;
    FontStyles fontStyle;
    int rate = 2;      // clamped to the rate slider's range
    int volume = 100;  // clamped to the volume slider's range
    int datetimeType = 1;
    int defaultVolume = 40;  // for bj_v, clamped to 0..100
    int defaultVolume1 = 10; // for bj_v1, clamped to 0..100
    int yinping = 24;
    int readTimes = 2;     // clamped to 1..1000000
    int intervalTime = 60; // clamped to 1..10000000
    int playMode = 0;
    bool hotKeyF5 = false, hotKeyF7 = false, hotKeyF9 = false, hotKeyF11 = false;
    bool hotKeyF12 = false;
    bool isDelay = false;
    int delay1 = 300;
    int delay2 = 800;
    QString musicFolder; // Mp3bj when it exists, else AppDir()+"mp3files" when it exists, else AppDir()
    int vocarn = 0;      // read after the voice list is filled; unclamped (see VoiceList)
};

inline constexpr int kRateMin = -10, kRateMax = 15;
inline constexpr int kVolumeMin = 0, kVolumeMax = 100;

// Reads every start-up key and writes [Memo] memocolor back with the editor's colour, so the file
// exists after the first start. Throws IniReadError when the file is there but cannot be read (not
// a regular file, too large), IniWriteError when that write fails; the caller ends the program then.
StartupSettings readStartupSettings(Settings &settings);

// What the exit command stores.
struct ExitSettings {
    int vocarn = 0;  // the voice list's selected index (-1 when none)
    int rate = 2;
    int volume = 100;
    bool promptTone = false;
    int defaultVolume = 40;
    int defaultVolume1 = 10;
    int playMode = 0;
};

// Throws IniWriteError at the first key that cannot be written.
void writeExitSettings(Settings &settings, const ExitSettings &values);

} // namespace velmora
