#pragma once
// An editor over a QString for the reading engine: byte offsets through ByteOffsetIndex (so a
// 20 MB text stays cheap), display lines split at '\n'. Records what the reading does to it and
// counts calls made off the thread that created it.

#include "core/ByteOffsetIndex.h"
#include "reading/ReadingEditor.h"

#include <QList>
#include <QString>

#include <atomic>
#include <vector>

class QThread;

namespace velmora::test {

class FakeEditor final : public ReadingEditor {
public:
    explicit FakeEditor(const QString &text = {});

    // The test's own actions, as a user's; positions in bytes.
    void setText(const QString &text); // caret to 0
    QString text() const { return m_text; }
    void insertText(qint64 byteOffset, const QString &text); // a caret behind it moves with the text
    void removeText(qint64 byteOffset, qint64 byteLength);
    void select(qint64 start, qint64 length);
    // Off: nothing is recorded (for long runs).
    void setRecording(bool on) { m_recording = on; }

    qint64 textLength() const override;
    QString textWindow(qint64 offset, qint64 maxBytes) const override;
    bool isBlank() const override;
    qint64 selectionStart() const override;
    qint64 selectionLength() const override;
    QString selectedText() const override;
    void setCaretPosition(qint64 offset) override;
    void setSelectionLength(qint64 length) override;
    void clearChunkHighlight() override;
    int lineFromPosition(qint64 offset) const override;
    int lineCount() const override;
    void scrollLineDown() override;
    void setFocus() override;
    QString lineText(int line, qint64 maxBytes) const override;

    struct Selection {
        qint64 start = 0;
        qint64 length = 0;
        bool operator==(const Selection &) const = default;
    };
    QList<Selection> highlights; // every setSelectionLength, with the caret it started at
    QList<qint64> caretMoves;    // every setCaretPosition, as clamped
    int highlightClears = 0; // clearChunkHighlight, which highlights does not list
    int scrolls = 0;
    int focusCalls = 0;
    int offThreadCalls() const { return m_offThread.load(); }

private:
    void touch() const;
    void textChanged(qsizetype at, qsizetype removed, qsizetype added);
    qsizetype indexOfByte(qint64 bytes) const;
    qint64 byteOfIndex(qsizetype index) const;

    QString m_text;
    mutable ByteOffsetIndex m_index;
    std::vector<qsizetype> m_newlines; // indexes of the '\n' characters
    qsizetype m_selStart = 0;          // in characters
    qsizetype m_selEnd = 0;
    bool m_recording = true;
    QThread *m_owner;
    mutable std::atomic<int> m_offThread{0};
};

} // namespace velmora::test
