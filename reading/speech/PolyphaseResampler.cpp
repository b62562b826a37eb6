#include "reading/speech/PolyphaseResampler.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <numbers>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace velmora {

namespace {

// The Kaiser window's shape: side lobes about 55 dB down, below what 8 bits show.
constexpr double kBeta = 5.5;

double besselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
        const double half = x / (2 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

inline qint16 rounded(qint32 acc) { return qint16(std::clamp((acc + (1 << 14)) >> 15, -32768, 32767)); }

// One output: its taps times the input they cover, in Q15.
qint16 convertOne(const qint16 *x, const qint16 *h, int taps)
{
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int k = 0; k < taps; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + k));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(a, b));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return rounded(_mm_cvtsi128_si32(sum));
#else
    qint32 sum = 0;
    for (int k = 0; k < taps; ++k)
        sum += qint32(x[k]) * h[k];
    return rounded(sum);
#endif
}

// Groups of eight outputs: output q of a group has its input at x + offsets[q] and its taps in row
// q; the next group follows in offsets and rows. Goes on while a group's last input lies within
// limit of x and fewer than groups are done; says how many it did. Taps > 0: that many, known
// when compiled, so that the loops unroll and the sums stay in registers; 0: taps.
template<int Taps>
int convertGroups(const qint16 *x, const qint32 *offsets, const qint16 *rows, int runtimeTaps, qint16 *out,
                  int groups, qint32 limit)
{
    const int taps = Taps > 0 ? Taps : runtimeTaps;
    int done = 0;
    for (; done < groups && offsets[7] <= limit; ++done, offsets += 8, rows += 8 * taps, out += 8) {
#if defined(__SSE2__)
        __m128i sums[2];
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            __m128i acc[4];
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const qint16 *in = x + offsets[half * 4 + q];
                const qint16 *h = rows + (half * 4 + q) * taps;
                __m128i sum = _mm_setzero_si128();
#pragma GCC unroll 4
                for (int k = 0; k < taps; k += 8) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + k));
                    sum = _mm_add_epi32(sum, _mm_madd_epi16(a, b));
                }
                acc[q] = sum;
            }
            // Four sums of four lanes each into the four lanes of one.
            const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(acc[0], acc[1]), _mm_unpackhi_epi32(acc[0], acc[1]));
            const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(acc[2], acc[3]), _mm_unpackhi_epi32(acc[2], acc[3]));
            const __m128i total = _mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23));
            sums[half] = _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(1 << 14)), 15);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packs_epi32(sums[0], sums[1]));
#else
        for (int q = 0; q < 8; ++q)
            out[q] = convertOne(x + offsets[q], rows + q * taps, taps);
#endif
    }
    return done;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_RESAMPLER_AVX2 1
// The same with 256-bit registers, for taps in multiples of 16, where the processor has them.
template<int Taps>
__attribute__((target("avx2"))) int convertGroupsWide(const qint16 *x, const qint32 *offsets, const qint16 *rows,
                                                      int runtimeTaps, qint16 *out, int groups, qint32 limit)
{
    const int taps = Taps > 0 ? Taps : runtimeTaps;
    const __m256i half = _mm256_set1_epi32(1 << 14);
    int done = 0;
    for (; done < groups && offsets[7] <= limit; ++done, offsets += 8, rows += 8 * taps, out += 8) {
        __m256i acc[8];
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
            const qint16 *in = x + offsets[q];
            const qint16 *h = rows + q * taps;
            __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 4
            for (int k = 0; k < taps; k += 16) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + k));
                sum = _mm256_add_epi32(sum, _mm256_madd_epi16(a, b));
            }
            acc[q] = sum;
        }
        // Pairwise sums within each 128-bit half, then the halves added: lane q holds output q.
        const __m256i a0123 = _mm256_hadd_epi32(_mm256_hadd_epi32(acc[0], acc[1]), _mm256_hadd_epi32(acc[2], acc[3]));
        const __m256i a4567 = _mm256_hadd_epi32(_mm256_hadd_epi32(acc[4], acc[5]), _mm256_hadd_epi32(acc[6], acc[7]));
        __m256i total = _mm256_add_epi32(_mm256_permute2x128_si256(a0123, a4567, 0x20),
                                         _mm256_permute2x128_si256(a0123, a4567, 0x31));
        total = _mm256_srai_epi32(_mm256_add_epi32(total, half), 15);
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), packed);
    }
    return done;
}
#endif

} // namespace

PolyphaseResampler::PolyphaseResampler(int inputRate, int outputRate, int taps, double passband)
    : m_taps(std::max(8, (taps + 7) / 8 * 8))
{
    const int g = std::gcd(inputRate, outputRate);
    m_phases = outputRate / g;
    m_step = inputRate / g;
    // Cycles of a multiple of 8 outputs, so that they go eight at a time.
    const int repeat = 8 / std::gcd(m_phases, 8);
    m_phases *= repeat;
    m_step *= repeat;
    // Cut-off in cycles per input sample: below the lower Nyquist frequency, so that neither the
    // images of an up-conversion nor the aliases of a down-conversion get through.
    const double cutoff = passband * 0.5 * std::min(1.0, double(outputRate) / inputRate);
    const double half = m_taps / 2.0;
    const double norm = besselI0(kBeta);
    m_rows.resize(size_t(m_phases) * size_t(m_taps));
    m_offsets.resize(size_t(m_phases));
    std::vector<double> row(static_cast<size_t>(m_taps));
    for (int j = 0; j < m_phases; ++j) {
        const qint64 position = qint64(j) * m_step; // in 1/m_phases of an input sample
        m_offsets[size_t(j)] = qint32(position / m_phases);
        const double fraction = double(position % m_phases) / m_phases;
        // Tap k weighs the input at (output position) - (k - taps/2 + 1).
        double total = 0;
        for (int k = 0; k < m_taps; ++k) {
            const double u = fraction + half - 1 - k;
            const double x = 2 * cutoff * u;
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = u / half;
            const double window = r * r >= 1 ? 1 / norm : besselI0(kBeta * std::sqrt(1 - r * r)) / norm;
            row[size_t(k)] = 2 * cutoff * sinc * window;
            total += row[size_t(k)];
        }
        // Each row passes a constant unchanged: no pattern of the phases is heard.
        qint16 *q = m_rows.data() + size_t(j) * size_t(m_taps);
        int sum = 0, largest = 0;
        for (int k = 0; k < m_taps; ++k) {
            q[k] = qint16(std::clamp(std::lround(row[size_t(k)] / total * 32768), -32767L, 32767L));
            sum += q[k];
            if (std::abs(q[k]) > std::abs(q[largest]))
                largest = k;
        }
        q[largest] = qint16(std::clamp(q[largest] + 32768 - sum, -32767, 32767));
    }
    m_input.assign(size_t(m_taps / 2 - 1), 0);
    m_convertGroups = m_taps == 8 ? &convertGroups<8> : m_taps == 16 ? &convertGroups<16> : &convertGroups<0>;
#if defined(VELMORA_RESAMPLER_AVX2)
    if (m_taps % 16 == 0 && __builtin_cpu_supports("avx2"))
        m_convertGroups = m_taps == 16 ? &convertGroupsWide<16> : &convertGroupsWide<0>;
#endif
}

std::span<const qint16> PolyphaseResampler::process(const qint16 *in, size_t count)
{
    m_input.insert(m_input.end(), in, in + count);
    m_inputs += qint64(count);
    return run(false);
}

std::span<const qint16> PolyphaseResampler::flush()
{
    m_input.insert(m_input.end(), size_t(m_taps / 2), 0);
    return run(true);
}

std::span<const qint16> PolyphaseResampler::run(bool ending)
{
    const size_t taps = size_t(m_taps);
    const size_t available = m_input.size();
    // At the end, no output past the last input's time.
    const qint64 last = ending ? (m_inputs * m_phases + m_step - 1) / m_step : std::numeric_limits<qint64>::max();
    const size_t room = (available > m_cycle ? (available - m_cycle) * size_t(m_phases) / size_t(m_step) : 0) + 16;
    if (room > m_outCapacity) {
        m_outCapacity = room + room / 2;
        m_out.reset(new qint16[m_outCapacity]);
    }
    qint16 *const first = m_out.get();
    qint16 *to = first;
    const qint16 *input = m_input.data();
    const qint32 *offsets = m_offsets.data();
    for (;;) {
        if (m_next == m_phases) {
            m_next = 0;
            m_cycle += size_t(m_step);
        }
        const size_t next = size_t(m_next);
        // As many whole groups as the cycle, the input and the end allow, in one go.
        const qint64 groups = std::min<qint64>((m_phases - m_next) / 8, (last - m_outputs) / 8);
        if (groups > 0 && m_cycle + taps <= available) {
            const qint32 limit = qint32(std::min<size_t>(available - m_cycle - taps, size_t(std::numeric_limits<qint32>::max())));
            const int done = m_convertGroups(input + m_cycle, offsets + next, m_rows.data() + next * taps, m_taps, to,
                                             int(groups), limit);
            to += 8 * done;
            m_next += 8 * done;
            m_outputs += 8 * done;
            if (done > 0)
                continue;
        }
        if (m_cycle + size_t(offsets[next]) + taps > available || m_outputs >= last)
            break;
        *to++ = convertOne(input + m_cycle + offsets[next], m_rows.data() + next * taps, m_taps);
        ++m_next;
        ++m_outputs;
    }
    // What no later output reaches any more goes.
    const size_t used = std::min(m_cycle, available);
    m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(used));
    m_cycle -= used;
    return {first, size_t(to - first)};
}

} // namespace velmora
