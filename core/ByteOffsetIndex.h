#pragma once
// Maps character positions of a large, changing text to byte offsets of its 8-bit encoding and
// back, without re-measuring the whole text for every request. It keeps checkpoints every few
// thousand characters; a change moves the checkpoints behind it and re-measures only the stretch
// around the change. The places of the last few requests are kept too, so that requests that
// follow one another closely (a reading walking through the text) measure only the distance
// between them.

#include <QString>

#include <functional>
#include <vector>

namespace velmora {

class ByteOffsetIndex {
public:
    // fetch(from, count): the characters [from, from + count) of the text as it is now.
    using Fetch = std::function<QString(qsizetype from, qsizetype count)>;

    explicit ByteOffsetIndex(Fetch fetch, qsizetype length = 0);

    // The whole text was replaced; length is its new length in UTF-16 units.
    void reset(qsizetype length);
    // After a change at position that removed `removed` units and added `added` units.
    void contentsChanged(qsizetype position, qsizetype removed, qsizetype added);

    qsizetype length() const { return m_length; }
    qint64 totalBytes();
    // Byte offset of the character at index (index clamped to [0, length]).
    qint64 byteOfIndex(qsizetype index);
    // Index of the character in which byte offset `bytes` falls (clamped); a byte inside a character
    // maps to that character's start.
    qsizetype indexOfByte(qint64 bytes);

    static constexpr qsizetype kStep = 4096;

private:
    struct Checkpoint {
        qsizetype index;
        qint64 bytes;
    };
    void extendTo(qsizetype index);   // make checkpoints exist up to index
    qint64 measure(qsizetype from, qsizetype to);
    // The known place (checkpoint or recent request) nearest before index / before byte `bytes`.
    Checkpoint baseForIndex(qsizetype index) const;
    Checkpoint baseForByte(qint64 bytes) const;
    void remember(Checkpoint place);

    Fetch m_fetch;
    qsizetype m_length = 0;
    std::vector<Checkpoint> m_points; // ascending; m_points[0] = {0, 0}; each at a character start
    qint64 m_totalBytes = -1;         // -1: unknown
    static constexpr int kRecent = 4;
    Checkpoint m_recent[kRecent];     // recent requests, each at a character start; index -1: unused
    int m_nextRecent = 0;
};

} // namespace velmora
