// Find and replace on texts mixing Chinese and Latin: one search step as a table of cases, and
// replace-all checked against the step-by-step replacement it stands for (same text, same caret)
// while making one edit and counting.

#include "documents/find/FindCommands.h"
#include "tests/doubles/FakeMessageBoxes.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Runs the find and replace commands against an editor held in memory and checks the text, the
// selection and the messages they leave behind. The editor counts edits and focus changes, so a
// test can tell one bulk edit from many small ones and see that a refused command touched nothing.
// A strip ties editor, search fields and captured message boxes to one command object. Single
// steps are checked against tables of expected positions. Replace-all is instead run beside a loop
// of single steps on the same input, and both must end with the same text and selection.
class MemoryFindEditor final : public FindEditor {
public:
    QString text() const override { return content; }
    qsizetype selectionStart() const override { return start; }
    qsizetype selectionEnd() const override { return end; }
    void setCaret(qsizetype pos) override { start = end = pos; }
    void select(qsizetype from, qsizetype to) override
    {
        // Selecting counts as taking the focus, while setCaret does not. A test that expects a
        // focus count of 0 therefore also rules out any selection made by the commands.
        start = from;
        end = to;
        ++focused;
    }
    void replace(qsizetype from, qsizetype to, const QString &with) override
    {
        content.replace(from, to - from, with);
        // The caret lands behind the new text and the selection is gone. An upward search must
        // move it back itself, or it would meet a pattern contained in the replacement again.
        start = end = from + with.size();
        ++edits;
    }
    void replaceAll(const QList<qsizetype> &starts, qsizetype length, const QString &with, qsizetype caret) override
    {
        // Goes from the last match to the first so that the offsets still to come stay valid;
        // starts must be ascending and must not overlap. With "aaaaa", starts 0 and 2, length 2
        // and "b", the text becomes "aaba" and then "bba". Going forward, the first replacement
        // would shift the second match and give "bab".
        for (auto it = starts.crbegin(); it != starts.crend(); ++it)
            content.replace(*it, length, with);
        // The caret is taken as a position in the finished text, so the caller has to allow for
        // the length change of the replacements before it.
        start = end = caret;
        ++edits;
    }
    void focus() override { ++focused; }

    QString content;
    qsizetype start = 0, end = 0;
    int edits = 0, focused = 0;
};

// One find strip with everything it works on. The commands hold on to the editor and to this
// object through the lambdas, so a Strip must stay where it was built and not be copied or moved.
struct Strip {
    MemoryFindEditor editor;
    FindFields fields;
    test::FakeMessageBoxes boxes;
    // Declared after the editor and fields it uses, so they are built before it and destroyed
    // after it. The first lambda hands out the fields as they are at the time of the call, which
    // is why the constructor may fill them in later. The second clears the from-the-top flag, and
    // tests read that flag to see that it was spent.
    FindCommands commands{editor, [this] { return fields; }, [this] { fields.options.fromTop = false; }};

    Strip(const QString &text, qsizetype selStart, qsizetype selEnd, const QString &pattern,
          const QString &replacement, FindOptions options)
    {
        // Written straight to the members rather than through select() or replace(), so both
        // counters still stand at 0 when the test starts.
        editor.content = text;
        editor.start = selStart;
        editor.end = selEnd;
        fields = {pattern, replacement, options};
    }
    QString selected() const { return editor.content.mid(editor.start, editor.end - editor.start); }
    QStringList messages() const
    {
        QStringList m;
        for (const auto &s : boxes.shown)
            m.append(s.text);
        return m;
    }
};

// A character whose second GBK byte is the letter "a" (0x81 0x61).
QString withTrailA() { return QStringDecoder("GB18030").decode(QByteArray("\x81\x61")); }

} // namespace

TEST(FindStep, OneStepFindsSelectsOrSays)
{
    // The flags are, in order: match case, whole words, upward, from the top.
    constexpr FindOptions plain{}, word{false, true, false, false}, up{false, false, true, false},
        caseUp{true, false, true, false}, upTop{false, false, true, true};
    const struct {
        const char *what;
        QString text;
        qsizetype selStart, selEnd;
        QString pattern;
        FindOptions options;
        qsizetype foundAt; // -1: not found
        // Without match case the message names the pattern in small letters, so "aB" is reported
        // as "ab". An upward search leaves out the space after the closing quote.
        QString message;
    } cases[] = {
        {"far from the caret, any letter case", QStringLiteral("中文") + QString(5000, u'字') + QStringLiteral("ABC"), 0,
         0, QStringLiteral("abc"), plain, 5002, {}},
        {"a selected match is passed over", QStringLiteral("ab中ab"), 0, 2, QStringLiteral("ab"), plain, 3, {}},
        {"the last one passed over", QStringLiteral("ab中ab"), 3, 5, QStringLiteral("aB"), plain, -1,
         QStringLiteral("\"ab\" 没有找到。")},
        {"never half of a double-byte character", withTrailA() + QStringLiteral("x"), 0, 0, QStringLiteral("a"),
         plain, -1, QStringLiteral("\"a\" 没有找到。")},
        {"a word before a Chinese comma is none", QStringLiteral("hello，x hello"), 0, 0, QStringLiteral("hello"), word,
         8, {}},
        {"a word at the very start", QStringLiteral("hello world"), 0, 0, QStringLiteral("hello"), word, 0, {}},
        {"a word starting at the caret", QStringLiteral("xhello\nworld"), 1, 1, QStringLiteral("hello"), word, 1,
         {}},
        {"tab is no word boundary", QStringLiteral("a\thello"), 0, 0, QStringLiteral("hello"), word, -1,
         QStringLiteral("\"hello\" 没有找到。")},
        {"a word between line breaks", QStringLiteral("甲\nhello\n乙"), 0, 0, QStringLiteral("hello"), word, 2, {}},
        {"upward skips the selected match", QStringLiteral("ab ab ab"), 6, 8, QStringLiteral("ab"), up, 3, {}},
        {"upward, case counts", QStringLiteral("Ab ab AB"), 8, 8, QStringLiteral("Ab"), caseUp, 0, {}},
        {"from the top upward finds nothing", QStringLiteral("ab"), 2, 2, QStringLiteral("ab"), upTop, -1,
         QStringLiteral("\"ab\"没有找到。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Strip s(c.text, c.selStart, c.selEnd, c.pattern, QString(), c.options);
        // With no replacement given, the step only searches; the last check in the loop confirms
        // that the text is untouched.
        const bool found = s.commands.Find(QString());
        EXPECT_EQ(found, c.foundAt >= 0);
        if (c.foundAt >= 0) {
            EXPECT_EQ(s.editor.start, c.foundAt);
            EXPECT_EQ(s.editor.end, c.foundAt + c.pattern.size());
            EXPECT_TRUE(s.boxes.shown.isEmpty());
        } else {
            EXPECT_EQ(s.messages(), QStringList{c.message});
        }
        // Only the last case sets the flag, and there it must be cleared although nothing was
        // found. Otherwise the next step would start from the top again.
        EXPECT_FALSE(s.fields.options.fromTop);
        EXPECT_EQ(s.editor.content, c.text);
    }
}

TEST(FindStep, ReplaceAndFindTakesTheSelectionWhateverItsCase)
{
    // The case counts for the search, but the selected "AB" is still taken for the pattern.
    Strip s(QStringLiteral("AB中ab"), 0, 2, QStringLiteral("ab"), QStringLiteral("X"), FindOptions{true});
    // Replaces the selected "AB" at 0 to 2 and goes on to select the next match, "ab" at 2.
    // Because case counts here, the replacement keeps its capital X.
    s.commands.SpeedButton3Click();
    EXPECT_EQ(s.editor.content, QStringLiteral("X中ab"));
    EXPECT_EQ(s.selected(), QStringLiteral("ab"));

    // Without case, a replacement in capitals goes in small; Chinese stays as typed.
    Strip t(QStringLiteral("Ab 中"), 0, 2, QStringLiteral("ab"), QStringLiteral("XY中文"), FindOptions{});
    t.commands.SpeedButton3Click();
    EXPECT_EQ(t.editor.content, QStringLiteral("xy中文 中"));
    EXPECT_EQ(t.messages(), QStringList{QStringLiteral("\"ab\" 没有找到。")});
    // No further match exists, so the caret stays right behind the four characters just put in.
    EXPECT_EQ(t.editor.start, 4);

    // An empty pattern: none of the buttons does anything.
    Strip e(QStringLiteral("ab"), 0, 2, QString(), QStringLiteral("x"), FindOptions{});
    e.commands.SpeedButton2Click();
    e.commands.SpeedButton3Click();
    e.commands.SpeedButton4Click();
    EXPECT_EQ(e.editor.content, QStringLiteral("ab"));
    EXPECT_TRUE(e.boxes.shown.isEmpty());
    // Not even the focus moves: neither select() nor focus() was called.
    EXPECT_EQ(e.editor.focused, 0);
}

TEST(ReplaceAll, MatchesTheStepByStepReplacementInOneEdit)
{
    const QString mixed = QStringLiteral("ab 中ab ab，AB\nab xab ab");
    const struct {
        const char *what;
        QString text;
        qsizetype selStart, selEnd;
        QString pattern, replacement;
        FindOptions options;
    } cases[] = {
        {"forward from the caret", mixed, 4, 4, QStringLiteral("ab"), QStringLiteral("字"), {}},
        {"forward from a selected match", mixed, 4, 6, QStringLiteral("AB"), QStringLiteral("xy"), {}},
        {"case counts", mixed, 0, 0, QStringLiteral("AB"), QStringLiteral("-"), {true}},
        {"whole words, a replacement right before the next", QStringLiteral("ab ab ab abab"), 0, 0,
         QStringLiteral("ab"), QStringLiteral("c"), {false, true}},
        {"whole words glued to the range start", QStringLiteral("abab ab"), 0, 2, QStringLiteral("ab"),
         QStringLiteral("z"), {false, true}},
        {"the replacement holds the pattern", mixed, 0, 0, QStringLiteral("ab"), QStringLiteral("abab"), {}},
        {"overlapping candidates", QStringLiteral("aaaaa"), 0, 0, QStringLiteral("aa"), QStringLiteral("b"), {}},
        {"upward from the end", mixed, mixed.size(), mixed.size(), QStringLiteral("ab"), QStringLiteral("字字"),
         {false, false, true}},
        {"upward, the replacement holds the pattern", mixed, mixed.size(), mixed.size(), QStringLiteral("ab"),
         QStringLiteral("xab"), {false, false, true}},
        {"upward from a selected match, whole words", mixed, 15, 17, QStringLiteral("ab"), QStringLiteral("."),
         {false, true, true}},
        {"from the top", mixed, 9, 9, QStringLiteral("ab"), QStringLiteral("Q"), {false, false, false, true}},
        {"no replacement walks to the last match", mixed, 0, 0, QStringLiteral("ab"), QString(), {}},
        {"no replacement upward", mixed, mixed.size(), mixed.size(), QStringLiteral("ab"), QString(),
         {false, false, true}},
        {"nothing to find", mixed, 0, 0, QStringLiteral("zz"), QStringLiteral("y"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // What the replacement one match at a time gives.
        Strip steps(c.text, c.selStart, c.selEnd, c.pattern, c.replacement, c.options);
        int rounds = 0;
        // Each round replaces the match selected by the round before and selects the next one,
        // until nothing more is found. The bound turns an endless run, such as a replacement "xab"
        // whose "ab" is found over and over, into a failed assertion instead of a hanging test.
        while (steps.commands.Find(c.replacement) && ++rounds < 1000) {
        }
        ASSERT_LT(rounds, 1000);

        Strip all(c.text, c.selStart, c.selEnd, c.pattern, c.replacement, c.options);
        all.commands.SpeedButton4Click();
        EXPECT_EQ(all.editor.content, steps.editor.content);
        EXPECT_EQ(all.editor.start, steps.editor.start);
        EXPECT_EQ(all.editor.end, steps.editor.end);
        // At most one rather than exactly one, because the cases with no match or no replacement
        // have nothing to edit.
        EXPECT_LE(all.editor.edits, 1);
        EXPECT_FALSE(all.fields.options.fromTop);

        ASSERT_EQ(all.boxes.shown.size(), 1);
        // Each single replacement is one edit, so the edit count of the stepwise run is the number
        // the message must report. For "aaaaa" with "aa" to "b" it is 2: the matches at 0 and 2.
        const int replaced = steps.editor.edits;
        const QString p = c.options.matchCase ? c.pattern : c.pattern.toLower();
        const QString gap = c.options.upward ? QString() : QStringLiteral(" ");
        // With an empty replacement the count is 0 even though matches were walked through, so the
        // not-found text is expected there as well.
        EXPECT_EQ(all.messages().first(), replaced == 0 ? QStringLiteral("\"%1\"%2没有找到。").arg(p, gap)
                                                        : QStringLiteral("\"%1\"%2共替换 %3 处。").arg(p, gap).arg(replaced));
    }
}
