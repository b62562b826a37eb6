#pragma once
// What the sound layer's handles stand for: a play-back stream or a recording.

#include <QtGlobal>

#include <memory>

namespace velmora {

class PulseContext;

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
    // Whether the connection it was made on has failed (the server went away).
    virtual bool connectionFailed() const = 0;
    // Carries on over a new connection after the old one failed; a recording cannot.
    virtual void moveTo(std::shared_ptr<PulseContext>) {}
};

} // namespace velmora
