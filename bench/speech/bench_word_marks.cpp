// What marking the word being read costs and how close its times are to the sound.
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
    std::printf("bars: onsets within 50 ms, none twice or skipped, tracing and poll together under 1%% of a core, "
                "under 2 ms a poll: ");
    const bool met = worst <= 50 && twice == 0 && skipped == 0 && tracingShare + pollShare < 1.0 && slowest < 2.0;
    std::printf("%s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
