#include "app/ui/EditorAdapter.h"

#include "core/GbkText.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace velmora {

namespace {

// The same characters QTextDocument::toPlainText() gives, so that the offsets counted here are the
// offsets of the text that is saved: block and line separators become '\n', a no-break space a
// blank.
void toPlainForm(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case 0x2029: // paragraph separator between blocks
        case 0x2028: // line separator
        case 0xFDD0: // frame start
        case 0xFDD1: // frame end
            c = u'\n';
            break;
        case 0x00A0:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

} // namespace

EditorAdapter::EditorAdapter(QPlainTextEdit *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_document(editor->document())
    , m_index([this](qsizetype from, qsizetype count) { return plainRange(from, count); }, 0)
{
    m_index.reset(documentLength());
    connect(m_document, &QTextDocument::contentsChange, this, &EditorAdapter::onContentsChange);
}

qsizetype EditorAdapter::documentLength() const
{
    // characterCount() includes the separator that closes the last block.
    return std::max(0, m_document->characterCount() - 1);
}

QString EditorAdapter::plainRange(qsizetype from, qsizetype count) const
{
    const qsizetype length = documentLength();
    from = std::clamp<qsizetype>(from, 0, length);
    count = std::clamp<qsizetype>(count, 0, length - from);
    if (count == 0)
        return {};
    QTextCursor cursor(m_document);
    cursor.setPosition(int(from));
    cursor.setPosition(int(from + count), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    toPlainForm(text);
    return text;
}

void EditorAdapter::onContentsChange(int position, int removed, int added)
{
    forgetShapesAround(position, removed, added);
    const qsizetype oldLength = m_index.length();
    const qsizetype newLength = documentLength();
    qsizetype rem = removed;
    qsizetype add = added;
    if (oldLength - rem + add != newLength) {
        // A change that reaches the end of the document is reported with the closing block
        // separator counted in both figures; take what the lengths prove instead.
        rem = std::clamp<qsizetype>(rem, 0, std::max<qsizetype>(0, oldLength - position));
        add = newLength - (oldLength - rem);
        if (position > newLength || add < 0) {
            m_index.reset(newLength);
            return;
        }
    }
    if (position == 0 && rem == oldLength)
        m_index.reset(newLength);
    else
        m_index.contentsChanged(position, rem, add);
}

qint64 EditorAdapter::byteOfPosition(int position) const { return m_index.byteOfIndex(position); }

int EditorAdapter::positionOfByte(qint64 offset) const { return int(m_index.indexOfByte(offset)); }

qint64 EditorAdapter::textLength() const { return m_index.totalBytes(); }

QString EditorAdapter::textWindow(qint64 offset, qint64 maxBytes) const
{
    if (maxBytes <= 0)
        return {};
    const qsizetype start = m_index.indexOfByte(offset);
    // Every character takes at least one byte, so maxBytes units always hold the window.
    QString text = plainRange(start, qsizetype(maxBytes));
    text.truncate(GbkText::unitsWithinBytes(text, maxBytes));
    return text;
}

bool EditorAdapter::isBlank() const
{
    constexpr qsizetype kSlice = 64 * 1024;
    const qsizetype length = documentLength();
    for (qsizetype from = 0; from < length; from += kSlice) {
        if (!GbkText::isBlank(plainRange(from, kSlice)))
            return false;
    }
    return true;
}

qint64 EditorAdapter::selectionStart() const
{
    return m_index.byteOfIndex(m_editor->textCursor().selectionStart());
}

qint64 EditorAdapter::selectionLength() const
{
    const QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection())
        return 0;
    return m_index.byteOfIndex(cursor.selectionEnd()) - m_index.byteOfIndex(cursor.selectionStart());
}

QString EditorAdapter::selectedText() const
{
    QString text = m_editor->textCursor().selectedText();
    toPlainForm(text);
    return text;
}

void EditorAdapter::setCaretPosition(qint64 offset)
{
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(m_index.indexOfByte(std::max<qint64>(0, offset))));
    m_editor->setTextCursor(cursor);
    keepShapesOf(cursor.block());
}

void EditorAdapter::setSelectionLength(qint64 length)
{
    QTextCursor cursor = m_editor->textCursor();
    const int start = cursor.selectionStart();
    const qint64 startByte = m_index.byteOfIndex(start);
    const int end = int(m_index.indexOfByte(startByte + std::max<qint64>(0, length)));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    keepShapesOf(cursor.block());
}

void EditorAdapter::keepShapesOf(const QTextBlock &block)
{
    if (!block.isValid() || block.position() == m_shapedStart)
        return;
    releaseShapes();
    if (QTextLayout *layout = block.layout()) {
        layout->setCacheEnabled(true);
        m_shapedStart = block.position();
        m_shapedLength = block.length();
    }
}

void EditorAdapter::releaseShapes()
{
    if (m_shapedStart < 0)
        return;
    const QTextBlock block = m_document->findBlock(m_shapedStart);
    m_shapedStart = -1;
    QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || !layout->cacheEnabled())
        return;
    layout->setCacheEnabled(false);
    // Laid out anew, the block gives its glyphs back now rather than at its next paint, which may
    // never come once the reading has moved on.
    if (layout->lineCount() > 0) {
        layout->clearLayout();
        ensureLaidOut(block.position());
    }
}

void EditorAdapter::forgetShapesAround(int position, int removed, int added)
{
    if (m_shapedStart < 0)
        return;
    if (position + removed < m_shapedStart) {
        m_shapedStart += added - removed; // the change lies wholly before the block
        return;
    }
    if (position > m_shapedStart + m_shapedLength)
        return;
    // The block was changed, merged or removed: what is left of it lies where the change is.
    m_shapedStart = -1;
    for (const int at : {position, position + added}) {
        const QTextBlock block = m_document->findBlock(at);
        if (block.isValid() && block.layout())
            block.layout()->setCacheEnabled(false);
    }
}

void EditorAdapter::ensureLaidOut(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (auto *layout = qobject_cast<QPlainTextDocumentLayout *>(m_document->documentLayout()))
        layout->ensureBlockLayout(block);
}

int EditorAdapter::lineFromPosition(qint64 offset) const
{
    const int position = int(m_index.indexOfByte(std::max<qint64>(0, offset)));
    ensureLaidOut(position);
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return std::max(0, lineCount() - 1);
    int inBlock = 0;
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        inBlock = line.isValid() ? line.lineNumber() : layout->lineCount() - 1;
    }
    return block.firstLineNumber() + inBlock;
}

int EditorAdapter::lineCount() const
{
    int lines = m_document->lineCount();
    const QTextBlock last = m_document->lastBlock();
    // An empty line after a closing line break is where the caret can go, not a line of text.
    if (m_document->blockCount() > 1 && last.length() <= 1)
        lines -= std::max(1, last.lineCount());
    return std::max(1, lines);
}

qint64 EditorAdapter::lineStartOffset(int line) const
{
    line = std::clamp(line, 0, std::max(0, m_document->lineCount() - 1));
    QTextBlock block = m_document->findBlockByLineNumber(line);
    if (!block.isValid())
        return textLength();
    ensureLaidOut(block.position());
    // Laying the block out may have changed its line count; look it up again.
    block = m_document->findBlockByLineNumber(line);
    int start = block.position();
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const int inBlock = std::clamp(line - block.firstLineNumber(), 0, layout->lineCount() - 1);
        start += layout->lineAt(inBlock).textStart();
    }
    return m_index.byteOfIndex(start);
}

qint64 EditorAdapter::lineLength(int line) const
{
    line = std::clamp(line, 0, std::max(0, m_document->lineCount() - 1));
    QTextBlock block = m_document->findBlockByLineNumber(line);
    if (!block.isValid())
        return 0;
    ensureLaidOut(block.position());
    block = m_document->findBlockByLineNumber(line);
    int from = block.position();
    int to = block.position() + block.length() - 1; // without the block separator
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const int inBlock = std::clamp(line - block.firstLineNumber(), 0, layout->lineCount() - 1);
        const QTextLine l = layout->lineAt(inBlock);
        from = block.position() + l.textStart();
        to = std::min(to, from + l.textLength());
    }
    return m_index.byteOfIndex(to) - m_index.byteOfIndex(from);
}

QString EditorAdapter::lineText(int line, qint64 maxBytes) const
{
    if (line < 0 || line >= lineCount())
        return {};
    return textWindow(lineStartOffset(line), std::min(lineLength(line), maxBytes));
}

void EditorAdapter::scrollLineDown()
{
    QScrollBar *bar = m_editor->verticalScrollBar();
    if (!bar)
        return;
    // A scroll while a part of the view waits to be painted (the new highlight) makes the window
    // repaint the whole view; painted first, the scroll moves the pixels and paints one new line.
    QCoreApplication::sendPostedEvents(m_editor->window(), QEvent::UpdateRequest);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void EditorAdapter::setFocus() { m_editor->setFocus(Qt::OtherFocusReason); }

QPlainTextEdit *EditorAdapter::widget() const { return m_editor; }

} // namespace velmora
