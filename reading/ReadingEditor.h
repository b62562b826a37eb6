#pragma once
// What the reading thread asks of the editor. Every position and length counts bytes of the
// program's 8-bit encoding (core/GbkText.h): a Chinese character takes two, a line break the
// two bytes CR LF. The reading thread never calls these directly: it asks the user-interface thread
// to (UiThreadInvoker), so implementations need not be thread-safe.

#include <QString>

#include <algorithm>

namespace velmora {

class ReadingEditor {
public:
    virtual ~ReadingEditor() = default;

    virtual qint64 textLength() const = 0; // bytes of the whole text
    // The characters that follow byte offset `offset` and fit into maxBytes bytes without
    // splitting a character (fewer at the end of the text). Cost grows with maxBytes, not with
    // the length of the text.
    virtual QString textWindow(qint64 offset, qint64 maxBytes) const = 0;
    // True when the text is empty or holds only blanks and control characters.
    virtual bool isBlank() const = 0;

    virtual qint64 selectionStart() const = 0;  // the caret position
    virtual qint64 selectionLength() const = 0;
    virtual QString selectedText() const = 0;
    // Moves the caret (clamped to the text), which also clears the selection.
    virtual void setCaretPosition(qint64 offset) = 0;
    // Selects from the caret over length bytes.
    virtual void setSelectionLength(qint64 length) = 0;

    // The reading's mark of the chunk it speaks, kept in this one place: the chunk is selected from
    // the caret (which the reading then moves past it). An editor may mark it in its own way.
    virtual void highlightChunk(qint64 length) { setSelectionLength(length); }
    // Takes the mark away after a stop, the caret staying at the chunk's start, so that the next
    // key typed replaces nothing the user did not select.
    virtual void clearChunkHighlight() { setSelectionLength(0); }

    // The display line (0-based) on which the byte at offset lies; and the number of display
    // lines, a final empty line after a closing line break not counted.
    virtual int lineFromPosition(qint64 offset) const = 0;
    virtual int lineCount() const = 0;
    virtual void scrollLineDown() = 0;
    virtual void setFocus() = 0;

    // The text of display line `line` without its line break, at most maxBytes bytes of it; empty
    // when there is no such line. This default finds the line's ends by bisection over
    // lineFromPosition; an editor that knows its lines may answer directly.
    virtual QString lineText(int line, qint64 maxBytes) const
    {
        if (line < 0 || line >= lineCount())
            return {};
        const auto firstOffsetOnLine = [this](int target) {
            qint64 lo = 0, hi = textLength();
            while (lo < hi) {
                const qint64 mid = lo + (hi - lo) / 2;
                if (lineFromPosition(mid) >= target)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        const qint64 start = firstOffsetOnLine(line);
        const qint64 end = firstOffsetOnLine(line + 1);
        QString text = textWindow(start, std::min(end - start, maxBytes));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }
};

} // namespace velmora
