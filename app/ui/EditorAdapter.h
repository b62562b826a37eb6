#pragma once
// The reading engine's view of the main editor: byte offsets (GB18030, a line break counting as
// CR LF) over a QPlainTextEdit. The offsets come from a checkpoint index that follows every change
// of the document, so a request near any place of a large text costs about the size of what it
// asks for, never the size of the text.

#include "core/ByteOffsetIndex.h"
#include "reading/ReadingEditor.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace velmora {

class EditorAdapter final : public QObject, public ReadingEditor {
    Q_OBJECT
public:
    // The editor must keep its document for the adapter's life.
    explicit EditorAdapter(QPlainTextEdit *editor, QObject *parent = nullptr);

    // The editor itself, for the widgets that work on it directly (find, markup, word marks); the
    // window's views do not carry it: this is its one way in.
    QPlainTextEdit *widget() const;

    qint64 textLength() const override;
    QString textWindow(qint64 offset, qint64 maxBytes) const override;
    bool isBlank() const override;

    qint64 selectionStart() const override;
    qint64 selectionLength() const override;
    QString selectedText() const override;
    void setCaretPosition(qint64 offset) override;
    void setSelectionLength(qint64 length) override;

    int lineFromPosition(qint64 offset) const override;
    int lineCount() const override;
    void scrollLineDown() override;
    void setFocus() override;
    // Straight from the line's layout, instead of searching for its ends.
    QString lineText(int line, qint64 maxBytes) const override;

    // Byte offset where display line `line` starts (clamped to the lines there are), and the bytes
    // of that line without its line break.
    qint64 lineStartOffset(int line) const;
    qint64 lineLength(int line) const;

    // Character position in the document <-> byte offset.
    qint64 byteOfPosition(int position) const;
    int positionOfByte(qint64 offset) const;

    // The characters [from, from + count) as the text's plain form has them ('\n' for a break).
    QString plainRange(qsizetype from, qsizetype count) const;

private:
    void onContentsChange(int position, int removed, int added);
    // The block of the highlight keeps its shaped glyphs, so that repainting it for every chunk
    // and placing the caret in it do not shape its text anew each time; one block at a time.
    void keepShapesOf(const QTextBlock &block);
    void releaseShapes();
    void forgetShapesAround(int position, int removed, int added);
    qsizetype documentLength() const;
    void ensureLaidOut(int position) const;

    QPointer<QPlainTextEdit> m_editor;
    QTextDocument *m_document;
    mutable ByteOffsetIndex m_index;
    int m_shapedStart = -1; // position of the block that keeps its glyphs; -1: none
    int m_shapedLength = 0;
};

} // namespace velmora
