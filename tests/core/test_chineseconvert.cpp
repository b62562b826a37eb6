#include "core/ChineseConvert.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;

TEST(ChineseConvert, SimplifiedBecomesTraditionalAndNothingElseMoves)
{
    struct Case {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"简体中文", u"簡體中文"},
        {u"ABC 123，。", u"ABC 123，。"},
        {u"我们说：“这里发生了什么？”abc", u"我們說：“這裏發生了什麼？”abc"},
        {u"你好，世界。\n第2行", u"你好，世界。\n第2行"},
        {u"", u""},
        // Already traditional, or without a traditional form: unchanged.
        {u"體中", u"體中"},
        {u"𠀋丫", u"𠀋丫"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString result = GB_CHT_CHS(text, LCMAP_TRADITIONAL_CHINESE);
        EXPECT_EQ(result, QString::fromUtf16(c.expected)) << text.toStdString();
        EXPECT_EQ(result.size(), text.size()) << text.toStdString();
    }
}

TEST(ChineseConvert, LengthHoldsCharacterForCharacter)
{
    // A mixed text: every position of the result holds the conversion of the same position of the
    // text, and nothing outside Han characters changes.
    const QString text = QStringLiteral("头发、发展，干燥和干部：后来的皇后。面条 a1 里面");
    const QString result = GB_CHT_CHS(text, LCMAP_TRADITIONAL_CHINESE);
    ASSERT_EQ(result.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).script() != QChar::Script_Han) {
            EXPECT_EQ(result.at(i), text.at(i)) << i;
        }
    }
    EXPECT_TRUE(result.startsWith(QStringLiteral("頭髮、發展")));
}

TEST(ChineseConvert, OtherFlagsLeaveTextUnchanged)
{
    const QString text = QStringLiteral("简体中文");
    EXPECT_EQ(GB_CHT_CHS(text, 0), text);
    EXPECT_EQ(GB_CHT_CHS(text, 0x02000000), text); // the simplified-Chinese flag
}

TEST(ChineseConvert, ConcurrentUseGivesTheSameResults)
{
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts.append(QStringLiteral("第%1段：简体中文转换，这里发生了什么？").arg(i));
    const QStringList results = QtConcurrent::blockingMapped(
        texts, [](const QString &t) { return GB_CHT_CHS(t, LCMAP_TRADITIONAL_CHINESE); });
    ASSERT_EQ(results.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(results.at(i), QStringLiteral("第%1段：簡體中文轉換，這裏發生了什麼？").arg(i));
}

TEST(ChineseConvert, MultiByteToUniCodeDecodesUpToTheFirstZero)
{
    const QByteArray gbk = QByteArray("\xc4\xe3\xba\xc3\r\nA") + '\0' + QByteArray("tail");
    EXPECT_EQ(MultiByteToUniCode(gbk, 936), QStringLiteral("你好\r\nA"));
    EXPECT_EQ(MultiByteToUniCode(QByteArray("\x81\x30\x81\x30"), 936), QString(QChar(0x80)));
    EXPECT_EQ(MultiByteToUniCode(QByteArray("\xe4\xbd\xa0"), 65001), QStringLiteral("你"));
    EXPECT_EQ(MultiByteToUniCode(QByteArray(), 936), QString());
    EXPECT_EQ(MultiByteToUniCode(QByteArray(1, '\0'), 936), QString());
}

TEST(ChineseConvert, RunThatChangesLengthFallsBackToSingleCharacters)
{
    // A stand-in converter whose phrase table grows one phrase and whose character table maps
    // 发 to 發 but 长 to two characters: the run is redone character by character, and the
    // character that would grow is kept.
    QStringList calls;
    const auto convert = [&calls](const QString &piece) {
        calls.append(piece);
        if (piece == QStringLiteral("长"))
            return QStringLiteral("長長");
        QString out = piece;
        out.replace(QStringLiteral("头发"), QStringLiteral("頭頭髮"));
        out.replace(QStringLiteral("头"), QStringLiteral("頭"));
        out.replace(QStringLiteral("发"), QStringLiteral("發"));
        return out;
    };
    EXPECT_EQ(convertHanKeepingLength(QStringLiteral("头发长, 发"), convert), QStringLiteral("頭發长, 發"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("头发长"), QStringLiteral("头"), QStringLiteral("发"),
                                  QStringLiteral("长"), QStringLiteral("发")}));
}
