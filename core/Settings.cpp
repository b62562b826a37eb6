/*
 * Gives the settings file typed access through SettingKey entries, which carry section, name and
 * default, and gathers the values needed at start and at exit. Reads and writes go straight to
 * IniFile, which keeps no copy, so a value changed in the file is seen by the next read.
 * readStartupSettings brings numbers into range and replaces unusable colours and folders, so
 * callers get values they can use directly. It also writes one value back, so it needs a file that
 * can be replaced.
 */
#include "core/Settings.h"

#include "core/DataModule.h"
#include "core/FunctionUnit.h"
#include "core/GbkText.h"

#include <QFileInfo>

#include <array>
#include <stdexcept>

namespace velmora {

namespace {

QString sectionOf(const SettingKey &key) { return QLatin1String(key.section); }
QString nameOf(const SettingKey &key) { return QLatin1String(key.name); }

// Numbers other than these five throw, so a wrong key number cannot silently read or write some
// other setting.
const SettingKey &hotKeyOf(int fKey)
{
    switch (fKey) {
    case 5:
        return SettingKeys::F5;
    case 7:
        return SettingKeys::F7;
    case 9:
        return SettingKeys::F9;
    case 11:
        return SettingKeys::F11;
    case 12:
        return SettingKeys::F12;
    }
    throw std::invalid_argument("no such hot key");
}

const SettingKey &readerOf(int role)
{
    static constexpr std::array<const SettingKey *, 6> readers{
        &SettingKeys::Reader1, &SettingKeys::Reader2, &SettingKeys::Reader3,
        &SettingKeys::Reader4, &SettingKeys::Reader5, &SettingKeys::Reader6,
    };
    if (role < 1 || role > 6)
        throw std::invalid_argument("no such role");
    // Roles count from 1 and the array from 0: role 1 gives Reader1, role 6 gives Reader6. The
    // range check above must stay ahead of this index.
    return *readers[role - 1];
}

// The size is fixed by hand and must grow with the list. Too small a number does not compile, but
// too large a one would leave empty keys at the end.
constexpr std::array<SettingKey, 43> kAllKeys{
    SettingKeys::Vocarn, SettingKeys::Rate, SettingKeys::Volume, SettingKeys::Datetimetype,
    SettingKeys::PromptTone, SettingKeys::Showgrid, SettingKeys::DefaultVolume, SettingKeys::DefaultVolume1,
    SettingKeys::Yinping, SettingKeys::Readtimes, SettingKeys::Intervaltime, SettingKeys::Playmode,
    SettingKeys::F5, SettingKeys::F7, SettingKeys::F9, SettingKeys::F11, SettingKeys::F12,
    SettingKeys::Isdealy, SettingKeys::Delay1, SettingKeys::Delay2, SettingKeys::Mp3bj,
    SettingKeys::TtsInformation, SettingKeys::RecoveryFile, SettingKeys::DialogFolder, SettingKeys::ExportJobs,
    SettingKeys::ExportSubtitles, SettingKeys::ExportWordSubtitles, SettingKeys::ExportPlain, SettingKeys::MarkWords,
    SettingKeys::AnnounceWords,
    SettingKeys::Memocolor, SettingKeys::Fontcolor, SettingKeys::Fontsize, SettingKeys::Fontname,
    SettingKeys::FontStyleKey,
    SettingKeys::Reader1, SettingKeys::Reader2, SettingKeys::Reader3, SettingKeys::Reader4,
    SettingKeys::Reader5, SettingKeys::Reader6,
    SettingKeys::Lastposi, SettingKeys::Line,
};

bool isDir(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

// The span points into a constant array that lasts as long as the program, so callers may keep it.
std::span<const SettingKey> allSettingKeys() { return kAllKeys; }

Settings::Settings(IniFile file)
    : m_file(std::move(file))
{
}

int Settings::integer(const SettingKey &key) const
{
    // The key's default stands in for a missing key, an unreadable file and text that is not a
    // number alike.
    return m_file.readInteger(sectionOf(key), nameOf(key), key.defaultNumber);
}

bool Settings::boolean(const SettingKey &key) const
{
    // The one numeric default serves booleans too: 0 is false, anything else true.
    return m_file.readBool(sectionOf(key), nameOf(key), key.defaultNumber != 0);
}

QString Settings::string(const SettingKey &key) const
{
    return m_file.readString(sectionOf(key), nameOf(key), QString::fromUtf8(key.defaultText));
}

void Settings::setInteger(const SettingKey &key, int value) { m_file.writeInteger(sectionOf(key), nameOf(key), value); }
void Settings::setBoolean(const SettingKey &key, bool value) { m_file.writeBool(sectionOf(key), nameOf(key), value); }
void Settings::setString(const SettingKey &key, const QString &value)
{
    m_file.writeString(sectionOf(key), nameOf(key), value);
}

bool Settings::hotKey(int fKey) const { return boolean(hotKeyOf(fKey)); }
void Settings::setHotKey(int fKey, bool enabled) { setBoolean(hotKeyOf(fKey), enabled); }

QString Settings::mp3Folder() const
{
    // The default is the program's own folder, known only at run time, so this cannot go through
    // string(), which takes the key's fixed default text.
    return m_file.readString(sectionOf(SettingKeys::Mp3bj), nameOf(SettingKeys::Mp3bj), AppDir());
}

QString Settings::reader(int role) const { return string(readerOf(role)); }
void Settings::setReader(int role, const QString &entry) { setString(readerOf(role), entry); }

std::optional<quint32> Settings::colour(const SettingKey &key) const
{
    const QString text = string(key);
    // Empty text means no colour, and so does text that colorFromText cannot read; the caller
    // chooses the replacement.
    if (text.isEmpty())
        return std::nullopt;
    return colorFromText(text);
}

StartupSettings readStartupSettings(Settings &settings)
{
    // A file that cannot be read would give every key its default and then refuse the write
    // below: its reason is the one to tell.
    if (const QString reason = settings.file().unreadableReason(); !reason.isEmpty())
        throw IniReadError(settings.file().path(), reason);
    StartupSettings s;
    s.promptTone = settings.promptTone();

    // A value that is not a colour keeps the design colour instead of stopping every start.
    s.memoColor = settings.memoColor().value_or(kDesignMemoColor);
    s.fontColor = settings.fontColor().value_or(kDesignFontColor);
    s.fontSize = settings.fontSize();
    // The memo colour goes back into the file at every start, so a value that was not a colour is
    // replaced there by the design colour. The font colour is replaced only in the result.
    settings.setMemoColor(s.memoColor);
    const QString fontName = settings.fontName();
    // The limit counts encoded bytes while left() counts UTF-16 units, so the number of units that
    // fit is worked out first.
    s.fontName = fontName.left(GbkText::unitsWithinBytes(fontName, kFontNameMaxBytes));
    s.showGrid = settings.showGrid();
    s.fontStyle = settings.fontStyle();

    // Out-of-range numbers are moved to the nearest bound, not replaced by the default: a stored
    // defaultVolume of 150 becomes 100, and readTimes of 0 becomes 1.
    s.rate = qBound(kRateMin, settings.rate(), kRateMax);
    s.volume = qBound(kVolumeMin, settings.volume(), kVolumeMax);
    s.datetimeType = settings.datetimeType();
    s.defaultVolume = qBound(0, settings.defaultVolume(), 100);
    s.defaultVolume1 = qBound(0, settings.defaultVolume1(), 100);
    s.yinping = settings.yinping();
    s.readTimes = qBound(1, settings.readTimes(), 1000000);
    s.intervalTime = qBound(1, settings.intervalTime(), 10000000);
    s.playMode = settings.playMode();
    s.hotKeyF5 = settings.hotKey(5);
    s.hotKeyF7 = settings.hotKey(7);
    s.hotKeyF9 = settings.hotKey(9);
    s.hotKeyF11 = settings.hotKey(11);
    s.hotKeyF12 = settings.hotKey(12);
    s.isDelay = settings.isDelay();
    s.delay1 = settings.delay1();
    s.delay2 = settings.delay2();

    // The stored folder may have been deleted or be empty text; then mp3files beside the program
    // is tried, and last the program's folder itself. The choice is not written back.
    const QString stored = settings.mp3Folder();
    if (isDir(stored))
        s.musicFolder = stored;
    else if (isDir(AppDir() + QStringLiteral("mp3files")))
        s.musicFolder = AppDir() + QStringLiteral("mp3files");
    else
        s.musicFolder = AppDir();

    s.vocarn = settings.vocarn();
    return s;
}

void writeExitSettings(Settings &settings, const ExitSettings &values)
{
    // The values are written one after another, not as a unit: if a setter throws, those before it
    // have been stored and those after it are not attempted.
    settings.setVocarn(values.vocarn);
    settings.setRate(values.rate);
    settings.setVolume(values.volume);
    settings.setPromptTone(values.promptTone);
    settings.setDefaultVolume(values.defaultVolume);
    settings.setDefaultVolume1(values.defaultVolume1);
    settings.setPlayMode(values.playMode);
}

} // namespace velmora
