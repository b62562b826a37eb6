#pragma once
// The one thread that calls into espeak-ng. The engine is not thread-safe and cannot be shut down
// and started again reliably, so it is initialised once per process and only ever called from
// inside tasks that run here, one after the other. The thread lives while someone holds it.

#include "reading/speech/VoiceCatalog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class SynthesisThread {
public:
    static constexpr int kBufferMs = 20; // the engine hands samples over in blocks this long

    // The running thread, started on first use.
    static std::shared_ptr<SynthesisThread> acquire();
    ~SynthesisThread();

    SynthesisThread(const SynthesisThread &) = delete;
    SynthesisThread &operator=(const SynthesisThread &) = delete;

    // Runs task on the synthesis thread after the tasks posted before it.
    void post(std::function<void()> task);

    // These wait for the engine's start-up: the first two for the engine itself, started on their
    // first call, the others only for the list of its voices.
    bool engineReady();
    int sampleRate();
    QList<EngineVoiceEntry> engineVoices();
    QString dataPath();

    // --- Only inside a task ---
    // Receives each block of samples; returning false cuts the synthesis short.
    using SampleSink = std::function<bool(const qint16 *samples, int count)>;
    // Receives each word the engine reads: its place in the text given (code points, from 1), its
    // length there, and the sample of this synthesis where it begins. Called before the samples
    // of the block it begins in reach the sample sink.
    using WordSink = std::function<void(int position, int length, qint64 sample)>;
    // Selects a voice by its identifier unless it is the one in use. False when the engine has none.
    bool selectVoice(const QString &identifier);
    void setRateAndVolume(int wordsPerMinute, int volume);
    // Synthesises a UTF-8 text and hands its samples to sink; returns when done or cut. False when
    // the engine refused the text.
    // endPause: the pause of the text's last mark at its end too, as inside a text.
    bool synthesize(const QByteArray &utf8, const SampleSink &sink, bool endPause = false,
                    const WordSink *words = nullptr);

private:
    SynthesisThread();
    void run();
    void waitForSynthesis();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
};

} // namespace velmora
