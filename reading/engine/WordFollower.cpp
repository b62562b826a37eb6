#include "reading/engine/WordFollower.h"

#include "core/GbkText.h"

#include <algorithm>

namespace velmora {

WordFollower::WordFollower(std::function<qint64()> playedFrames)
    : m_played(std::move(playedFrames))
{
}

void WordFollower::beginChunk(qint64 offset, const QString &source, ChunkMarks marks)
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_offset = offset;
    m_source = source;
    m_marks = std::move(marks);
    m_words.clear();
}

void WordFollower::endChunk() { clear(); }

void WordFollower::clear()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_words.clear();
}

void WordFollower::wordSent(const SpokenWord &word)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || word.intoFile)
        return;
    const TextSpan span = m_marks.mark({word.begin, word.end});
    if (span.isEmpty() || span.end > m_source.size())
        return;
    const QStringView source(m_source);
    const EditorMark mark{m_offset + GbkText::bytesOf(source.left(span.begin)),
                          GbkText::bytesOf(source.mid(span.begin, span.end - span.begin))};
    // A word the engine read in pieces is one mark, from its first piece on.
    if (!m_words.empty() && m_words.back().mark == mark)
        return;
    m_words.push_back({word.frame, mark});
}

std::optional<EditorMark> WordFollower::current() const
{
    std::unique_lock lock(m_mutex);
    if (!m_open || m_words.empty())
        return std::nullopt;
    lock.unlock();
    // Asked without the lock: the device's answer may take a moment, and the voice's thread
    // must not wait for it to hand over the next word.
    const qint64 played = m_played ? m_played() : -1;
    if (played < 0)
        return std::nullopt;
    lock.lock();
    if (!m_open)
        return std::nullopt;
    const auto heard = std::upper_bound(m_words.begin(), m_words.end(), played,
                                        [](qint64 p, const Word &w) { return p < w.frame; });
    if (heard == m_words.begin())
        return std::nullopt;
    return std::prev(heard)->mark;
}

} // namespace velmora
