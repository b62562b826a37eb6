// The MP3 information frame: the reader understands the one lame itself writes (so the layout is
// the encoder's), a frame written here reads back whole, sized for its stream, CRC-checked, and a
// whole file gets one in front, or on a full disk stays the old file.
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/AtomicFile.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Mp3InfoTag, ReadsTheFrameLameWrites)
{
    const QString lame = findLame();
    if (lame.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    ProgramFolder folder;
    // A second of a tone at the engine's rate; at 64 kbps lame has room for its information frame.
    const int samples = 22050;
    QByteArray wav(44 + 2 * samples, '\0');
    char *h = wav.data();
    std::memcpy(h, "RIFF", 4), qToLittleEndian<quint32>(quint32(wav.size() - 8), h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8), qToLittleEndian<quint32>(16, h + 16), qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22), qToLittleEndian<quint32>(22050, h + 24), qToLittleEndian<quint32>(44100, h + 28);
    qToLittleEndian<quint16>(2, h + 32), qToLittleEndian<quint16>(16, h + 34);
    std::memcpy(h + 36, "data", 4), qToLittleEndian<quint32>(quint32(2 * samples), h + 40);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(i * 0.1)), h + 44 + 2 * i);
    QFile in(folder.file(QStringLiteral("tone.wav")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly) && in.write(wav) == wav.size());
    in.close();
    ASSERT_EQ(QProcess::execute(lame, {QStringLiteral("--silent"), QStringLiteral("-b"), QStringLiteral("64"), in.fileName(),
                                       folder.file(QStringLiteral("tone.mp3"))}),
              0);

    const QByteArray mp3 = readAll(folder.file(QStringLiteral("tone.mp3")));
    const std::optional<Mp3InfoTag> tag = readMp3InfoTag(mp3);
    ASSERT_TRUE(tag);
    const int infoBytes = mp3InfoFrameBytes(mp3.left(4));
    ASSERT_GT(infoBytes, 0);
    Mp3FrameScanner sound;
    sound.feed(mp3.constData() + infoBytes, mp3.size() - infoBytes);
    ASSERT_TRUE(sound.ok());
    EXPECT_EQ(tag->frames, sound.frames());
    EXPECT_EQ(tag->bytes, mp3.size());
    EXPECT_EQ(tag->musicCrc, sound.crc());
    EXPECT_EQ(tag->delay, Mp3PieceEncoder::kEncoderDelaySamples);
    EXPECT_EQ(sound.frames() * 576 - tag->delay - tag->padding, samples);
}

TEST(Mp3InfoTag, AFrameWrittenHereReadsBackWhole)
{
    // The engine's stream as lame encodes it by default: MPEG-2, 22,050 Hz, 32 kbps, mono. Its
    // 104-byte frames cannot hold the tag, so the information frame takes a larger bitrate.
    const QByteArray stream = QByteArray::fromHex("fff340c4");
    const std::optional<Mp3FrameHeader> own = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(stream.constData()));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->sampleRate, 22050);
    EXPECT_EQ(own->frameBytes, 104);
    Mp3InfoTag tag;
    tag.frames = 123456;
    tag.bytes = 12345678;
    for (int i = 0; i < 100; ++i)
        tag.toc[size_t(i)] = quint8(i * 255 / 99);
    tag.delay = 576;
    tag.padding = 4095;
    tag.musicCrc = 0xBEEF;
    const QByteArray frame = mp3InfoFrame(stream, tag);
    ASSERT_EQ(frame.size(), mp3InfoFrameBytes(stream));
    const std::optional<Mp3FrameHeader> header = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(frame.constData()));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frameBytes, frame.size());
    EXPECT_EQ(header->sampleRate, 22050);
    EXPECT_TRUE(header->mono);
    EXPECT_GT(header->bitrateKbps, 32);

    const std::optional<Mp3InfoTag> back = readMp3InfoTag(frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames, tag.frames);
    EXPECT_EQ(back->bytes, tag.bytes);
    EXPECT_EQ(back->toc, tag.toc);
    EXPECT_EQ(back->delay, tag.delay);
    EXPECT_EQ(back->padding, tag.padding);
    EXPECT_EQ(back->musicCrc, tag.musicCrc);

    // A byte changed is caught by the tag's CRC; what 12 bits cannot hold is not written.
    QByteArray spoiled = frame;
    spoiled[30] = char(spoiled[30] ^ 1);
    EXPECT_FALSE(readMp3InfoTag(spoiled));
    tag.padding = 4096;
    EXPECT_TRUE(mp3InfoFrame(stream, tag).isEmpty());
    EXPECT_TRUE(mp3InfoFrame(QByteArray("ID3\x04", 4), Mp3InfoTag{}).isEmpty());
}

TEST(Mp3InfoTag, ScannerFindsFramesAcrossAnyBlocks)
{
    // Three frames of different sizes, fed a byte at a time and whole.
    QByteArray stream;
    for (const char *head : {"fff340c4", "fff342c4", "fff380c4"}) {
        QByteArray frame = QByteArray::fromHex(head);
        frame.resize(Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(frame.constData()))->frameBytes, 'x');
        stream += frame;
    }
    Mp3FrameScanner whole, bytewise;
    whole.feed(stream.constData(), stream.size());
    for (const char c : stream)
        bytewise.feed(&c, 1);
    for (const Mp3FrameScanner *s : {&whole, &bytewise}) {
        EXPECT_TRUE(s->ok());
        EXPECT_EQ(s->frames(), 3);
        EXPECT_EQ(s->bytes(), stream.size());
        EXPECT_EQ(s->crc(), mp3TagCrc(stream.constData(), stream.size()));
        EXPECT_EQ(s->firstHeader(), QByteArray::fromHex("fff340c4"));
    }
    // Cut short, or something else in between: not a whole stream.
    Mp3FrameScanner cut, foreign;
    cut.feed(stream.constData(), stream.size() - 1);
    EXPECT_FALSE(cut.ok());
    const QByteArray mixed = stream.left(104) + QByteArray(10, 'z') + stream.mid(104);
    foreign.feed(mixed.constData(), mixed.size());
    EXPECT_FALSE(foreign.ok());
}

TEST(Mp3InfoTag, AWholeFileGetsItsFrameInFrontOrKeepsTheOldFileOnAFullDisk)
{
    // 118 frames of the engine's stream (16 with the padding byte): exactly three 4 KiB pages,
    // so that the frame in front needs room the full disk does not have.
    QByteArray stream;
    for (int i = 0; i < 118; ++i) {
        QByteArray frame = QByteArray::fromHex(i < 16 ? "fff342c4" : "fff340c4");
        frame.resize(Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(frame.constData()))->frameBytes, char(i));
        stream += frame;
    }
    ASSERT_EQ(stream.size(), 3 * 4096);
    const qint64 samples = 118 * 576 - 576 - 1000; // 1,000 samples of padding
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        FullDisk disk;
        const QString path = disk.file(QStringLiteral("out.mp3"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("the old file") == 12);
        }
        AtomicFile file(path);
        ASSERT_TRUE(file.open() && file.write(stream));
        if (full)
            disk.fill();
        const bool added = addMp3InfoFrame(file, samples, 576);
        const bool committed = added && file.commit();
        disk.release();
        EXPECT_EQ(committed, !full);
        const QByteArray now = fileBytes(path);
        if (full) {
            EXPECT_EQ(now, QByteArray("the old file"));
            continue;
        }
        const int infoBytes = mp3InfoFrameBytes(stream.left(4));
        ASSERT_EQ(now.size(), infoBytes + stream.size());
        EXPECT_EQ(now.mid(infoBytes), stream) << "the frames moved whole";
        const std::optional<Mp3InfoTag> tag = readMp3InfoTag(now);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->frames, 118);
        EXPECT_EQ(tag->padding, 1000);
        EXPECT_EQ(tag->musicCrc, mp3TagCrc(stream.constData(), stream.size()));
    }
}
