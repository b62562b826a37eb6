/*
 * Drives EditorTools against a real QPlainTextEdit and checks the look, the text and the settings
 * it leaves behind. Dialog answers are set in the fake before a command runs; afterwards the tests
 * read the editor, what the dialog was loaded with, and the "Memo" section of the settings file.
 * The base fixture builds the tools over a temporary folder, and two derived fixtures add menu
 * actions with a visible editor, or a working clipboard. Commands are called directly as methods,
 * except where a test needs the toggling that a triggered QAction does first.
 */
#include "core/IniFile.h"
#include "documents/ui/EditorTools.h"
#include "tests/doubles/TestSupport.h"
#include "tests/documents/ui_editortools/FakeFontColorDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

namespace {

const QColor kTeal(0x00, 0x80, 0x80);
// Has no colour name in the settings file, so it is expected in hex with blue first: red FF, green
// A5, blue 00 become $0000A5FF.
const QColor kOrange(0xFF, 0xA5, 0x00);

// The editor as the main window designs it (white on teal), with the tools over a private
// "setinfo.ini".
class EditorToolsTest : public ::testing::Test {
protected:
    // The tools exist before SetUp styles the editor, so the tests pass only if a command reads
    // the font and colours when it runs.
    EditorToolsTest() { useSettings(folder.file(QStringLiteral("setinfo.ini"))); }

    void SetUp() override
    {
        QPalette palette = editor.palette();
        palette.setColor(QPalette::Base, kTeal);
        palette.setColor(QPalette::Text, Qt::white);
        editor.setPalette(palette);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        font.setBold(true);
        editor.setFont(font);
    }

    // Points both the tools and memo() at another file. The old tools are destroyed, and with them
    // anything set on them, such as the alignment actions; the editor keeps its look.
    void useSettings(const QString &path)
    {
        settings = IniFile(path);
        tools = std::make_unique<EditorTools>(&editor, dialogs, settings);
    }

    // The fallback makes a key that was never written differ from one stored empty.
    QString memo(const char *key) const
    {
        return settings.readString(QStringLiteral("Memo"), QLatin1String(key), QStringLiteral("<missing>"));
    }

    test::ProgramFolder folder;
    IniFile settings{QString()};
    QPlainTextEdit editor;
    test::FakeFontColorDialogs dialogs;
    // Declared last so that it is destroyed first, while the editor and the dialogs it was given
    // still exist.
    std::unique_ptr<EditorTools> tools;
};

// Family and size differ from the fixture's DejaVu Sans at 14 points, so a font that was never
// applied cannot pass for the chosen one.
QFont chosenFont(bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont font(QStringLiteral("Noto Serif"));
    font.setPointSize(20);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

} // namespace

// nextFont is empty, which the fake returns as a cancel. The four keys are written all the same,
// from the font and text colour the editor already has.
TEST_F(EditorToolsTest, CancelledFontDialogStillWritesTheEditorsFont)
{
    tools->N23Click();

    ASSERT_TRUE(dialogs.shownFont);
    EXPECT_EQ(dialogs.shownFont->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialogs.shownFont->pointSize(), 14);
    EXPECT_TRUE(dialogs.shownFont->bold());

    EXPECT_EQ(editor.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(memo("fontcolor"), QStringLiteral("clWhite"));
    EXPECT_EQ(memo("fontsize"), QStringLiteral("14"));
    EXPECT_EQ(memo("fontname"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(memo("FontStyle"), QStringLiteral("[fsBold]"));
}

TEST_F(EditorToolsTest, ConfirmedFontReachesTheEditorAndItsStylesAreStoredInOrder)
{
    struct Case {
        QFont font;
        const char *stored;
    };
    const Case cases[] = {
        {chosenFont(true, false, false, true), "[fsBold,fsStrikeOut]"},
        {chosenFont(false, true, true, false), "[fsItalic,fsUnderline]"},
        {chosenFont(true, true, true, true), "[fsBold,fsItalic,fsUnderline,fsStrikeOut]"},
        {chosenFont(false, false, false, false), "[]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // nextColor stays empty, so the colour question that follows a confirmed font counts as
        // cancelled and only the font changes.
        dialogs.nextFont = c.font;
        tools->N23Click();

        EXPECT_EQ(editor.font(), c.font);
        EXPECT_EQ(memo("FontStyle"), QLatin1String(c.stored));
        EXPECT_EQ(memo("fontname"), QStringLiteral("Noto Serif"));
        EXPECT_EQ(memo("fontsize"), QStringLiteral("20"));
    }
}

TEST_F(EditorToolsTest, FontSizeIsStoredInWholePoints)
{
    // The designed editor font is 16 pixels: the dialog and the file see it in points.
    QFont pixelFont = editor.font();
    // Setting pixels drops the point size, and QFont::pointSize() then returns -1; the size in
    // points has to be worked out from the screen's resolution.
    pixelFont.setPixelSize(16);
    editor.setFont(pixelFont);
    // Taken from the editor's own resolution, since it differs between platforms: at 96 dpi, 16 *
    // 72 / 96 = 12 points.
    const int points = qRound(16 * 72.0 / editor.logicalDpiY());

    tools->N23Click();
    ASSERT_TRUE(dialogs.shownFont);
    EXPECT_EQ(dialogs.shownFont->pointSize(), points);
    EXPECT_EQ(memo("fontsize"), QString::number(points));

    // A fractional size from the dialog would not survive the file; the editor keeps what is stored.
    QFont fractional = chosenFont(false, false, false, false);
    fractional.setPointSizeF(10.5);
    dialogs.nextFont = fractional;
    tools->N23Click();
    // qRound takes halves away from zero, so 10.5 becomes 11 in the editor as well as in the file.
    EXPECT_EQ(editor.font().pointSize(), 11);
    EXPECT_EQ(memo("fontsize"), QStringLiteral("11"));

    EXPECT_EQ(EditorTools::pointSizeOf(pixelFont, 96), 12);
    // 16 * 72 / 120 = 9.6, which rounds to 10; the line above divides evenly to 12.
    EXPECT_EQ(EditorTools::pointSizeOf(pixelFont, 120), 10);
}

TEST_F(EditorToolsTest, UnnamedTextColourIsWrittenInHex)
{
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Text, kOrange);
    editor.setPalette(palette);

    tools->N23Click();
    EXPECT_EQ(memo("fontcolor"), QStringLiteral("$0000A5FF"));
    EXPECT_EQ(editor.palette().color(QPalette::Text), kOrange);
}

TEST_F(EditorToolsTest, FontStepAlsoChoosesTheTextColour)
{
    // A cancelled font asks nothing more.
    tools->N23Click();
    // The fake fills shownColor on every call, so an empty value proves that the colour dialog was
    // not opened.
    EXPECT_FALSE(dialogs.shownColor);

    // A confirmed font is followed by the colour, starting from the text's own.
    dialogs.nextFont = chosenFont(false, false, false, false);
    dialogs.nextColor = kOrange;
    tools->N23Click();
    ASSERT_TRUE(dialogs.shownColor);
    EXPECT_EQ(*dialogs.shownColor, QColor(Qt::white));
    EXPECT_EQ(editor.palette().color(QPalette::Text), kOrange);
    EXPECT_EQ(editor.palette().color(QPalette::Base), kTeal);
    EXPECT_EQ(memo("fontcolor"), QStringLiteral("$0000A5FF"));

    // Cancelling the colour keeps it.
    dialogs.nextColor.reset();
    // nextFont is still set, so the font is confirmed again and the colour dialog is reached; only
    // the colour is cancelled.
    tools->N23Click();
    EXPECT_EQ(*dialogs.shownColor, kOrange);
    EXPECT_EQ(editor.palette().color(QPalette::Text), kOrange);
    EXPECT_EQ(memo("fontcolor"), QStringLiteral("$0000A5FF"));
}

// As with the font, a cancel still writes the current value; teal has a name, so it is stored as
// clTeal and not in hex.
TEST_F(EditorToolsTest, CancelledColourDialogKeepsTheBackgroundAndStillWritesIt)
{
    tools->N25Click();

    ASSERT_TRUE(dialogs.shownColor);
    EXPECT_EQ(*dialogs.shownColor, kTeal);
    EXPECT_EQ(editor.palette().color(QPalette::Base), kTeal);
    EXPECT_EQ(memo("memocolor"), QStringLiteral("clTeal"));
}

TEST_F(EditorToolsTest, ChosenBackgroundIsAppliedAndAnUnnamedOneWrittenInHex)
{
    dialogs.nextColor = kOrange;
    tools->N25Click();

    EXPECT_EQ(editor.palette().color(QPalette::Base), kOrange);
    EXPECT_EQ(memo("memocolor"), QStringLiteral("$0000A5FF"));
    EXPECT_EQ(editor.palette().color(QPalette::Text), QColor(Qt::white));

    // The next dialog starts from the colour now shown.
    dialogs.nextColor.reset();
    tools->N25Click();
    EXPECT_EQ(*dialogs.shownColor, kOrange);
}

TEST_F(EditorToolsTest, FailedWriteKeepsTheNewLookAndReachesTheCaller)
{
    // A plain file where the program folder should be: the settings file cannot be created.
    const QString blocker = folder.file(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QStringLiteral("/setinfo.ini");
    // Only the settings and the tools are replaced. The path lies beneath a regular file, so no
    // write to it can succeed.
    useSettings(path);

    dialogs.nextFont = chosenFont(false, true, false, false);
    try {
        tools->N23Click();
        ADD_FAILURE() << "the font command reported success";
    } catch (const IniWriteError &error) {
        // Only the start of the message, up to the path and the colon, is fixed; the reason after
        // it is left open.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法写入\"") + path + QStringLiteral("\"："))) << error.what();
    }
    // The font is applied before the write is tried, so the exception leaves the editor with the
    // new look and the file without it.
    EXPECT_EQ(editor.font(), *dialogs.nextFont);

    dialogs.nextColor = kOrange;
    EXPECT_THROW(tools->N25Click(), IniWriteError);
    EXPECT_EQ(editor.palette().color(QPalette::Base), kOrange);
}

namespace {

class AlignmentTest : public EditorToolsTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, as it sets the font that decides the line widths measured
        // later.
        EditorToolsTest::SetUp();
        for (QAction *a : {&left, &centre, &right})
            a->setCheckable(true);
        left.setChecked(true);
        tools->setAlignmentActions(&left, &centre, &right);
        editor.resize(500, 300);
        // The editor is shown at a fixed size so that its lines are laid out against a real
        // viewport width.
        editor.show();
    }

    // Where the first line of each block starts and ends, in the editor's viewport.
    struct Span {
        int start, end;
    };
    // Pending events are handled first so that cursorRect sees the finished layout. The end is
    // measured at the block's last position, which lies on its first line only while the block
    // does not wrap; keep test texts short.
    QList<Span> lineSpans()
    {
        QApplication::processEvents();
        QList<Span> spans;
        for (QTextBlock b = editor.document()->firstBlock(); b.isValid(); b = b.next()) {
            QTextCursor at(b);
            const int start = editor.cursorRect(at).x();
            at.movePosition(QTextCursor::EndOfBlock);
            spans.append({start, editor.cursorRect(at).x()});
        }
        return spans;
    }

    int checkedCount() const { return int(left.isChecked()) + int(centre.isChecked()) + int(right.isChecked()); }

    QAction left, centre, right;
};

} // namespace

TEST_F(AlignmentTest, AlignsEveryBlockAndChecksExactlyTheChosenItem)
{
    // The fourth block is empty: its start and end coincide, so it shows that alignment also
    // reaches blocks without text.
    editor.setPlainText(QStringLiteral("第一行\n第二行比较长一些\nabc\n\n最后"));
    const int width = editor.viewport()->width();

    struct Case {
        void (EditorTools::*command)();
        QAction *item;
        const char *name;
    };
    // Centre is chosen twice, once coming from right and once from left, so that each change has
    // to uncheck a different item.
    const Case cases[] = {
        {&EditorTools::N29Click, &right, "right"},
        {&EditorTools::N28Click, &centre, "centre"},
        {&EditorTools::N27Click, &left, "left"},
        {&EditorTools::N28Click, &centre, "centre again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the selection left by the previous case; without this the size check below could
        // pass on an old selection.
        editor.moveCursor(QTextCursor::Start);
        (tools.get()->*c.command)();

        EXPECT_EQ(checkedCount(), 1);
        EXPECT_TRUE(c.item->isChecked());
        // characterCount() includes the final paragraph separator, which cannot be selected. Here
        // it is 21, so the selection must hold 20 characters, the four line breaks included.
        EXPECT_EQ(editor.textCursor().selectedText().size(), editor.document()->characterCount() - 1);

        // The tolerances leave room for the document margin and the cursor's width.
        for (const Span &s : lineSpans()) {
            if (c.item == &left)
                EXPECT_LE(s.start, 8);
            else if (c.item == &right)
                EXPECT_GE(s.end, width - 12);
            else
                EXPECT_NEAR((s.start + s.end) / 2.0, width / 2.0, 6.0);
        }
    }
}

TEST_F(AlignmentTest, IsNoEditAndHoldsForTheNextText)
{
    editor.setPlainText(QStringLiteral("甲乙"));
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral("丙"));
    // Clears the flag the typing has set, so that only the alignment could set it again.
    editor.document()->setModified(false);

    tools->N29Click();
    EXPECT_FALSE(editor.document()->isModified());
    // Undo still takes back the typing, not the alignment.
    editor.undo();
    // setPlainText starts a fresh undo history, so typing 丙 is its only step. Had the alignment
    // been recorded, this undo would have taken that back and left 甲乙丙.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("甲乙"));

    // This replaces every block, so the right alignment has to be carried over to blocks that did
    // not exist when the command ran.
    editor.setPlainText(QStringLiteral("新的一篇\n第二段"));
    const int width = editor.viewport()->width();
    for (const Span &s : lineSpans())
        EXPECT_GE(s.end, width - 12);
}

TEST_F(AlignmentTest, ClickingTheCheckedItemLeavesItChecked)
{
    // The menu toggles a checkable item before its command runs.
    QObject::connect(&left, &QAction::triggered, tools.get(), &EditorTools::N27Click);
    // The item is checked from SetUp, so trigger() first unchecks it and then emits triggered;
    // N27Click has to check it again.
    left.trigger();
    EXPECT_TRUE(left.isChecked());
    EXPECT_EQ(checkedCount(), 1);
}

namespace {

class ClipboardTest : public EditorToolsTest {
protected:
    void SetUp() override
    {
        EditorToolsTest::SetUp();
        clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("probe"));
        // The probe must come back unchanged, or the test is skipped: some platforms offer no
        // usable clipboard.
        if (clipboard->text() != QStringLiteral("probe"))
            GTEST_SKIP() << "no clipboard on this platform";
        editor.setPlainText(QStringLiteral("你好世界再见"));
    }

    // Selects the characters from "from" up to but not including "to", leaving the cursor at "to":
    // select(2, 4) on 你好世界再见 takes 世界.
    void select(int from, int to)
    {
        QTextCursor c = editor.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
    }

    QClipboard *clipboard = nullptr;
};

// The edit menu's commands and the context menu's, which must behave the same.
struct ClipboardCommands {
    const char *menu;
    void (EditorTools::*copy)();
    void (EditorTools::*paste)();
    void (EditorTools::*cut)();
    void (EditorTools::*undo)();
    void (EditorTools::*selectAll)();
};

// Both rows go through the same test, so a command that behaves differently in one menu fails
// under that menu's name.
const ClipboardCommands kMenus[] = {
    {"edit menu", &EditorTools::CCtrlC2Click, &EditorTools::VCtrlV3Click, &EditorTools::XCtrlX1Click,
     &EditorTools::ZCtrlZ1Click, &EditorTools::A1Click},
    {"context menu", &EditorTools::HCtrlH1Click, &EditorTools::VCtrlV1Click, &EditorTools::XCtrlX2Click,
     &EditorTools::ZCtrlZ2Click, &EditorTools::N10Click},
};

} // namespace

TEST_F(ClipboardTest, CutPasteUndoRoundTrip)
{
    for (const ClipboardCommands &m : kMenus) {
        SCOPED_TRACE(m.menu);
        EditorTools &t = *tools;
        // Also empties the undo history, so the second menu cannot undo into the edits of the
        // first.
        editor.setPlainText(QStringLiteral("你好世界再见"));

        select(2, 4);
        (t.*m.cut)();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好再见"));
        EXPECT_EQ(clipboard->text(), QStringLiteral("世界"));

        select(2, 4); // paste over 再见
        (t.*m.paste)();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界"));

        (t.*m.undo)();
        // Pasting over a selection removes 再见 and inserts 世界, yet a single undo must take back
        // both; the next one takes back the cut.
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好再见"));
        (t.*m.undo)();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界再见"));

        select(1, 3);
        (t.*m.copy)();
        EXPECT_EQ(clipboard->text(), QStringLiteral("好世"));
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界再见"));

        editor.moveCursor(QTextCursor::Start);
        (t.*m.selectAll)();
        EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("你好世界再见"));
    }
}

TEST_F(ClipboardTest, DeleteLeavesTheClipboardAlone)
{
    clipboard->setText(QStringLiteral("keep"));
    select(2, 4);
    tools->DCtrlD1Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好再见"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("keep"));
    EXPECT_FALSE(editor.textCursor().hasSelection());

    // The deletion has to go through the editor's undo history, or this would not bring 世界 back.
    tools->ZCtrlZ2Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界再见"));

    // Nothing selected: nothing deleted.
    editor.moveCursor(QTextCursor::End);
    tools->DCtrlD1Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界再见"));

    // A read-only editor refuses it as it refuses cut.
    editor.setReadOnly(true);
    // A selection is made first, so it is the read-only state that stops the deletion and not an
    // empty selection.
    select(0, 2);
    tools->DCtrlD1Click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("你好世界再见"));
}
