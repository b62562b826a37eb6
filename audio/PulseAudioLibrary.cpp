#include "audio/PulseAudioLibrary.h"

#include "audio/AudioDecoder.h"
#include "audio/PulseContext.h"
#include "audio/PulseInputs.h"
#include "audio/PulsePcmStream.h"
#include "audio/PulsePlayback.h"
#include "audio/PulseRecording.h"

namespace velmora {

namespace {
// A stopped server lets a connection hang; a missing one refuses it at once.
constexpr int kConnectTimeoutMs = 3000;
} // namespace

PulseAudioLibrary::PulseAudioLibrary(QByteArray server)
    : m_server(std::move(server))
{
}

PulseAudioLibrary::~PulseAudioLibrary() { free(); }

std::shared_ptr<PulseContext> PulseAudioLibrary::context() const
{
    std::lock_guard lock(m_contextMutex);
    return m_context;
}

bool PulseAudioLibrary::ensureContext()
{
    if (auto c = context()) {
        PulseContext::Lock lock(*c);
        if (c->isReady())
            return true;
    }
    auto fresh = PulseContext::connect(m_server, kConnectTimeoutMs);
    std::lock_guard lock(m_contextMutex);
    m_context = std::move(fresh);
    return m_context != nullptr;
}

bool PulseAudioLibrary::init(int device, quint32)
{
    m_output = device == -1 && ensureContext();
    return m_output;
}

bool PulseAudioLibrary::recordInit(int device)
{
    m_inputs.reset();
    if (device != -1 || !ensureContext())
        return false;
    if (auto inputs = PulseInputs::load(context()))
        m_inputs = std::make_unique<PulseInputs>(std::move(*inputs));
    return m_inputs != nullptr;
}

void PulseAudioLibrary::recordFree()
{
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (dynamic_cast<PulseRecording *>(it->second.get()))
            it = m_channels.erase(it);
        else
            ++it;
    }
    m_inputs.reset();
}

void PulseAudioLibrary::free()
{
    m_channels.clear();
    m_inputs.reset();
    m_output = false;
    std::shared_ptr<PulseContext> c;
    {
        std::lock_guard lock(m_contextMutex);
        c = std::move(m_context);
    }
    // Speech streams may still hold the connection: ending it makes them fail instead of playing on.
    if (c) {
        PulseContext::Lock lock(*c);
        c->disconnect();
    }
}

AudioHandle PulseAudioLibrary::add(std::unique_ptr<PulseChannel> channel, AudioHandle handle)
{
    if (!channel)
        return 0;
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
    return add(PulsePlayback::create(context(), openAudioFile(path)));
}

AudioHandle PulseAudioLibrary::streamCreateMemory(const QByteArray &buffer)
{
    if (!m_output)
        return 0;
    return add(PulsePlayback::create(context(), openAudioMemory(buffer)));
}

bool PulseAudioLibrary::channelPlay(AudioHandle handle, bool restart)
{
    PulseChannel *c = channel(handle);
    return c && c->play(restart);
}

bool PulseAudioLibrary::channelStop(AudioHandle handle)
{
    PulseChannel *c = channel(handle);
    return c && c->stop();
}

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
    const PulseInputs::Source *s = m_inputs ? m_inputs->source(input) : nullptr;
    if (!s)
        return std::nullopt;
    return s->description;
}

std::optional<QString> PulseAudioLibrary::recordGetInputSource(int input) const
{
    const PulseInputs::Source *s = m_inputs ? m_inputs->source(input) : nullptr;
    if (!s)
        return std::nullopt;
    return QString::fromUtf8(s->name);
}

qint64 PulseAudioLibrary::recordGetInput(int input, float *volume)
{
    if (!m_inputs)
        return -1;
    const auto level = m_inputs->volume(input);
    if (!level)
        return -1;
    if (volume)
        *volume = *level;
    return input == m_inputs->selected() ? 0 : qint64(kInputOff);
}

bool PulseAudioLibrary::recordSetInput(int input, quint32 flags, float volume)
{
    if (!m_inputs || !m_inputs->source(input))
        return false;
    // One source is recorded at a time: switching one on switches the others off.
    if (flags & kInputOn)
        m_inputs->select(input);
    else if ((flags & kInputOff) && m_inputs->selected() == input)
        m_inputs->select(-1);
    if (volume >= 0.0f)
        return m_inputs->setVolume(input, volume);
    return true;
}

AudioHandle PulseAudioLibrary::recordStart(quint32 frequency, int channels, RecordCallback callback)
{
    if (!m_inputs || !callback)
        return 0;
    // The callback is told its channel's handle, so the handle is taken before the recording starts.
    const AudioHandle h = m_nextHandle++;
    return add(PulseRecording::start(context(), h, m_inputs->recordedSource(), frequency, channels,
                                     std::move(callback)),
               h);
}

std::unique_ptr<PcmStream> PulseAudioLibrary::openPcmStream(quint32 sampleRate, int channels)
{
    auto c = context();
    if (!m_output || !c)
        return nullptr;
    return PulsePcmStream::open(std::move(c), sampleRate, channels);
}

} // namespace velmora
