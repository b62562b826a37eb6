#include "reading/engine/ReadingService.h"

#include "reading/engine/ReadingActivity.h"
#include "reading/voices/VoiceList.h"

namespace velmora {

ReadingService::ReadingService(ReadingServices services, QObject *parent)
    : QObject(parent)
    , m_state(services.state)
    , m_speech(services.voice)
    , m_volume(kVolumeDesignPosition)
    , m_activity(std::make_unique<ReadingActivity>(services.state))
{
    connect(m_activity.get(), &ReadingActivity::readingStarted, this, [this] { Q_EMIT busyChanged(true); });
    connect(m_activity.get(), &ReadingActivity::readingEnded, this, [this] {
        letGo();
        Q_EMIT busyChanged(false);
    });
    m_commands = std::make_unique<ReadingCommands>(services, *this);
}

ReadingService::~ReadingService()
{
    // The reading threads read this model: they end before it goes.
    m_commands.reset();
}

void ReadingService::setVoiceList(const QStringList &descriptions, const QStringList &labels)
{
    {
        // Released before the signal: a slot that calls voiceLabels() would otherwise lock the
        // same mutex again and hang.
        std::lock_guard lock(m_listMutex);
        m_descriptions = descriptions;
        m_labels = labels;
    }
    Q_EMIT voicesChanged();
    // Checks the old index against the new list: index 5 with three voices left becomes -1 and is
    // signalled.
    setVoice(voice());
}

QStringList ReadingService::voiceDescriptions() const
{
    std::lock_guard lock(m_listMutex);
    return m_descriptions;
}

QStringList ReadingService::voiceLabels() const
{
    std::lock_guard lock(m_listMutex);
    return m_labels;
}

void ReadingService::setVoice(int index)
{
    {
        std::lock_guard lock(m_listMutex);
        if (index < 0 || index >= m_descriptions.size())
            index = -1;
    }
    if (m_voice.exchange(index) != index)
        Q_EMIT voiceChanged(index);
}

QString ReadingService::voiceDescription() const
{
    std::lock_guard lock(m_listMutex);
    // value() gives an empty string for -1 or an index past the end.
    return m_descriptions.value(m_voice.load());
}

QString ReadingService::voiceLabel() const
{
    std::lock_guard lock(m_listMutex);
    return m_labels.value(m_voice.load());
}

int ReadingService::indexOfDescription(const QString &description) const
{
    std::lock_guard lock(m_listMutex);
    for (int i = 0; i < m_descriptions.size(); ++i) {
        if (m_descriptions.at(i).compare(description, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ReadingService::setRate(int rate)
{
    // The voice takes the rate also when it is the same number: something else may have set the
    // voice's rate meanwhile (the markup of a reading).
    m_speech.setRate(rate);
    if (m_rate.exchange(rate) != rate)
        Q_EMIT rateChanged(rate);
}

void ReadingService::setVolume(int volume)
{
    // An unchanged number stops here, which is why restoreVoice() calls the speaking voice
    // directly.
    if (m_volume.exchange(volume) == volume)
        return;
    m_speech.setVolume(volume);
    Q_EMIT volumeChanged(volume);
}

bool ReadingService::busy() const { return m_state.isActive(); }

void ReadingService::start() { m_commands->ToolButton9Click(); }

void ReadingService::stop()
{
    m_commands->SB_stopClick();
    letGo();
}

void ReadingService::letGo()
{
    // A stop lets the held voice go (its purge does) and clears the state's hold; the music is
    // told so.
    if (!m_paused)
        return;
    m_paused = false;
    m_state.setPaused(false);
    m_speech.setHeld(false);
    Q_EMIT pausedChanged(false);
}

void ReadingService::pauseOrResume()
{
    if (m_paused && !m_state.isPaused()) {
        // A stop let the reading go before its end was told here (a stop and a new start).
        m_paused = false;
        Q_EMIT pausedChanged(false);
    }
    if (m_paused) {
        m_paused = false;
        m_speech.setHeld(false);
        m_state.setPaused(false);
        Q_EMIT pausedChanged(false);
        return;
    }
    if (!m_state.isActive() || !m_state.isThreadReading() || m_state.stopWasRequested())
        return;
    // The sound first: what the device has not played yet stays there and is heard on going on.
    m_speech.setHeld(true);
    m_state.setPaused(true);
    m_paused = true;
    Q_EMIT pausedChanged(true);
}

void ReadingService::nextChunk() { skip(1); }
void ReadingService::previousChunk() { skip(-1); }

void ReadingService::skip(int direction)
{
    if (!m_state.isActive() || !m_state.isThreadReading() || m_state.stopWasRequested())
        return;
    m_state.requestSkip(direction);
    // Cuts the chunk being spoken (its speak returns as cut) without stopping the reading; a
    // purge lets a held device go, so a paused reading holds it again for the next chunk.
    m_speech.speak(QString(), SpeakPurgeBeforeSpeak | SpeakAsync);
    if (m_paused)
        m_speech.setHeld(true);
}

void ReadingService::readFromTop()
{
    m_commands->SB_stopClick();
    m_commands->SB_jexuClick();
}

void ReadingService::cycleAll()
{
    m_commands->SB_stopClick();
    m_commands->N22Click();
}

bool ReadingService::useChosenVoice()
{
    m_speech.voices(); // the engine's list as it is now, as every voice selection asks for it
    return m_speech.setVoice(voice());
}

void ReadingService::voiceForExport()
{
    useChosenVoice();
    m_speech.setRate(rate());
}

void ReadingService::voiceBackFromExport()
{
    m_speech.reconnect();
    restoreVoice();
}

void ReadingService::restoreVoice()
{
    // The result is ignored, so rate and volume are restored even when the voice is refused.
    useChosenVoice();
    m_speech.setRate(rate());
    m_speech.setVolume(volume());
}

} // namespace velmora
