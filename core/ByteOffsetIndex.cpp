/*
 * Turns UTF-16 positions into byte offsets and back by measuring only from the nearest known place
 * before the request. byteOfIndex and indexOfByte first lengthen the checkpoint list through
 * extendTo, then take a base from the checkpoints or the recent places, fetch the text from there
 * and measure it. Checkpoints are made lazily, so text beyond the furthest request may still be
 * unmeasured. contentsChanged must be called after the text has changed, because it fetches the
 * new text to repair the list.
 */
#include "core/ByteOffsetIndex.h"

#include "core/GbkText.h"

#include <algorithm>

namespace velmora {

ByteOffsetIndex::ByteOffsetIndex(Fetch fetch, qsizetype length)
    : m_fetch(std::move(fetch))
{
    // m_recent has no initializer and the lookups step back from an iterator, so both need the
    // state that reset sets up: unused slots marked -1 and {0, 0} as the first checkpoint.
    reset(length);
}

void ByteOffsetIndex::reset(qsizetype length)
{
    m_length = std::max<qsizetype>(0, length);
    m_points.assign(1, Checkpoint{0, 0});
    m_totalBytes = -1;
    for (Checkpoint &r : m_recent)
        r = {-1, 0};
}

void ByteOffsetIndex::remember(Checkpoint place)
{
    // An index already held takes no second slot; otherwise the oldest of the four entries is
    // overwritten in turn.
    for (const Checkpoint &r : m_recent) {
        if (r.index == place.index)
            return;
    }
    m_recent[m_nextRecent] = place;
    m_nextRecent = (m_nextRecent + 1) % kRecent;
}

ByteOffsetIndex::Checkpoint ByteOffsetIndex::baseForIndex(qsizetype index) const
{
    auto it = std::upper_bound(m_points.begin(), m_points.end(), index,
                               [](qsizetype i, const Checkpoint &p) { return i < p.index; });
    // upper_bound gives the first checkpoint past index, so the one before it is the last at or
    // below; {0, 0} makes the step back valid for index 0 and up.
    Checkpoint best = *(it - 1);
    for (const Checkpoint &r : m_recent) {
        if (r.index >= 0 && r.index <= index && r.index > best.index)
            best = r;
    }
    return best;
}

ByteOffsetIndex::Checkpoint ByteOffsetIndex::baseForByte(qint64 bytes) const
{
    auto it = std::upper_bound(m_points.begin(), m_points.end(), bytes,
                               [](qint64 b, const Checkpoint &p) { return b < p.bytes; });
    Checkpoint best = *(it - 1);
    for (const Checkpoint &r : m_recent) {
        if (r.index >= 0 && r.bytes <= bytes && r.index > best.index)
            best = r;
    }
    return best;
}

qint64 ByteOffsetIndex::measure(qsizetype from, qsizetype to)
{
    if (to <= from)
        return 0;
    return GbkText::bytesOf(m_fetch(from, to - from));
}

// Walks text that starts at checkpoint `start` and appends a checkpoint every kStep units (never
// between the halves of a surrogate pair). Returns the bytes of the whole text.
static qint64 walk(const QString &text, qsizetype startIndex, qint64 startBytes,
                   std::vector<std::pair<qsizetype, qint64>> &out)
{
    qint64 bytes = 0;
    qsizetype sinceLast = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // If unit 4096 is a low surrogate, the checkpoint slips to 4097; sinceLast goes on
        // counting until one is placed.
        if (sinceLast >= ByteOffsetIndex::kStep && !text.at(i).isLowSurrogate()) {
            out.emplace_back(startIndex + i, startBytes + bytes);
            sinceLast = 0;
        }
        bytes += GbkText::bytesOfUnit(text, i);
        ++sinceLast;
    }
    return bytes;
}

void ByteOffsetIndex::extendTo(qsizetype index)
{
    // For index 10000 in a text of 100000 units without surrogate pairs, one fetch of 32768 units
    // adds checkpoints at 4096, 8192 and on to 28672; the next test, 32768 < 10001, fails.
    while (m_points.back().index + kStep < std::min(index + 1, m_length)) {
        const Checkpoint last = m_points.back();
        const qsizetype count = std::min<qsizetype>(kStep * 8, m_length - last.index);
        const QString text = m_fetch(last.index, count);
        std::vector<std::pair<qsizetype, qint64>> found;
        const qint64 bytes = walk(text, last.index, last.bytes, found);
        for (const auto &[i, b] : found)
            m_points.push_back({i, b});
        if (last.index + count >= m_length)
            m_totalBytes = last.bytes + bytes;
        // A rest of 4097 units ending in a low surrogate also yields none; without the break the
        // same fetch would repeat forever.
        if (found.empty())
            break; // the rest is shorter than a step
    }
}

qint64 ByteOffsetIndex::totalBytes()
{
    if (m_totalBytes < 0)
        m_totalBytes = byteOfIndex(m_length);
    return m_totalBytes;
}

qint64 ByteOffsetIndex::byteOfIndex(qsizetype index)
{
    index = std::clamp<qsizetype>(index, 0, m_length);
    extendTo(index);
    const Checkpoint p = baseForIndex(index);
    if (index == p.index)
        return p.bytes;
    const QString text = m_fetch(p.index, index - p.index);
    const qint64 bytes = p.bytes + GbkText::bytesOf(text);
    // Only a character start can serve as a base (not the middle of a surrogate pair).
    if (!text.isEmpty() && !text.back().isHighSurrogate())
        remember({index, bytes});
    return bytes;
}

qsizetype ByteOffsetIndex::indexOfByte(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    // Make sure a checkpoint beyond the byte exists, or that the index reaches the end.
    while (m_points.back().bytes <= bytes && m_points.back().index + kStep < m_length) {
        const size_t before = m_points.size();
        extendTo(m_points.back().index + kStep * 8);
        if (m_points.size() == before)
            break;
    }
    const Checkpoint p = baseForByte(bytes);
    // Every character takes at least one byte, so the answer lies within that many units of the
    // base; one more keeps a surrogate pair at the edge whole.
    const qsizetype count = std::min<qsizetype>(m_length - p.index, qsizetype(bytes - p.bytes) + 1);
    const QString text = m_fetch(p.index, count);
    const qsizetype units = GbkText::indexOfByte(text, bytes - p.bytes);
    // Zero units means the base itself is the answer, and that place is already known.
    if (units > 0)
        remember({p.index + units, p.bytes + GbkText::bytesOf(QStringView(text).left(units))});
    return p.index + units;
}

void ByteOffsetIndex::contentsChanged(qsizetype position, qsizetype removed, qsizetype added)
{
    position = std::clamp<qsizetype>(position, 0, m_length);
    removed = std::clamp<qsizetype>(removed, 0, m_length - position);
    added = std::max<qsizetype>(0, added);
    const qsizetype delta = added - removed;
    m_length += delta;
    m_totalBytes = -1;
    for (Checkpoint &r : m_recent)
        r = {-1, 0};

    // a: the last checkpoint at or before the change; b: the first one at or after its old end.
    auto aIt = std::upper_bound(m_points.begin(), m_points.end(), position,
                                [](qsizetype i, const Checkpoint &p) { return i < p.index; }) - 1;
    auto bIt = std::lower_bound(aIt + 1, m_points.end(), position + removed,
                                [](const Checkpoint &p, qsizetype i) { return p.index < i; });
    // With no checkpoint behind the change, the list is cut after a, and later requests build the
    // rest again.
    if (bIt == m_points.end() || bIt->index + delta > m_length) {
        m_points.erase(aIt + 1, m_points.end());
        return;
    }
    const Checkpoint a = *aIt;
    const qsizetype bNewIndex = bIt->index + delta;
    const qint64 oldBytes = bIt->bytes - a.bytes;

    // Ten units inserted at 5000, between checkpoints 4096 and 8192: b moves to 8202, and walking
    // the 4106 units from a adds a new checkpoint at 8192.
    const QString span = m_fetch(a.index, bNewIndex - a.index);
    std::vector<std::pair<qsizetype, qint64>> found;
    const qint64 newBytes = walk(span, a.index, a.bytes, found);
    // Text behind b is unchanged, so each later checkpoint shifts by the same byte difference as
    // b.
    const qint64 byteDelta = newBytes - oldBytes;

    std::vector<Checkpoint> tail;
    tail.reserve(m_points.end() - bIt);
    for (auto it = bIt; it != m_points.end(); ++it)
        tail.push_back({it->index + delta, it->bytes + byteDelta});
    m_points.erase(aIt + 1, m_points.end());
    for (const auto &[i, b] : found)
        m_points.push_back({i, b});
    m_points.insert(m_points.end(), tail.begin(), tail.end());
}

} // namespace velmora
