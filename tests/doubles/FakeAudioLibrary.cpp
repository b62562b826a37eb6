/*
 * Fakes the audio library in memory, without a sound device, and counts calls so that tests can
 * check them. Playback and recording streams live in one table keyed by handle; init must succeed
 * before playback streams can be made, and recordInit before recording. Freed streams stay in the
 * table, marked, so their counters remain readable. PCM output goes to a log shared between the
 * stream and the test, which therefore outlives the stream. Where a stream's mutex and its log's
 * mutex are both held, the stream's is taken first; keep that order to avoid deadlock.
 */
#include "tests/doubles/FakeAudioLibrary.h"

#include <QFileInfo>

namespace velmora::test {

// ---------------------------------------------------------------- FakePcmLog

std::vector<qint16> FakePcmLog::samples() const
{
    // Returns a copy made under the lock, so a test can examine it while another thread keeps
    // writing.
    std::lock_guard lock(m_mutex);
    return m_samples;
}

size_t FakePcmLog::sampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

int FakePcmLog::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

int FakePcmLog::drains() const
{
    std::lock_guard lock(m_mutex);
    return m_drains;
}

int FakePcmLog::aborts() const
{
    std::lock_guard lock(m_mutex);
    return m_aborts;
}

int FakePcmLog::resets() const
{
    std::lock_guard lock(m_mutex);
    return m_resets;
}

bool FakePcmLog::destroyed() const
{
    std::lock_guard lock(m_mutex);
    return m_destroyed;
}

double FakePcmLog::durationMs() const
{
    std::lock_guard lock(m_mutex);
    if (sampleRate == 0 || channels <= 0)
        return 0;
    // The samples of all channels are counted together: 88200 samples in stereo at 44100 Hz last
    // 1000 ms.
    return 1000.0 * double(m_samples.size()) / channels / sampleRate;
}

// ---------------------------------------------------------------- FakePcmStream

FakePcmStream::FakePcmStream(std::shared_ptr<FakePcmLog> log, FakePcmOptions options)
    : m_log(std::move(log))
    , m_options(options)
{
}

FakePcmStream::~FakePcmStream()
{
    std::lock_guard lock(m_log->m_mutex);
    m_log->m_destroyed = true;
}

// Returns true once the time is reached and false on abort. The wait releases the lock, which is
// what lets abort() get in; a time already past returns at once.
bool FakePcmStream::waitUntil(TimePoint until, std::unique_lock<std::mutex> &lock)
{
    return !m_wake.wait_until(lock, until, [this] { return m_aborted; });
}

bool FakePcmStream::write(const qint16 *samples, size_t count)
{
    std::unique_lock lock(m_mutex);
    if (m_aborted)
        return false;
    {
        std::lock_guard logLock(m_log->m_mutex);
        // With 2, two writes succeed and the third fails without logging its samples; a negative
        // value never fails. The count lives in the log and reset() does not clear it.
        if (m_options.failAfterWrites >= 0 && m_log->m_writes >= m_options.failAfterWrites)
            return false;
        m_log->m_samples.insert(m_log->m_samples.end(), samples, samples + count);
        ++m_log->m_writes;
    }
    if (!m_options.realTime || m_log->sampleRate == 0 || m_log->channels <= 0)
        return true;

    const auto now = std::chrono::steady_clock::now();
    // count covers all channels: 960 samples in stereo at 48000 Hz take 10000 microseconds.
    const auto duration = std::chrono::microseconds(
        qint64(1e6 * double(count) / m_log->channels / m_log->sampleRate));
    // After a pause the block starts now and not in the past: if sound ran out at 100 ms and it is
    // 250 ms, a 10 ms block ends at 260.
    m_playedUntil = std::max(m_playedUntil, now) + duration;
    // Like a server's buffer: only bufferMs of sound may wait ahead of what is being heard.
    return waitUntil(m_playedUntil - std::chrono::milliseconds(m_options.bufferMs), lock);
}

bool FakePcmStream::drain()
{
    std::unique_lock lock(m_mutex);
    {
        std::lock_guard logLock(m_log->m_mutex);
        // Counted before the checks, so refused and failing drains show up too.
        ++m_log->m_drains;
    }
    if (m_aborted || m_options.failDrain)
        return false;
    if (!m_options.realTime)
        return true;
    return waitUntil(m_playedUntil, lock);
}

void FakePcmStream::abort()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a waiting write or drain cannot miss it between its check
        // and its sleep. It stays set, refusing further writes, until reset().
        m_aborted = true;
        m_playedUntil = {};
    }
    {
        std::lock_guard logLock(m_log->m_mutex);
        ++m_log->m_aborts;
    }
    m_wake.notify_all();
}

void FakePcmStream::reset()
{
    std::lock_guard lock(m_mutex);
    m_aborted = false;
    m_playedUntil = {};
    std::lock_guard logLock(m_log->m_mutex);
    ++m_log->m_resets;
}

// ---------------------------------------------------------------- FakeAudioLibrary

FakeAudioLibrary::FakeAudioLibrary() = default;
FakeAudioLibrary::~FakeAudioLibrary() = default;

bool FakeAudioLibrary::init(int device, quint32 frequency)
{
    ++initCalls;
    lastInitDevice = device;
    lastInitFrequency = frequency;
    // A failing result also clears an earlier success, after which no stream can be created or
    // played.
    m_init = initResult;
    return m_init;
}

bool FakeAudioLibrary::recordInit(int)
{
    ++recordInitCalls;
    m_recordInit = recordInitResult;
    return m_recordInit;
}

void FakeAudioLibrary::recordFree()
{
    ++recordFreeCalls;
    m_recordInit = false;
    // streamFree also clears the handle and the callback.
    if (m_recordHandle)
        streamFree(m_recordHandle);
}

void FakeAudioLibrary::free()
{
    ++freeCalls;
    m_init = false;
    for (auto &s : m_streams) {
        s.freed = true;
        s.playing = false;
    }
    m_recordHandle = 0;
    m_callback = nullptr;
}

AudioHandle FakeAudioLibrary::add(Stream s)
{
    // Handles count upwards and are not reused, so an old handle cannot reach a newer stream.
    s.handle = m_next++;
    s.length = defaultLength;
    m_last = s.handle;
    m_streams.insert(s.handle, s);
    return s.handle;
}

AudioHandle FakeAudioLibrary::streamCreateFile(const QString &path)
{
    if (!m_init || unreadableFiles.contains(path) || (failMissingFiles && !QFileInfo::exists(path)))
        return 0;
    Stream s;
    s.path = path;
    return add(s);
}

AudioHandle FakeAudioLibrary::streamCreateMemory(const QByteArray &buffer)
{
    if (!m_init || buffer.isEmpty())
        return 0;
    Stream s;
    s.memory = buffer;
    // add() gives the default length, which the real size then replaces: 1044 bytes leave 1000 of
    // PCM, and a bare header leaves 0.
    const AudioHandle h = add(s);
    // A WAV image of 44 header bytes holds its PCM after the header.
    m_streams[h].length = buffer.size() > 44 ? buffer.size() - 44 : 0;
    return h;
}

// Null for an unknown handle. Freed streams are still returned, so callers that need a usable one
// check alive() too.
FakeAudioLibrary::Stream *FakeAudioLibrary::stream(AudioHandle handle)
{
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : &it.value();
}

FakeAudioLibrary::Stream *FakeAudioLibrary::lastStream() { return stream(m_last); }

static bool alive(const FakeAudioLibrary::Stream *s) { return s && !s->freed; }

bool FakeAudioLibrary::channelPlay(AudioHandle handle, bool restart)
{
    Stream *s = stream(handle);
    if (!m_init || !alive(s) || s->isRecording)
        return false;
    ++s->plays;
    // Without restart, playing goes on from the stored position.
    if (restart) {
        ++s->restarts;
        s->position = 0;
    }
    s->playing = true;
    return true;
}

bool FakeAudioLibrary::channelStop(AudioHandle handle)
{
    Stream *s = stream(handle);
    if (!alive(s))
        return false;
    ++s->stops;
    s->playing = false;
    // Stopping a recording ends it for good, but its stream stays unfreed until streamFree is
    // called.
    if (s->isRecording) {
        m_recordHandle = 0;
        m_callback = nullptr;
    }
    return true;
}

bool FakeAudioLibrary::streamFree(AudioHandle handle)
{
    Stream *s = stream(handle);
    if (!alive(s))
        return false;
    s->playing = false;
    s->freed = true;
    if (s->isRecording) {
        m_recordHandle = 0;
        m_callback = nullptr;
    }
    return true;
}

bool FakeAudioLibrary::channelSetVolume(AudioHandle handle, float volume)
{
    Stream *s = stream(handle);
    if (!alive(s) || volume < 0.0f || volume > 1.0f)
        return false;
    s->volume = volume;
    return true;
}

qint64 FakeAudioLibrary::channelGetLength(AudioHandle handle)
{
    Stream *s = stream(handle);
    return alive(s) ? s->length : -1;
}

qint64 FakeAudioLibrary::channelGetPosition(AudioHandle handle)
{
    Stream *s = stream(handle);
    return alive(s) ? s->position : -1;
}

double FakeAudioLibrary::channelBytes2Seconds(AudioHandle handle, qint64 bytes)
{
    Stream *s = stream(handle);
    if (!alive(s) || bytes < 0 || bytesPerSecond <= 0)
        return -1;
    // With bytesPerSecond at 176400, 88200 bytes give 0.5 seconds.
    return double(bytes) / bytesPerSecond;
}

bool FakeAudioLibrary::channelIsPlaying(AudioHandle handle)
{
    Stream *s = stream(handle);
    return alive(s) && s->playing;
}

// Acts out a sound reaching its end by itself: the position moves to the end and stops is not
// counted.
void FakeAudioLibrary::setFinished(AudioHandle handle)
{
    if (Stream *s = stream(handle)) {
        s->playing = false;
        s->position = s->length;
    }
}

std::optional<QString> FakeAudioLibrary::recordGetInputName(int input)
{
    if (!m_recordInit || input < 0 || input >= inputs.size())
        return std::nullopt;
    return inputs[input].name;
}

qint64 FakeAudioLibrary::recordGetInput(int input, float *volume)
{
    if (!m_recordInit || input < 0 || input >= inputs.size())
        return -1;
    if (volume)
        *volume = inputs[input].volume;
    // selectedInput holds a single index, so at most one input reports as on.
    return input == selectedInput ? 0 : kInputOff;
}

bool FakeAudioLibrary::recordSetInput(int input, quint32 flags, float volume)
{
    if (!m_recordInit || input < 0 || input >= inputs.size())
        return false;
    // If both flags are given, on wins. Switching off an input that is not selected changes
    // nothing.
    if (flags & kInputOn)
        selectedInput = input;
    else if ((flags & kInputOff) && selectedInput == input)
        selectedInput = -1;
    // A negative volume keeps the present level; one above 1 is stored as 1.
    if (volume >= 0.0f)
        inputs[input].volume = std::min(volume, 1.0f);
    return true;
}

AudioHandle FakeAudioLibrary::recordStart(quint32 frequency, int channels, RecordCallback callback)
{
    if (!m_recordInit || !callback)
        return 0;
    recordFrequency = frequency;
    recordChannels = channels;
    Stream s;
    s.isRecording = true;
    s.playing = true;
    // The recording is an ordinary table entry, but channelPlay refuses it.
    m_recordHandle = add(s);
    m_callback = std::move(callback);
    return m_recordHandle;
}

bool FakeAudioLibrary::recording() const { return m_recordHandle != 0 && m_callback != nullptr; }

// Calls the callback on the caller's thread and returns whether recording goes on afterwards.
bool FakeAudioLibrary::feedRecording(const QByteArray &block)
{
    if (!recording())
        return false;
    const AudioHandle h = m_recordHandle;
    RecordCallback callback = m_callback; // the callback may stop the recording itself
    // Even when the callback returns true it may have stopped the recording, so the state is asked
    // again.
    if (callback(h, block.constData(), quint32(block.size())))
        return recording();
    // A false from the callback ends the recording without counting a stop or freeing the stream.
    if (Stream *s = stream(h))
        s->playing = false;
    m_recordHandle = 0;
    m_callback = nullptr;
    return false;
}

std::unique_ptr<PcmStream> FakeAudioLibrary::openPcmStream(quint32 sampleRate, int channels)
{
    if (!m_init || !openPcmResult || sampleRate == 0 || channels <= 0)
        return nullptr;
    auto log = std::make_shared<FakePcmLog>();
    log->sampleRate = sampleRate;
    log->channels = channels;
    // The test finds the log here, one for each stream opened, in order.
    pcmLogs.append(log);
    return std::make_unique<FakePcmStream>(log, pcmOptions);
}

} // namespace velmora::test
