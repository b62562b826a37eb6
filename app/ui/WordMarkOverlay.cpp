#include "app/ui/WordMarkOverlay.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace velmora {

WordMarkOverlay::WordMarkOverlay(QPlainTextEdit *editor)
    : QWidget(editor->viewport())
    , m_editor(editor)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(editor->viewport()->rect());
    editor->viewport()->installEventFilter(this);
    // Scrolling moves the text under the layer.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] {
        if (m_length > 0)
            update();
    });
    hide();
}

bool WordMarkOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_editor->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

void WordMarkOverlay::setMark(int position, int length)
{
    length = std::max(length, 0);
    if (position == m_position && length == m_length)
        return;
    m_position = position;
    m_length = length;
    setVisible(length > 0);
    if (length > 0)
        raise();
    update();
    if (m_announce && length > 0) {
        QTextCursor word(m_editor->document());
        word.setPosition(position);
        word.setPosition(position + length, QTextCursor::KeepAnchor);
        setAccessibleName(word.selectedText());
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void WordMarkOverlay::setAnnounce(bool on)
{
    m_announce = on;
    if (!on)
        setAccessibleName(QString());
}

QList<QRect> WordMarkOverlay::markRects() const
{
    QList<QRect> rects;
    if (m_length <= 0)
        return rects;
    QTextDocument *document = m_editor->document();
    const int end = std::min(m_position + m_length, document->characterCount() - 1);
    QTextCursor cursor(document);
    // One rectangle per display line: a word that wraps is framed on both lines.
    int lineStart = m_position;
    while (lineStart < end) {
        cursor.setPosition(lineStart);
        const QRect first = m_editor->cursorRect(cursor);
        int lineEnd = lineStart + 1;
        QRect last = first;
        for (; lineEnd <= end; ++lineEnd) {
            cursor.setPosition(lineEnd);
            const QRect r = m_editor->cursorRect(cursor);
            if (r.top() != first.top()) {
                // Past the line's end: the line's last character ends where its own rectangle does.
                cursor.setPosition(lineEnd - 1);
                cursor.movePosition(QTextCursor::EndOfLine);
                last = m_editor->cursorRect(cursor);
                break;
            }
            last = r;
        }
        rects.append(QRect(QPoint(first.left(), first.top()), QPoint(std::max(last.left(), first.left() + 2), first.bottom())));
        lineStart = std::min(lineEnd, end);
        if (lineEnd > end)
            break;
    }
    return rects;
}

QColor WordMarkOverlay::markColour() const
{
    const QTextCursor selection = m_editor->textCursor();
    const bool inside = selection.hasSelection() && m_position >= selection.selectionStart()
        && m_position + m_length <= selection.selectionEnd();
    const QPalette &p = m_editor->palette();
    return inside ? p.color(QPalette::HighlightedText) : p.color(QPalette::Text);
}

void WordMarkOverlay::paintEvent(QPaintEvent *)
{
    if (m_length <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = markColour();
    QColor fill = colour;
    fill.setAlpha(48);
    for (const QRect &r : markRects()) {
        const QRectF frame = QRectF(r).adjusted(-1.5, 0.5, 1.5, 1.5);
        painter.setPen(QPen(colour, 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 3, 3);
        painter.fillRect(QRectF(frame.left() + 1, frame.bottom() - 2.5, frame.width() - 2, 2.5), colour);
    }
}

} // namespace velmora
