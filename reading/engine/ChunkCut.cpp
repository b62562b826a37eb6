#include "reading/engine/ChunkCut.h"

#include "app/core/GbkText.h"

namespace velmora {

QStringView readWindowOf(QStringView text, qsizetype from, qint64 maxBytes)
{
    if (from < 0 || from >= text.size())
        return {};
    // A character takes at most 4 bytes and at least one unit, so maxBytes units always suffice.
    const QStringView rest = text.mid(from, std::min<qsizetype>(text.size() - from, maxBytes));
    return rest.first(GbkText::unitsWithinBytes(rest, maxBytes));
}

Chunk cutChunk(QStringView window, const PauseTable &pauses)
{
    Chunk chunk;
    qsizetype end = window.size();
    if (!pauses.isEmpty()) {
        for (qsizetype i = 0; i < window.size(); ++i) {
            char32_t c = window.at(i).unicode();
            qsizetype next = i + 1;
            if (QChar::isHighSurrogate(c) && next < window.size() && window.at(next).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(window.at(i), window.at(next));
                ++next;
            }
            if (const auto pause = pauses.pauseOf(c)) {
                end = next;
                chunk.pauseAfterChunk = *pause;
                chunk.endsAtSymbol = true;
                break;
            }
            i = next - 1;
        }
    }
    chunk.text = window.first(end).toString();
    chunk.bytes = GbkText::bytesOf(chunk.text);
    return chunk;
}

} // namespace velmora
