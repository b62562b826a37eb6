#pragma once
// A short text spoken in a voice of its own in the middle of whatever the shared voice is doing
// (the hourly announcement). While a reading thread runs, the text waits for the end of the chunk
// being spoken; the thread speaks it before its next chunk and goes on in the voice it had. With no
// reading under way the text is spoken at once, and a reading that starts meanwhile lets it end
// before its first chunk.

#include "reading/speech/SpeechVoice.h"

#include <QString>

#include <deque>
#include <mutex>

namespace velmora {

class SpeechInterlude {
public:
    // A reading waits this long at most for a text spoken before it started.
    static constexpr int kStartWaitMs = 15000;

    explicit SpeechInterlude(SpeechVoice &voice);

    // User-interface thread. False when the voice failed at once (no such voice, engine error).
    bool say(const QString &text, int voiceIndex);

    // Reading thread: the reading begins taking interludes; waits for one spoken just before.
    void attach();
    // Reading thread, between two chunks: speaks what waits, then gives the reading its voice back.
    // False when the speech failed.
    bool speakWaiting();
    // Reading thread, at its end: what still waits is spoken at once.
    void detach();

    // Texts waiting for the reading thread.
    int waiting() const;

private:
    struct Item {
        QString text;
        int voiceIndex;
    };
    bool speakAsync(const Item &item);

    SpeechVoice &m_voice;
    mutable std::mutex m_mutex;
    int m_readers = 0;
    std::deque<Item> m_waiting;
    bool m_spokenAlone = false; // a text was handed over with no reading under way
};

} // namespace velmora
