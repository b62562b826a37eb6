#pragma once
// What the sound layer's handles stand for: a play-back stream or a recording.

#include <QtGlobal>

namespace velmora {

class PulseChannel {
public:
    virtual ~PulseChannel() = default;
    virtual bool play(bool restart) = 0;
    virtual bool stop() = 0;
    virtual bool setVolume(float volume) = 0;
    virtual qint64 length() = 0;
    virtual qint64 position() = 0;
    virtual double bytesToSeconds(qint64 bytes) const = 0;
    virtual bool isPlaying() = 0;
};

} // namespace velmora
