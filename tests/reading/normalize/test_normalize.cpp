/*
 * Checks exact spoken wording with tables of input and expected text. Two tests pass plain digit
 * strings straight to normalize::cardinal. The others give phrases to normalizeChinese, through
 * expectAll except for the last, which calls it directly. Rows share no state, so their order is
 * free, but a rule changed for one row can alter the reading of a similar shape in another test.
 */
#include "reading/normalize/ChineseNumbers.h"
#include "reading/normalize/SpeechText.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Case {
    const char16_t *input;
    const char16_t *expected;
};

// Reads up to the terminating zero, so a row cannot hold an embedded null. Characters outside the
// basic plane arrive as surrogate pairs.
QString q(const char16_t *s) { return QString::fromUtf16(s); }

// EXPECT rather than ASSERT lets the remaining rows run after a failure. The streamed input
// identifies the row, since all rows fail at the same source line.
void expectAll(std::initializer_list<Case> cases, ChineseVariant variant = ChineseVariant::Mandarin)
{
    for (const Case &c : cases)
        EXPECT_EQ(normalizeChinese(q(c.input), variant).toStdString(), q(c.expected).toStdString())
            << q(c.input).toStdString();
}

} // namespace

// Digits are spelled in groups of four. A gap inside a number gives one 零, however long: 1005 is
// 一千零五. 100100 splits into 10 and 0100, and the lower group's leading zero is spoken, 十万零一百. Ten
// is 十 at the front but 一十 further in, as in 110. Leading zeros drop out, and sixteen digits are
// still spelled while seventeen are read singly.
TEST(ChineseNumbers, CardinalsPlaceTheirZerosAndTens)
{
    const struct {
        const char *digits;
        const char16_t *expected;
    } cases[] = {
        {"0", u"零"},
        {"000", u"零"},
        {"7", u"七"},
        {"10", u"十"},
        {"12", u"十二"},
        {"20", u"二十"},
        {"110", u"一百一十"},
        {"101", u"一百零一"},
        {"1005", u"一千零五"},
        {"1234", u"一千二百三十四"},
        {"10000", u"一万"},
        {"10010", u"一万零一十"},
        {"100000", u"十万"},
        {"100001", u"十万零一"},
        {"1020000", u"一百零二万"},
        {"10001000", u"一千万一千"}, // zeros that end a group are silent
        {"101100", u"十万一千一百"},
        {"100100", u"十万零一百"},
        {"100010000", u"一亿零一万"},
        {"110000000", u"一亿一千万"},
        {"200001000", u"二亿零一千"},
        {"1000000000000", u"一万亿"},
        {"1000000000001", u"一万亿零一"},
        {"1234567890123456", u"一千二百三十四万五千六百七十八亿九千零一十二万三千四百五十六"},
        {"12345678901234567", u"一二三四五六七八九零一二三四五六七"}, // beyond 万亿: digit by digit
        {"0012", u"十二"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalize::cardinal(QString::fromLatin1(c.digits)).toStdString(), q(c.expected).toStdString())
            << c.digits;
}

// Only the first 2 can become 两, and only directly before 百, 千, 万 or 亿: 22000 is 两万二千. Alone or
// before 十 it stays 二, so 220000 is 二十二万. 2000000 also keeps 二百万, although 200 is 两百.
TEST(ChineseNumbers, AmountsSayLiangForALeading2)
{
    const struct {
        const char *digits;
        const char16_t *expected;
    } cases[] = {
        {"2", u"二"},           {"20", u"二十"},       {"200", u"两百"},         {"250", u"两百五十"},
        {"2000", u"两千"},      {"20000", u"两万"},    {"22000", u"两万二千"},   {"220000", u"二十二万"},
        {"2000000", u"二百万"}, {"20000000", u"两千万"}, {"200000000", u"两亿"}, {"1200", u"一千二百"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalize::cardinal(QString::fromLatin1(c.digits), normalize::Two::Liang).toStdString(),
                  q(c.expected).toStdString())
            << c.digits;
}

// Zero minutes are silent at the end but spoken when seconds follow: 08:00 is 八点, 8:00:05 is
// 八点零分零五秒. Zero seconds are dropped. A dash or tilde between two times becomes 到.
TEST(NormalizeChinese, ClockTimes)
{
    expectAll({
        {u"现在是北京时间08:00正", u"现在是北京时间八点正"},
        {u"00:00", u"零点"},
        {u"0:30", u"零点三十分"},
        {u"9:05", u"九点零五分"},
        {u"08:30", u"八点三十分"},
        {u"9:05:03", u"九点零五分零三秒"},
        {u"8:00:05", u"八点零分零五秒"},
        {u"8:30:00", u"八点三十分"},
        {u"2:15", u"两点十五分"},
        {u"23:59:59", u"二十三点五十九分五十九秒"},
        {u"24:00", u"二十四点"},
        {u"营业时间9:00-18:00", u"营业时间九点到十八点"},
        {u"9:30 ~ 10:00", u"九点三十分到十点"},
        {u"０８：００", u"八点"},
        // The hourly announcement for midnight half past.
        {u"现在是北京时间 零点30", u"现在是北京时间 零点三十"},
    });
}

// Years are read digit by digit, while months and days are numbers without their leading zero. The
// month and day must be possible, otherwise the date reading is refused.
TEST(NormalizeChinese, Dates)
{
    expectAll({
        {u"2014-04-07", u"二零一四年四月七日"},
        {u"2014/4/7", u"二零一四年四月七日"},
        {u"2014.04.07", u"二零一四年四月七日"},
        {u"2014年04月07日", u"二零一四年四月七日"},
        {u"2014年4月7号", u"二零一四年四月七号"},
        {u"2014年12月", u"二零一四年十二月"},
        {u"04月07日", u"四月七日"},
        {u"12月31日", u"十二月三十一日"},
        {u"2014年", u"二零一四年"},
        {u"２０１４－０４－０７", u"二零一四年四月七日"},
        // The date placeholder's longer formats.
        {u"2014-04-07 09:05", u"二零一四年四月七日 九点零五分"},
        {u"2014年04月07日 星期一", u"二零一四年四月七日 星期一"},
        // Not dates: a duration, impossible months and days.
        {u"5000年", u"五千年"},
        {u"13月", u"十三月"},
        {u"2014-13-45", u"二零一四一三四五"}, // three groups that are no date: a code
        {u"2014年13月", u"二零一四年十三月"},
        {u"1990-2000年", u"一九九零到二零零零年"},
    });
}

// Commas group digits only when three follow each one, so 1,234,567 is one number and 1,2,3 is a
// list. Decimals are read singly after 点. 第 keeps 二 where a bare 2点 takes 两.
TEST(NormalizeChinese, NumbersSignsAndOrdinals)
{
    expectAll({
        {u"共1234人", u"共一千二百三十四人"},
        {u"12个", u"十二个"},
        {u"-5", u"负五"},
        {u"(−3)", u"(负三)"},
        {u"温度-5℃", u"温度负五摄氏度"},
        {u"25.5", u"二十五点五"},
        {u"0.5", u"零点五"},
        {u"3.14159", u"三点一四一五九"},
        {u"-0.25", u"负零点二五"},
        {u"1,234,567", u"一百二十三万四千五百六十七"},
        {u"3,000元", u"三千元"},
        {u"1,2,3", u"一，二，三"}, // a list keeps its pause
        {u"第3名", u"第三名"},
        {u"第1234567位", u"第一百二十三万四千五百六十七位"},
        {u"2点", u"两点"},
        {u"下午2点", u"下午两点"},
        {u"第2点", u"第二点"},
        {u"08点30分", u"八点三十分"},
        {u"3-5天", u"三到五天"},
        {u"10~20%", u"百分之十到二十"},
        {u"5-3", u"五-三"},
        {u"１２３", u"一百二十三"},
        {u"5.", u"五."},
    });
}

// The spoken order differs from the written one: 百分之 goes before the number, and a currency name
// goes after it and after a following 万. In 10%-20% both ends carry their sign and the hyphen
// stays, unlike 10~20%, where one sign serves the range.
TEST(NormalizeChinese, UnitsAndCurrencies)
{
    expectAll({
        {u"50%", u"百分之五十"},
        {u"100%的把握", u"百分之一百的把握"},
        {u"12.5％", u"百分之十二点五"},
        {u"-3%", u"负百分之三"},
        {u"50 %", u"百分之五十"},
        {u"5‰", u"千分之五"},
        {u"25.5元", u"二十五点五元"},
        {u"36.5℃", u"三十六点五摄氏度"},
        {u"36.5°C", u"三十六点五摄氏度"},
        {u"30°", u"三十度"},
        {u"5km", u"五公里"},
        {u"10kg", u"十公斤"},
        {u"5 kg", u"五公斤"},
        {u"100km/h", u"每小时一百公里"},
        {u"5m", u"五米"},
        {u"5min", u"五分钟"}, // not metres
        {u"¥5", u"五元"},
        {u"￥1,234.50", u"一千二百三十四点五零元"},
        {u"$5", u"五美元"},
        {u"US$5", u"五美元"},
        {u"-¥5", u"负五元"},
        {u"¥5万", u"五万元"},
        {u"10%-20%", u"百分之十-百分之二十"},
        {u"5元-10元", u"五元-十元"},
    });
}

// Length and context decide: a bare 1234567 is read singly, 123456 is a quantity, and 元 or 人 after
// seven digits makes them a quantity again. A leading zero also marks a code. 1 is 幺 in phone
// numbers but 一 in an order number.
TEST(NormalizeChinese, CodesAreReadDigitByDigit)
{
    expectAll({
        {u"电话13800138000", u"电话幺三八零零幺三八零零零"},
        {u"1234567", u"一二三四五六七"},
        {u"123456", u"十二万三千四百五十六"},
        {u"1234567元", u"一百二十三万四千五百六十七元"},
        {u"1234567人", u"一百二十三万四千五百六十七人"},
        {u"007", u"零零七"},
        {u"0571", u"零五七一"},
        {u"0", u"零"},
        {u"400-820-8820", u"四零零八二零八八二零"},
        {u"010-12345678", u"零幺零幺二三四五六七八"},
        {u"订单12345678号", u"订单一二三四五六七八号"},
    });
}

// The shapes that could be read more than one way, as the normaliser documents them.
TEST(NormalizeChinese, AmbiguousShapesFollowOneRule)
{
    // A colon is a clock time only if its groups fit one: 25:61 and 15:30:60 are out of range and
    // fall back to 比. A hyphen after a Latin letter is no minus sign.
    expectAll({
        {u"版本1.2.3", u"版本一点二点三"},
        {u"10.0.0.1", u"一零点零点零点一"},
        {u"192.168.1.1", u"一九二点一六八点一点一"},
        {u"比分3:2", u"比分三比二"},
        {u"25:61", u"二十五比六十一"},
        {u"比分3:20", u"比分三比二十"}, // the score word decides, although 3:20 could be a time
        {u"到3:20", u"到三点二十分"},
        {u"1:30:5", u"一比三十比五"},
        {u"15:30:60", u"十五比三十比六十"},
        {u"MP3", u"MP三"},
        {u"A4纸", u"A四纸"},
        {u"G20峰会", u"G二十峰会"},
        {u"H1N1", u"H一N一"},
        {u"5G", u"五G"},
        {u"COVID-19", u"COVID-十九"},
        {u"a-5", u"a-五"},
        {u"v1.2", u"v一点二"},
        {u"-1.2.3", u"-一点二点三"},
        {u"1,234.5.6", u"一千二百三十四.五点六"},
    });
}

// Input and expected text are equal in each row. Signs and units without a number beside them must
// pass through, and surrogate pairs must not be split.
TEST(NormalizeChinese, LeavesWhatItDoesNotRecognise)
{
    expectAll({
        {u"", u""},
        {u"今天天气很好。", u"今天天气很好。"},
        {u"Hello, world!", u"Hello, world!"},
        {u"第一百名", u"第一百名"},
        {u"% - ¥ $ € ‰ ℃ km", u"% - ¥ $ € ‰ ℃ km"},
        {u"--", u"--"},
        {u"-x", u"-x"},
        {u"$x", u"$x"},
        {u"a.b:c-d/e", u"a.b:c-d/e"},
        {u"😀𠀀", u"😀𠀀"},
        {u"٣", u"٣"}, // other scripts' digits are the voice's business
    });
}

// Only words the rules produce are traditional. In 2小时 the 2 becomes 兩, while the simplified 小时
// stays as typed.
TEST(NormalizeChinese, CantoneseGetsTraditionalWords)
{
    expectAll(
        {
            {u"10000元", u"一萬元"},
            {u"25.5", u"二十五點五"},
            {u"-5℃", u"負五攝氏度"},
            {u"2:00", u"兩點"},
            {u"2014-04-07", u"二零一四年四月七日"},
            {u"200000000", u"兩億"},
            {u"200000000元", u"兩億元"},
            {u"1234567", u"一二三四五六七"},
            {u"1+2=3", u"一加二等於三"},
            {u"≥5", u"大於等於五"},
            {u"HK$5", u"五港元"},
            {u"2小时", u"兩小时"},
            {u"8GB", u"八吉字節"},
            {u"08時", u"八時"},
            {u"發展", u"發展"}, // the user's own text is not touched
        },
        ChineseVariant::Cantonese);
}

TEST(NormalizeChinese, OtherVoicesGetTheTextUnchanged)
{
    // Holds a date, a time, a percentage and a currency amount, shapes that the Mandarin rules
    // rewrite, so a rule running for None would show.
    const QString text = QStringLiteral("2014-04-07 08:00 50% ¥5");
    EXPECT_EQ(normalizeChinese(text, ChineseVariant::None), text);
}
