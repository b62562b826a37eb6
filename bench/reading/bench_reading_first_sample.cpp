// Time from "当前位置朗读" (ToolButton9Click) to the first samples handed to the sound server, with
// the espeak-ng voice over the PulseAudio layer: thread start, the first pass's editor requests,
// synthesis of the first piece and its first write to the server. Runs against PULSE_SERVER.
// Bar: median under 50 ms.
#include "BenchRig.h"

#include "audio/PulseAudioLibrary.h"
#include "reading/speech/EspeakVoice.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

// Passes everything on to the real sound layer and notes when a speech stream first took samples.
class TimedAudio final : public AudioLibrary {
public:
    // Keeps only a reference, so the inner library must outlive this object.
    explicit TimedAudio(AudioLibrary &inner) : m_inner(inner) {}
    // Zero means that no samples have been written since the last reset; otherwise it holds a
    // nowMs() time. It is atomic because the writing side sets it while the main loop polls it.
    std::atomic<double> firstWrite{0};

    // The calls from here to recordStart are passed on unchanged; only openPcmStream adds
    // something of its own.
    bool init(int d, quint32 f) override { return m_inner.init(d, f); }
    bool recordInit(int d) override { return m_inner.recordInit(d); }
    void recordFree() override { m_inner.recordFree(); }
    void free() override { m_inner.free(); }
    AudioHandle streamCreateFile(const QString &p) override { return m_inner.streamCreateFile(p); }
    AudioHandle streamCreateMemory(const QByteArray &b) override { return m_inner.streamCreateMemory(b); }
    bool channelPlay(AudioHandle h, bool r) override { return m_inner.channelPlay(h, r); }
    bool channelStop(AudioHandle h) override { return m_inner.channelStop(h); }
    bool streamFree(AudioHandle h) override { return m_inner.streamFree(h); }
    bool channelSetVolume(AudioHandle h, float v) override { return m_inner.channelSetVolume(h, v); }
    qint64 channelGetLength(AudioHandle h) override { return m_inner.channelGetLength(h); }
    qint64 channelGetPosition(AudioHandle h) override { return m_inner.channelGetPosition(h); }
    double channelBytes2Seconds(AudioHandle h, qint64 b) override { return m_inner.channelBytes2Seconds(h, b); }
    bool channelIsPlaying(AudioHandle h) override { return m_inner.channelIsPlaying(h); }
    std::optional<QString> recordGetInputName(int i) override { return m_inner.recordGetInputName(i); }
    qint64 recordGetInput(int i, float *v) override { return m_inner.recordGetInput(i, v); }
    bool recordSetInput(int i, quint32 f, float v) override { return m_inner.recordSetInput(i, f, v); }
    AudioHandle recordStart(quint32 f, int c, RecordCallback cb) override { return m_inner.recordStart(f, c, std::move(cb)); }

    std::unique_ptr<PcmStream> openPcmStream(quint32 rate, int channels) override
    {
        auto inner = m_inner.openPcmStream(rate, channels);
        if (!inner)
            return nullptr;
        // The wrapper receives a reference to firstWrite, so a stream must not outlive this
        // TimedAudio. A failed open is passed on as null above, and the caller sees the same
        // result as without the wrapper.
        return std::make_unique<Stream>(std::move(inner), firstWrite);
    }

private:
    class Stream final : public PcmStream {
    public:
        Stream(std::unique_ptr<PcmStream> inner, std::atomic<double> &first) : m_inner(std::move(inner)), m_first(first) {}
        bool write(const qint16 *samples, size_t count) override
        {
            // The first sample goes to the server on its own, so that the time noted is when the
            // server had it, not when the whole first block had fitted into the stream's buffer.
            if (count > 0 && m_first.load() == 0) {
                // The time is noted only after this write succeeds, so a failed first write leaves
                // the mark at zero and the next write tries again.
                if (!m_inner->write(samples, 1))
                    return false;
                double none = 0;
                // Stores the time only if the mark is still zero, so a second stream arriving at
                // the same moment cannot replace the earlier time. On failure the call overwrites
                // its expected value, which is why that is a local variable.
                m_first.compare_exchange_strong(none, bench::nowMs());
                ++samples;
                --count;
            }
            // A block of a single sample has nothing left after the step above and counts as
            // written, without an empty write to the inner stream.
            return count == 0 || m_inner->write(samples, count);
        }
        bool drain() override { return m_inner->drain(); }
        void abort() override { m_inner->abort(); }
        void reset() override { m_inner->reset(); }

    private:
        std::unique_ptr<PcmStream> m_inner;
        std::atomic<double> &m_first;
    };

    AudioLibrary &m_inner;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing server setting counts as a skip and returns 0, while a server that is set but
    // cannot be reached returns 1 below.
    if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
        std::printf("bench_reading_first_sample: skipped, no PULSE_SERVER (run under scripts/with-pulse.sh)\n");
        return 0;
    }
    PulseAudioLibrary pulse;
    if (!pulse.init(-1, 44100) || !pulse.recordInit(-1)) {
        std::printf("bench_reading_first_sample: no sound server\n");
        return 1;
    }
    // An idle null sink renders only every 2 s; recording its monitor keeps it running, as a
    // sound card would be.
    pulse.recordStart(44100, 2, [](AudioHandle, const void *, quint32) { return true; });
    // Waits longer than the 2 s idle interval, so the sink is already running when the first round
    // starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    TimedAudio audio(pulse);
    // The voice gets the timing wrapper instead of pulse itself, otherwise no write would be
    // noticed. The declaration order also matters: voice is destroyed before audio, and audio
    // before pulse.
    EspeakVoice voice(audio);
    QStringList descriptions;
    for (const VoiceInfo &v : voice.voices())
        descriptions.append(v.description);
    if (descriptions.isEmpty()) {
        std::printf("bench_reading_first_sample: no voices\n");
        return 1;
    }

    QObject uiContext;
    UiThreadInvoker invoker(&uiContext);
    ReadingState state;
    SpeechMarkup markup;
    markup.getdelaystring({{QStringLiteral("逗号"), QStringLiteral("，"), 300, true},
                           {QStringLiteral("句号"), QStringLiteral("。"), 800, true}});
    test::FakeEditor editor(QStringLiteral("你好，世界。今天天气很好。"));
    bench::Controls controls;
    bench::Timer timer;
    ReadingService reading(ReadingServices{state, markup, editor, voice, controls, timer, invoker, systemClock()});
    reading.setVoiceList(descriptions, descriptions);
    reading.setVoice(0);
    ReadingCommands &commands = reading.commands();
    // Keeps delivering events while it waits, because the reading sends its editor requests to
    // this thread and a plain blocking wait would stall it. The 200 microsecond sleep does not
    // blur the result, since the writing stream notes the time itself. The condition is tested
    // once more after the loop, so finishing right at the deadline still counts.
    const auto runUntil = [&](const std::function<bool()> &done, double timeoutMs) {
        const double until = bench::nowMs() + timeoutMs;
        while (!done() && bench::nowMs() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    };

    std::vector<double> latencies;
    double cold = -1;
    for (int round = 0; round < 15; ++round) {
        editor.setCaretPosition(0);
        // Cleared before the click; a time left from the previous round would end the wait at once
        // and give a negative latency.
        audio.firstWrite = 0;
        const double start = bench::nowMs();
        commands.ToolButton9Click();
        if (!runUntil([&] { return audio.firstWrite.load() != 0; }, 5000)) {
            std::printf("bench_reading_first_sample: no samples reached the server\n");
            return 1;
        }
        const double latency = audio.firstWrite.load() - start;
        // The first round includes one-time start-up costs, so it is kept apart and the median
        // covers the 14 later rounds.
        if (round == 0)
            cold = latency;
        else
            latencies.push_back(latency);
        commands.SB_stopClick();
        // Lets the reading threads end before the next round, so that a late write from this
        // reading cannot set the mark after it has been cleared.
        runUntil([&] { return commands.threads().runningCount() == 0; }, 5000);
    }
    // Ends the reading while the editor, voice and invoker it refers to still exist.
    commands.shutdown();
    std::sort(latencies.begin(), latencies.end());
    // With 14 values this is index 7, the upper of the two middle ones.
    const double median = latencies[latencies.size() / 2];
    bench::standIns("the editor (FakeEditor) and the voice lists; the voice and the sound server are real");
    std::printf("ToolButton9Click to the first samples at the server: first reading %.1f ms; after Stop: median %.1f ms, "
                "min %.1f ms, max %.1f ms (n=%zu)\n",
                cold, median, latencies.front(), latencies.back(), latencies.size());
    std::printf("bar: median under 50 ms: ");
    // The first reading has to meet the 50 ms limit as well as the median: a median of 20 ms with
    // a first reading of 60 ms fails.
    return bench::verdict(median < 50.0 && cold < 50.0);
}
