/*
 * Holds the voice list, the chosen voice, the rate and the volume, and signals their changes. A
 * mutex guards the lists and the numbers are atomics, so a reading thread can read them directly.
 * A new rate or volume goes straight to the speaking voice, but a new choice of voice reaches it
 * only through useChosenVoice(). Starting and stopping are passed on to the commands object.
 */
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
    connect(m_activity.get(), &ReadingActivity::readingEnded, this, [this] { Q_EMIT busyChanged(false); });
    // Made last, because it receives a reference to this service, whose other members must exist
    // by then.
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

void ReadingService::stop() { m_commands->SB_stopClick(); }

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

void ReadingService::restoreVoice()
{
    // The result is ignored, so rate and volume are restored even when the voice is refused.
    useChosenVoice();
    m_speech.setRate(rate());
    m_speech.setVolume(volume());
}

} // namespace velmora
