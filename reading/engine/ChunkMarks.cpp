#include "reading/engine/ChunkMarks.h"

namespace velmora {

ChunkMarks::ChunkMarks(const QString &source, const QString &spoken,
                       const std::function<QString(const QString &)> &toTraditional, const readings::WordTable *table,
                       const readings::PronunciationList *user)
    : m_words(readings::wordSpans(source, table, user))
{
    // The conversion keeps every character in its place (see GB_CHT_CHS): aligning with the
    // converted chunk keeps a converted character its own instead of a stretch of rewritten ones.
    const QString base = toTraditional ? toTraditional(source) : source;
    const TextOrigin converted = base.size() == source.size() ? TextOrigin::identity(source.size())
                                                              : TextOrigin::aligned(source, base);
    m_origin = TextOrigin::aligned(base, spoken).through(converted);
}

TextSpan ChunkMarks::mark(TextSpan spoken) const
{
    const TextSpan from = m_origin.of(spoken.begin, spoken.end);
    if (from.isEmpty())
        return {};
    const readings::WordSpan words = readings::coveringWords(m_words, from.begin, from.end);
    return {words.begin, words.end};
}

} // namespace velmora
