#include "reading/engine/ChunkCut.h"

#include "core/GbkText.h"

namespace velmora {

QStringView readWindowOf(QStringView text, qsizetype from, qint64 maxBytes)
{
    if (from < 0 || from >= text.size())
        return {};
    // A character takes at most 4 bytes and at least one unit, so maxBytes units always suffice.
    const QStringView rest = text.mid(from, std::min<qsizetype>(text.size() - from, maxBytes));
    return rest.first(GbkText::unitsWithinBytes(rest, maxBytes));
}

namespace {

bool isDigitAt(QStringView text, qsizetype i)
{
    if (i < 0 || i >= text.size())
        return false;
    const char16_t c = text.at(i).unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19');
}

// A mark that separates the digits of one number (1,234 and 3.5 and 10:30 and 10：30) is not the
// end of a clause: cutting there would have the number read as two.
bool separatesDigits(QStringView window, qsizetype i)
{
    const char16_t c = window.at(i).unicode();
    const bool numberMark = c == u',' || c == u'.' || c == u':' || c == u'\uFF1A';
    return numberMark && isDigitAt(window, i - 1) && isDigitAt(window, i + 1);
}

} // namespace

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
            if (const auto pause = pauses.pauseOf(c); pause && !separatesDigits(window, i)) {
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
