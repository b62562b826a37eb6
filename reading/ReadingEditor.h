#pragma once
// What the reading thread asks of the editor. Every position and length counts bytes of the
// program's 8-bit encoding (app/core/GbkText.h): a Chinese character takes two, a line break the
// two bytes CR LF. The reading thread never calls these directly: it asks the user-interface thread
// to (UiThreadInvoker), so implementations need not be thread-safe.

#include <QString>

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

    // The display line (0-based) on which the byte at offset lies; and the number of display
    // lines, a final empty line after a closing line break not counted.
    virtual int lineFromPosition(qint64 offset) const = 0;
    virtual int lineCount() const = 0;
    virtual void scrollLineDown() = 0;
    virtual void setFocus() = 0;
};

} // namespace velmora
