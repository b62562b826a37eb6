// The reading engine's byte view of a real QPlainTextEdit.

#include "core/GbkText.h"
#include "app/ui/EditorAdapter.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Checks the adapter that shows a QPlainTextEdit to the reading engine as a run of GBK bytes,
// where a line break counts as two. The editor itself counts UTF-16 units, so nearly every test
// sets a text, calls the adapter with byte offsets and compares the result with the widget's
// cursor, layout or plain text. The later tests change the document in between, to show that
// offsets and the highlight keep up with edits. The fixture's editor and adapter are shared by the
// helpers and made anew for each test.
class EditorAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without wrapping a paragraph is one display line, so line numbers can be worked out from
        // the text alone. Tests about wrapping switch it on themselves.
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(600, 300);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    // The byte offset of character position `pos`, the slow and obvious way.
    qint64 bytesBefore(int pos) const { return GbkText::bytesOf(edit.toPlainText().left(pos)); }

    // Declared before the adapter, which is given its address: the editor is made first and
    // destroyed last.
    QPlainTextEdit edit;
    EditorAdapter adapter{&edit};
};

} // namespace

TEST_F(EditorAdapterTest, OffsetsCountGbkBytesAndLineBreaksAsTwo)
{
    edit.setPlainText(QStringLiteral("你好，world\n第二行\n"));
    // 你好， = 6, world = 5, break = 2, 第二行 = 6, break = 2
    EXPECT_EQ(adapter.textLength(), 21);

    struct Case {
        qint64 offset;
        qint64 maxBytes;
        const char *window;
    } cases[] = {
        {0, 4, "你好"},
        {0, 3, "你"},           // a character that would be cut in two stays out
        {0, 7, "你好，w"},
        {3, 4, "好，"},          // an offset inside a character starts at that character
        {11, 4, "\n第"},         // the break takes two bytes
        {13, 100, "第二行\n"},    // fewer at the end of the text
        {21, 10, ""},
        {50, 10, ""},
        {0, 0, ""},
    };
    // Offset 3 is the second byte of 好 (bytes 2 and 3), so the window moves back to 2 and its 4
    // bytes are counted from there, giving "好，". Offsets at or past the end, 21 and 50, give an
    // empty string.
    for (const Case &c : cases)
        EXPECT_EQ(adapter.textWindow(c.offset, c.maxBytes), QString::fromUtf8(c.window))
            << c.offset << "+" << c.maxBytes;
}

TEST_F(EditorAdapterTest, CaretAndSelectionInBytes)
{
    edit.setPlainText(QStringLiteral("甲乙\n丙丁abc"));
    // 甲 fills bytes 0 and 1, so byte 2 is character position 1.
    adapter.setCaretPosition(2);
    EXPECT_EQ(edit.textCursor().position(), 1);
    EXPECT_EQ(adapter.selectionStart(), 2);
    EXPECT_EQ(adapter.selectionLength(), 0);

    // From byte 2 the 8 bytes end at 10, which is character position 5, just before "abc".
    adapter.setSelectionLength(8); // 乙 \r\n 丙 丁
    EXPECT_EQ(adapter.selectionStart(), 2);
    EXPECT_EQ(adapter.selectionLength(), 8);
    EXPECT_EQ(adapter.selectedText(), QStringLiteral("乙\n丙丁"));
    EXPECT_EQ(edit.textCursor().selectionStart(), 1);
    EXPECT_EQ(edit.textCursor().selectionEnd(), 5);

    // Ending inside the two bytes of a line break or of a character stops before it.
    adapter.setSelectionLength(3);
    // 3 bytes from 2 end at 5, the middle of the break at 4 and 5, so the selection stops at 4.
    EXPECT_EQ(adapter.selectedText(), QStringLiteral("乙"));
    // 5 bytes end at 7, inside 丙, so the selection stops at 6, after the whole break.
    adapter.setSelectionLength(5);
    EXPECT_EQ(adapter.selectedText(), QStringLiteral("乙\n"));

    // Offsets outside the text are brought to its nearer end, and placing the caret drops the
    // selection.
    adapter.setCaretPosition(1000);
    EXPECT_EQ(adapter.selectionStart(), adapter.textLength());
    EXPECT_EQ(adapter.selectionLength(), 0);
    adapter.setCaretPosition(-5);
    EXPECT_EQ(adapter.selectionStart(), 0);

    // A selection made backwards by the user starts at its lower end.
    QTextCursor cursor(edit.document());
    // The anchor is at 5 and the caret at 3. Position 3 is byte 6, and the two characters up to
    // the anchor make 4 bytes.
    cursor.setPosition(5);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    EXPECT_EQ(adapter.selectionStart(), 6);
    EXPECT_EQ(adapter.selectionLength(), 4);
    EXPECT_EQ(adapter.selectedText(), QStringLiteral("丙丁"));
}

TEST_F(EditorAdapterTest, LinesAndLineCount)
{
    struct Case {
        const char *text;
        int lines;
    } cases[] = {
        {"", 1},
        {"a", 1},
        {"a\nb\nc", 3},
        {"a\nb\n", 2}, // the empty line after a closing break does not count
        {"a\n\n", 2},
        {"\n", 1},
    };
    // The empty text still has one line, and "\n" has one as well, since only the empty line after
    // its break is left out.
    for (const Case &c : cases) {
        edit.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(adapter.lineCount(), c.lines) << c.text;
    }

    edit.setPlainText(QStringLiteral("一二\nab\n三"));
    // bytes: 一二 0..3, break 4..5, ab 6..7, break 8..9, 三 10..11
    const std::pair<qint64, int> positions[] = {{0, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}, {9, 1}, {10, 2}, {12, 2}, {99, 2}};
    for (const auto &[offset, line] : positions)
        EXPECT_EQ(adapter.lineFromPosition(offset), line) << offset;
    EXPECT_EQ(adapter.lineStartOffset(0), 0);
    EXPECT_EQ(adapter.lineStartOffset(1), 6);
    EXPECT_EQ(adapter.lineStartOffset(2), 10);
    EXPECT_EQ(adapter.lineLength(0), 4);
    EXPECT_EQ(adapter.lineLength(1), 2);
    EXPECT_EQ(adapter.lineLength(2), 2);
}

TEST_F(EditorAdapterTest, WrappedParagraphsSpanSeveralDisplayLines)
{
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setPlainText(QString(300, QChar(u'字')) + QStringLiteral("\n尾"));
    const QTextBlock first = edit.document()->firstBlock();
    // Read from the layout because the number of display lines depends on the font.
    const int wrapped = first.layout()->lineCount();
    ASSERT_GT(wrapped, 1);
    EXPECT_EQ(adapter.lineCount(), wrapped + 1);

    const QTextLine second = first.layout()->lineAt(1);
    // textStart counts characters within the block. The block starts the document and 字 takes two
    // bytes, so doubling gives the byte offset.
    const qint64 secondStart = 2 * qint64(second.textStart());
    EXPECT_EQ(adapter.lineStartOffset(1), secondStart);
    EXPECT_EQ(adapter.lineFromPosition(secondStart), 1);
    EXPECT_EQ(adapter.lineFromPosition(secondStart - 2), 0);
    // A wrapped line ends without a break, so its length reaches exactly to the start of the next
    // one.
    EXPECT_EQ(adapter.lineLength(0), secondStart);
    EXPECT_EQ(adapter.lineFromPosition(adapter.textLength()), wrapped); // "尾"
}

TEST_F(EditorAdapterTest, LineTextAgreesWithTheSearchOverLines)
{
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setPlainText(QStringLiteral("第一行\n") + QString(200, QChar(u'字')) + QStringLiteral("\n\nabc\n"));
    const int lines = adapter.lineCount();
    // Unwrapped, this text has 4 lines: the first, the long one, the empty one and "abc". More
    // than 4 proves that the long paragraph was wrapped.
    ASSERT_GT(lines, 4);
    // Runs from -1 to one past the last line, so both versions must also agree on line numbers
    // that do not exist.
    for (int line = -1; line <= lines; ++line) {
        // The qualified call reaches the base class version, which serves as the reference for the
        // adapter's own. A limit of 3 bytes falls inside a two-byte character.
        for (qint64 max : {qint64(3), qint64(500)})
            EXPECT_EQ(adapter.lineText(line, max), adapter.ReadingEditor::lineText(line, max)) << line << " " << max;
    }
    EXPECT_EQ(adapter.lineText(0, 500), QStringLiteral("第一行"));
    // 第一 takes 4 bytes and the third character would need 6, so a limit of 5 stops after two.
    EXPECT_EQ(adapter.lineText(0, 5), QStringLiteral("第一"));
    EXPECT_EQ(adapter.lineText(lines - 1, 500), QStringLiteral("abc"));
}

TEST_F(EditorAdapterTest, ScrollLineDownMovesOneStep)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("行%1").arg(i);
    edit.setPlainText(lines.join(QLatin1Char('\n')));
    QScrollBar *bar = edit.verticalScrollBar();
    // With no room to scroll the bar would stay where it is and the step could not be seen.
    ASSERT_GT(bar->maximum(), 3);
    const int before = bar->value();
    adapter.scrollLineDown();
    EXPECT_EQ(bar->value(), before + bar->singleStep());
}

TEST_F(EditorAdapterTest, BlankTexts)
{
    // Blanks, tabs and breaks alone count as blank; a lone Chinese full stop is text.
    const std::pair<const char *, bool> cases[] = {{"", true}, {" \n\t ", true}, {"\n\n", true}, {"  a", false}, {"。", false}};
    for (const auto &[text, blank] : cases) {
        edit.setPlainText(QString::fromUtf8(text));
        EXPECT_EQ(adapter.isBlank(), blank) << text;
    }
}

TEST_F(EditorAdapterTest, OffsetsFollowEveryKindOfEdit)
{
    // Long enough for several checkpoints of the index.
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += (i % 7 == 0) ? QStringLiteral("第%1段。\n").arg(i) : QStringLiteral("abc字");
    edit.setPlainText(text);
    ASSERT_EQ(adapter.textLength(), GbkText::bytesOf(edit.toPlainText()));

    // The fixed seed repeats the same edits on each run, so the step number in a failure message
    // can be followed up.
    QRandomGenerator random(42);
    const QString inserts[] = {QStringLiteral("插入"), QStringLiteral("x"), QStringLiteral("\n"),
                               QStringLiteral("长一些的文字\n和换行"), QString(5000, QChar(u'字'))};
    for (int step = 0; step < 60; ++step) {
        // characterCount includes the document's closing paragraph mark, which is not part of the
        // text.
        const int length = edit.document()->characterCount() - 1;
        QTextCursor cursor(edit.document());
        const int at = int(random.bounded(length + 1));
        cursor.setPosition(at);
        switch (step % 4) {
        case 0: // insert
            cursor.insertText(inserts[random.bounded(int(std::size(inserts)))]);
            break;
        case 1: // remove a stretch
            // Kept within the text, because a cursor does not move to a position past the end.
            cursor.setPosition(std::min(length, at + int(random.bounded(9000))), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2: // replace a stretch
            cursor.setPosition(std::min(length, at + int(random.bounded(50))), QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("替换"));
            break;
        // These changes go through the widget's key handling and undo stack rather than through a
        // cursor of the test's own.
        case 3: // typing and undo, as a user would
            edit.setTextCursor(cursor);
            QTest::keyClicks(&edit, QStringLiteral("ab"));
            edit.undo();
            break;
        }
        // Read afresh after each edit and counted from the start, so the expected values do not
        // depend on the adapter's index.
        const QString now = edit.toPlainText();
        ASSERT_EQ(adapter.textLength(), GbkText::bytesOf(now)) << "step " << step;
        for (int probe = 0; probe < 5; ++probe) {
            const int pos = int(random.bounded(int(now.size()) + 1));
            // A position between the halves of a surrogate pair has no byte offset of its own and
            // could not be converted there and back.
            if (pos > 0 && now.at(pos - 1).isHighSurrogate())
                continue;
            const qint64 bytes = bytesBefore(pos);
            ASSERT_EQ(adapter.byteOfPosition(pos), bytes) << "step " << step << " pos " << pos;
            ASSERT_EQ(adapter.positionOfByte(bytes), pos) << "step " << step << " pos " << pos;
            // 40 characters are enough to work out the expected window, as each UTF-16 unit takes
            // at least one byte.
            ASSERT_EQ(adapter.textWindow(bytes, 40), now.mid(pos).left(GbkText::unitsWithinBytes(now.mid(pos, 40), 40)))
                << "step " << step;
        }
    }

    // The whole text replaced, then emptied.
    edit.setPlainText(QStringLiteral("新的文字"));
    // Four characters of two bytes each; anything left from the long text before would show here.
    EXPECT_EQ(adapter.textLength(), 8);
    edit.clear();
    EXPECT_EQ(adapter.textLength(), 0);
    EXPECT_EQ(adapter.textWindow(0, 10), QString());
}

TEST_F(EditorAdapterTest, CharactersOutsideGbkTakeFourBytes)
{
    // An emoji (a surrogate pair) and a no-break space, which is saved as a plain blank.
    edit.setPlainText(QStringLiteral("a\U0001F600b") + QChar(0x00A0) + QStringLiteral("c"));
    EXPECT_EQ(adapter.textLength(), 1 + 4 + 1 + 1 + 1);
    // The "a" and the emoji need 5 bytes together, so with 4 the emoji stays out whole.
    EXPECT_EQ(adapter.textWindow(0, 4), QStringLiteral("a"));
    EXPECT_EQ(adapter.textWindow(1, 5), QStringLiteral("\U0001F600b"));
    // Byte 6 follows a (1), the emoji (4) and b (1). The no-break space there comes back as an
    // ordinary blank.
    EXPECT_EQ(adapter.textWindow(6, 2), QStringLiteral(" c"));
}

// The highlight's block keeps its shaped glyphs while the reading is in it, and only that block:
// a reading through the whole text must not leave every block it passed holding its glyphs, also
// when the user edits, joins or removes the highlighted block meanwhile.
TEST_F(EditorAdapterTest, OnlyTheHighlightedBlockKeepsItsGlyphs)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("第%1行，读到这里。\n").arg(i);
    edit.setPlainText(text);
    // Counts the blocks whose layout has its glyph cache switched on, walking the whole document
    // so that one left behind anywhere is found.
    const auto blocksKeepingGlyphs = [&] {
        int n = 0;
        for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
            n += b.layout()->cacheEnabled() ? 1 : 0;
        return n;
    };
    const auto highlightLine = [&](int line) {
        const QTextBlock block = edit.document()->findBlockByNumber(line);
        // The caret goes two characters into the line, so the highlight starts inside the block
        // and not at its edge.
        adapter.setCaretPosition(adapter.byteOfPosition(block.position() + 2));
        adapter.setSelectionLength(4);
        // Lets pending events run before the selection is read and the caches are counted.
        QCoreApplication::processEvents();
        const QString rest = block.text().mid(2);
        EXPECT_EQ(edit.textCursor().selectedText(), rest.left(GbkText::unitsWithinBytes(rest, 4))) << "line " << line;
    };

    for (int line = 0; line < 120; ++line)
        highlightLine(line);
    // 120 lines were highlighted in turn, and only the last may still hold its glyphs.
    EXPECT_EQ(blocksKeepingGlyphs(), 1);

    struct Edit {
        const char *what;
        int from; // offset from the highlighted block's start
        int remove;
        QString insert;
    };
    // A line here is 12 characters with its break, so removing 60 from 20 before the start takes
    // the highlighted block and whole lines on both sides. Removing 1 from -1 takes just the break
    // in front of it.
    const Edit edits[] = {
        {"typing inside the block", 3, 0, QStringLiteral("插入")},
        {"joining it with the previous block", -1, 1, QString()},
        {"removing it and its neighbours", -20, 60, QString()},
        {"inserting lines before it", -5, 0, QStringLiteral("一\n二\n")},
    };
    int line = 120;
    for (const Edit &e : edits) {
        highlightLine(line);
        const int start = edit.document()->findBlockByNumber(line).position();
        QTextCursor cursor(edit.document());
        cursor.setPosition(std::max(0, start + e.from));
        cursor.setPosition(std::max(0, start + e.from + e.remove), QTextCursor::KeepAnchor);
        cursor.insertText(e.insert);
        QCoreApplication::processEvents();
        // At most one, not exactly one, because the edit may have removed the highlighted block
        // itself.
        EXPECT_LE(blocksKeepingGlyphs(), 1) << e.what;
        ASSERT_EQ(adapter.textLength(), GbkText::bytesOf(edit.toPlainText())) << e.what;
        // Moves on to another line, where the highlight must again leave exactly one block holding
        // its glyphs.
        line += 5;
        highlightLine(line);
        EXPECT_EQ(blocksKeepingGlyphs(), 1) << e.what;
    }
}
