// What marking the word being read costs and how close its times are to the sound.
//  - Heard: the page read aloud on the sound server (run under scripts/with-pulse.sh), its default
//    output's monitor recorded, and each onset of sound after a pause there set against the time
//    the follower first marked the word there (the window's poll, every millisecond here). The
//    recording's own delay is the same for every word, so the spread of those differences is what
//    counts (bar: within 50 ms of their median); the median itself holds that delay too.
//  - Accuracy: a page of mixed text (numbers, English words, punctuation pauses, a rate and a
//    role switch between its chunks) spoken into the voice's sound stream; for every word that
//    starts after a pause, the word's reported start against the onset of its sound in the very
//    samples the voice wrote (bar: within 50 ms), and every word of the page reported once.
//  - Cost: the tracing of each chunk (the plan with its origins and the chunk's marks) against the
//    plain plan, as a share of the chunk's sound; and the window's poll, the follower asked for
//    the word of the played frame, per call (bar: under 1 % of a core at the poll's 15 ms, and under
//    2 ms a call). The speech is not played: the poll asks a sound stream of the real server when
//    one is there (run under scripts/with-pulse.sh), else a stand-in clock.
#include "audio/PulseAudioLibrary.h"
#include "bench/common/BenchSupport.h"
#include "reading/engine/ChunkMarks.h"
#include "reading/engine/WordFollower.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/speech/EspeakVoice.h"
#include "reading/speech/SpeechPlanOrigin.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

#include <cmath>
#include <cstdio>
#include <mutex>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The page, chunk by chunk as the reading cuts it at its pause marks.
const QStringList kChunks = {
    u(u"今天是2024年1月3日，"), u(u"我去银行取了1500元，"), u(u"又买了一部iPhone手机。"),
    u(u"他说：Hello world，"),  u(u"天气很好，"),          u(u"气温是25.5度。"),
    u(u"我们一起去公园散步，"), u(u"看看湖边的风景，"),    u(u"再回家吃晚饭。"),
};

struct Word {
    qint64 sample;
    qsizetype begin, end;
};

// The first sample after `from` where the sound rises out of a stretch of silence.
qint64 onsetAfter(const std::vector<qint16> &s, qint64 from)
{
    constexpr int kThreshold = 300;
    for (qint64 i = std::max<qint64>(from, 0); i < qint64(s.size()); ++i) {
        if (std::abs(int(s[size_t(i)])) > kThreshold)
            return i;
    }
    return -1;
}

// The silence (in samples) just before sample `at`.
qint64 silenceBefore(const std::vector<qint16> &s, qint64 at)
{
    qint64 n = 0;
    while (at - n - 1 >= 0 && std::abs(int(s[size_t(at - n - 1)])) <= 300)
        ++n;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PulseAudioLibrary audio;
    EspeakVoice voice(audio);
    int mandarin = -1;
    for (int i = 0; i < voice.voices().size(); ++i) {
        if (voice.voices()[i].language == QLatin1String("cmn-latn-pinyin"))
            mandarin = i;
    }
    if (mandarin < 0) {
        std::printf("no Mandarin voice\n");
        return 1;
    }
    voice.setVoice(mandarin);
    const auto reader = readings::MandarinReadings::shared().reader();
    const int rate = EspeakVoice::kSampleRate;

    // --- Accuracy, on the samples the voice made.
    std::vector<qint16> sound;
    std::mutex mutex;
    std::vector<std::vector<Word>> words(size_t(kChunks.size()));
    qsizetype chunk = 0;
    voice.setWordListener([&](const SpokenWord &w) {
        std::lock_guard lock(mutex);
        words[size_t(chunk)].push_back({w.frame, w.begin, w.end});
    });
    bool header = true;
    voice.openFileStream(QString(), 24, [&](const char *data, qint64 length) {
        if (header) { // the WAV header goes first, alone
            header = false;
            return true;
        }
        const auto *samples = reinterpret_cast<const qint16 *>(data);
        sound.insert(sound.end(), samples, samples + length / 2);
        return true;
    });
    QList<qint64> starts;
    for (chunk = 0; chunk < kChunks.size(); ++chunk) {
        // A rate change between chunks, as the markup makes one.
        voice.setRate(chunk == 3 ? 4 : 0);
        voice.speak(kChunks[chunk], SpeakIntoFileOnly);
    }
    voice.closeFileStream();
    voice.setWordListener({});

    std::vector<double> errors;
    int marked = 0, twice = 0, skipped = 0;
    for (qsizetype c = 0; c < kChunks.size(); ++c) {
        const ChunkMarks marks(kChunks[c], kChunks[c], {}, reader->table(), reader->userList());
        TextSpan last{-1, -1};
        std::vector<bool> seen(size_t(kChunks[c].size()), false);
        for (const Word &w : words[size_t(c)]) {
            const TextSpan m = marks.mark({w.begin, w.end});
            if (m.isEmpty())
                continue;
            if (m == last)
                continue;
            for (qsizetype i = m.begin; i < m.end; ++i) {
                if (seen[size_t(i)])
                    ++twice;
                seen[size_t(i)] = true;
            }
            last = m;
            ++marked;
            const qint64 onset = onsetAfter(sound, w.sample - rate / 20);
            if (onset >= 0 && silenceBefore(sound, onset) > rate / 20)
                errors.push_back(std::abs(double(onset - w.sample)) * 1000.0 / rate);
        }
        for (qsizetype i = 0; i < kChunks[c].size(); ++i) {
            if (!seen[size_t(i)] && kChunks[c][i].isLetterOrNumber())
                ++skipped;
        }
    }
    std::sort(errors.begin(), errors.end());
    const double worst = errors.empty() ? 0 : errors.back();
    std::printf("accuracy: %d marks; %zu words after a pause: onset error median %.1f ms, worst %.1f ms; "
                "characters marked twice %d, letters or digits never marked %d\n",
                marked, errors.size(), errors.empty() ? 0 : errors[errors.size() / 2], worst, twice, skipped);

    // --- Cost of the tracing per chunk, against the chunk's sound.
    const QList<VoiceInfo> voices = voice.voices();
    const double plain = bench::bestMs([&] {
        for (const QString &c : kChunks)
            planEngineSegments(c, voices, mandarin, reader.get());
    });
    const double traced = bench::bestMs([&] {
        for (const QString &c : kChunks) {
            planTracedSegments(c, voices, mandarin, reader.get());
            ChunkMarks(c, c, {}, reader->table(), reader->userList());
        }
    });
    const double soundMs = double(sound.size()) * 1000.0 / rate;
    const double tracingShare = (traced - plain) / soundMs * 100;
    std::printf("tracing: %.3f ms for the page's %lld chunks (plain plan %.3f ms), %.4f%% of a core over its %.0f ms "
                "of sound\n",
                traced, (long long)kChunks.size(), plain, tracingShare, soundMs);

    // --- The window's poll.
    const bool server = audio.init(-1, rate);
    std::unique_ptr<PcmStream> stream = server ? audio.openPcmStream(rate, 1) : nullptr;
    QElapsedTimer clock;
    clock.start();
    WordFollower follower([&]() -> qint64 {
        return stream ? stream->playedFrames() : clock.nsecsElapsed() / 1000 * rate / 1000000;
    });
    follower.beginChunk(0, kChunks[0], ChunkMarks(kChunks[0], kChunks[0], {}, reader->table(), reader->userList()));
    for (const Word &w : words[0])
        follower.wordSent(SpokenWord{w.begin, w.end, w.sample, false});
    constexpr int kCalls = 2000;
    QElapsedTimer t;
    t.start();
    double slowest = 0;
    for (int i = 0; i < kCalls; ++i) {
        QElapsedTimer one;
        one.start();
        volatile bool any = follower.current().has_value();
        (void)any;
        slowest = std::max(slowest, one.nsecsElapsed() / 1e6);
    }
    const double perCall = t.nsecsElapsed() / 1e6 / kCalls;
    const double pollShare = perCall / 15.0 * 100;
    std::printf("poll (%s): %.4f ms a call, slowest %.3f ms; at one call each 15 ms %.4f%% of a core\n",
                stream ? "the real server's stream" : "a stand-in clock", perCall, slowest, pollShare);
    // --- Heard: marks against the monitor's onsets.
    double spread = 0;
    bool heard = false;
    if (server && audio.recordInit(-1)) {
        constexpr int kRecordRate = 44100;
        std::mutex recMutex;
        std::vector<qint16> recorded; // left channel
        std::vector<std::pair<qint64, double>> arrivals; // samples so far, wall ms at that moment
        QElapsedTimer wall;
        wall.start();
        const AudioHandle rec = audio.recordStart(kRecordRate, 2, [&](AudioHandle, const void *data, quint32 length) {
            std::lock_guard lock(recMutex);
            const auto *s16 = static_cast<const qint16 *>(data);
            for (quint32 i = 0; i + 1 < length / 2; i += 2)
                recorded.push_back(s16[i]);
            arrivals.emplace_back(qint64(recorded.size()), wall.nsecsElapsed() / 1e6);
            return true;
        });
        // An idle null sink starts only on its next tick.
        for (int i = 0; i < 600; ++i) {
            {
                std::lock_guard lock(recMutex);
                if (!recorded.empty())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stream.reset(); // the follower asks the voice's own stream now
        WordFollower heardFollower([&] { return voice.playedFrames(); });
        voice.setWordListener([&](const SpokenWord &w) { heardFollower.wordSent(w); });
        std::vector<double> markTimes; // wall ms of each new mark
        for (const QString &c : kChunks) {
            heardFollower.beginChunk(0, c, ChunkMarks(c, c, {}, reader->table(), reader->userList()));
            std::atomic<bool> done{false};
            std::thread speaking([&] {
                voice.speak(c, SpeakPurgeBeforeSpeak);
                done = true;
            });
            std::optional<EditorMark> last;
            while (!done.load()) {
                const auto m = heardFollower.current();
                if (m && m != last)
                    markTimes.push_back(wall.nsecsElapsed() / 1e6);
                last = m;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            speaking.join();
            heardFollower.endChunk();
            // The pause the reading waits after a chunk: what is heard after it has an onset.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        voice.setWordListener({});
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the last sound reaches the monitor
        audio.streamFree(rec);
        std::lock_guard lock(recMutex);
        // Wall time of a recorded sample: the time its block came, less what followed it there.
        const auto wallOf = [&](qint64 sample) {
            const auto it = std::lower_bound(arrivals.begin(), arrivals.end(), sample,
                                             [](const std::pair<qint64, double> &a, qint64 s) { return a.first <= s; });
            if (it == arrivals.end())
                return arrivals.back().second;
            return it->second - double(it->first - sample) * 1000.0 / kRecordRate;
        };
        std::vector<double> offsets;
        qint64 quiet = 0;
        for (qint64 i = 0; i < qint64(recorded.size()); ++i) {
            if (std::abs(int(recorded[size_t(i)])) <= 300) {
                ++quiet;
                continue;
            }
            if (quiet > kRecordRate / 12) { // an onset after 80 ms of silence
                const double onset = wallOf(i);
                double nearest = 1e9;
                for (const double m : markTimes) {
                    if (std::abs(m - onset) < std::abs(nearest))
                        nearest = m - onset;
                }
                if (qEnvironmentVariableIsSet("VELMORA_BENCH_VERBOSE"))
                    std::printf("onset at %.0f ms, nearest mark %+.0f ms\n", onset, nearest);
                if (std::abs(nearest) < 400)
                    offsets.push_back(nearest);
            }
            quiet = 0;
        }
        if (!offsets.empty()) {
            const double mid = bench::median(offsets);
            for (const double o : offsets)
                spread = std::max(spread, std::abs(o - mid));
            heard = true;
            std::printf("heard: %zu onsets after a pause on the monitor; mark minus onset: median %.1f ms (the "
                        "recording's delay in it), every one within %.1f ms of it\n",
                        offsets.size(), mid, spread);
        } else {
            int peak = 0;
            for (const qint16 v : recorded)
                peak = std::max(peak, std::abs(int(v)));
            qint64 run = 0, longest = 0, small = 0;
            for (const qint16 v : recorded) {
                run = std::abs(int(v)) <= 300 ? run + 1 : 0;
                small += std::abs(int(v)) <= 300;
                longest = std::max(longest, run);
            }
            std::printf("heard: no onsets found on the monitor (%zu samples recorded, peak %d, %zu marks, quiet %lld, "
                        "longest quiet %lld)\n",
                        recorded.size(), peak, markTimes.size(), (long long)small, (long long)longest);
        }
    } else {
        std::printf("heard: no sound server to record (run under scripts/with-pulse.sh)\n");
    }

    std::printf("bars: onsets within 50 ms, none twice or skipped, tracing and poll together under 1%% of a core, "
                "under 2 ms a poll: ");
    const bool met = worst <= 50 && twice == 0 && skipped == 0 && tracingShare + pollShare < 1.0 && slowest < 2.0
        && (!heard || spread <= 50);
    std::printf("%s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
