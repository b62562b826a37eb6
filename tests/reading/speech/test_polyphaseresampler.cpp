// The 8-bit formats' rate converter: how many samples come out, that the stream's blocks do not
// change them, that a tone keeps its level and its time, and that what lies beyond the lower
// Nyquist frequency (an up-conversion's images, a down-conversion's aliases) stays out.
#include "reading/speech/PolyphaseResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace velmora;

namespace {

constexpr int kInputRate = 22050;

std::vector<qint16> tone(size_t count, double frequency, double amplitude)
{
    std::vector<qint16> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = qint16(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / kInputRate)));
    return s;
}

std::vector<qint16> convert(int rate, const std::vector<qint16> &in, size_t block)
{
    PolyphaseResampler r(kInputRate, rate);
    std::vector<qint16> out;
    for (size_t at = 0; at < in.size(); at += block) {
        const auto made = r.process(in.data() + at, std::min(block, in.size() - at));
        out.insert(out.end(), made.begin(), made.end());
    }
    const auto rest = r.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The level of one frequency in the middle half of a signal, relative to full scale.
double levelAt(const std::vector<qint16> &s, int rate, double frequency)
{
    const size_t from = s.size() / 4, to = s.size() * 3 / 4;
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        re += s[i] * std::cos(phase);
        im += s[i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(to - from) / 32768;
}

const int kRates[] = {8000, 11025, 12000, 16000, 24000, 32000, 44100, 48000};

} // namespace

TEST(PolyphaseResampler, LengthAndSamplesDoNotDependOnTheBlocks)
{
    const std::vector<qint16> in = tone(10007, 440, 12000);
    for (const int rate : kRates) {
        SCOPED_TRACE(rate);
        const std::vector<qint16> whole = convert(rate, in, in.size());
        // ceil(in × out / in rate): every input's time has its output, and none beyond.
        EXPECT_EQ(qint64(whole.size()), (qint64(in.size()) * rate + kInputRate - 1) / kInputRate);
        for (const size_t block : {size_t(1), size_t(7), size_t(441), size_t(4096)})
            EXPECT_EQ(convert(rate, in, block), whole) << "blocks of " << block;
    }
    // Nothing in, nothing out; a single sample, one.
    EXPECT_TRUE(convert(32000, {}, 1).empty());
    EXPECT_EQ(convert(32000, {1000}, 1).size(), 2u);
}

TEST(PolyphaseResampler, ToneKeepsItsLevelAndTime)
{
    const double amplitude = 16000;
    const std::vector<qint16> in = tone(kInputRate, 1000, amplitude);
    for (const int rate : kRates) {
        SCOPED_TRACE(rate);
        const std::vector<qint16> out = convert(rate, in, 1000);
        // Against the same tone made at the output rate, sample for sample (away from the ends):
        // no delay, no gain, and an error below what 8 bits can show.
        double signal = 0, error = 0;
        for (size_t i = out.size() / 8; i < out.size() * 7 / 8; ++i) {
            const double ideal = amplitude * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate);
            signal += ideal * ideal;
            error += (out[i] - ideal) * (out[i] - ideal);
        }
        EXPECT_GT(10 * std::log10(signal / error), 48.0);
    }
    // A constant stays exactly that constant.
    const std::vector<qint16> dc(5000, 10000);
    for (const int rate : kRates) {
        const std::vector<qint16> out = convert(rate, dc, 333);
        for (size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i)
            ASSERT_EQ(out[i], 10000) << rate << " Hz at " << i;
    }
}

TEST(PolyphaseResampler, NothingBeyondTheLowerNyquistFrequencyGetsThrough)
{
    struct Case {
        int rate;
        double frequency; // in the input
        double ghost;     // where it would be heard in the output
    };
    const Case cases[] = {
        {32000, 9000, 22050 - 9000},  // up: the image of a high tone
        {48000, 10000, 22050 - 10000},
        {8000, 6000, 8000 - 6000},    // down: a tone above the new Nyquist frequency folds back
        {16000, 10000, 16000 - 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<qint16> out = convert(c.rate, tone(kInputRate, c.frequency, 16000), 4096);
        // Full scale would be 0.49: at least 40 dB down, below the 8-bit step of 1/128.
        EXPECT_LT(levelAt(out, c.rate, c.ghost), 0.49 / 100);
    }
    // The band itself passes (within 1 dB up to 7 kHz; the short filter's edge begins above).
    for (const double f : {100.0, 3000.0, 7000.0}) {
        const std::vector<qint16> out = convert(32000, tone(kInputRate, f, 16000), 4096);
        EXPECT_NEAR(20 * std::log10(levelAt(out, 32000, f) / (16000.0 / 32768)), 0.0, 1.0) << f << " Hz";
    }
}
