/*
 * The text and the selection are kept in characters, while callers speak in bytes, so m_index
 * translates at the border in both directions. An edit changes m_text first and then calls
 * textChanged(), which brings the index, the newline list and the selection back in step with it.
 * Every public method defined here begins with touch(), which counts the calls from foreign
 * threads.
 */
#include "tests/doubles/FakeEditor.h"

#include "core/GbkText.h"

#include <QThread>

#include <algorithm>

namespace velmora::test {

// The index reads the text through this callback and holds no other link to it, so it must be told
// of each change to m_text.
FakeEditor::FakeEditor(const QString &text)
    : m_index([this](qsizetype from, qsizetype count) { return m_text.mid(from, count); })
    , m_owner(QThread::currentThread())
{
    setText(text);
}

void FakeEditor::touch() const
{
    if (QThread::currentThread() != m_owner)
        ++m_offThread;
}

qsizetype FakeEditor::indexOfByte(qint64 bytes) const { return m_index.indexOfByte(bytes); }
qint64 FakeEditor::byteOfIndex(qsizetype index) const { return m_index.byteOfIndex(index); }

void FakeEditor::setText(const QString &text)
{
    touch();
    m_text = text;
    m_index.reset(m_text.size());
    m_newlines.clear();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_text.at(i) == u'\n')
            m_newlines.push_back(i);
    }
    m_selStart = m_selEnd = 0;
}

// Call this after m_text has changed; at, removed and added are in characters. The newline list is
// rebuilt from the whole text, so an edit costs time in proportion to its length.
void FakeEditor::textChanged(qsizetype at, qsizetype removed, qsizetype added)
{
    m_index.contentsChanged(at, removed, added);
    m_newlines.clear();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_text.at(i) == u'\n')
            m_newlines.push_back(i);
    }
    // A position at or behind the end of the removed part moves by the difference, one inside it
    // falls back to its start. Removing 3 characters at 2 takes position 6 to 3 and position 4 to
    // 2, while 2 stays.
    const auto shift = [&](qsizetype &pos) {
        if (pos >= at + removed)
            pos += added - removed;
        else if (pos > at)
            pos = at;
    };
    shift(m_selStart);
    shift(m_selEnd);
}

void FakeEditor::insertText(qint64 byteOffset, const QString &text)
{
    touch();
    const qsizetype at = indexOfByte(byteOffset);
    m_text.insert(at, text);
    // A caret right at the insertion point stays in front of the typed text.
    const qsizetype start = m_selStart, end = m_selEnd;
    textChanged(at, 0, text.size());
    // With nothing removed, textChanged() pushes a position equal to at behind the new text.
    // Inserting 3 characters at 5 takes a caret from 5 to 8, and this puts it back to 5.
    if (start == at)
        m_selStart = start;
    if (end == at)
        m_selEnd = end;
}

void FakeEditor::removeText(qint64 byteOffset, qint64 byteLength)
{
    touch();
    const qsizetype at = indexOfByte(byteOffset);
    // Both ends are looked up before the text changes, while the index still describes the old
    // text.
    const qsizetype end = indexOfByte(byteOffset + byteLength);
    m_text.remove(at, end - at);
    textChanged(at, end - at, 0);
}

void FakeEditor::select(qint64 start, qint64 length)
{
    touch();
    m_selStart = indexOfByte(std::clamp<qint64>(start, 0, textLength()));
    // The length counts from the byte where the start came to lie after clamping. A negative
    // length gives an empty selection.
    m_selEnd = std::max(m_selStart, indexOfByte(byteOfIndex(m_selStart) + std::max<qint64>(0, length)));
}

qint64 FakeEditor::textLength() const
{
    touch();
    return m_index.totalBytes();
}

QString FakeEditor::textWindow(qint64 offset, qint64 maxBytes) const
{
    touch();
    const qsizetype from = indexOfByte(std::max<qint64>(0, offset));
    // The view is cut to maxBytes characters first, so that the byte count works on a piece the
    // size of the window and not on the rest of a large text.
    const QStringView rest = QStringView(m_text).mid(from, std::min<qsizetype>(m_text.size() - from, maxBytes));
    return rest.first(GbkText::unitsWithinBytes(rest, maxBytes)).toString();
}

bool FakeEditor::isBlank() const
{
    touch();
    return GbkText::isBlank(m_text);
}

qint64 FakeEditor::selectionStart() const
{
    touch();
    return byteOfIndex(m_selStart);
}

qint64 FakeEditor::selectionLength() const
{
    touch();
    return byteOfIndex(m_selEnd) - byteOfIndex(m_selStart);
}

QString FakeEditor::selectedText() const
{
    touch();
    return m_text.mid(m_selStart, m_selEnd - m_selStart);
}

void FakeEditor::setCaretPosition(qint64 offset)
{
    touch();
    m_selStart = m_selEnd = indexOfByte(std::clamp<qint64>(offset, 0, m_index.totalBytes()));
    if (m_recording)
        caretMoves.append(byteOfIndex(m_selStart));
}

void FakeEditor::setSelectionLength(qint64 length)
{
    touch();
    const qint64 start = byteOfIndex(m_selStart);
    m_selEnd = std::max(m_selStart, indexOfByte(start + std::max<qint64>(0, length)));
    // The length is worked back from m_selEnd, so the record shows what was really selected, not
    // what was asked for.
    if (m_recording)
        highlights.append({start, byteOfIndex(m_selEnd) - start});
}

void FakeEditor::clearChunkHighlight()
{
    touch();
    // The caret stays at the start of the chunk. The clear is counted even with recording off.
    m_selEnd = m_selStart;
    ++highlightClears;
}

int FakeEditor::lineFromPosition(qint64 offset) const
{
    touch();
    const qsizetype index = indexOfByte(std::max<qint64>(0, offset));
    return int(std::lower_bound(m_newlines.begin(), m_newlines.end(), index) - m_newlines.begin());
}

int FakeEditor::lineCount() const
{
    touch();
    if (m_text.isEmpty())
        return 0;
    const int lines = int(m_newlines.size()) + 1;
    // A final newline ends the last line and opens no new one: "ab\ncd" and "ab\ncd\n" both have 2
    // lines.
    return m_text.endsWith(u'\n') ? lines - 1 : lines;
}

void FakeEditor::scrollLineDown()
{
    touch();
    ++scrolls;
}

void FakeEditor::setFocus()
{
    touch();
    ++focusCalls;
}

QString FakeEditor::lineText(int line, qint64 maxBytes) const
{
    touch();
    // A line number equal to the newline count is allowed: it is the text behind the last newline,
    // which may be empty.
    if (line < 0 || line > int(m_newlines.size()))
        return {};
    const qsizetype start = line == 0 ? 0 : m_newlines[line - 1] + 1;
    const qsizetype end = line < int(m_newlines.size()) ? m_newlines[line] : m_text.size();
    const QStringView view = QStringView(m_text).mid(start, end - start);
    return view.first(GbkText::unitsWithinBytes(view, maxBytes)).toString();
}

} // namespace velmora::test
