#include "timeservices/Chime.h"

#include <QFile>

// The resources sit in a static library; referencing their initialiser keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void initSoundResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(sounds);
        return true;
    }();
    Q_UNUSED(done);
}

namespace velmora {

QByteArray chimeSound()
{
    initSoundResources();
    QFile file(QStringLiteral(":/sounds/clock_wav.wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

AudioChime::AudioChime(AudioLibrary &audio)
    : m_audio(audio)
{
}

AudioChime::AudioChime(AudioLibrary &audio, QByteArray sound)
    : m_audio(audio)
    , m_sound(std::move(sound))
{
}

AudioChime::~AudioChime()
{
    if (m_handle)
        m_audio.streamFree(m_handle);
}

bool AudioChime::play()
{
    // The stream is made on first need rather than at start, so that a sound layer that starts
    // late (or not at all) costs nothing until the first announcement.
    if (!m_sound)
        m_sound = chimeSound();
    if (!m_handle)
        m_handle = m_audio.streamCreateMemory(*m_sound);
    if (!m_handle)
        return false;
    if (m_audio.channelPlay(m_handle, true))
        return true;
    // A stream whose server went away is given up; the next chime makes a new one.
    m_audio.streamFree(m_handle);
    m_handle = 0;
    return false;
}

} // namespace velmora
