/*
 * Measures how soon speech reaches the output. A benchmark calls arm(), starts the speech, and
 * reads firstWrite() once samples have come. The streams from openPcmStream() report to the
 * TimingAudio that made them through two atomics, so the samples may arrive on another thread than
 * the one that arms. Apart from init(), the calls that have nothing to do with PCM streams do
 * nothing or answer with a failure value.
 */
#pragma once
// A sound layer for the speech benchmarks: PCM streams that note when their first samples arrive
// and otherwise swallow them, optionally in front of a real layer's stream.

#include "audio/AudioLibrary.h"

#include <atomic>
#include <chrono>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

class TimingAudio final : public AudioLibrary {
public:
    // inner: a real sound layer whose streams get the samples too; nullptr to drop them.
    explicit TimingAudio(AudioLibrary *inner = nullptr)
        : m_inner(inner)
    {
    }

    // The time of the first write since the last arm().
    void arm() { m_first.store(Clock::time_point{}.time_since_epoch().count()); m_armed.store(true); }
    // Until a write has come since arm(), this is the clock's epoch, so subtracting a start time
    // from it gives a negative figure.
    Clock::time_point firstWrite() const { return Clock::time_point(Clock::duration(m_first.load())); }

    bool init(int, quint32) override { return true; }
    bool recordInit(int) override { return false; }
    void recordFree() override {}
    void free() override {}
    AudioHandle streamCreateFile(const QString &) override { return 0; }
    AudioHandle streamCreateMemory(const QByteArray &) override { return 0; }
    bool channelPlay(AudioHandle, bool) override { return false; }
    bool channelStop(AudioHandle) override { return false; }
    bool streamFree(AudioHandle) override { return false; }
    bool channelSetVolume(AudioHandle, float) override { return false; }
    qint64 channelGetLength(AudioHandle) override { return -1; }
    qint64 channelGetPosition(AudioHandle) override { return -1; }
    double channelBytes2Seconds(AudioHandle, qint64) override { return -1; }
    bool channelIsPlaying(AudioHandle) override { return false; }
    std::optional<QString> recordGetInputName(int) override { return std::nullopt; }
    qint64 recordGetInput(int, float *) override { return -1; }
    bool recordSetInput(int, quint32, float) override { return false; }
    AudioHandle recordStart(quint32, int, RecordCallback) override { return 0; }

    // With an inner layer, its failure to open a stream is passed on as nullptr.
    std::unique_ptr<PcmStream> openPcmStream(quint32 sampleRate, int channels) override
    {
        std::unique_ptr<PcmStream> inner;
        if (m_inner) {
            inner = m_inner->openPcmStream(sampleRate, channels);
            if (!inner)
                return nullptr;
        }
        return std::make_unique<Stream>(*this, std::move(inner));
    }

private:
    class Stream final : public PcmStream {
    public:
        Stream(TimingAudio &owner, std::unique_ptr<PcmStream> inner)
            : m_owner(owner)
            , m_inner(std::move(inner))
        {
        }
        bool write(const qint16 *samples, size_t count) override
        {
            // exchange() lets just one write after each arm() take the time, whichever stream it
            // comes through. The time is taken before the samples go on, so the inner stream's own
            // work is not counted.
            if (m_owner.m_armed.exchange(false))
                m_owner.m_first.store(Clock::now().time_since_epoch().count());
            return m_inner ? m_inner->write(samples, count) : true;
        }
        bool drain() override { return m_inner ? m_inner->drain() : true; }
        void abort() override
        {
            if (m_inner)
                m_inner->abort();
        }
        void reset() override
        {
            if (m_inner)
                m_inner->reset();
        }

    private:
        // The streams refer back to their maker, which must outlive them.
        TimingAudio &m_owner;
        std::unique_ptr<PcmStream> m_inner;
    };

    // Not owned: the inner layer must outlive this object.
    AudioLibrary *m_inner;
    std::atomic<bool> m_armed{false};
    std::atomic<Clock::rep> m_first{0};
};

} // namespace velmora::bench
