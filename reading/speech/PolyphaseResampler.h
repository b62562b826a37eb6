#pragma once
// A streaming rate converter for 16-bit mono sound made for 8-bit targets: a windowed-sinc
// low-pass, one short set of integer taps per output phase, computed in 32-bit integers without a
// round trip through floating point. Its images and aliases stay below what 8 bits can show
// (bench/soundout/bench_resampler measures it against a high-quality converter on speech); a
// 16-bit target needs the steeper filter of the library converter instead.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

class PolyphaseResampler {
public:
    // Taps per output sample; a multiple of 8.
    static constexpr int kDefaultTaps = 16;
    // The share of the lower of the two Nyquist frequencies that is passed.
    static constexpr double kDefaultPassband = 0.88;

    PolyphaseResampler(int inputRate, int outputRate, int taps = kDefaultTaps, double passband = kDefaultPassband);

    // Converts count samples: the outputs that can be made of them so far, valid until the next call.
    std::span<const qint16> process(const qint16 *in, size_t count);
    // The end of the input: the rest, so that in all input samples × outputRate / inputRate
    // (rounded up) come out.
    std::span<const qint16> flush();

    int taps() const { return m_taps; }

private:
    std::span<const qint16> run(bool ending);

    // The outputs come in cycles of m_phases outputs over m_step inputs, every cycle alike: output
    // j of a cycle has its taps in row j and its first input at m_offsets[j] from the cycle's start.
    int m_taps;
    int m_phases;                  // output rate / gcd
    int m_step;                    // input rate / gcd
    std::vector<qint16> m_rows;    // m_phases rows of m_taps, Q15, each row summing to 1
    std::vector<qint32> m_offsets;
    std::vector<qint16> m_input;   // the input still reached, with taps/2 - 1 zeros before the first
    size_t m_cycle = 0;            // where the current cycle starts in m_input (may be past its end)
    int m_next = 0;                // the next output's place in its cycle
    qint64 m_inputs = 0;           // taken so far
    qint64 m_outputs = 0;          // made so far
    std::unique_ptr<qint16[]> m_out; // what the last call made (not cleared: every sample is written)
    size_t m_outCapacity = 0;
    // Groups of eight outputs of one cycle, in the widest registers the processor has.
    int (*m_convertGroups)(const qint16 *x, const qint32 *offsets, const qint16 *rows, int taps, qint16 *out,
                           int groups, qint32 limit) = nullptr;
};

} // namespace velmora
