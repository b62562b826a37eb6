// The shapes a Chinese reader reads in a fixed way, kind by kind, each with the neighbours where
// its rule must not fire because another reading is right.

#include "reading/normalize/SpeechText.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Case {
    const char16_t *input;
    const char16_t *expected;
};

void expectAll(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(normalizeChinese(input, ChineseVariant::Mandarin).toStdString(),
                  QString::fromUtf16(c.expected).toStdString())
            << input.toStdString();
    }
}

} // namespace

TEST(NormalizeRules, FractionsNeedNumbersOnBothSidesAndNoDateShape)
{
    expectAll({
        {u"3/4", u"四分之三"},
        {u"现场有7/12的观众", u"现场有十二分之七的观众"},
        {u"1/2杯水", u"二分之一杯水"},
        {u"-1/2", u"负二分之一"},
        {u"1.5/2", u"二分之一点五"},
        {u"1/2/3号线", u"一、二、三号线"},
        // A date keeps its slashes' meaning.
        {u"2024/1/2", u"二零二四年一月二日"},
        {u"1/2/2024", u"二零二四年一月二日"},
        {u"05/20", u"五月二十日"},
        {u"120km/h", u"每小时一百二十公里"},
        {u"5元/斤", u"五元每斤"},
        {u"3次/天", u"三次每天"},
        {u"10元/kg", u"十元每公斤"},
    });
}

TEST(NormalizeRules, CalculationsAndSigns)
{
    expectAll({
        {u"1+2=3", u"一加二等于三"},
        {u"1 + 2 = 3", u"一加二等于三"},
        {u"=7×2", u"等于七乘二"},
        {u"5-3=2", u"五减三等于二"},
        {u"3×4=12", u"三乘四等于十二"},
        {u"6÷2=?", u"六除以二等于?"},
        {u"1/2+1/3=5/6", u"二分之一加三分之一等于六分之五"},
        {u"1920x1080", u"一千九百二十乘一千零八十"},
        {u"3<5", u"三小于五"},
        {u"x ≤ 5", u"x 小于等于五"},
        {u"≥90分", u"大于等于九十分"},
        {u"±0.5", u"正负零点五"},
        {u"a=5", u"a等于五"},
        {u"+5", u"正五"},
        // Not calculations: a hyphen alone is a range or stays, C++ keeps its pluses.
        {u"5-3", u"五-三"},
        {u"C++11", u"C++十一"},
    });
}

TEST(NormalizeRules, ScoresNeedAScoreContextOrANonTimeColon)
{
    expectAll({
        {u"比分2:3", u"比分二比三"},
        {u"0:1", u"零比一"},
        {u"主队1-2客队", u"主队一比二客队"},
        {u"中国队以3:0获胜", u"中国队以三比零获胜"},
        {u"比分为3:20", u"比分为三比二十"},
        {u"3-1击败对手", u"三比一击败对手"},
        {u"比例1:3:5", u"比例一比三比五"},
        // Not scores: a time, a range after 以, a range of people.
        {u"10:30", u"十点三十分"},
        {u"会议10:30开始", u"会议十点三十分开始"},
        {u"以3-5人为一组", u"以三到五人为一组"},
    });
}

TEST(NormalizeRules, PartialDatesAndTheirNeighbours)
{
    expectAll({
        {u"2024-05", u"二零二四年五月"},
        {u"2024/05", u"二零二四年五月"},
        {u"05-20", u"五月二十日"},
        {u"05/20日", u"五月二十日"},
        {u"12/25", u"十二月二十五日"},
        // Must not fire: ranges, durations, a year before 年, fractions.
        {u"3-5天", u"三到五天"},
        {u"10-20", u"十到二十"},
        {u"1990-2000年", u"一九九零到二零零零年"},
        {u"2024年", u"二零二四年"},
        {u"2019-10人", u"两千零一十九-十人"},
        {u"5/20", u"二十分之五"},
    });
}

TEST(NormalizeRules, TwelveHourClock)
{
    expectAll({
        {u"9:30am", u"上午九点三十分"},
        {u"8:00 p.m.", u"晚上八点"},
        {u"3:15PM", u"下午三点十五分"},
        {u"12:00 pm", u"中午十二点"},
        {u"9am", u"上午九点"},
        {u"10 a.m.开会", u"上午十点开会"},
        {u"9:00-11:00am", u"上午九点到十一点"},
        // Not a meridiem: a word that only starts with it.
        {u"9 amazing", u"九 amazing"},
    });
}

TEST(NormalizeRules, CurrencyCodesAndSigns)
{
    expectAll({
        {u"HKD 50", u"五十港元"},
        {u"HK$50", u"五十港元"},
        {u"A$20", u"二十澳元"},
        {u"€30", u"三十欧元"},
        {u"£5", u"五英镑"},
        {u"CNY 100", u"一百元"},
        {u"RMB100", u"一百元"},
        {u"100 USD", u"一百美元"},
        {u"50EUR", u"五十欧元"},
        {u"JPY1000", u"一千日元"},
        {u"¥2万", u"两万元"},
        // A code inside a word is no code.
        {u"XHKD 50", u"XHKD 五十"},
    });
}

TEST(NormalizeRules, Units)
{
    expectAll({
        {u"10ms", u"十毫秒"},
        {u"5min", u"五分钟"},
        {u"3h", u"三小时"},
        {u"等待5s", u"等待五秒"},
        {u"50m²", u"五十平方米"},
        {u"2m³", u"两立方米"},
        {u"500mg", u"五百毫克"},
        {u"250ml", u"两百五十毫升"},
        {u"8GB", u"八吉字节"},
        {u"1.5L", u"一点五升"},
        {u"100W", u"一百瓦"},
        {u"3.7V", u"三点七伏"},
        {u"5000mAh", u"五千毫安时"},
        {u"2.4GHz", u"二点四吉赫"},
        {u"100Mbps", u"一百兆比特每秒"},
        // A single letter after a Latin word names a model, not a unit; 5G is no unit.
        {u"iPhone 5s", u"iPhone 五s"},
        {u"5G", u"五G"},
        {u"5 minutes", u"五 minutes"},
    });
}

TEST(NormalizeRules, DigitsReadOneByOne)
{
    expectAll({
        // A phone number's 1 is 幺; a card's, a room's, a serial's is 一.
        {u"拨打12345", u"拨打幺二三四五"},
        {u"尾号1234", u"尾号一二三四"},
        {u"卡号：6222020200112233", u"卡号：六二二二零二零二零零一一二二三三"},
        {u"编号27149", u"编号二七一四九"},
        {u"房间302", u"房间三零二"},
        {u"手机号码是13800138000", u"手机号码是幺三八零零幺三八零零零"},
        {u"电话 138 0013 8000", u"电话 幺三八零零幺三八零零零"},
        {u"电话010-12345678", u"电话零幺零幺二三四五六七八"},
        {u"0421-33441122", u"零四二幺三三四四幺幺二二"},
        {u"+86 18544139121", u"八六幺八五四四幺三九幺二幺"},
        {u"12345热线", u"幺二三四五热线"},
        {u"验证码1314", u"验证码一三一四"},
        {u"QQ12345", u"QQ一二三四五"},
        {u"192.168.1.1", u"一九二点一六八点一点一"},
        {u"3.10.2", u"三点一零点二"},
        // Must not fire: a keyword whose number counts something, or no keyword at all.
        {u"手机2部", u"手机两部"},
        {u"电话费100元", u"电话费一百元"},
        {u"拨打了12345次", u"拨打了一万二千三百四十五次"},
        {u"12345", u"一万二千三百四十五"},
    });
}

TEST(NormalizeRules, LongNumbersAndLiang)
{
    expectAll({
        {u"2000000", u"二百万"},
        {u"1200300", u"一百二十万零三百"},
        {u"100000000", u"一亿"},
        {u"101100", u"十万一千一百"},
        {u"两百200", u"两百两百"},
        {u"2000人", u"两千人"},
        {u"2年后", u"两年后"},
        {u"2个", u"两个"},
        {u"2小时", u"两小时"},
        {u"2kg", u"两公斤"},
        {u"2-3个", u"两到三个"},
        {u"¥2", u"两元"},
        // 二 in ordinals, digit strings, months and days, decimals and temperatures.
        {u"第2个", u"第二个"},
        {u"第2000名", u"第二千名"},
        {u"2月2日", u"二月二日"},
        {u"2.5个", u"二点五个"},
        {u"2℃", u"二摄氏度"},
        {u"2楼", u"二楼"},
        {u"12个", u"十二个"},
        {u"2", u"二"},
    });
}

// The three faults of the first round: a unit said twice, a round number read as a code and a
// list that lost its pauses.
TEST(NormalizeRules, FirstRoundFaults)
{
    expectAll({
        {u"¥100元", u"一百元"},
        {u"￥100块", u"一百块"},
        {u"$5美元", u"五美元"},
        {u"¥5万元", u"五万元"},
        {u"100000000", u"一亿"},
        {u"1000000000", u"十亿"},
        {u"30000000人", u"三千万人"},
        {u"0100000000", u"零一零零零零零零零零"},
        {u"10000000000", u"一百亿"},
        {u"13900000000", u"一三九零零零零零零零零"},
        {u"电话10000000", u"电话幺零零零零零零零"},
        {u"编号2000000", u"编号二零零零零零零"},
        {u"我选1,2,3号", u"我选一，二，三号"},
        {u"1,23", u"一，二十三"},
        {u"1,234", u"一千二百三十四"},
        {u"1,234,567", u"一百二十三万四千五百六十七"},
    });
}

// What the engine is given: the words a rule makes go with the Chinese voice, and the letters it
// consumed are gone from the English segments.
TEST(NormalizeRules, ConsumedLettersNeverReachTheEnglishVoice)
{
    using Language = SpeechSegment::Language;
    const char16_t *texts[] = {u"9:30am开会", u"HKD 50", u"等待10ms后", u"时速120km/h", u"用了8GB", u"A$20"};
    for (const char16_t *t : texts) {
        const QList<SpeechSegment> segments = prepareSpeechText(QString::fromUtf16(t), ChineseVariant::Mandarin);
        ASSERT_EQ(segments.size(), 1) << QString::fromUtf16(t).toStdString();
        EXPECT_EQ(segments.front().language, Language::Voice);
    }
    const QList<SpeechSegment> mixed = prepareSpeechText(QStringLiteral("Meet at 9:30am, OK?"), ChineseVariant::Mandarin);
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[0].text.toStdString(), "Meet at");
    EXPECT_EQ(mixed[1].text, QStringLiteral(" 上午九点三十分, "));
    EXPECT_EQ(mixed[2].text.toStdString(), "OK?");
}

// Shapes read wrongly by earlier rounds, each beside the neighbours that must keep their reading.
TEST(NormalizeRules, SlashesComparisonsMonthYearsScoresServiceNumbersAndSpeeds)
{
    expectAll({
        // A fraction with blanks around its slash; none inside a path.
        {u"1 / 2", u"二分之一"},
        {u"约 3 /4 的人", u"约 四分之三 的人"},
        {u"docs/1/2/readme", u"docs/一、二/readme"},
        {u"https://example.com/1/2", u"https://example.com/一、二"},
        {u"1/2/3号线", u"一、二、三号线"},
        // Comparisons written with two signs.
        {u"2<=4", u"二小于等于四"},
        {u"2>=1", u"二大于等于一"},
        {u"2 >= 1", u"二大于等于一"},
        {u"x<=5", u"x小于等于五"},
        {u"3!=4", u"三不等于四"},
        {u"2<4", u"二小于四"},
        // A month and its year.
        {u"08/2008", u"二零零八年八月"},
        {u"08-2008", u"二零零八年八月"},
        {u"2008-08", u"二零零八年八月"},
        {u"2008.08", u"二零零八年八月"},
        {u"12/2008", u"二零零八年十二月"},
        {u"2019.09-2022.06", u"二零一九年九月到二零二二年六月"},
        // Must not fire: a full date, amounts and decimals, a range, a fraction.
        {u"2008-08-08", u"二零零八年八月八日"},
        {u"2008.08.08", u"二零零八年八月八日"},
        {u"2008.08元", u"两千零八点零八元"},
        {u"2008.08%", u"百分之两千零八点零八"},
        {u"1234.05", u"一千二百三十四点零五"},
        {u"2008.13", u"两千零八点一三"},
        {u"10-2000之间", u"十到两千之间"},
        {u"1/2000", u"二千分之一"},
        // Scores after a team's name in a match report, and after a score word.
        {u"世预赛中国1-2叙利亚", u"世预赛中国一比二叙利亚"},
        {u"世预赛：中国1-2", u"世预赛：中国一比二"},
        {u"意甲：拉齐奥 2/2 罗马", u"意甲：拉齐奥 二比二 罗马"},
        {u"比分3:1", u"比分三比一"},
        {u"半场比赛0-0", u"半场比赛零比零"},
        // Must not fire: dates and times in a match report, what is counted, fractions, no
        // sports word at all.
        {u"足球赛将于05-20举行", u"足球赛将于五月二十日举行"},
        {u"比赛于2008-08-08举行", u"比赛于二零零八年八月八日举行"},
        {u"比赛19:30开始", u"比赛十九点三十分开始"},
        {u"联赛10-12月进行", u"联赛十到十二月进行"},
        {u"本赛季第3-5轮", u"本赛季第三到五轮"},
        {u"本赛季1/4决赛", u"本赛季四分之一决赛"},
        {u"比赛只剩1/4", u"比赛只剩四分之一"},
        {u"其中1/3来自球迷", u"其中三分之一来自球迷"},
        {u"中国1-2", u"中国一到二"},
        {u"东北风3-4级", u"东北风三到四级"},
        // Train and flight numbers digit by digit.
        {u"G102次", u"G一零二次"},
        {u"CA1234航班", u"CA一二三四航班"},
        {u"航班MU5735", u"航班MU五七三五"},
        {u"3U8633航班", u"三U八六三三航班"},
        {u"1461次列车", u"一四六一次列车"},
        // Must not fire: a count, names with digits.
        {u"1461次", u"一千四百六十一次"},
        {u"播放MP3达100次", u"播放MP三达一百次"},
        {u"G20峰会", u"G二十峰会"},
        {u"COVID19次", u"COVID十九次"},
        // Speeds.
        {u"10km/h", u"每小时十公里"},
        {u"10KM/H", u"每小时十公里"},
        {u"10公里/小时", u"每小时十公里"},
        {u"5米/秒", u"每秒五米"},
    });
}

// Years, scores, ranges and numbers read digit by digit that whole everyday texts still misread,
// each beside the neighbours where the new reading must not fire.
TEST(NormalizeRules, TwoDigitYearsScoresSignedRangesSerialsLeadingPointsAndSpeeds)
{
    expectAll({
        // Two-digit years: with their zero, before a month, or 70 .. 99 alone.
        {u"09年", u"零九年"},
        {u"03年5月", u"零三年五月"},
        {u"98年", u"九八年"},
        {u"他是98年出生的", u"他是九八年出生的"},
        {u"10年5月", u"一零年五月"},
        // Must not fire: years counted, decades, amounts.
        {u"工作了10年", u"工作了十年"},
        {u"90年代", u"九十年代"},
        {u"50年前", u"五十年前"},
        {u"近80年", u"近八十年"},
        {u"30年", u"三十年"},
        {u"2.5年", u"二点五年"},
        // A score in a clause with its score word, not only right after it.
        {u"比分定格在17:15", u"比分定格在十七比十五"},
        {u"最终比分锁定为3:2", u"最终比分锁定为三比二"},
        {u"打成1:1", u"打成一比一"},
        // Must not fire: a time in a match report, a time in another clause after the score word.
        {u"比赛于19:30开始", u"比赛于十九点三十分开始"},
        {u"比分3:1，比赛于19:30结束", u"比分三比一，比赛于十九点三十分结束"},
        // Ranges that start negative or with a decimal keep their 到.
        {u"-0.5~3", u"负零点五到三"},
        {u"气温-5~10℃", u"气温负五到十摄氏度"},
        {u"1.5～3米", u"一点五到三米"},
        {u"-3~-1", u"负三到负一"},
        // Must not fire: whole ranges as before, a decimal minus a number, a calculation.
        {u"3~5天", u"三到五天"},
        {u"1.5-3", u"一点五-三"},
        {u"-1+2=1", u"负一加二等于一"},
        // Digit by digit: a quoted serial named by 号, a room, a mobile number in its groups, the
        // years of a season.
        {u"“58017”号", u"“五八零一七”号"},
        {u"房间号1203", u"房间号一二零三"},
        {u"1203房间", u"一二零三房间"},
        {u"138 0013 8000", u"幺三八 零零幺三 八零零零"},
        {u"2023-2024赛季", u"二零二三到二零二四赛季"},
        {u"1990-2000年", u"一九九零到二零零零年"},
        // Must not fire: a quoted amount, rooms counted, numbers that are no phone number.
        {u"“580”元", u"“五百八十”元"},
        {u"“58”号", u"“五十八”号"},
        {u"3室1厅", u"三室一厅"},
        {u"12 345 678", u"十二 三百四十五 六百七十八"},
        {u"2023-2024", u"两千零二十三到两千零二十四"},
        // A point before digits, with nothing before it.
        {u".45口径", u"点四五口径"},
        {u"口径.38", u"口径点三八"},
        // Must not fire: a decimal, a version, an ellipsis, a path.
        {u"1.45", u"一点四五"},
        {u"v1.45", u"v一点四五"},
        {u"等等...45", u"等等...四十五"},
        {u"./45", u"./四十五"},
        // A speed says "per hour" first, once.
        {u"60km/h", u"每小时六十公里"},
        {u"时速120km/h", u"时速一百二十公里"},
        {u"风速10m/s", u"风速每秒十米"},
        {u"5m/s", u"每秒五米"},
    });
}
