#include "reading/speech/SynthesisThread.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace velmora {

namespace {

// The engine's state is process-wide and survives the thread: a later thread finds it ready.
struct EngineState {
    std::mutex mutex; // start-up result
    std::condition_variable started;
    // The voices and the data folder are known (the listing needs no phoneme data).
    bool initialised = false;
    // The engine itself has been started (espeak_Initialize, with its phoneme data), on the first
    // need of synthesis; ok and sampleRate are its result.
    bool synthesisStarted = false;
    bool ok = false;
    int sampleRate = 0;
    QList<EngineVoiceEntry> voices;
    QString dataPath;
    // Touched only by the thread that holds callMutex.
    QString currentVoice;
    int currentWpm = -1;
    int currentVolume = -1;
    const SynthesisThread::SampleSink *sink = nullptr;
    const SynthesisThread::WordSink *words = nullptr;
};

EngineState &engine()
{
    static EngineState state;
    return state;
}

// Held around every call into the engine. Normally only one synthesis thread exists, but a thread
// that is shutting down can overlap with its successor.
std::mutex &callMutex()
{
    static std::mutex m;
    return m;
}

int onSamples(short *samples, int count, espeak_EVENT *events)
{
    if (const SynthesisThread::WordSink *words = engine().words; words && events) {
        for (const espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            if (e->type == espeakEVENT_WORD)
                (*words)(e->text_position, e->length, qint64(e->sample));
        }
    }
    const SynthesisThread::SampleSink *sink = engine().sink;
    if (!samples || count <= 0 || !sink)
        return 0;
    return (*sink)(samples, count) ? 0 : 1;
}

// The voices and the data folder, read at once so that the voice lists can be shown; the engine's
// phoneme data (more than a megabyte) is loaded only when something is first synthesised.
void initialiseEngine()
{
    EngineState &e = engine();
    {
        std::lock_guard lock(e.mutex);
        if (e.initialised)
            return;
    }
    espeak_ng_InitializePath(nullptr);
    const char *path = nullptr;
    espeak_Info(&path);
    const QString dataPath = path ? QString::fromLocal8Bit(path) : QString();
    QList<EngineVoiceEntry> voices;
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        // languages: a priority byte, then the language, NUL, ... ; the first one names the voice.
        const char *language = v->languages ? v->languages + 1 : "";
        voices.append(EngineVoiceEntry{QString::fromUtf8(v->name ? v->name : ""),
                                       QString::fromUtf8(v->identifier ? v->identifier : ""),
                                       QString::fromUtf8(language)});
    }
    std::lock_guard lock(e.mutex);
    e.initialised = true;
    e.voices = voices;
    e.dataPath = dataPath;
    e.started.notify_all();
}

// On the synthesis thread, with callMutex held.
void startSynthesis()
{
    EngineState &e = engine();
    {
        std::lock_guard lock(e.mutex);
        if (e.synthesisStarted)
            return;
    }
    // Without DONT_EXIT the engine ends the process when its data is missing.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, SynthesisThread::kBufferMs, nullptr,
                                       espeakINITIALIZE_DONT_EXIT);
    if (rate > 0)
        espeak_SetSynthCallback(onSamples);
    std::lock_guard lock(e.mutex);
    e.synthesisStarted = true;
    e.ok = rate > 0;
    e.sampleRate = rate > 0 ? rate : 0;
    e.started.notify_all();
}

void waitForEngine()
{
    EngineState &e = engine();
    std::unique_lock lock(e.mutex);
    e.started.wait(lock, [&] { return e.initialised; });
}

std::mutex &instanceMutex()
{
    static std::mutex m;
    return m;
}

std::weak_ptr<SynthesisThread> &instanceSlot()
{
    static std::weak_ptr<SynthesisThread> slot;
    return slot;
}

} // namespace

std::shared_ptr<SynthesisThread> SynthesisThread::acquire()
{
    std::lock_guard lock(instanceMutex());
    std::shared_ptr<SynthesisThread> thread = instanceSlot().lock();
    if (!thread) {
        thread.reset(new SynthesisThread);
        instanceSlot() = thread;
    }
    return thread;
}

SynthesisThread::SynthesisThread()
{
    m_thread = std::thread([this] { run(); });
}

SynthesisThread::~SynthesisThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // The engine is deliberately not terminated: espeak_Terminate hangs in synchronous mode, and a
    // new thread reuses the initialised engine.
}

void SynthesisThread::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SynthesisThread::run()
{
    {
        std::lock_guard call(callMutex());
        initialiseEngine();
    }
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return; // stopping with nothing left to do
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        std::lock_guard call(callMutex());
        task();
    }
}

void SynthesisThread::waitForSynthesis()
{
    EngineState &e = engine();
    {
        std::lock_guard lock(e.mutex);
        if (e.synthesisStarted)
            return;
    }
    if (std::this_thread::get_id() == m_thread.get_id()) {
        startSynthesis(); // inside a task: callMutex is held
        return;
    }
    post([] { startSynthesis(); });
    std::unique_lock lock(e.mutex);
    e.started.wait(lock, [&] { return e.synthesisStarted; });
}

bool SynthesisThread::engineReady()
{
    waitForSynthesis();
    std::lock_guard lock(engine().mutex);
    return engine().ok;
}

int SynthesisThread::sampleRate()
{
    waitForSynthesis();
    std::lock_guard lock(engine().mutex);
    return engine().sampleRate;
}

QList<EngineVoiceEntry> SynthesisThread::engineVoices()
{
    waitForEngine();
    std::lock_guard lock(engine().mutex);
    return engine().voices;
}

QString SynthesisThread::dataPath()
{
    waitForEngine();
    std::lock_guard lock(engine().mutex);
    return engine().dataPath;
}

bool SynthesisThread::selectVoice(const QString &identifier)
{
    startSynthesis();
    EngineState &e = engine();
    if (!e.ok)
        return false;
    if (identifier.isEmpty() || identifier == e.currentVoice)
        return true;
    if (espeak_SetVoiceByName(identifier.toUtf8().constData()) != EE_OK)
        return false;
    e.currentVoice = identifier;
    return true;
}

void SynthesisThread::setRateAndVolume(int wordsPerMinute, int volume)
{
    startSynthesis();
    EngineState &e = engine();
    if (!e.ok)
        return;
    if (wordsPerMinute != e.currentWpm && espeak_SetParameter(espeakRATE, wordsPerMinute, 0) == EE_OK)
        e.currentWpm = wordsPerMinute;
    if (volume != e.currentVolume && espeak_SetParameter(espeakVOLUME, volume, 0) == EE_OK)
        e.currentVolume = volume;
}

bool SynthesisThread::synthesize(const QByteArray &utf8, const SampleSink &sink, bool endPause, const WordSink *words)
{
    startSynthesis();
    EngineState &e = engine();
    if (!e.ok)
        return false;
    e.sink = &sink;
    e.words = words;
    // No ENDPAUSE unless asked: pieces of one utterance follow each other without an added
    // sentence pause, and the reading engine adds the pauses it wants itself. No SSML flag: "<"
    // and "&" are text.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | (endPause ? espeakENDPAUSE : 0), nullptr, nullptr);
    e.sink = nullptr;
    e.words = nullptr;
    return result == EE_OK;
}

} // namespace velmora
