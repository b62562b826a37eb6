#include "core/ByteOffsetIndex.h"

#include "core/GbkText.h"

#include <algorithm>

namespace velmora {

ByteOffsetIndex::ByteOffsetIndex(Fetch fetch, qsizetype length)
    : m_fetch(std::move(fetch))
{
    reset(length);
}

void ByteOffsetIndex::reset(qsizetype length)
{
    m_length = std::max<qsizetype>(0, length);
    m_points.assign(1, Checkpoint{0, 0});
    m_totalBytes = -1;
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
    auto it = std::upper_bound(m_points.begin(), m_points.end(), index,
                               [](qsizetype i, const Checkpoint &p) { return i < p.index; });
    const Checkpoint &p = *(it - 1);
    return p.bytes + measure(p.index, index);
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
    auto it = std::upper_bound(m_points.begin(), m_points.end(), bytes,
                               [](qint64 b, const Checkpoint &p) { return b < p.bytes; });
    const Checkpoint &p = *(it - 1);
    const qsizetype span = (it == m_points.end()) ? m_length - p.index : it->index - p.index;
    const QString text = m_fetch(p.index, span);
    return p.index + GbkText::indexOfByte(text, bytes - p.bytes);
}

void ByteOffsetIndex::contentsChanged(qsizetype position, qsizetype removed, qsizetype added)
{
    position = std::clamp<qsizetype>(position, 0, m_length);
    removed = std::clamp<qsizetype>(removed, 0, m_length - position);
    added = std::max<qsizetype>(0, added);
    const qsizetype delta = added - removed;
    m_length += delta;
    m_totalBytes = -1;

    // a: the last checkpoint at or before the change; b: the first one at or after its old end.
    auto aIt = std::upper_bound(m_points.begin(), m_points.end(), position,
                                [](qsizetype i, const Checkpoint &p) { return i < p.index; }) - 1;
    auto bIt = std::lower_bound(aIt + 1, m_points.end(), position + removed,
                                [](const Checkpoint &p, qsizetype i) { return p.index < i; });
    if (bIt == m_points.end() || bIt->index + delta > m_length) {
        m_points.erase(aIt + 1, m_points.end());
        return;
    }
    const Checkpoint a = *aIt;
    const qsizetype bNewIndex = bIt->index + delta;
    const qint64 oldBytes = bIt->bytes - a.bytes;

    const QString span = m_fetch(a.index, bNewIndex - a.index);
    std::vector<std::pair<qsizetype, qint64>> found;
    const qint64 newBytes = walk(span, a.index, a.bytes, found);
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
