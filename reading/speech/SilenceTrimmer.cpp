#include "reading/speech/SilenceTrimmer.h"

#include <algorithm>

namespace velmora {

SilenceTrimmer::Settings SilenceTrimmer::forSpeech(int sampleRate)
{
    const auto ms = [sampleRate](int n) { return size_t(std::max(sampleRate, 0)) * size_t(n) / 1000; };
    Settings s;
    // The engine's silence is exact zeros; its voiced sound stays far above this even at a low
    // volume setting.
    s.threshold = 32;
    s.keepLead = ms(5);
    s.keepTail = ms(3);
    // Long enough for any quiet the engine leaves after the last word, short enough that holding
    // it back never lets the device run dry: the engine makes this much sound in a few ms.
    s.holdLimit = ms(200);
    return s;
}

SilenceTrimmer::SilenceTrimmer(Settings settings, Output output)
    : m_settings(settings)
    , m_output(std::move(output))
{
    m_settings.threshold = std::max(m_settings.threshold, 0);
    m_settings.holdLimit = std::max(m_settings.holdLimit, m_settings.keepTail);
    m_held.reserve(m_settings.holdLimit);
}

bool SilenceTrimmer::pass(const qint16 *samples, size_t count) { return count == 0 || m_output(samples, count); }

bool SilenceTrimmer::passHeld(size_t count)
{
    count = std::min(count, m_held.size());
    const bool ok = pass(m_held.data(), count);
    m_held.erase(m_held.begin(), m_held.begin() + qsizetype(count));
    return ok;
}

bool SilenceTrimmer::push(const qint16 *samples, size_t count)
{
    if (!samples || count == 0)
        return true;
    if (m_sound)
        return sounding(samples, count);

    const qint16 *end = samples + count;
    const qint16 *onset = std::find_if(samples, end, [this](qint16 s) { return isSound(s); });
    const size_t keep = m_settings.keepLead;
    if (onset == end) {
        m_silentIn += count;
        // Still before the first sound: only the latest samples can become the lead-in.
        if (count >= keep) {
            m_held.assign(end - qsizetype(keep), end);
        } else {
            m_held.insert(m_held.end(), samples, end);
            if (m_held.size() > keep)
                m_held.erase(m_held.begin(), m_held.end() - qsizetype(keep));
        }
        return true;
    }

    m_sound = true;
    const size_t silentHere = size_t(onset - samples);
    const size_t fromBlock = std::min(silentHere, keep);
    const size_t fromHeld = std::min(m_held.size(), keep - fromBlock);
    m_leadDropped = m_silentIn + silentHere - fromBlock - fromHeld;
    const bool ok = pass(m_held.data() + (m_held.size() - fromHeld), fromHeld);
    m_held.clear();
    return ok && sounding(onset - qsizetype(fromBlock), count - (silentHere - fromBlock));
}

bool SilenceTrimmer::sounding(const qint16 *samples, size_t count)
{
    size_t soundEnd = count; // one past the last sound sample; 0 when the block is silent
    while (soundEnd > 0 && !isSound(samples[soundEnd - 1]))
        --soundEnd;

    bool ok = true;
    if (soundEnd > 0) {
        // The silence held so far was in the middle of the utterance after all.
        ok = passHeld(m_held.size()) && pass(samples, soundEnd);
    }
    m_held.insert(m_held.end(), samples + soundEnd, samples + count);
    if (ok && m_held.size() > m_settings.holdLimit)
        ok = passHeld(m_held.size() - m_settings.holdLimit);
    return ok;
}

bool SilenceTrimmer::finish()
{
    const bool ok = !m_sound || pass(m_held.data(), std::min(m_settings.keepTail, m_held.size()));
    reset();
    return ok;
}

void SilenceTrimmer::reset()
{
    m_sound = false;
    m_held.clear();
    m_silentIn = 0;
    m_leadDropped = 0;
}

} // namespace velmora
