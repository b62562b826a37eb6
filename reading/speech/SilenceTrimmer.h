#pragma once
// Takes the engine's own silence off both ends of an utterance on its way to the sound device, so
// that the pause a listener hears between two chunks is the one the reading engine waits, not that
// plus whatever quiet the engine put before and after the words.
//
// Samples come in the blocks the engine hands over. Leading silence is held back until the first
// sound (and dropped, except a short lead-in); the silence after the latest sound is held back too,
// up to a limit, so that it can be dropped when the utterance ends there. Sound is passed on at
// once, so the first audible sample is not delayed. Silence in the middle of an utterance is
// passed on whole, only later by at most the hold.

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <vector>

namespace velmora {

class SilenceTrimmer {
public:
    // Receives the samples to play; false stops the utterance (the output failed or was cut).
    using Output = std::function<bool(const qint16 *samples, size_t count)>;

    struct Settings {
        int threshold = 0;     // a sample is sound when its magnitude is above this
        size_t keepLead = 0;   // silent samples kept before the first sound
        size_t keepTail = 0;   // silent samples kept after the last sound
        size_t holdLimit = 0;  // most silent samples held back after a sound
    };
    // The settings for speech at a sample rate: about -60 dBFS, a 5 ms lead-in so that a soft
    // initial consonant keeps its onset, 3 ms after the last sound, a hold of 200 ms.
    static Settings forSpeech(int sampleRate);

    SilenceTrimmer(Settings settings, Output output);

    // One block of the utterance. False when the output refused samples.
    bool push(const qint16 *samples, size_t count);
    // The utterance has ended: passes on the kept tail and makes the trimmer ready for the next
    // one. An utterance without any sound gives nothing at all. False when the output refused.
    bool finish();
    // Forgets a cut utterance without passing anything on.
    void reset();

    bool soundStarted() const { return m_sound; }
    // The samples of this utterance dropped before its first sound: a place in what was pushed
    // lies this much earlier in what was passed on. Final once soundStarted().
    size_t leadDropped() const { return m_leadDropped; }

private:
    bool isSound(qint16 s) const { return s > m_settings.threshold || s < -m_settings.threshold; }
    bool sounding(const qint16 *samples, size_t count);
    bool pass(const qint16 *samples, size_t count);
    bool passHeld(size_t count);

    Settings m_settings;
    Output m_output;
    bool m_sound = false;
    size_t m_silentIn = 0;    // pushed before the first sound
    size_t m_leadDropped = 0;
    // Before the first sound: the latest silent samples, at most keepLead of them. After it: the
    // silence since the last sound, at most holdLimit of it.
    std::vector<qint16> m_held;
};

} // namespace velmora
