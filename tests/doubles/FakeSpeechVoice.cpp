/*
 * Speech is recorded instead of sounded, and a synchronous speak() waits on a condition variable
 * in place of playback. One mutex guards the private state; speak() gives it up while callbacks
 * run and while it waits, so other threads can cut it, release it or change settings meanwhile.
 * Cuts and releases are counters: a waiting speaker remembers their values and ends when the one
 * that concerns it has moved on.
 */
#include "tests/doubles/FakeSpeechVoice.h"

#include <utility>

#include <chrono>

namespace velmora::test {

FakeSpeechVoice::FakeSpeechVoice(QList<VoiceInfo> voices)
    : m_voices(std::move(voices))
{
}

QList<VoiceInfo> FakeSpeechVoice::defaultVoices()
{
    return {
        {QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese_(Mandarin,_latin_as_Pinyin)"),
         QStringLiteral("sit/cmn-Latn-pinyin"), QStringLiteral("cmn-latn-pinyin"), 0x804},
        {QStringLiteral("Chinese (Cantonese)"), QStringLiteral("Chinese_(Cantonese)"), QStringLiteral("sit/yue"),
         QStringLiteral("yue"), 0xC04},
        {QStringLiteral("English (America)"), QStringLiteral("English_(America)"), QStringLiteral("gmw/en-US"),
         QStringLiteral("en-us"), 0x409},
    };
}

QList<VoiceInfo> FakeSpeechVoice::voices()
{
    std::lock_guard lock(m_mutex);
    return m_voices;
}

bool FakeSpeechVoice::setVoice(int index)
{
    std::lock_guard lock(m_mutex);
    if (m_engineErrors || index < 0 || index >= m_voices.size())
        return false;
    m_voice = index;
    return true;
}

int FakeSpeechVoice::voiceIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_voice;
}

bool FakeSpeechVoice::setRate(int rate)
{
    std::lock_guard lock(m_mutex);
    if (m_engineErrors)
        return false;
    m_rate = rate;
    return true;
}

int FakeSpeechVoice::rate() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}

bool FakeSpeechVoice::setVolume(int volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = volume;
    return true;
}

int FakeSpeechVoice::volume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

// Returns true for a text that was cut as well; a cut shows only in its record. A call that
// returns false is not recorded and cuts nothing.
bool FakeSpeechVoice::speak(const QString &text, int flags)
{
    std::unique_lock lock(m_mutex);
    ++m_calls;
    // Failed calls count too: after failFromCall(3) on a new voice, the first two calls work, and
    // the third and later ones fail.
    if (m_failFrom > 0 && m_calls >= m_failFrom)
        return false;
    if ((flags & SpeakIntoFileOnly) && !m_fileOpen)
        return false;
    const bool sync = !(flags & SpeakAsync);
    if (flags & SpeakPurgeBeforeSpeak) {
        // A purge cuts whatever another caller is saying, held or not.
        ++m_cuts;
        m_held = false;
        m_changed.notify_all();
    }
    m_spoken.append({text, flags, m_voice, m_rate, m_volume, false});
    // An index, not a reference, because other threads may append to m_spoken while the lock is
    // free.
    const qsizetype entry = m_spoken.size() - 1;
    if (onSpeak) {
        // The hook runs on a copy and without the lock, so it may call this voice itself; the
        // mutex is not recursive and would otherwise block.
        auto hook = onSpeak;
        lock.unlock();
        hook(text);
        lock.lock();
    }
    if (m_listener) {
        auto listener = m_listener;
        // The frames of the whole text are claimed before the listener runs. Blanks take up frames
        // but are not reported: "a b" starting at 2000 gives words at 2000 and 4000, and the next
        // text starts at 5000. Without a listener the count stands still.
        const qint64 start = m_framesSent;
        m_framesSent += text.size() * kFramesPerCharacter;
        lock.unlock();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!text[i].isSpace())
                listener(SpokenWord{i, i + 1, start + i * kFramesPerCharacter, false});
        }
        lock.lock();
    }
    // An empty text with a purge only cuts what is being said, as the engine's does: it is not
    // itself held or timed.
    if (!sync || (text.isEmpty() && (flags & SpeakPurgeBeforeSpeak)))
        return true;
    // Only cuts and releases from here on matter to this text; those made earlier, by the
    // callbacks too, are already in these values.
    const quint64 cuts = m_cuts;
    const quint64 released = m_released;
    // The end is fixed once, so being woken in between does not make the text last longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_durationMs);
    ++m_speaking;
    for (;;) {
        // The cut is checked first, so that it ends a held text as well as a timed one.
        if (m_cuts != cuts) {
            m_spoken[entry].cut = true;
            break;
        }
        if (m_hold) {
            if (m_released != released)
                break;
            m_changed.wait(lock);
            continue;
        }
        // If a cut arrives together with the timeout, the loop goes round once more to mark it.
        // With a duration of 0 the deadline has already passed and the wait ends at once.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_cuts == cuts)
            break;
    }
    --m_speaking;
    return true;
}

void FakeSpeechVoice::setWordListener(std::function<void(const SpokenWord &)> listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

qint64 FakeSpeechVoice::framesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_framesSent;
}

// This state is only stored and counted; speak() does not wait for it. What makes a text last is
// m_hold, set by setHold().
bool FakeSpeechVoice::setHeld(bool held)
{
    std::lock_guard lock(m_mutex);
    if (m_held != held)
        ++m_heldChanges;
    m_held = held;
    return true;
}

bool FakeSpeechVoice::isHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

int FakeSpeechVoice::heldChanges() const
{
    std::lock_guard lock(m_mutex);
    return m_heldChanges;
}

bool FakeSpeechVoice::waitUntilDone(int)
{
    std::lock_guard lock(m_mutex);
    ++m_waits;
    return true;
}

int FakeSpeechVoice::waitUntilDoneCount() const
{
    std::lock_guard lock(m_mutex);
    return m_waits;
}

bool FakeSpeechVoice::openFileStream(const QString &, int formatIndex, WavCopy)
{
    std::lock_guard lock(m_mutex);
    // Accepts indexes 0 to 35. A refused index also leaves an earlier stream closed.
    m_fileOpen = formatIndex >= 0 && formatIndex < 36;
    return m_fileOpen;
}

bool FakeSpeechVoice::closeFileStream()
{
    std::lock_guard lock(m_mutex);
    // True only if a stream was open, so a second close in a row returns false.
    return std::exchange(m_fileOpen, false);
}

void FakeSpeechVoice::reconnect()
{
    std::lock_guard lock(m_mutex);
    ++m_reconnects;
    // Counting this as a cut ends the waiting speakers. Voice, rate and volume fall back to their
    // starting values, so a caller must set them again, but the records and the count of speak
    // calls go on.
    ++m_cuts;
    m_held = false;
    m_fileOpen = false;
    m_voice = 0;
    m_rate = 0;
    m_volume = 100;
    m_changed.notify_all();
}

void FakeSpeechVoice::setSpeakDurationMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_durationMs = ms;
}

void FakeSpeechVoice::setHold(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_hold = hold;
    // Wakes speakers so that they look at the mode again: a held text goes back to its original
    // deadline, a timed one now waits for release().
    m_changed.notify_all();
}

void FakeSpeechVoice::release()
{
    std::lock_guard lock(m_mutex);
    // Frees all texts held at this moment. One that starts waiting later remembers the new count
    // and needs a release of its own.
    ++m_released;
    m_changed.notify_all();
}

void FakeSpeechVoice::failFromCall(int n)
{
    std::lock_guard lock(m_mutex);
    m_failFrom = n;
}

void FakeSpeechVoice::setEngineErrors(bool on)
{
    std::lock_guard lock(m_mutex);
    m_engineErrors = on;
}

QList<FakeSpeechVoice::Spoken> FakeSpeechVoice::spoken() const
{
    std::lock_guard lock(m_mutex);
    return m_spoken;
}

bool FakeSpeechVoice::speakSilence(int ms, int flags)
{
    (void)flags;
    std::lock_guard lock(m_mutex);
    if (!m_fileOpen)
        return false;
    m_silences.append(ms);
    return true;
}

QList<int> FakeSpeechVoice::silences() const
{
    std::lock_guard lock(m_mutex);
    return m_silences;
}

QStringList FakeSpeechVoice::texts() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const Spoken &s : m_spoken) {
        // Asynchronous calls are left out here, though speakCount() includes them.
        if (!(s.flags & SpeakAsync))
            out.append(s.text);
    }
    return out;
}

int FakeSpeechVoice::speakCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_spoken.size());
}

int FakeSpeechVoice::reconnectCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reconnects;
}

bool FakeSpeechVoice::isSpeaking() const
{
    std::lock_guard lock(m_mutex);
    // Counts only speakers in the wait itself, so a text whose onSpeak is still running does not
    // add to it.
    return m_speaking > 0;
}

} // namespace velmora::test
