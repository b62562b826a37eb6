#pragma once
// The chime of the hourly announcement, played through the sound layer's sample play-back. It
// starts without waiting and plays over whatever else is sounding; a chime that cannot be played
// (no sound server) is silent.

#include "audio/AudioLibrary.h"

#include <QByteArray>

namespace velmora {

// The program's own chime: a WAV image of about 2.6 seconds.
QByteArray chimeSound();

class AudioChime {
public:
    explicit AudioChime(AudioLibrary &audio, QByteArray sound = chimeSound());
    ~AudioChime();
    AudioChime(const AudioChime &) = delete;
    AudioChime &operator=(const AudioChime &) = delete;

    // Starts the chime from its beginning; false when the sound layer could not play it.
    bool play();

private:
    AudioLibrary &m_audio;
    QByteArray m_sound;
    AudioHandle m_handle = 0;
};

} // namespace velmora
