/*
 * Reads and builds the frame that tells a player how long an MP3 is and how much of its ends to
 * drop. Header parsing underlies it all: the scanner steps from header to header with it, and the
 * tag's size and place follow from the header's fields. Sizing, building and reading share one
 * layout, so a change to it must be made in all three. To tag a finished file, one pass scans the
 * frames for count, checksum and first header, then the tag is computed from these, the data is
 * moved up and the tag goes into the room at the front.
 */
#include "audio/encoder/Mp3InfoTag.h"

#include "core/AtomicFile.h"

#include <QFile>

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Indexed by the header's four-bit bitrate field. The zeros at both ends stand for values parse()
// refuses, so a parsed header has a bitrate above zero.
constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// The lower versions derive from these: 44100 becomes 22050 for MPEG-2 and 11025 for MPEG-2.5.
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};

// "Info" and its four fields (flags, frames, bytes, table of contents, quality), then the
// encoder's extension of 36 bytes, the last two of which are its CRC.
constexpr int kInfoBytes = 4 + 4 + 4 + 4 + 100 + 4;
constexpr int kExtensionBytes = 36;
constexpr int kMaxDelayOrPadding = 0xFFF;
// What the extension names as its writer: the pieces are that encoder's frames, and some players
// read delay and padding only from a tag that encoder wrote.
constexpr char kEncoder[] = "LAME3.100";

const quint16 *crcTable()
{
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid. 0xA001 is 0x8005 with its bits reversed, which is why the shifts go right; entry 1
    // comes out as 0xC0C1.
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
            t[size_t(i)] = c;
        }
        return t;
    }();
    return table.data();
}

// The division rounds down and leaves out the header's padding byte, which parse() adds: 48 kbps
// at 22050 Hz gives 156 of 156.7.
int frameBytesFor(bool mpeg1, int kbps, int rate) { return (mpeg1 ? 144000 : 72000) * kbps / rate; }

} // namespace

// Reads four bytes without a length check, so the caller must have them. Example: FF F3 62 C0 is
// MPEG-2 layer III, 48 kbps, 22050 Hz, mono, with the padding bit set, so 156 + 1 = 157 bytes.
std::optional<Mp3FrameHeader> Mp3FrameHeader::parse(const uchar *b)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (b[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b[1] >> 1) & 3;   // 1: layer III
    const int bitrate = b[2] >> 4, rate = (b[2] >> 2) & 3;
    // Version 1 and rate 3 are reserved, and rate 3 would index past the rate table. Bitrates 0
    // and 15 give no frame length, so the scanner could not find the next header.
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3)
        return std::nullopt;
    Mp3FrameHeader h;
    h.mpeg1 = version == 3;
    h.sampleRate = kRatesMpeg1[rate] / (h.mpeg1 ? 1 : version == 2 ? 2 : 4);
    h.bitrateKbps = (h.mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrate];
    h.samplesPerFrame = h.mpeg1 ? 1152 : 576;
    h.mono = (b[3] >> 6) == 3;
    h.sideInfoBytes = h.mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    h.frameBytes = frameBytesFor(h.mpeg1, h.bitrateKbps, h.sampleRate) + ((b[2] >> 1) & 1);
    return h;
}

quint16 mp3TagCrc(const char *data, qint64 size, quint16 crc)
{
    const quint16 *table = crcTable();
    for (qint64 i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ table[(crc ^ uchar(data[i])) & 0xFF]);
    return crc;
}

void Mp3FrameScanner::feed(const char *data, qint64 size)
{
    if (m_broken)
        return;
    // Taken over the whole block before the frames are walked; passing the previous result in
    // makes the checksum independent of how the stream is cut into blocks.
    m_crc = mp3TagCrc(data, size, m_crc);
    while (size > 0) {
        if (m_skip > 0) {
            const qint64 take = std::min(m_skip, size);
            m_skip -= take;
            data += take;
            size -= take;
            continue;
        }
        // Collected byte by byte, because a header may be split between two calls.
        m_header[m_headerHeld++] = uchar(*data++);
        --size;
        if (m_headerHeld < 4)
            continue;
        m_headerHeld = 0;
        const std::optional<Mp3FrameHeader> h = Mp3FrameHeader::parse(m_header);
        if (!h) {
            m_broken = true;
            return;
        }
        if (m_first.isEmpty())
            m_first = QByteArray(reinterpret_cast<const char *>(m_header), 4);
        ++m_frames;
        m_bytes += h->frameBytes;
        // The shortest frame the tables allow is 24 bytes, so this stays positive. The frame is
        // already counted here; ok() turns true again only when its last byte has come.
        m_skip = h->frameBytes - 4;
    }
}

int mp3InfoFrameBytes(const QByteArray &streamHeader)
{
    if (streamHeader.size() < 4)
        return 0;
    const std::optional<Mp3FrameHeader> h = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(streamHeader.constData()));
    if (!h)
        return 0;
    // For mono MPEG-2 this is 4 + 9 + 120 + 36 = 169. A 32 kbps stream at 22050 Hz has frames of
    // 104 bytes, so the loop below goes up to 56 kbps and 182 bytes.
    const int needed = 4 + h->sideInfoBytes + kInfoBytes + kExtensionBytes;
    const int own = frameBytesFor(h->mpeg1, h->bitrateKbps, h->sampleRate);
    if (own >= needed)
        return own;
    for (const int kbps : h->mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2) {
        if (kbps > 0 && frameBytesFor(h->mpeg1, kbps, h->sampleRate) >= needed)
            return frameBytesFor(h->mpeg1, kbps, h->sampleRate);
    }
    return 0;
}

QByteArray mp3InfoFrame(const QByteArray &streamHeader, const Mp3InfoTag &tag)
{
    const int size = mp3InfoFrameBytes(streamHeader);
    if (size == 0 || tag.delay < 0 || tag.delay > kMaxDelayOrPadding || tag.padding < 0
        || tag.padding > kMaxDelayOrPadding)
        return {};
    const std::optional<Mp3FrameHeader> h = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(streamHeader.constData()));
    const int *bitrates = h->mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2;
    int index = 1;
    // Ends because size was computed from an entry of this same table; entry 0 is no bitrate,
    // hence the start at 1.
    while (frameBytesFor(h->mpeg1, bitrates[index], h->sampleRate) != size)
        ++index;

    // Whatever is not set below stays zero, including the side information, so the frame decodes
    // to silence.
    QByteArray frame(size, '\0');
    char *f = frame.data();
    std::memcpy(f, streamHeader.constData(), 4);
    // With this bit clear, two checksum bytes would follow the header and shift everything after
    // them.
    f[1] = char(f[1] | 0x01);                                // no CRC of its own
    // Keeps only the sample rate bits of the stream's header. The padding bit must go, since size
    // does not count that byte.
    f[2] = char((index << 4) | (uchar(f[2]) & 0x0C));        // its bitrate, no padding byte
    char *at = f + 4 + h->sideInfoBytes;
    std::memcpy(at, "Info", 4);
    qToBigEndian<quint32>(0x0F, at + 4); // frames, bytes, table of contents, quality
    qToBigEndian<quint32>(quint32(tag.frames), at + 8);
    qToBigEndian<quint32>(quint32(tag.bytes), at + 12);
    std::memcpy(at + 16, tag.toc.data(), 100);
    qToBigEndian<quint32>(0, at + 116); // quality: not known of the pieces

    char *x = at + kInfoBytes;
    std::memcpy(x, kEncoder, 9);
    x[9] = 0x01;                                          // revision 0, constant bitrate
    x[20] = char(std::min(h->bitrateKbps, 255));          // the stream's bitrate
    // Two 12-bit numbers in three bytes: delay 1105 (0x451) and padding 1000 (0x3E8) become 45 13
    // E8.
    x[21] = char(tag.delay >> 4);
    x[22] = char(((tag.delay & 0x0F) << 4) | (tag.padding >> 8));
    x[23] = char(tag.padding & 0xFF);
    qToBigEndian<quint32>(quint32(tag.bytes), x + 28);    // the music's length, this frame counted
    qToBigEndian<quint16>(tag.musicCrc, x + 32);
    // Must come last, as it covers every byte of the frame before itself.
    qToBigEndian<quint16>(mp3TagCrc(f, (x + 34) - f), x + 34);
    return frame;
}

std::optional<Mp3InfoTag> readMp3InfoTag(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const std::optional<Mp3FrameHeader> h = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(bytes.constData()));
    if (!h)
        return std::nullopt;
    const qsizetype start = 4 + h->sideInfoBytes;
    if (bytes.size() < start + kInfoBytes + kExtensionBytes)
        return std::nullopt;
    const char *at = bytes.constData() + start;
    if (std::memcmp(at, "Info", 4) != 0 && std::memcmp(at, "Xing", 4) != 0)
        return std::nullopt;
    if (qFromBigEndian<quint32>(at + 4) != 0x0F)
        return std::nullopt; // only the full form, which is the one written here
    Mp3InfoTag tag;
    tag.frames = qFromBigEndian<quint32>(at + 8);
    tag.bytes = qFromBigEndian<quint32>(at + 12);
    std::memcpy(tag.toc.data(), at + 16, 100);
    const char *x = at + kInfoBytes;
    if (qFromBigEndian<quint16>(x + 34) != mp3TagCrc(bytes.constData(), (x + 34) - bytes.constData()))
        return std::nullopt;
    // The casts to uchar matter where char is signed: a byte of 0x80 or more would otherwise
    // spread its sign bits over the result.
    tag.delay = (uchar(x[21]) << 4) | (uchar(x[22]) >> 4);
    tag.padding = ((uchar(x[22]) & 0x0F) << 8) | uchar(x[23]);
    tag.musicCrc = qFromBigEndian<quint16>(x + 32);
    return tag;
}

std::array<quint8, 100> mp3Toc(const std::vector<std::pair<qint64, qint64>> &pieceStarts, qint64 frames, qint64 bytes)
{
    std::array<quint8, 100> toc{};
    if (pieceStarts.empty() || frames <= 0 || bytes <= 0)
        return toc;
    size_t piece = 0;
    for (int i = 0; i < 100; ++i) {
        const double frame = double(frames) * i / 100;
        // The piece index only moves forward, so pieceStarts must be in ascending order. A loop,
        // not a single step, because several short pieces can lie within one percent.
        while (piece + 1 < pieceStarts.size() && double(pieceStarts[piece + 1].first) <= frame)
            ++piece;
        const auto [f0, b0] = pieceStarts[piece];
        const auto [f1, b1] = piece + 1 < pieceStarts.size() ? pieceStarts[piece + 1] : std::pair{frames, bytes};
        // The check on f1 avoids dividing by zero for a piece without frames. With one piece from
        // byte 182, 1000 frames and 104182 bytes, i = 50 gives offset 52182 and entry 128.
        const double offset = f1 > f0 ? double(b0) + (frame - double(f0)) / double(f1 - f0) * double(b1 - b0) : double(b0);
        toc[size_t(i)] = quint8(std::clamp(int(offset / double(bytes) * 256), 0, 255));
    }
    return toc;
}

// Once the move has begun, a false return can leave the new file with some blocks moved and others
// not, so it must not be committed then.
bool addMp3InfoFrame(AtomicFile &file, qint64 samples, int delay)
{
    constexpr qint64 kBlock = 1 << 20;
    QFile in(file.temporaryPath());
    if (!in.open(QIODevice::ReadOnly))
        return true; // nothing there to add to; committing tells
    const qint64 size = in.size();
    Mp3FrameScanner frames;
    QByteArray first;
    for (qint64 at = 0; at < size;) {
        const QByteArray block = in.read(std::min(kBlock, size - at));
        if (block.isEmpty())
            return true;
        if (first.isEmpty())
            first = block.left(1024);
        frames.feed(block.constData(), block.size());
        at += block.size();
    }
    if (!frames.ok() || frames.frames() == 0 || readMp3InfoTag(first))
        return true;
    const std::optional<Mp3FrameHeader> h = Mp3FrameHeader::parse(reinterpret_cast<const uchar *>(frames.firstHeader().constData()));
    // What the frames hold beyond delay and sound: 1000 frames of 576 samples with delay 576 and
    // 574000 samples leave 1424.
    const qint64 padding = frames.frames() * h->samplesPerFrame - delay - samples;
    const int infoBytes = mp3InfoFrameBytes(frames.firstHeader());
    // The decoder's own delay must still lie within the frames.
    if (infoBytes == 0 || padding < 529 || padding > 0xFFF)
        return true;
    Mp3InfoTag tag;
    tag.frames = frames.frames();
    tag.bytes = infoBytes + size;
    // The whole file counts as one piece that begins right after the information frame.
    tag.toc = mp3Toc({{0, infoBytes}}, tag.frames, tag.bytes);
    tag.delay = delay;
    tag.padding = int(padding);
    tag.musicCrc = frames.crc();
    const QByteArray info = mp3InfoFrame(frames.firstHeader(), tag);
    // The frames move up by the information frame's size, the last block first, so that nothing is
    // overwritten before it has been moved.
    for (qint64 end = size; end > 0;) {
        const qint64 start = std::max<qint64>(0, end - kBlock);
        if (!in.seek(start))
            return false;
        const QByteArray block = in.read(end - start);
        // A short read also counts as failure, since going on would leave a hole in the moved
        // data.
        if (block.size() != end - start || !file.writeAt(start + infoBytes, block.constData(), block.size()))
            return false;
        end = start;
    }
    // Written only now, because until the first block has moved these bytes still hold the first
    // frames.
    return file.writeAt(0, info.constData(), info.size());
}

} // namespace velmora
