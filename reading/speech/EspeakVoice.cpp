#include "reading/speech/EspeakVoice.h"

#include "reading/speech/AudioFormats.h"
#include "reading/speech/FileStreamWriter.h"
#include "reading/speech/SilenceTrimmer.h"
#include "reading/speech/SpeechPlanOrigin.h"
#include "reading/speech/SynthesisThread.h"
#include "reading/speech/VoiceTables.h"
#include "reading/speech/WavFileWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {

namespace {

// reconnect() waits this long at most for a cut utterance to let go of the output.
constexpr auto kCutWait = std::chrono::seconds(2);

struct Completion {
    bool finished = false;
    bool ok = true;
};

struct Job {
    enum class Kind { Speak, Silence, OpenFile, CloseFile };
    Kind kind = Kind::Speak;
    quint64 epoch = 0;
    QList<EngineSegment> segments;         // Speak
    QList<TextOrigin> origins;             // Speak, while words are followed: per segment
    bool intoFileOnly = false;             // Speak: dropped when no file stream is open
    bool markStart = false;                // Speak, Silence: its start goes to markedStarts
    qint64 silentSamples = 0;              // Silence
    std::unique_ptr<FileStreamWriter> writer; // OpenFile
    std::shared_ptr<Completion> done;      // null: nobody waits
};

} // namespace

struct EspeakVoice::Private {
    explicit Private(AudioLibrary &a)
        : audio(a)
        , engine(SynthesisThread::acquire())
    {
    }

    const QList<VoiceInfo> &voiceList();
    bool cutSince(quint64 jobEpoch) const { return epoch.load(std::memory_order_acquire) != jobEpoch; }

    // --- with mutex held ---
    void enqueueLocked(Job job);
    // Queues the job; unless async, waits (releasing lock meanwhile) until it has run, and says
    // whether it went well.
    bool submitLocked(std::unique_lock<std::mutex> &lock, Job job, bool async);
    void purgeLocked();
    bool speechQueuedLocked() const;

    // --- on the synthesis thread ---
    void pump();
    bool run(Job &job);
    bool runSpeak(const Job &job);
    bool runSilence(const Job &job);
    PcmStream *deviceStream();
    void dropDeviceStream();

    AudioLibrary &audio;
    std::shared_ptr<SynthesisThread> engine;

    std::once_flag voicesOnce;
    QList<VoiceInfo> voices;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool scheduled = false; // a pump() is posted or running
    bool running = false;   // a job is being carried out
    quint64 runningEpoch = 0;
    std::atomic<quint64> epoch{0}; // raised by every purge; a job of an older epoch is cut
    std::unique_ptr<PcmStream> stream; // replaced only by the synthesis thread, under the mutex
    bool streamNeedsReset = false;
    bool fileStreamOpen = false;
    int voiceIndex = -1;
    std::function<void(const EngineSegment &)> observer;
    std::function<void(const SpokenWord &)> wordListener;
    bool held = false; // the device stream is held (guarded by mutex)
    bool heldPending = false; // held before the stream was opened: it opens held

    std::atomic<qint64> fileSamples{0}; // handed to the open file stream since it was opened
    QList<qint64> markedStarts;          // guarded by mutex
    std::atomic<int> rate{0};
    std::atomic<int> volume{100};

    // Synthesis thread only.
    std::unique_ptr<FileStreamWriter> fileWriter;
    QString fileError; // of the last file stream closed; guarded by mutex
};

const QList<VoiceInfo> &EspeakVoice::Private::voiceList()
{
    std::call_once(voicesOnce, [this] {
        const QString dataPath = engine->dataPath();
        voices = arrangeVoices(engine->engineVoices(), [&dataPath](const QString &identifier) {
            return mbrolaVoiceInstalled(identifier, dataPath);
        });
    });
    return voices;
}

void EspeakVoice::Private::enqueueLocked(Job job)
{
    jobs.push_back(std::move(job));
    if (!scheduled) {
        scheduled = true;
        engine->post([this] { pump(); });
    }
}

bool EspeakVoice::Private::submitLocked(std::unique_lock<std::mutex> &lock, Job job, bool async)
{
    std::shared_ptr<Completion> done;
    if (!async) {
        done = std::make_shared<Completion>();
        job.done = done;
    }
    enqueueLocked(std::move(job));
    if (async)
        return true;
    changed.wait(lock, [&] { return done->finished; });
    return done->ok;
}

void EspeakVoice::Private::purgeLocked()
{
    epoch.fetch_add(1, std::memory_order_acq_rel);
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (it->kind != Job::Kind::Speak) {
            ++it;
            continue;
        }
        if (it->done)
            it->done->finished = true; // a purged text counts as spoken
        it = jobs.erase(it);
    }
    if (stream) {
        // Unblocks a write or drain in progress and drops what the server still holds.
        stream->abort();
        streamNeedsReset = true;
        if (held)
            stream->setHeld(false);
    }
    held = false;
    heldPending = false;
    changed.notify_all();
}

bool EspeakVoice::Private::speechQueuedLocked() const
{
    for (const Job &job : jobs) {
        if (job.kind == Job::Kind::Speak)
            return true;
    }
    return false;
}

void EspeakVoice::Private::pump()
{
    Job job;
    {
        std::lock_guard lock(mutex);
        if (jobs.empty()) {
            scheduled = false;
            changed.notify_all();
            return;
        }
        job = std::move(jobs.front());
        jobs.pop_front();
        running = true;
        runningEpoch = job.epoch;
    }
    const bool ok = run(job);
    std::lock_guard lock(mutex);
    running = false;
    if (job.done) {
        job.done->finished = true;
        job.done->ok = ok;
    }
    // One job per turn, so that another voice object sharing the thread is not starved.
    if (jobs.empty())
        scheduled = false;
    else
        engine->post([this] { pump(); });
    changed.notify_all();
}

bool EspeakVoice::Private::run(Job &job)
{
    switch (job.kind) {
    case Job::Kind::Speak:
        return runSpeak(job);
    case Job::Kind::Silence:
        return runSilence(job);
    case Job::Kind::OpenFile:
        if (fileWriter)
            fileWriter->close();
        fileWriter = std::move(job.writer);
        fileSamples.store(0);
        {
            std::lock_guard lock(mutex);
            markedStarts.clear();
        }
        return true;
    case Job::Kind::CloseFile: {
        if (!fileWriter)
            return false; // closed before (a reconnect): its error, if any, stays to be read
        const bool ok = fileWriter->close();
        const QString error = ok ? QString() : fileWriter->errorString();
        fileWriter.reset();
        std::lock_guard lock(mutex);
        fileError = error;
        return ok;
    }
    }
    return false;
}

bool EspeakVoice::Private::runSilence(const Job &job)
{
    if (cutSince(job.epoch))
        return true;
    FileStreamWriter *file = fileWriter.get();
    if (!file)
        return false;
    if (job.markStart) {
        std::lock_guard lock(mutex);
        markedStarts.append(fileSamples.load());
    }
    // The engine's own zero samples: the writer turns them into the file's format, whatever it is.
    static const std::vector<qint16> zeros(4096, 0);
    for (qint64 left = job.silentSamples; left > 0;) {
        if (cutSince(job.epoch))
            return true;
        const size_t count = size_t(std::min<qint64>(left, qint64(zeros.size())));
        if (!file->write(zeros.data(), count))
            return cutSince(job.epoch);
        fileSamples.fetch_add(qint64(count), std::memory_order_relaxed);
        left -= qint64(count);
    }
    return true;
}

PcmStream *EspeakVoice::Private::deviceStream()
{
    std::unique_lock lock(mutex);
    if (!stream) {
        lock.unlock();
        // Opened on first use and kept: connecting costs more than the first words may wait.
        std::unique_ptr<PcmStream> opened = audio.openPcmStream(kSampleRate, 1);
        lock.lock();
        if (!opened)
            return nullptr;
        stream = std::move(opened);
        streamNeedsReset = false;
        if (std::exchange(heldPending, false))
            stream->setHeld(true);
    }
    const bool reset = std::exchange(streamNeedsReset, false);
    PcmStream *current = stream.get();
    lock.unlock();
    if (reset)
        current->reset();
    return current;
}

void EspeakVoice::Private::dropDeviceStream()
{
    std::unique_ptr<PcmStream> failed;
    {
        std::lock_guard lock(mutex);
        failed = std::move(stream);
        streamNeedsReset = false;
    }
    // A failed stream is not reused; the next utterance connects anew (the server may be back).
}

bool EspeakVoice::Private::runSpeak(const Job &job)
{
    if (cutSince(job.epoch))
        return true;
    std::function<void(const EngineSegment &)> watch;
    std::function<void(const SpokenWord &)> listener;
    {
        std::lock_guard lock(mutex);
        watch = observer;
        if (job.origins.size() == job.segments.size())
            listener = wordListener;
    }
    FileStreamWriter *file = fileWriter.get();
    if (!file && job.intoFileOnly)
        return false;
    if (job.markStart) {
        std::lock_guard lock(mutex);
        markedStarts.append(fileSamples.load());
    }
    PcmStream *device = nullptr;
    if (!file) {
        device = deviceStream();
        if (!device)
            return false;
    }
    // Where this text's sound begins on the scale its words are reported on.
    const qint64 startFrame = file ? fileSamples.load() : device->writtenFrames();
    if (startFrame < 0)
        listener = nullptr;

    bool failed = false;
    const auto write = [&](const qint16 *samples, size_t count) {
        const bool written = file ? file->write(samples, count) : device->write(samples, count);
        if (file && written)
            fileSamples.fetch_add(qint64(count), std::memory_order_relaxed);
        if (!written && !cutSince(job.epoch))
            failed = true;
        return written;
    };
    // The reading engine waits its own pauses between chunks, so what is heard loses the engine's
    // quiet at both ends; an export keeps the engine's sound exactly. A muted voice is left whole
    // so that a reading at volume 0 still goes at the pace of its words.
    std::optional<SilenceTrimmer> trimmer;
    if (device && volume.load() > 0)
        trimmer.emplace(SilenceTrimmer::forSpeech(kSampleRate), write);
    // The words wait until it is known where their sound went: on the device, after the silence
    // the trimmer drops before the first sound.
    struct PendingWord {
        SpokenWord word;
        qint64 sample; // among the engine's samples of this text
    };
    std::vector<PendingWord> pending;
    qint64 engineSamples = 0; // handed over by the engine for this text so far
    const auto tellWords = [&](bool all) {
        if (pending.empty() || cutSince(job.epoch))
            return;
        if (!all && trimmer && !trimmer->soundStarted())
            return;
        const qint64 lead = trimmer ? qint64(trimmer->leadDropped()) : 0;
        size_t told = 0;
        for (; told < pending.size() && (all || pending[told].sample <= engineSamples); ++told) {
            SpokenWord w = pending[told].word;
            w.frame = startFrame + std::max<qint64>(0, pending[told].sample - lead);
            listener(w);
        }
        pending.erase(pending.begin(), pending.begin() + qsizetype(told));
    };
    const SynthesisThread::SampleSink sink = [&](const qint16 *samples, int count) {
        if (cutSince(job.epoch))
            return false;
        const bool ok = trimmer ? trimmer->push(samples, size_t(count)) : write(samples, size_t(count));
        engineSamples += count;
        if (listener)
            tellWords(false);
        return ok;
    };
    const EngineSegment *current = nullptr;
    const TextOrigin *currentOrigin = nullptr;
    qint64 segmentStart = 0;
    const SynthesisThread::WordSink words = [&](int position, int length, qint64 sample) {
        // The engine closes a text that ends in a mark with a word of no characters in the
        // silence after it: no word is heard there, and its place is the next text's start.
        if (length <= 0)
            return;
        const QString &text = current->text;
        const qsizetype begin = indexOfEnginePosition(text, position);
        const qsizetype end = std::max(begin + 1, indexOfEnginePosition(text, position + std::max(length, 1)));
        const TextSpan from = currentOrigin->of(begin, end);
        SpokenWord w;
        w.begin = from.begin;
        w.end = from.end;
        w.intoFile = file != nullptr;
        pending.push_back({w, segmentStart + sample});
    };
    for (const EngineSegment &segment : job.segments) {
        if (failed || cutSince(job.epoch))
            break;
        if (watch)
            watch(segment);
        if (!engine->selectVoice(segment.identifier)) {
            failed = true;
            break;
        }
        engine->setRateAndVolume(wordsPerMinuteForRate(rate.load()), volume.load());
        // A text spoken into a file ends with the pause its last mark makes inside a text, so
        // that lines spoken one by one sound as the whole text would.
        const bool last = &segment == &job.segments.back();
        current = &segment;
        currentOrigin = listener ? &job.origins[&segment - job.segments.data()] : nullptr;
        segmentStart = engineSamples;
        if (!engine->synthesize(segment.text.toUtf8(), sink, file && last, listener ? &words : nullptr))
            failed = true;
    }

    if (trimmer && !failed && !cutSince(job.epoch))
        trimmer->finish(); // a refused write has set failed
    if (listener && !failed)
        tellWords(true);

    if (device && !failed && !cutSince(job.epoch)) {
        // A waiting caller needs the sound heard; queued speech that follows keeps the stream fed
        // instead, so that texts queued one after the other play without a gap.
        bool mustDrain = bool(job.done);
        if (!mustDrain) {
            std::lock_guard lock(mutex);
            mustDrain = !speechQueuedLocked();
        }
        if (mustDrain && !device->drain() && !cutSince(job.epoch))
            failed = true;
    }
    if (failed && device)
        dropDeviceStream();
    return !failed;
}

EspeakVoice::EspeakVoice(AudioLibrary &audio)
    : d(std::make_unique<Private>(audio))
{
    // The engine's dictionary of a voice and the Mandarin word readings are read on their first
    // use (a few milliseconds), not while the program starts: a program that is only opened
    // keeps neither in memory.
}

EspeakVoice::~EspeakVoice()
{
    {
        std::lock_guard lock(d->mutex);
        d->purgeLocked();
    }
    closeFileStream();
    std::unique_lock lock(d->mutex);
    d->changed.wait(lock, [this] { return !d->scheduled; });
    lock.unlock();
    d->stream.reset();
    d->fileWriter.reset();
}

QList<VoiceInfo> EspeakVoice::voices() { return d->voiceList(); }

bool EspeakVoice::setVoice(int index)
{
    if (index < 0 || index >= d->voiceList().size())
        return false;
    std::lock_guard lock(d->mutex);
    d->voiceIndex = index;
    return true;
}

int EspeakVoice::voiceIndex() const
{
    std::lock_guard lock(d->mutex);
    return d->voiceIndex;
}

bool EspeakVoice::setRate(int rate)
{
    d->rate.store(rate);
    return true;
}

int EspeakVoice::rate() const { return d->rate.load(); }

bool EspeakVoice::setVolume(int volume)
{
    if (volume < 0 || volume > 100)
        return false;
    d->volume.store(volume);
    return true;
}

int EspeakVoice::volume() const { return d->volume.load(); }

QList<EngineSegment> EspeakVoice::engineSegments(const QString &text)
{
    const QList<VoiceInfo> &voices = d->voiceList();
    return planEngineSegments(text, voices, voiceIndex());
}

void EspeakVoice::setSegmentObserver(std::function<void(const EngineSegment &)> observer)
{
    std::lock_guard lock(d->mutex);
    d->observer = std::move(observer);
}

bool EspeakVoice::speak(const QString &text, int flags)
{
    const bool purge = flags & SpeakPurgeBeforeSpeak;
    const bool async = flags & SpeakAsync;
    if (!d->engine->engineReady())
        return false;
    // Normalising happens here, on the caller's thread, so the engine's thread only synthesises.
    bool traced = false;
    {
        std::lock_guard lock(d->mutex);
        traced = bool(d->wordListener);
    }
    QList<EngineSegment> segments;
    QList<TextOrigin> origins;
    if (traced) {
        for (TracedSegment &t : planTracedSegments(text, d->voiceList(), voiceIndex())) {
            segments.append(std::move(t.segment));
            origins.append(std::move(t.origin));
        }
    } else {
        segments = engineSegments(text);
    }

    std::unique_lock lock(d->mutex);
    if (purge)
        d->purgeLocked();
    const bool intoFileOnly = flags & SpeakIntoFileOnly;
    if (intoFileOnly && !d->fileStreamOpen)
        return false;
    // A text without sound still marks its start, in its place among the texts queued.
    if (segments.isEmpty() && !((flags & SpeakMarkStart) && intoFileOnly))
        return true;
    Job job;
    job.kind = Job::Kind::Speak;
    job.intoFileOnly = intoFileOnly;
    job.markStart = flags & SpeakMarkStart;
    job.epoch = d->epoch.load();
    job.segments = std::move(segments);
    job.origins = std::move(origins);
    return d->submitLocked(lock, std::move(job), async);
}

bool EspeakVoice::speakSilence(int ms, int flags)
{
    std::unique_lock lock(d->mutex);
    if (!d->fileStreamOpen || ms < 0)
        return false;
    Job job;
    job.kind = Job::Kind::Silence;
    job.intoFileOnly = true;
    job.markStart = flags & SpeakMarkStart;
    job.epoch = d->epoch.load();
    job.silentSamples = qint64(ms) * kSampleRate / 1000;
    return d->submitLocked(lock, std::move(job), flags & SpeakAsync);
}

bool EspeakVoice::waitUntilDone(int timeoutMs)
{
    std::unique_lock lock(d->mutex);
    const auto idle = [this] { return d->jobs.empty() && !d->running; };
    if (timeoutMs < 0) {
        d->changed.wait(lock, idle);
        return true;
    }
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

bool EspeakVoice::openFileStream(const QString &path, int formatIndex, WavCopy copy)
{
    const AudioFormat *format = audioFormat(formatIndex);
    if (!format || !d->engine->engineReady())
        return false;
    QString error;
    std::unique_ptr<WavFileWriter> wav =
        path.isEmpty() && copy
            ? WavFileWriter::createCopyOnly(kSampleRate, std::move(copy))
            : WavFileWriter::create(path, *format, kSampleRate, std::move(copy), WavFileWriter::kMaxDataBytes, &error);
    if (!wav) {
        std::lock_guard lock(d->mutex);
        d->fileError = error;
        return false;
    }
    auto writer = std::make_unique<FileStreamWriter>(std::move(wav));
    std::lock_guard lock(d->mutex);
    Job job;
    job.kind = Job::Kind::OpenFile;
    job.epoch = d->epoch.load();
    job.writer = std::move(writer);
    // Speech queued before this call still goes where it was meant to go.
    d->enqueueLocked(std::move(job));
    d->fileStreamOpen = true;
    return true;
}

bool EspeakVoice::closeFileStream()
{
    std::unique_lock lock(d->mutex);
    // Also when it is closed already: a close under way (a reconnect's) is waited for, so that
    // the file is complete, or gone, when this returns.
    const bool wasOpen = std::exchange(d->fileStreamOpen, false);
    auto done = std::make_shared<Completion>();
    Job job;
    job.kind = Job::Kind::CloseFile;
    job.epoch = d->epoch.load();
    job.done = done;
    d->enqueueLocked(std::move(job));
    d->changed.wait(lock, [&] { return done->finished; });
    return wasOpen && done->ok;
}

qint64 EspeakVoice::fileStreamSamples() const { return d->fileSamples.load(); }

QList<qint64> EspeakVoice::takeMarkedStarts()
{
    std::lock_guard lock(d->mutex);
    return std::exchange(d->markedStarts, {});
}

QString EspeakVoice::fileStreamError() const
{
    std::lock_guard lock(d->mutex);
    return d->fileError;
}

void EspeakVoice::setWordListener(std::function<void(const SpokenWord &)> listener)
{
    std::lock_guard lock(d->mutex);
    d->wordListener = std::move(listener);
}

qint64 EspeakVoice::playedFrames()
{
    // The stream is replaced only under the mutex, and only by the synthesis thread.
    std::lock_guard lock(d->mutex);
    return d->stream ? d->stream->playedFrames() : -1;
}

bool EspeakVoice::setHeld(bool held)
{
    std::lock_guard lock(d->mutex);
    if (held == d->held)
        return true;
    // Nothing has been sent to the device yet: the stream opens when the first words go out.
    // Held or not, the engine waits while the server's short buffer is full.
    if (d->stream && !d->stream->setHeld(held))
        return false;
    d->held = held;
    d->heldPending = held && !d->stream;
    return true;
}

bool EspeakVoice::isHeld() const
{
    std::lock_guard lock(d->mutex);
    return d->held;
}

void EspeakVoice::reconnect()
{
    {
        std::lock_guard lock(d->mutex);
        d->purgeLocked();
    }
    closeFileStream();
    const int voiceCount = int(d->voiceList().size());
    std::unique_lock lock(d->mutex);
    // The old speech must have let go of the output before callers speak anew.
    const quint64 now = d->epoch.load();
    d->changed.wait_for(lock, kCutWait, [&] { return !d->running || d->runningEpoch == now; });
    d->voiceIndex = voiceCount > 0 ? 0 : -1;
    d->rate.store(0);
    d->volume.store(100);
}

} // namespace velmora
