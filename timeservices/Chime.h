#pragma once
// The chime of the hourly announcement, played through the sound layer's sample play-back. It
// starts without waiting and plays over whatever else is sounding; a chime that cannot be played
// (no sound server) is silent.

#include "audio/AudioLibrary.h"

#include <QByteArray>

#include <optional>

namespace velmora {

// The program's own chime: a WAV image of about 2.6 seconds.
QByteArray chimeSound();

class AudioChime {
public:
    // The program's chime, read when it is first played.
    explicit AudioChime(AudioLibrary &audio);
    AudioChime(AudioLibrary &audio, QByteArray sound);
    ~AudioChime();
    AudioChime(const AudioChime &) = delete;
    AudioChime &operator=(const AudioChime &) = delete;

    // Starts the chime from its beginning; false when the sound layer could not play it.
    bool play();

private:
    AudioLibrary &m_audio;
    std::optional<QByteArray> m_sound;
    AudioHandle m_handle = 0;
};

} // namespace velmora
