#pragma once
// The information frame at the start of an MP3 that players read for its length and seeking and,
// for gapless playback, for the encoder's delay and padding: a frame without sound holding the
// "Info" header (frame count, byte count, a table of contents) and the encoder's extension (delay
// and padding of the whole stream in 12 bits each, CRCs), laid out as lame writes it. A file made
// of pieces needs one written for the whole; the scanner below collects what it holds while the
// pieces are copied.

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace velmora {

class AtomicFile;

// One MPEG audio layer III frame header.
struct Mp3FrameHeader {
    int sampleRate = 0;
    int bitrateKbps = 0;
    int samplesPerFrame = 0; // 1152 for MPEG-1, 576 for MPEG-2 and 2.5
    int sideInfoBytes = 0;
    int frameBytes = 0;
    bool mpeg1 = false;
    bool mono = false;

    // nullopt when the four bytes are not a layer III header.
    static std::optional<Mp3FrameHeader> parse(const uchar *bytes);
};

// CRC-16 (polynomial 0x8005, bits reflected) as the encoder's extension uses it.
quint16 mp3TagCrc(const char *data, qint64 size, quint16 crc = 0);

// Walks frame after frame through bytes given in any blocks: counts them, sums their bytes and the
// CRC of them all, and keeps the first header.
class Mp3FrameScanner {
public:
    void feed(const char *data, qint64 size);
    // False once something other than a whole frame was found (or the last frame is cut).
    bool ok() const { return !m_broken && m_headerHeld == 0 && m_skip == 0; }
    qint64 frames() const { return m_frames; }
    qint64 bytes() const { return m_bytes; }
    quint16 crc() const { return m_crc; }
    // The first frame's header bytes; empty before one was seen.
    const QByteArray &firstHeader() const { return m_first; }

private:
    qint64 m_frames = 0, m_bytes = 0;
    qint64 m_skip = 0; // bytes left of the frame in progress
    uchar m_header[4] = {};
    int m_headerHeld = 0;
    bool m_broken = false;
    quint16 m_crc = 0;
    QByteArray m_first;
};

struct Mp3InfoTag {
    qint64 frames = 0; // the sound's frames, the information frame not counted
    qint64 bytes = 0;  // the whole stream, the information frame counted
    std::array<quint8, 100> toc{}; // at i percent of the time, the byte at toc[i] / 256 of the bytes
    int delay = 0;     // samples before the sound starts (the decoder's own 529 not counted)
    int padding = 0;   // samples after it ends
    quint16 musicCrc = 0; // of the sound's frames
};

// The size of the information frame for a stream whose frames have this header: the stream's own
// bitrate when the tag fits in such a frame, else the smallest that holds it. 0: not a header.
int mp3InfoFrameBytes(const QByteArray &streamHeader);
// The information frame itself, mp3InfoFrameBytes(streamHeader) long; empty when streamHeader is
// not a header or delay or padding do not fit in 12 bits.
QByteArray mp3InfoFrame(const QByteArray &streamHeader, const Mp3InfoTag &tag);
// The tag of an information frame at the start of bytes, checked by its CRC; nullopt without one.
std::optional<Mp3InfoTag> readMp3InfoTag(const QByteArray &bytes);

// The table of contents of a stream from points along it: the frame count and byte offset (from
// the start of the information frame) where each piece begins, and the totals; linear in between.
std::array<quint8, 100> mp3Toc(const std::vector<std::pair<qint64, qint64>> &pieceStarts, qint64 frames,
                               qint64 bytes);

// Puts an information frame in front of the MP3 an encoder has written whole into file's new file,
// from `samples` samples with `delay` samples of its own before them, so that players that honour
// it play exactly the sound. A file that has one already, or holds anything but frames, or whose
// padding 12 bits cannot state, is left as it is. False when writing failed (file says why).
bool addMp3InfoFrame(AtomicFile &file, qint64 samples, int delay);

} // namespace velmora
