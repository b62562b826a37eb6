#include "audio/music/MusicPlayer.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr int kFallPerTick = 10;
constexpr int kRisePerTick = 1;
} // namespace

QString musicPositionText(int position, int length)
{
    return QString::asprintf(" %.2d / %.2d ", position, length);
}

MusicPlayer::MusicPlayer(AudioLibrary &audio, MusicView &view, std::function<int(int)> random)
    : m_audio(audio)
    , m_view(view)
    , m_random(std::move(random))
{
    if (!m_random)
        m_random = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
}

MusicPlayer::~MusicPlayer() { freeStream(); }

void MusicPlayer::setFolder(const QString &folder)
{
    m_folder = folder;
    refresh();
}

void MusicPlayer::refresh()
{
    m_reported.clear();
    const QDir dir(m_folder);
    m_files.clear();
    if (!m_folder.isEmpty()) {
        // The ending compared by hand (in any case, as the "*.mp3" filter did): the folder is read
        // at start, which needs no pattern engine otherwise.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
            if (name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
                m_files.append(name);
        }
    }
    m_view.setFiles(m_files);
}

void MusicPlayer::freeStream()
{
    if (m_stream) {
        m_audio.channelStop(m_stream);
        m_audio.streamFree(m_stream);
        m_stream = 0;
    }
}

void MusicPlayer::applyVolume(int volume)
{
    if (m_stream)
        m_audio.channelSetVolume(m_stream, float(volume) / 100.0f);
}

int MusicPlayer::pick(int count) { return std::clamp(m_random(count), 0, count - 1); }

void MusicPlayer::play()
{
    if (m_files.isEmpty()) {
        m_view.setPositionTimer(false);
        return;
    }
    const int selected = m_view.selectedEntry();
    if (selected >= 0 && selected < m_files.size())
        m_current = selected;
    else
        m_current = m_mode == PlayMode::Random ? pick(int(m_files.size())) : 0;
    m_playing = true;
    if (startCurrent())
        return;
    // Not one file of the folder opens: the music stops, with the reason, instead of trying on.
    stop();
    m_view.showNote(QStringLiteral("背景音乐目录中没有可以播放的MP3文件"));
}

bool MusicPlayer::startCurrent()
{
    QStringList skipped;
    const int count = int(m_files.size());
    for (int tried = 0; tried < count; ++tried) {
        const QString path = QDir(m_folder).filePath(m_files.at(m_current));
        m_view.showPath(path);
        m_currentVolume = m_readingVolume;
        freeStream();
        m_stream = m_audio.streamCreateFile(path);
        if (m_stream)
            break;
        // Gone, or no MP3 after all: the next file in the list plays instead.
        if (!m_reported.contains(m_files.at(m_current))) {
            m_reported.append(m_files.at(m_current));
            skipped.append(m_files.at(m_current));
        }
        m_current = m_current + 1 >= count ? 0 : m_current + 1;
        m_view.selectEntry(m_current);
    }
    if (!m_stream) {
        m_length = 0;
        return false;
    }
    if (!skipped.isEmpty())
        m_view.showNote(QStringLiteral("无法播放%1，已跳到下一首").arg(skipped.join(QStringLiteral("、"))));
    // A new file starts at the reading volume and rises from there when nobody reads.
    applyVolume(m_currentVolume);
    const double seconds = m_audio.channelBytes2Seconds(m_stream, m_audio.channelGetLength(m_stream));
    m_length = seconds > 0 ? int(std::floor(seconds)) : 0;
    m_audio.channelPlay(m_stream, false);
    m_view.setPositionTimer(true);
    m_view.setRampTimer(true);
    return true;
}

void MusicPlayer::stop()
{
    m_playing = false;
    freeStream();
    m_length = 0;
    // Stopped music shows nothing running, and no timer looks at a stream that is gone.
    m_view.setPositionTimer(false);
    m_view.setRampTimer(false);
    m_view.showPosition(musicPositionText(0, 0));
}

void MusicPlayer::next()
{
    if (m_files.isEmpty())
        return;
    m_current = m_current + 1 >= m_files.size() ? 0 : m_current + 1;
    m_view.selectEntry(m_current);
    listChanged();
    play();
}

void MusicPlayer::previous()
{
    if (m_files.isEmpty())
        return;
    if (m_current > 0)
        m_current = std::max(0, m_view.selectedEntry() - 1);
    m_view.selectEntry(m_current);
    listChanged();
    play();
}

void MusicPlayer::listChanged() { applyVolume(m_reading ? m_readingVolume : m_musicVolume); }

void MusicPlayer::advance()
{
    const int count = int(m_files.size());
    if (count == 0) {
        stop();
        return;
    }
    if (m_mode == PlayMode::Random)
        m_current = pick(count);
    else
        m_current = m_current + 1 >= count ? 0 : m_current + 1;
    m_view.selectEntry(m_current);
    play();
}

void MusicPlayer::positionTick()
{
    int position = 0;
    if (m_stream) {
        const qint64 bytes = m_audio.channelGetPosition(m_stream);
        const double seconds = bytes >= 0 ? m_audio.channelBytes2Seconds(m_stream, bytes) : 0;
        position = seconds > 0 ? int(std::floor(seconds)) : 0;
    }
    m_view.showPosition(musicPositionText(position, m_length));
    // A stream that ended early (a broken file) counts as over too, so the music goes on.
    const bool over = !m_stream || m_length <= position || !m_audio.channelIsPlaying(m_stream);
    if (over && m_playing)
        advance();
}

void MusicPlayer::rampTick()
{
    if (!m_stream)
        return;
    if (m_reading) {
        if (m_readingVolume >= m_currentVolume)
            m_currentVolume = m_readingVolume;
        else
            m_currentVolume = std::max(m_readingVolume, m_currentVolume - kFallPerTick);
        applyVolume(m_currentVolume);
    } else if (m_currentVolume < m_musicVolume) {
        m_currentVolume += kRisePerTick;
        applyVolume(m_currentVolume);
    }
}

void MusicPlayer::setMusicVolume(int value)
{
    if (value < m_readingVolume) {
        value = m_readingVolume;
        m_view.setMusicVolumeField(value);
    }
    m_musicVolume = value;
    if (!m_reading) {
        m_currentVolume = value;
        applyVolume(value);
    }
}

void MusicPlayer::setReadingVolume(int value)
{
    if (value > m_musicVolume) {
        value = m_musicVolume;
        m_view.setReadingVolumeField(value);
    }
    m_readingVolume = value;
    if (m_reading) {
        m_currentVolume = value;
        applyVolume(value);
    }
}

void MusicPlayer::setReading(bool reading)
{
    m_reading = reading;
    // The fall starts now rather than at the next tick: the voice must not wait for the music.
    if (reading)
        rampTick();
}

} // namespace velmora
