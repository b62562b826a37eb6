// The WAV writer of the file stream: header, length and sound of a known signal in each kind of
// format (rate converted or not, 8 or 16 bits, mono or stereo).
#include "reading/speech/FileStreamWriter.h"
#include "reading/speech/WavFileWriter.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <numbers>

using namespace velmora;
using namespace velmora::test;

namespace {

// Both the rate at which sine() generates samples and the input rate given to each create() call,
// so the two must stay the same value or every length and pitch check shifts.
constexpr int kInputRate = 22050;

// Amplitude is a fraction of full scale and must stay within 1, or the cast to qint16 leaves its
// range: 0.5 peaks at about 16384. The sample count is cut to a whole number, so 0.01 s gives 220
// samples, not 220.5.
std::vector<qint16> sine(double seconds, double frequency, double amplitude)
{
    std::vector<qint16> s(size_t(seconds * kInputRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * frequency * double(i) / kInputRate)));
    return s;
}

// Frequency from the rising zero crossings of the middle half (the resampler's edges left out).
double frequencyOf(const std::vector<double> &signal, int rate)
{
    // For 22050 samples the window runs from 5512 to 16537, which is 11025 samples. A 440 Hz tone
    // crosses upwards about 220 times there, and 220 * 22050 / 11025 gives 440 again. One crossing
    // more or less moves the result by 2 Hz.
    const size_t from = signal.size() / 4, to = signal.size() * 3 / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        // Strictly below zero before and at least zero now counts a rise once even when a sample
        // lands exactly on zero: -1, 0, 1 counts at the 0 and not again at the 1.
        if (signal[i - 1] < 0 && signal[i] >= 0)
            ++crossings;
    }
    return crossings * double(rate) / double(to - from);
}

// Feeds samples in uneven blocks, as the engine does.
bool feed(WavFileWriter &writer, const std::vector<qint16> &samples)
{
    // The sizes repeat in a cycle and include odd ones and a single sample, so block borders keep
    // falling at different places in the conversion.
    const size_t blocks[] = {441, 1081, 7, 2000, 1};
    size_t at = 0;
    for (int i = 0; at < samples.size(); ++i) {
        // The last block is cut to what is left: of 2205 samples, 441, 1081 and 7 leave 676, which
        // go out in place of 2000.
        const size_t n = std::min(blocks[i % 5], samples.size() - at);
        // Stops at the first refusal, so after a false result the remaining samples were never
        // offered to the writer.
        if (!writer.write(samples.data() + at, n))
            return false;
        at += n;
    }
    return true;
}

class WavFormats : public ::testing::TestWithParam<int> {
protected:
    // GoogleTest builds a new fixture for each parameter, so every format writes its tone.wav into
    // its own folder object.
    ProgramFolder folder;
};

} // namespace

TEST_P(WavFormats, ToneKeepsItsLengthAndPitch)
{
    // The pointer is dereferenced unchecked, so each number listed in the instantiation below must
    // be one that audioFormat() knows.
    const AudioFormat &format = *audioFormat(GetParam());
    const QString path = folder.file(QStringLiteral("tone.wav"));
    auto writer = WavFileWriter::create(path, format, kInputRate);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(feed(*writer, sine(1.0, 440, 0.5)));
    // The file has to be closed before it is read back, because the finished sound appears under
    // its path only then.
    ASSERT_TRUE(writer->close());

    const WavInfo wav = readWav(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, format.sampleRate);
    EXPECT_EQ(wav.bits, format.bitsPerSample);
    EXPECT_EQ(wav.channels, format.channels);
    EXPECT_EQ(wav.blockAlign, format.bitsPerSample / 8 * format.channels);
    EXPECT_EQ(wav.byteRate, format.sampleRate * wav.blockAlign);
    // A RIFF size leaves out the 8 bytes of the chunk's own tag and size field.
    EXPECT_EQ(qint64(wav.riffSize), wav.fileSize - 8);
    EXPECT_EQ(wav.dataSize % wav.blockAlign, 0u);
    // Compared in seconds, since the number of frames changes with the output rate while the
    // duration must not.
    EXPECT_NEAR(wav.seconds(), 1.0, 0.01);
    EXPECT_NEAR(frequencyOf(wav.firstChannel, wav.sampleRate), 440, 440 * 0.02);
    // The RMS of a sine is its peak divided by the square root of 2, here about 0.354. The margin
    // of 0.02 is wider than one 8-bit step, which is about 0.008 of full scale.
    EXPECT_NEAR(rmsOf(wav.firstChannel, wav.firstChannel.size() / 4, wav.firstChannel.size() * 3 / 4),
                0.5 / std::sqrt(2.0), 0.02);
    // The input is mono, so a stereo file must carry the same sample on both sides.
    EXPECT_TRUE(wav.channelsEqual);
}

// Every rate, both widths, both channel counts, the pass-through rate and the default format.
INSTANTIATE_TEST_SUITE_P(SomeOfTheFormats, WavFormats, ::testing::Values(0, 3, 6, 13, 18, 19, 24, 31, 34),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // The format's name becomes the end of the test's name, so it must be
                             // unique among these values and consist of letters, digits and
                             // underscores.
                             return std::string(audioFormat(info.param)->name);
                         });

TEST(WavFileWriter, SilenceIsTheMidpointAtEightBits)
{
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("quiet.wav"));
    auto writer = WavFileWriter::create(path, *audioFormat(16), kInputRate); // 22050 Hz 8-bit mono
    ASSERT_NE(writer, nullptr);
    // An odd number of one-byte samples is what makes the pad byte necessary; the two extremes
    // show both ends of the 8-bit range.
    const qint16 samples[] = {0, 0, 0, 32767, -32768};
    ASSERT_TRUE(writer->write(samples, 5));
    ASSERT_TRUE(writer->close());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Five data bytes and a pad byte that keeps the chunk word-aligned but is not counted.
    ASSERT_EQ(bytes.size(), 44 + 5 + 1);
    // 8-bit WAV samples are unsigned around 0x80: 0 becomes 80, 32767 becomes ff and -32768
    // becomes 00.
    EXPECT_EQ(bytes.mid(44, 5), QByteArray::fromHex("808080ff00"));
    const WavInfo wav = readWav(path);
    EXPECT_TRUE(wav.valid);
    EXPECT_EQ(wav.dataSize, 5u);
    // The outer size does count the pad byte: 50 - 8 = 42, which is 36 + 5 + 1.
    EXPECT_EQ(wav.riffSize, quint32(bytes.size() - 8));
}

TEST(WavFileWriter, EmptyFileIsStillAValidWav)
{
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("empty.wav"));
    auto writer = WavFileWriter::create(path, *audioFormat(24), kInputRate);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->close());
    // An empty write after close() may be accepted, but then the ten samples must be refused. The
    // temporary vector lives until the whole expression ends, so its pointer is valid during the
    // call.
    EXPECT_FALSE(writer->write(nullptr, 0) && writer->write(std::vector<qint16>(10).data(), 10));
    const WavInfo wav = readWav(path);
    EXPECT_TRUE(wav.valid);
    EXPECT_EQ(wav.dataSize, 0u);
    EXPECT_EQ(wav.sampleRate, 32000);
}

TEST(WavFileWriter, DestructionFinalisesTheHeader)
{
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("dropped.wav"));
    {
        // The writer leaves this block without close(), so its destructor has to complete the
        // sizes in the header and put the file in place.
        auto writer = WavFileWriter::create(path, *audioFormat(26), kInputRate);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(feed(*writer, sine(0.5, 300, 0.3)));
    }
    const WavInfo wav = readWav(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_NEAR(wav.seconds(), 0.5, 0.01);
}

TEST(WavFileWriter, UnwritablePlacesFail)
{
    ProgramFolder folder;
    // Three kinds of bad path: missing parent folders, an existing folder and an empty string.
    // Each must give a null writer at creation, not an error at the first write.
    EXPECT_EQ(WavFileWriter::create(folder.file(QStringLiteral("no/such/folder/x.wav")), *audioFormat(24), kInputRate), nullptr);
    EXPECT_EQ(WavFileWriter::create(folder.path(), *audioFormat(24), kInputRate), nullptr); // a folder
    EXPECT_EQ(WavFileWriter::create(QString(), *audioFormat(24), kInputRate), nullptr);
}

TEST(WavFileWriter, TheOldFileStaysUntilTheNewOneIsComplete)
{
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("announcement.wav"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old export");
    }
    auto writer = WavFileWriter::create(path, *audioFormat(18), kInputRate);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(feed(*writer, sine(0.5, 300, 0.3)));
    // All samples have been accepted by now, yet the path still shows the old content; close()
    // makes the exchange.
    EXPECT_EQ(fileBytes(path), QByteArray("the user's old export"));
    ASSERT_TRUE(writer->close());
    const WavInfo wav = readWav(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_NEAR(wav.seconds(), 0.5, 0.01);
    // Hidden files are listed too, so a temporary file left beside the result would show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("announcement.wav")});
}

TEST(WavFileWriter, AFullDiskFailsTheExportAndKeepsTheOldFile)
{
    FullDisk disk;
    const QString path = disk.file(QStringLiteral("announcement.wav"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old export");
    }
    // Filled only after the old file is stored, because that file needs space as well.
    disk.fill();
    // Small and large: the small one sits in the writer's buffer until close().
    for (const double seconds : {0.01, 3.0}) {
        SCOPED_TRACE(seconds);
        auto writer = WavFileWriter::create(path, *audioFormat(18), kInputRate);
        if (writer) { // the header alone may already find the disk full
            // The result is ignored on purpose: the long sound may fail while being written and
            // the short one only later, but close() must report the failure in both cases.
            feed(*writer, sine(seconds, 300, 0.3));
            EXPECT_FALSE(writer->close());
            EXPECT_FALSE(writer->errorString().isEmpty());
        }
        EXPECT_EQ(fileBytes(path), QByteArray("the user's old export"));
    }
}

TEST(WavFileWriter, SoundBeyondTheFormatsSizeLimitFailsInsteadOfAWrongHeader)
{
    // The 32-bit RIFF size counts 36 header bytes and a pad byte besides the data.
    EXPECT_EQ(WavFileWriter::kMaxDataBytes + 36 + 1, qint64(0xFFFFFFFFu));

    // The limit made small; 22050 Hz 16-bit stereo passes the samples through, 4 bytes a frame.
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("long.wav"));
    const std::vector<qint16> tone = sine(0.1, 300, 0.3); // 2205 frames
    // 2205 frames of 4 bytes are 8820 bytes.
    const qint64 bytes = qint64(tone.size()) * 4;
    {
        // The limit is 8823 bytes, not a multiple of the frame size: 8820 fit, and one more frame
        // would need 8824.
        auto writer = WavFileWriter::create(path, *audioFormat(19), kInputRate, {}, bytes + 3);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(feed(*writer, tone)); // exactly up to the last whole frame that fits
        ASSERT_TRUE(writer->close());
        const WavInfo wav = readWav(path);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(qint64(wav.dataSize), bytes);
    }
    const QByteArray written = fileBytes(path);
    // With 8819 bytes allowed only 2204 whole frames fit, so the last block must be refused. The
    // path already holds the good file from above, which the failed export must leave unchanged.
    auto writer = WavFileWriter::create(path, *audioFormat(19), kInputRate, {}, bytes - 1);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(feed(*writer, tone));
    // The refusal is remembered: close() fails too instead of finishing a shortened file.
    EXPECT_FALSE(writer->close());
    EXPECT_TRUE(writer->errorString().contains(QStringLiteral("超出了WAV文件能容纳的长度")))
        << writer->errorString().toStdString();
    EXPECT_EQ(fileBytes(path), written);
}

TEST(FileStreamWriter, WritesExactlyWhatTheDirectWriterWrites)
{
    ProgramFolder folder;
    const std::vector<qint16> tone = sine(3.0, 523, 0.4);
    const QString direct = folder.file(QStringLiteral("direct.wav"));
    const QString threaded = folder.file(QStringLiteral("threaded.wav"));
    {
        auto writer = WavFileWriter::create(direct, *audioFormat(24), kInputRate);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(feed(*writer, tone));
        ASSERT_TRUE(writer->close());
    }
    FileStreamWriter stream(WavFileWriter::create(threaded, *audioFormat(24), kInputRate));
    // The same block sizes as in feed(), which takes only a WavFileWriter and so cannot drive this
    // stream.
    const size_t blocks[] = {441, 1081, 7, 2000, 1};
    for (size_t at = 0, i = 0; at < tone.size(); ++i) {
        const size_t n = std::min(blocks[i % 5], tone.size() - at);
        ASSERT_TRUE(stream.write(tone.data() + at, n));
        at += n;
    }
    ASSERT_TRUE(stream.close());
    EXPECT_FALSE(stream.write(tone.data(), 10)); // closed

    QFile a(direct), b(threaded);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Three seconds at 32000 Hz are 96000 frames, so two files that are equal but cut short do not
    // pass.
    EXPECT_GT(bytes.size(), 90000);
    const QByteArray other = b.readAll();
    ASSERT_EQ(bytes.size(), other.size());
    // Counting the differences makes a failure report one number instead of two long byte dumps;
    // the size check above keeps the indexing in range.
    qsizetype differing = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        differing += bytes[i] != other[i];
    EXPECT_EQ(differing, 0); // the conversion is deterministic, whatever the blocks
}
