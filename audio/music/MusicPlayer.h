#pragma once
// The background music: the MP3 files of one folder played one after another or at random, under
// the reading. While a text is read the music falls fast (10 points a tick) to the reading volume
// and afterwards rises slowly (1 point a tick) back to the music volume; the window's 20 ms timer
// drives the ticks, its 1 s timer the position display and the change of file. Runs on the
// user-interface thread; the window is reached through MusicView.

#include "audio/AudioLibrary.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class MusicView {
public:
    virtual ~MusicView() = default;
    virtual void setFiles(const QStringList &names) = 0; // the file list, in this order
    virtual int selectedEntry() const = 0;               // -1: none
    virtual void selectEntry(int index) = 0;
    virtual void showPosition(const QString &text) = 0;  // " 05 / 214 "
    virtual void showPath(const QString &path) = 0;      // the status bar's last panel
    virtual void setPositionTimer(bool on) = 0;          // 1000 ms
    virtual void setRampTimer(bool on) = 0;              // 20 ms
    virtual void setMusicVolumeField(int value) = 0;     // bj_v, when the invariant moved it
    virtual void setReadingVolumeField(int value) = 0;   // bj_v1
    // A passing note in the status bar (a file skipped, nothing left to play).
    virtual void showNote(const QString &text) = 0;
};

enum class PlayMode { Sequential = 0, Random = 1 };

// " %.2d / %.2d ": position and length in whole seconds.
QString musicPositionText(int position, int length);

class MusicPlayer {
public:
    // random(n): an index 0 .. n-1; the default draws from the system's generator.
    MusicPlayer(AudioLibrary &audio, MusicView &view, std::function<int(int)> random = {});
    ~MusicPlayer(); // frees the stream

    // The folder whose "*.mp3" files (any letter case) make the list, sorted by name.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    void refresh(); // the folder read again: files added or removed meanwhile show
    const QStringList &files() const { return m_files; }

    // bj_play, a double click, "播放音乐". A file that cannot be opened is skipped for the next one,
    // told once in the status bar; when none of the folder opens, the music stops with a note.
    void play();
    void stop();        // bj_stop
    void next();        // bj_next: after the last file comes the first
    void previous();    // bj_prev: before the first file comes the first again
    void listChanged(); // BJListBox1Change
    void positionTick(); // bj_timer1
    void rampTick();     // bj_timer2

    // The two number fields; each keeps the music volume at or above the reading volume.
    void setMusicVolume(int value);
    void setReadingVolume(int value);
    void setMode(PlayMode mode) { m_mode = mode; }
    // Whether a reading runs (readingStarted / readingEnded).
    void setReading(bool reading);

    bool isPlaying() const { return m_playing; } // the playing flag (F5 toggles by it)
    bool hasStream() const { return m_stream != 0; }
    AudioHandle stream() const { return m_stream; }
    int currentIndex() const { return m_current; }
    int currentVolume() const { return m_currentVolume; }
    int musicVolume() const { return m_musicVolume; }
    int readingVolume() const { return m_readingVolume; }
    int trackLength() const { return m_length; }

private:
    // Opens and starts the file at m_current, skipping to the following ones while they cannot
    // be opened; false when none of the folder could be.
    bool startCurrent();
    void freeStream();
    void applyVolume(int volume);
    int pick(int count);
    void advance();

    AudioLibrary &m_audio;
    MusicView &m_view;
    std::function<int(int)> m_random;
    QString m_folder;
    QStringList m_files;
    AudioHandle m_stream = 0;
    int m_current = 0;
    int m_length = 0;
    int m_currentVolume = 10;
    int m_musicVolume = 40;
    int m_readingVolume = 10;
    PlayMode m_mode = PlayMode::Sequential;
    bool m_playing = false;
    bool m_reading = false;
    QStringList m_reported; // files already told of as unplayable, until the folder is read again
};

} // namespace velmora
