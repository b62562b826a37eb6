/*
 * Plays, records and opens speech streams over one shared PulseConnection. Play-back and recording
 * channels live in m_channels under their handles; the channel calls look the handle up there and
 * pass the work on, and an unknown handle gives false or -1. m_output, set by init(), admits
 * play-back and speech, while m_record, set by recordInit(), admits the input queries and
 * recording. Work that needs the server asks the connection for its live context at that moment,
 * which is how a lost server is replaced.
 */
#include "audio/PulseAudioLibrary.h"

#include "audio/AudioDecoder.h"
#include "audio/PulseConnection.h"
#include "audio/PulseInputs.h"
#include "audio/PulsePlayback.h"
#include "audio/PulseRecording.h"
#include "audio/PulseSpeechStream.h"

namespace velmora {

PulseAudioLibrary::PulseAudioLibrary(QByteArray server)
    : m_connection(std::make_shared<PulseConnection>(std::move(server)))
{
}

// The callback given to connectAhead() holds this object's address, so the object must not go
// before free() has waited for that attempt.
PulseAudioLibrary::~PulseAudioLibrary() { free(); }

void PulseAudioLibrary::connectAhead()
{
    // The inputs are listed there too; recordInit() takes them when they belong to its connection.
    m_connection->connectAhead([this](const std::shared_ptr<PulseContext> &c) {
        if (auto loaded = PulseInputs::load(c))
            m_aheadInputs = std::make_unique<PulseInputs>(std::move(*loaded));
    });
}

bool PulseAudioLibrary::init(int device, quint32)
{
    if (device != -1)
        return false;
    // Set even if open() then fails: streams made later pass the m_output test and can find the
    // server once it answers.
    m_output = true;
    return m_connection->open();
}

bool PulseAudioLibrary::recordInit(int device)
{
    // Dropped before the device is checked, so a refused device also loses the earlier list, while
    // m_record keeps its value.
    m_inputs.reset();
    if (device != -1)
        return false;
    m_record = true;
    // The result is not needed here: inputs() below decides whether there is a list to work with.
    m_connection->open();
    // The list made ahead, on the connection this open found; only now, never a stale one later.
    if (std::unique_ptr<PulseInputs> ahead = std::move(m_aheadInputs); ahead && ahead->context() == m_connection->live())
        m_inputs = std::move(ahead);
    return inputs() != nullptr;
}

// Loads the list at the first call that finds a connection, and keeps it afterwards. When the
// connection has been replaced, the existing list is moved to the new context instead of being
// loaded again. The result can be null even after recordInit(), if no list could be loaded yet, so
// callers must test it.
PulseInputs *PulseAudioLibrary::inputs()
{
    if (!m_record)
        return nullptr;
    auto c = m_connection->live();
    if (!c)
        return m_inputs.get(); // the list stays readable; its queries fail softly
    if (!m_inputs) {
        if (auto loaded = PulseInputs::load(c))
            m_inputs = std::make_unique<PulseInputs>(std::move(*loaded));
    } else if (m_inputs->context() != c) {
        m_inputs->setContext(std::move(c));
    }
    return m_inputs.get();
}

void PulseAudioLibrary::recordFree()
{
    // Play-back channels share this map and must survive, so recordings are picked out by their
    // type. erase() returns the next entry, which keeps the loop valid after a removal.
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (dynamic_cast<PulseRecording *>(it->second.get()))
            it = m_channels.erase(it);
        else
            ++it;
    }
    m_inputs.reset();
    m_record = false;
}

void PulseAudioLibrary::free()
{
    // Channels and inputs are destroyed first, while the connection they work on has not yet been
    // closed.
    m_channels.clear();
    m_inputs.reset();
    m_connection->close(); // waits for an attempt made ahead, which may list the inputs
    m_aheadInputs.reset();
    m_output = false;
    m_record = false;
}

AudioHandle PulseAudioLibrary::add(std::unique_ptr<PulseChannel> channel, AudioHandle handle)
{
    if (!channel)
        return 0;
    // A handle of 0 means "take the next number": the first channel gets 0x80000001, the second
    // 0x80000002. recordStart() passes a number it has already taken.
    const AudioHandle h = handle ? handle : m_nextHandle++;
    m_channels.emplace(h, std::move(channel));
    return h;
}

PulseChannel *PulseAudioLibrary::channel(AudioHandle handle) const
{
    const auto it = m_channels.find(handle);
    return it == m_channels.end() ? nullptr : it->second.get();
}

AudioHandle PulseAudioLibrary::streamCreateFile(const QString &path)
{
    if (!m_output || path.isEmpty())
        return 0;
    // If create() yields no channel, add() turns that into handle 0 and uses up no number.
    return add(PulsePlayback::create(m_connection->live(), openAudioFile(path)));
}

AudioHandle PulseAudioLibrary::streamCreateMemory(const QByteArray &buffer)
{
    if (!m_output)
        return 0;
    return add(PulsePlayback::create(m_connection->live(), openAudioMemory(buffer)));
}

bool PulseAudioLibrary::channelPlay(AudioHandle handle, bool restart)
{
    PulseChannel *c = channel(handle);
    if (!c)
        return false;
    // A channel made before the server went away is carried over to the present connection, so its
    // handle stays usable. With no live connection, play() is still tried on the channel as it is.
    if (m_output && c->connectionFailed()) {
        if (auto live = m_connection->live())
            c->moveTo(std::move(live));
    }
    return c->play(restart);
}

bool PulseAudioLibrary::channelStop(AudioHandle handle)
{
    PulseChannel *c = channel(handle);
    return c && c->stop();
}

// Erasing the entry destroys the channel; a second call with the same handle finds nothing and
// returns false.
bool PulseAudioLibrary::streamFree(AudioHandle handle) { return m_channels.erase(handle) > 0; }

bool PulseAudioLibrary::channelSetVolume(AudioHandle handle, float volume)
{
    PulseChannel *c = channel(handle);
    return c && c->setVolume(volume);
}

qint64 PulseAudioLibrary::channelGetLength(AudioHandle handle)
{
    PulseChannel *c = channel(handle);
    return c ? c->length() : -1;
}

qint64 PulseAudioLibrary::channelGetPosition(AudioHandle handle)
{
    PulseChannel *c = channel(handle);
    return c ? c->position() : -1;
}

double PulseAudioLibrary::channelBytes2Seconds(AudioHandle handle, qint64 bytes)
{
    PulseChannel *c = channel(handle);
    return c ? c->bytesToSeconds(bytes) : -1.0;
}

bool PulseAudioLibrary::channelIsPlaying(AudioHandle handle)
{
    PulseChannel *c = channel(handle);
    return c && c->isPlaying();
}

std::optional<QString> PulseAudioLibrary::recordGetInputName(int input)
{
    PulseInputs *in = inputs();
    const PulseInputs::Source *s = in ? in->source(input) : nullptr;
    if (!s)
        return std::nullopt;
    return s->description;
}

// Reads the list as it stands and, unlike recordGetInputName(), neither connects nor loads it, so
// there is no name until another call has filled the list.
std::optional<QString> PulseAudioLibrary::recordGetInputSource(int input) const
{
    const PulseInputs::Source *s = m_inputs ? m_inputs->source(input) : nullptr;
    if (!s)
        return std::nullopt;
    return QString::fromUtf8(s->name);
}

qint64 PulseAudioLibrary::recordGetInput(int input, float *volume)
{
    PulseInputs *in = inputs();
    if (!in)
        return -1;
    const auto level = in->volume(input);
    if (!level)
        return -1;
    if (volume)
        *volume = *level;
    // With input 2 selected, input 2 reports 0 and any other existing input reports kInputOff
    // (0x10000).
    return input == in->selected() ? 0 : qint64(kInputOff);
}

// Switching and volume are independent: flags 0 with volume -1.0 changes nothing and returns true
// for an existing input. If both flags are given, kInputOn wins. Switching off an input that is
// not selected leaves the selection alone.
bool PulseAudioLibrary::recordSetInput(int input, quint32 flags, float volume)
{
    PulseInputs *in = inputs();
    if (!in || !in->source(input))
        return false;
    // One source is recorded at a time: switching one on switches the others off.
    if (flags & kInputOn)
        in->select(input);
    else if ((flags & kInputOff) && in->selected() == input)
        in->select(-1);
    // Once the input is known to exist, the result speaks for the volume alone; a negative volume
    // skips that step.
    if (volume >= 0.0f)
        return in->setVolume(input, volume);
    return true;
}

AudioHandle PulseAudioLibrary::recordStart(quint32 frequency, int channels, RecordCallback callback)
{
    PulseInputs *in = inputs();
    if (!in || !callback)
        return 0;
    // The callback is told its channel's handle, so the handle is taken before the recording starts.
    const AudioHandle h = m_nextHandle++;
    // If the recording does not start, add() returns 0 and h is left unused, so the next channel
    // gets the number after it.
    return add(PulseRecording::start(in->context(), h, in->recordedSource(), frequency, channels,
                                     std::move(callback)),
               h);
}

std::unique_ptr<PcmStream> PulseAudioLibrary::openPcmStream(quint32 sampleRate, int channels)
{
    if (!m_output)
        return nullptr;
    // The stream is not entered in m_channels: the caller owns it, and it has no handle. It is
    // given the connection itself rather than the live context that play-back channels get.
    return PulseSpeechStream::open(m_connection, sampleRate, channels);
}

} // namespace velmora
