#include "reading/engine/SpeechInterlude.h"

namespace velmora {

SpeechInterlude::SpeechInterlude(SpeechVoice &voice)
    : m_voice(voice)
{
}

bool SpeechInterlude::speakAsync(const Item &item)
{
    // The voice is taken when the text is handed over, so the shared voice can have its own back
    // at once.
    const int own = m_voice.voiceIndex();
    if (!m_voice.setVoice(item.voiceIndex))
        return false;
    const bool ok = m_voice.speak(item.text, SpeakAsync);
    if (own >= 0)
        m_voice.setVoice(own);
    return ok;
}

bool SpeechInterlude::say(const QString &text, int voiceIndex)
{
    std::unique_lock lock(m_mutex);
    if (m_readers > 0) {
        m_waiting.push_back({text, voiceIndex});
        return true;
    }
    m_spokenAlone = true;
    // Held while handing over, so that a reading cannot start between the check and the hand-over.
    return speakAsync({text, voiceIndex});
}

void SpeechInterlude::attach()
{
    bool wait = false;
    {
        std::lock_guard lock(m_mutex);
        ++m_readers;
        wait = std::exchange(m_spokenAlone, false);
    }
    // The reading's first chunk would purge it.
    if (wait)
        m_voice.waitUntilDone(kStartWaitMs);
}

bool SpeechInterlude::speakWaiting()
{
    for (;;) {
        Item item;
        {
            std::lock_guard lock(m_mutex);
            if (m_waiting.empty())
                return true;
            item = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        const int own = m_voice.voiceIndex();
        if (!m_voice.setVoice(item.voiceIndex))
            continue;
        const bool ok = m_voice.speak(item.text, 0);
        // Unless something else chose a voice meanwhile (Stop sets the listed one).
        if (own >= 0 && m_voice.voiceIndex() == item.voiceIndex)
            m_voice.setVoice(own);
        if (!ok)
            return false;
    }
}

void SpeechInterlude::detach()
{
    std::lock_guard lock(m_mutex);
    if (--m_readers > 0)
        return;
    while (!m_waiting.empty()) {
        m_spokenAlone = true;
        speakAsync(m_waiting.front());
        m_waiting.pop_front();
    }
}

int SpeechInterlude::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

} // namespace velmora
