// The characters marked for each word the engine reads: through everything that changes a chunk on
// its way to the engine (the markup, the date, traditional characters, the normaliser, pinyin
// handed over) back to the chunk, widened to the words of the program's own reading.
#include "ReadingsFixture.h"

#include "reading/engine/ChunkMarks.h"
#include "reading/engine/MarkupText.h"
#include "reading/speech/SpeechPlanOrigin.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The order matters: Case::voice is an index into this list, and marksOf takes index 2 for the
// Cantonese voice.
QList<VoiceInfo> voices()
{
    return {{QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("m"),
             QStringLiteral("sit/cmn-Latn-pinyin"), QStringLiteral("cmn-latn-pinyin"), 0x804},
            {QStringLiteral("English (America)"), QStringLiteral("e"), QStringLiteral("gmw/en-US"),
             QStringLiteral("en-us"), 0x409},
            {QStringLiteral("Chinese (Cantonese)"), QStringLiteral("c"), QStringLiteral("sit/yue"), QStringLiteral("yue"),
             0xC04}};
}

// The words as the engine reports them: each Chinese character on its own, every other run of
// letters and digits up to a blank or a mark (a pinyin syllable, an English word).
QList<TextSpan> engineWords(QStringView text)
{
    // Spans are half-open and count UTF-16 units. For "去yin2 hang2" they are {0, 1}, {1, 5} and
    // {6, 11}; the blank at 5 belongs to no word.
    QList<TextSpan> words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace() || text[i].isPunct() || text[i].isSymbol()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (!readings::isHan(text[i].unicode())) {
            while (end < text.size() && !text[end].isSpace() && !text[end].isPunct() && !readings::isHan(text[end].unicode()))
                ++end;
        }
        words.append({i, end});
        i = end;
    }
    return words;
}

// Accepts whatever the markup asks for. The voice's name is its description, which is what marksOf
// looks up afterwards to find the voice in voices().
struct Actions final : MarkupActions {
    bool setRate(int) override { return true; }
    bool switchVoice(const QString &description, QString &voiceName) override
    {
        voiceName = description;
        return true;
    }
};

struct Case {
    const char *what;
    QString chunk;
    int voice; // index in voices()
    // One entry per line: the word, a tab, its pinyin syllables. Empty for cases without user
    // pronunciations.
    QString userList;
    QStringList marks; // the chunk's characters marked, one after another
};

// What is marked, in order, for a chunk read as the reading thread reads it.
QStringList marksOf(const Case &c)
{
    // The chunk is prepared, then planned into segments, and each word of a segment is traced back
    // in two steps: the segment's origin leads to the spoken text, and ChunkMarks leads from there
    // to the chunk.
    const auto reader = test::deliveredReader(c.userList);
    MarkupValues values;
    values.roleVoices[0] = voices()[2].description; // role 1: the Cantonese voice
    TextTools tools = TextTools::standard();
    // A fixed date keeps the result independent of the day of the run, so the invalid QDateTime
    // passed below does no harm.
    tools.formatDate = [](const QDateTime &, int) { return u(u"2027年1月3日"); };
    QString voiceName = voices()[c.voice].description;
    Actions actions;
    const auto prepared = prepareChunk(c.chunk, voiceName, values, tools, QDateTime(), actions);
    // A refused chunk yields a text that no case expects, so it shows up as a mismatch instead of
    // an empty list.
    if (!prepared)
        return {QStringLiteral("<refused>")};
    QString spoken = *prepared;
    // The marks and the plan must both get this same string, since the positions that come out of
    // the plan are looked up in the marks.
    spoken.remove(Markup::kDelaySymbol);
    int voice = c.voice;
    // Role markup can switch the voice during preparation, so the index is found again from the
    // name. Without a match the case's own voice stays.
    for (int i = 0; i < voices().size(); ++i) {
        if (voices()[i].description == voiceName)
            voice = i;
    }
    const bool traditional = voice == 2;
    const ChunkMarks marks(c.chunk, spoken, traditional ? tools.toTraditional : std::function<QString(const QString &)>(),
                           reader->table(), reader->userList());
    QStringList result;
    // No real mark equals this, so the first one is not taken for a repeat.
    TextSpan last{-1, -1};
    for (const TracedSegment &s : planTracedSegments(spoken, voices(), voice, reader.get())) {
        for (const TextSpan &w : engineWords(s.segment.text)) {
            const TextSpan mark = marks.mark(s.origin.of(w.begin, w.end));
            // Several engine words can come from one word of the chunk: when 银行 in 我去银行取钱 is
            // spoken as yin2 hang2, both syllables lead to {2, 4}, which is listed once. The same
            // word further on has another span and is listed again.
            if (mark.isEmpty() || mark == last)
                continue;
            last = mark;
            result.append(c.chunk.mid(mark.begin, mark.end - mark.begin));
        }
    }
    return result;
}

} // namespace

TEST(ChunkMarks, EachEngineWordLandsOnTheChunksWords)
{
    // The expected marks are the chunk's own characters, not the spoken ones: %Date% stands there
    // although a date is read. Full stops and markup appear in no list, since nothing may be
    // marked for them.
    const QList<Case> cases = {
        {"a number spelt out, with its measure word", u(u"今年是2024年。"), 0, {}, {u(u"今年"), u(u"是"), u(u"2024年")}},
        {"a number and a unit", u(u"重3.5kg的"), 0, {}, {u(u"重"), u(u"3.5kg"), u(u"的")}},
        {"a word handed over as pinyin", u(u"我去银行取钱"), 0, {}, {u(u"我去"), u(u"银行"), u(u"取"), u(u"钱")}},
        {"a polyphone read by the sentence", u(u"他们一行人到了重庆。"), 0, {},
         {u(u"他们"), u(u"一行"), u(u"人"), u(u"到"), u(u"了"), u(u"重庆")}},
        {"traditional characters for the Cantonese voice", u(u"这个东西很好"), 2, {},
         {u(u"这个"), u(u"东西"), u(u"很"), u(u"好")}},
        {"a role switches to the Cantonese voice", u(u"【角色1】这个东西"), 0, {}, {u(u"这个"), u(u"东西")}},
        {"markup taken out", u(u"【语速3】你好※世界"), 0, {}, {u(u"你好"), u(u"世界")}},
        {"the date put in for its placeholder", u(u"今天是%Date%。"), 0, {}, {u(u"今天"), u(u"是"), u(u"%Date%")}},
        {"English inside Chinese", u(u"我用iPhone打电话给Tom Smith"), 0, {},
         {u(u"我"), u(u"用"), u(u"iPhone"), u(u"打电话"), u(u"给"), u(u"Tom"), u(u"Smith")}},
        {"a user pronunciation", u(u"听单田芳说书"), 0, u(u"单田芳\tshan4 tian2 fang1\n"),
         {u(u"听"), u(u"单田芳"), u(u"说书")}},
        {"a character outside the plane", u(u"字\U00020000好"), 0, {}, {u(u"字"), u(u"\U00020000"), u(u"好")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(marksOf(c), c.marks);
    }
}

TEST(TextOrigin, KeptCharactersMapToThemselvesAndRewrittenStretchesToWhatTheyReplaced)
{
    const TextOrigin o = TextOrigin::aligned(u(u"我去银行"), u(u"我去yin2 hang2"));
    EXPECT_EQ(o.at(0), (TextSpan{0, 1}));
    EXPECT_EQ(o.at(1), (TextSpan{1, 2}));
    // All ten characters of "yin2 hang2", the blank included, map to the whole of 银行, as no single
    // syllable has a place of its own.
    for (qsizetype i = 2; i < o.size(); ++i)
        EXPECT_EQ(o.at(i), (TextSpan{2, 4})) << i;

    // Taken out: nothing maps to it. Put in: it comes from nothing, at its place.
    const TextOrigin removed = TextOrigin::aligned(u(u"a【语速3】b"), u(u"ab"));
    // The markup fills 1 to 5 of the old text, so b, now at 1, comes from 6.
    EXPECT_EQ(removed.at(1), (TextSpan{6, 7}));
    const TextOrigin inserted = TextOrigin::aligned(u(u"ab"), u(u"a b"));
    EXPECT_TRUE(inserted.at(1).isEmpty());
    EXPECT_EQ(inserted.at(1).begin, 1);
    EXPECT_EQ(inserted.at(2), (TextSpan{1, 2}));

    // Chained: the later step's characters in terms of the first text.
    const TextOrigin first = TextOrigin::aligned(u(u"x%Date%y"), u(u"x2027年y"));
    const TextOrigin second = TextOrigin::aligned(u(u"x2027年y"), u(u"x二零二七年y"));
    const TextOrigin both = second.through(first);
    EXPECT_EQ(both.at(0), (TextSpan{0, 1}));
    // Index 3 is the second 二. It leads to 2027 at {1, 5} in the middle text, and that lies within
    // the date, which replaced %Date% at {1, 7}.
    EXPECT_EQ(both.at(3), (TextSpan{1, 7}));
    EXPECT_EQ(both.at(both.size() - 1), (TextSpan{7, 8}));
}

TEST(TextOrigin, AMeasureWordReadWithTheNumberJoinsIt)
{
    // Spells a number as it is read on its own. 二零二四 differs from that for 2024, so 年 shaped the
    // reading and the two map as one; 三 is the same with or without 个, so 3 and 个 keep separate
    // spans.
    const auto spell = [](const QString &t) { return t == u(u"2024") ? u(u"两千零二十四") : u(u"三"); };
    const TextOrigin year = TextOrigin::alignedWithContext(u(u"2024年"), u(u"二零二四年"), spell);
    EXPECT_EQ(year.at(4), (TextSpan{0, 5}));
    EXPECT_EQ(year.at(0), (TextSpan{0, 5}));
    const TextOrigin count = TextOrigin::alignedWithContext(u(u"3个"), u(u"三个"), spell);
    EXPECT_EQ(count.at(0), (TextSpan{0, 1}));
    EXPECT_EQ(count.at(1), (TextSpan{1, 2}));
}

TEST(TextOrigin, TextsThatShareLittleStillMapEveryCharacter)
{
    // Past the alignment's limit the middle is one stretch; the common ends stay exact.
    QString a = QStringLiteral("<");
    QString b = QStringLiteral("<");
    // Letters against digits, so the 2000 characters between the brackets have nothing in common;
    // they fill 1 to 2000, and the closing bracket sits at 2001.
    for (int i = 0; i < 2000; ++i) {
        a += QChar(u'a' + i % 26);
        b += QChar(u'0' + i % 10);
    }
    a += u'>';
    b += u'>';
    const TextOrigin o = TextOrigin::aligned(a, b);
    ASSERT_EQ(o.size(), b.size());
    EXPECT_EQ(o.at(0), (TextSpan{0, 1}));
    EXPECT_EQ(o.at(1000), (TextSpan{1, 2001}));
    EXPECT_EQ(o.at(b.size() - 1), (TextSpan{2001, 2002}));
}

TEST(SpeechPlanOrigin, ThePiecesAreThoseOfThePlan)
{
    // Tracing must not change what the engine is given, so each text is planned both ways for each
    // voice. The origin needs one entry per character of its segment, because marksOf looks up
    // word positions in it.
    const auto reader = test::deliveredReader();
    const QStringList texts = {u(u"我去银行取钱，花了¥100。"), u(u"<LANG LANGID=\"409\">Hello 2 you</LANG>"),
                               u(u"今天10:30开会，OK？"), u(u"这个\0东西"), QString()};
    for (const QString &text : texts) {
        for (int voice = 0; voice < voices().size(); ++voice) {
            SCOPED_TRACE(text.toStdString());
            QList<EngineSegment> traced;
            for (const TracedSegment &s : planTracedSegments(text, voices(), voice, reader.get())) {
                traced.append(s.segment);
                EXPECT_EQ(s.origin.size(), s.segment.text.size());
            }
            EXPECT_EQ(traced, planEngineSegments(text, voices(), voice, reader.get()));
        }
    }
    // The character outside the plane takes two UTF-16 units, so b, the third character, has index
    // 3. A position past the end gives the text's length.
    EXPECT_EQ(indexOfEnginePosition(u(u"a\U00020000b"), 3), 3);
    EXPECT_EQ(indexOfEnginePosition(u(u"ab"), 9), 2);
}
