#include "core/IniFile.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/voices/VoiceList.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;

namespace {

// Records what prepareChunk asks of the voice. With refuse set, both calls still record their
// argument but report failure, as an engine error would.
class RecordingActions final : public MarkupActions {
public:
    bool setRate(int r) override
    {
        rate = r;
        return !refuse;
    }
    // For "missing voice" the call succeeds but leaves voiceName alone, like a voice that is not
    // in the list: the reading goes on under the old name.
    bool switchVoice(const QString &description, QString &voiceName) override
    {
        switchedTo = description;
        if (description.compare(QStringLiteral("missing voice"), Qt::CaseInsensitive) != 0)
            voiceName = description;
        return !refuse;
    }
    // Optional, so that a chunk without a rate tag can be told from one that sets rate 0.
    std::optional<int> rate;
    QString switchedTo;
    bool refuse = false;
};

// Only format 4 gives a real date; the other numbers from 1 to 8 give "D" and the number, which
// shows which format was asked for. Outside that range the result is empty, the sign that there is
// no such format.
TextTools fakeTools()
{
    TextTools tools;
    tools.formatDate = [](const QDateTime &m, int n) {
        return n == 4 ? m.toString(QStringLiteral("MM月dd日")) : n >= 1 && n <= 8 ? QStringLiteral("D%1").arg(n) : QString();
    };
    // Converts just the two characters the tests use, enough to see whether the conversion ran.
    tools.toTraditional = [](const QString &t) {
        QString out = t;
        out.replace(u'说', u'說').replace(u'见', u'見');
        return out;
    };
    return tools;
}

const QDateTime kMonday(QDate(2014, 4, 7), QTime(9, 5, 3));

} // namespace

TEST(SpeechMarkup, PreparesChunksInOrder)
{
    MarkupValues values;
    values.dateFormat = 4;
    // The array counts from 0 and the tags from 1: index 1 belongs to "【角色2】" and index 3 to
    // "【角色4】". Roles 1 and 3 stay unbound.
    values.roleVoices[1] = QStringLiteral("Chinese (Cantonese)");
    values.roleVoices[3] = QStringLiteral("missing voice");
    const QString mandarin = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");

    // The fields after spoken default to a chunk that changes nothing: no rate, no switch and the
    // Mandarin voice kept. The date cases show that "%Date%" in exactly this spelling triggers the
    // replacement, which then takes "%DATE%" as well; "%DATE%" alone triggers nothing.
    struct Case {
        const char *what;
        QString chunk;
        std::optional<QString> spoken; // nothing: the reading ends at this chunk
        std::optional<int> rate = std::nullopt;
        QString switchedTo = {};
        QString voiceAfter = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
    } cases[] = {
        {"rate tag in front", QStringLiteral("【语速5】今天"), QStringLiteral("今天"), 5},
        {"negative rate inside", QStringLiteral("前【语速-3】后"), QStringLiteral("前后"), -3},
        {"explicit plus, blanks", QStringLiteral("【语速 +2 】a"), QStringLiteral("a"), 2},
        {"only the first rate tag", QStringLiteral("【语速1】【语速2】x"), QStringLiteral("【语速2】x"), 1},
        {"32-bit limits", QStringLiteral("【语速-2147483648】x"), QStringLiteral("x"), std::numeric_limits<int>::min()},
        {"rate number missing", QStringLiteral("【语速】x"), std::nullopt},
        {"rate not an integer", QStringLiteral("【语速快】x"), std::nullopt},
        {"rate beyond 32 bits", QStringLiteral("【语速2147483648】x"), std::nullopt},
        {"rate far beyond 64 bits", QStringLiteral("【语速99999999999999999999999】x"), std::nullopt},
        {"rate tag not closed", QStringLiteral("【语速5今天"), std::nullopt},
        {"role 2 bound", QStringLiteral("【角色2】你好。"), QStringLiteral("你好。"), std::nullopt,
         QStringLiteral("Chinese (Cantonese)"), QStringLiteral("Chinese (Cantonese)")},
        {"role 1 unbound: tag removed", QStringLiteral("【角色1】你好。"), QStringLiteral("你好。")},
        {"every tag of the role goes", QStringLiteral("【角色1】a【角色1】b【角色3】"), QStringLiteral("ab【角色3】")},
        {"role voice not in the list", QStringLiteral("【角色4】x"), QStringLiteral("x"), std::nullopt,
         QStringLiteral("missing voice")},
        {"role 0 spoken as written", QStringLiteral("【角色0】你好"), QStringLiteral("【角色0】你好")},
        {"role 7 spoken as written", QStringLiteral("【角色7】你好"), QStringLiteral("【角色7】你好")},
        {"role character not a digit", QStringLiteral("【角色x】你好"), std::nullopt},
        {"another bracket before the role tag", QStringLiteral("【注】【角色1】"), std::nullopt},
        {"role tag cut off at the end of the text", QStringLiteral("你好【角色"), std::nullopt},
        {"rate and role together", QStringLiteral("【语速3】【角色2】说"), QStringLiteral("說"), 3,
         QStringLiteral("Chinese (Cantonese)"), QStringLiteral("Chinese (Cantonese)")},
        {"date lower case only: untouched", QStringLiteral("今天%date%"), QStringLiteral("今天%date%")},
        {"%Date% and %DATE%: both replaced", QStringLiteral("%Date%和%DATE%"), QStringLiteral("04月07日和04月07日")},
        {"%DATE% alone: untouched", QStringLiteral("%DATE%"), QStringLiteral("%DATE%")},
        {"plain text", QStringLiteral("说再见"), QStringLiteral("说再见")},
    };
    const TextTools tools = fakeTools();
    for (const Case &c : cases) {
        RecordingActions actions;
        // Set anew for each case, because prepareChunk changes the name in place when a role tag
        // switches the voice. The new name already counts for the same chunk: "【语速3】【角色2】说" comes
        // out as "說".
        QString voiceName = mandarin;
        const auto spoken = prepareChunk(c.chunk, voiceName, values, tools, kMonday, actions);
        EXPECT_EQ(spoken, c.spoken) << c.what;
        // When the chunk ends the reading, what was asked of the voice before that point is left
        // open, so it is not compared.
        if (!c.spoken)
            continue;
        EXPECT_EQ(actions.rate, c.rate) << c.what;
        EXPECT_EQ(actions.switchedTo, c.switchedTo) << c.what;
        EXPECT_EQ(voiceName, c.voiceAfter) << c.what;
    }
}

TEST(SpeechMarkup, DateFormatOutsideOneToEightLeavesThePlaceholder)
{
    MarkupValues values;
    RecordingActions actions;
    QString voice;
    // Just below, just above and well outside the valid range. An unknown format must leave the
    // placeholder in the text instead of removing it; 8, tested after the loop, is the last one
    // that works.
    for (int n : {0, 9, -1}) {
        values.dateFormat = n;
        EXPECT_EQ(prepareChunk(QStringLiteral("%Date%"), voice, values, fakeTools(), kMonday, actions),
                  QStringLiteral("%Date%"));
    }
    values.dateFormat = 8;
    EXPECT_EQ(prepareChunk(QStringLiteral("%Date%"), voice, values, fakeTools(), kMonday, actions), QStringLiteral("D8"));
}

TEST(SpeechMarkup, CantoneseVoiceGetsTraditionalCharacters)
{
    MarkupValues values;
    RecordingActions actions;
    for (const QString &name : {QStringLiteral("Sin-Ji_Full_22kHz"), QStringLiteral("Chinese (Cantonese)")}) {
        // A copy, since prepareChunk takes the name by reference and may write to it.
        QString voice = name;
        EXPECT_EQ(prepareChunk(QStringLiteral("说再见"), voice, values, fakeTools(), kMonday, actions),
                  QStringLiteral("說再見"))
            << qPrintable(name);
    }
    EXPECT_TRUE(isCantoneseVoice(QStringLiteral("男声 粤语 - Chinese (Cantonese)")));
    EXPECT_FALSE(isCantoneseVoice(QStringLiteral("Chinese (Mandarin, latin as Pinyin)")));
}

TEST(SpeechMarkup, EngineErrorsEndTheReading)
{
    MarkupValues values;
    // Role 2 needs a binding here. The tag of an unbound role is removed without asking for a
    // voice, so a refusal could never show.
    values.roleVoices[1] = QStringLiteral("Chinese (Cantonese)");
    RecordingActions actions;
    actions.refuse = true;
    QString voice;
    EXPECT_FALSE(prepareChunk(QStringLiteral("【语速5】a"), voice, values, fakeTools(), kMonday, actions));
    EXPECT_FALSE(prepareChunk(QStringLiteral("【角色2】a"), voice, values, fakeTools(), kMonday, actions));
}

// A binding is a label of 10 GBK bytes, then "- ", then the voice's description. "男声 国语 " has 4 +
// 1 + 4 + 1 = 10 bytes and is cut off; "男声国语 " has only 9, so that binding is taken whole as the
// description.
TEST(SpeechMarkup, RoleBindingsNameTheirVoice)
{
    struct Case {
        QString binding;
        QString voice;
    } cases[] = {
        {QStringLiteral("男声 国语 - Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese (Mandarin, latin as Pinyin)")},
        {QStringLiteral("Chinese (Cantonese)"), QStringLiteral("Chinese (Cantonese)")}, // a bare description
        {QStringLiteral("  English (America) "), QStringLiteral("English (America)")},
        {QStringLiteral("男声国语 - Chinese (Cantonese)"), QStringLiteral("男声国语 - Chinese (Cantonese)")}, // label not 10 bytes
        {QStringLiteral("0123456789- "), QString()},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roleVoiceOf(c.binding), c.voice) << qPrintable(c.binding);

    SpeechMarkup markup;
    // setRoleVoice counts roles from 1, so this is index 2 in the values checked below. The third
    // binding passed in is empty and must not erase it.
    markup.setRoleVoice(3, QStringLiteral("kept"));
    const QStringList captions = markup.applyRoleBindings(
        {QString(), QStringLiteral("Chinese (Cantonese)"), QString(), QString(), QString(),
         QStringLiteral("女声 国语 - English (America)")});
    // The captions show the binding as given, label included, while the stored role voice is the
    // bare description.
    EXPECT_EQ(captions.value(0), QStringLiteral("[角色&1]"));
    EXPECT_EQ(captions.value(1), QStringLiteral("[角色&2]Chinese (Cantonese)"));
    EXPECT_EQ(captions.value(5), QStringLiteral("[角色&6]女声 国语 - English (America)"));
    const auto values = markup.values();
    EXPECT_EQ(values->roleVoices[1], QStringLiteral("Chinese (Cantonese)"));
    EXPECT_EQ(values->roleVoices[2], QStringLiteral("kept")) << "an empty binding leaves the role voice as it was";
    EXPECT_EQ(values->roleVoices[5], QStringLiteral("English (America)"));
}

TEST(SpeechMarkup, GetreaderReadsTheSettingsFile)
{
    test::ProgramFolder folder;
    IniFile ini = IniFile::program();
    // The key's number counts from 1, so reader2 fills index 1. The other keys are not written,
    // and their roles still get a caption, with nothing after the bracket.
    ini.writeString(QStringLiteral("character"), QStringLiteral("reader2"), QStringLiteral("男声 粤语 - Chinese (Cantonese)"));
    SpeechMarkup markup;
    const QStringList captions = markup.getreader(ini);
    ASSERT_EQ(captions.size(), 6);
    EXPECT_EQ(captions[1], QStringLiteral("[角色&2]男声 粤语 - Chinese (Cantonese)"));
    EXPECT_EQ(captions[4], QStringLiteral("[角色&5]"));
    EXPECT_EQ(markup.values()->roleVoices[1], QStringLiteral("Chinese (Cantonese)"));
}

// A reading holds on to the values it was given while the settings change under it. The earlier
// snapshot must keep its table and delay, and a later getdelaystring replaces the whole table, so
// the comma is gone from the new one.
TEST(SpeechMarkup, ASnapshotStaysWholeWhenTheValuesChange)
{
    SpeechMarkup markup;
    markup.getdelaystring({{QString(), QStringLiteral("，"), 300, true}});
    const auto before = markup.values();
    markup.getdelaystring({{QString(), QStringLiteral("。"), 800, true}});
    markup.setDelaySymbolMs(5);
    EXPECT_EQ(before->pauses.pauseOf(U'，'), 300);
    // This is the delay the object starts with, not the 800 of the full stop record, which came
    // after the snapshot.
    EXPECT_EQ(before->delaySymbolMs, 800);
    const auto after = markup.values();
    EXPECT_FALSE(after->pauses.pauseOf(U'，'));
    EXPECT_EQ(after->pauses.pauseOf(U'。'), 800);
    EXPECT_EQ(after->delaySymbolMs, 5);
}

// The caret counts GBK bytes, with a line break as two. In "a\nb" byte 3 lies after 1 + 2 bytes,
// right before "b". A caret inside a character goes back to its start, and one beyond the text,
// such as 99, means the end.
TEST(SpeechMarkup, InsertposPutsMarkupAtTheCaretByte)
{
    struct Case {
        QString text;
        qint64 caret;
        QString insertion;
        QString result;
    } cases[] = {
        // The caret at a selection's start: the selected text stays, after the symbol.
        {QStringLiteral("你好世界"), 4, delayTag(), QStringLiteral("你好※世界")},
        {QStringLiteral("你好世界"), 3, delayTag(), QStringLiteral("你※好世界")}, // inside a character
        {QStringLiteral("a\nb"), 3, roleTag(2), QStringLiteral("a\n【角色2】b")}, // CR LF counts two
        {QStringLiteral("ab"), 0, rateTag(-3), QStringLiteral("【语速-3】ab")},
        {QStringLiteral("ab"), 99, rateTag(15), QStringLiteral("ab【语速15】")},
        {QString(), 0, delayTag(), QStringLiteral("※")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(insertpos(c.text, c.caret, c.insertion), c.result) << qPrintable(c.text);
}

TEST(SpeechMarkup, StandardToolsAreThoseOfTheProgram)
{
    const TextTools tools = TextTools::standard();
    MarkupValues values;
    RecordingActions actions;
    QString voice = QStringLiteral("Chinese (Cantonese)");
    values.dateFormat = 1;
    EXPECT_EQ(prepareChunk(QStringLiteral("%Date%说"), voice, values, tools, kMonday, actions),
              QStringLiteral("2014-04-07說"));
    values.dateFormat = 9;
    EXPECT_EQ(prepareChunk(QStringLiteral("%Date%"), voice, values, tools, kMonday, actions), QStringLiteral("%Date%"));
}
