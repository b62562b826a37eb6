// Rewrites numbers, dates, clock times, units and signs in Chinese characters, so that a Chinese
// voice reads them the way a listener expects. The engine on its own reads 2014-04-07 as
// 二千 十四 零四 零七, drops the point of 25.5, reads % and + in English and skips ≤.
//
// One left-to-right pass: where a token can begin (a digit, a sign, a currency sign or code), the
// rules of kRules are tried in order and the first that matches rewrites the whole token; anything
// no rule claims is copied unchanged. Rules look at whole digit runs and a few characters of
// context only, and never re-scan, so the pass is linear in the text. Every digit a rule sees is
// read, and so is every sign it consumes; Latin letters it consumes (am, p.m., HKD, ms, km/h) are
// replaced by Chinese words, so they never reach the English voice.
//
// How the ambiguous shapes are read (what a Chinese listener expects, applied the same everywhere):
// - Digits after a keyword (电话, 号码, 拨打, 手机, 尾号, 卡号, 编号, 房间, ...) or before 热线 are
//   read one by one, hyphens and blanks inside them unspoken, unless a measure word or a unit
//   shows that they count something (电话费100元, 手机2部).
// - Phone shapes are read digit by digit without their joins: +86 138..., an area code 0xx-
//   with its number, three or more hyphenated groups (400-820-8820), 11 digits starting 13-19,
//   and any number with a leading zero (007, 0571).
// - Other long numbers are amounts when they are round (2000000 → 二百万, 1200300 →
//   一百二十万零三百) or count something (1234567人); 7 or more digits that do neither are a code
//   read digit by digit (订单12345678号).
// - yyyy-mm-dd, yyyy/m/d, yyyy.mm.dd and m/d/yyyy with a valid month and day are dates; yyyy-mm,
//   yyyy/mm and a zero-padded mm-dd or mm/dd are partial dates (2024-05 → 二零二四年五月, 05/20 →
//   五月二十日). So are a month and a year of 19xx or 20xx as mm/yyyy, 0m-yyyy and yyyy.mm
//   (08/2008, 2008.08 → 二零零八年八月) where no unit or measure word makes them an amount
//   (2008.08元). A 4-digit number starting 1 or 2 right before 年 is a year (二零二四年); so is a
//   two-digit one written with its zero, before a month or of 70 .. 99 where nothing counts it
//   (09年 → 零九年, 03年5月, 98年 → 九八年, but 工作了10年, 90年代, 50年前); other numbers before
//   年 are durations (5000年 → 五千年). Two years joined by a range sign before 年 or 赛季 are
//   years too (2023-2024赛季 → 二零二三到二零二四赛季).
// - A colon or hyphen between two numbers is a score after 比分, 战成, 以, a team (队) or before
//   获胜, 击败, ... (比分2:3 → 二比三, 主队1-2客队 → 一比二), also where it could be a time.
//   In a sentence with a sports word (比赛, 联赛, 国足, 半场, ...), a hyphen or a slash between
//   small numbers right after a team's name is a score too (中国1-2叙利亚, 拉齐奥 2/2 罗马), where
//   nothing counted follows (3-5轮, 1/4决赛).
//   A colon pair a few characters after 比分 in the same clause is a score (比分定格在17:15).
//   Otherwise a colon is a clock time when the hours are 0-23 and the minutes two digits (10:30
//   stays a time; am/pm after it become 上午, 下午, 晚上 before it) and a ratio read with 比
//   where it is not (3:2 → 三比二, 25:61).
// - Three or more dot-separated groups (192.168.1.1, 3.10.2) are an address or a version: each
//   group digit by digit, joined by 点. Two groups are a decimal.
// - Numbers joined by +, ×, ÷, =, <, ≤, ... are a calculation (1+2=3 → 一加二等于三); a hyphen is
//   a minus there (5-3=2), and only there; <=, >= and != are one sign each. a/b and a / b are a
//   fraction (3/4 → 四分之三) where no date shape claimed it and no path (docs/1/2/) holds it; two integers a-b with a < b are a range (3-5天 → 三到五天); otherwise the
//   hyphen stays and each number is read on its own.
// - A range that starts negative or with a decimal keeps its 到 (-0.5~3 → 负零点五到三); a point
//   before digits with no number before it is read as such (.45口径 → 点四五口径).
// - A quoted number before 号 (“58017”号), a room's digits (房间号1203, 1203房间) and a mobile
//   number in its groups (138 0013 8000, the blanks kept as pauses) are read digit by digit.
// - A speed says its "per hour" first (60km/h → 每小时六十公里), once after 时速.
// - A train or flight number (G102次, CA1234航班, 航班MU5735, 1461次列车) is read digit by digit.
// - Digits glued to Latin letters are read as a number like any other (MP3 → MP三, G20 →
//   G二十), which is how these names are said in Chinese; the letters go to the English voice.
//   A '-' right after a letter or a digit is a hyphen, never a minus (COVID-19 → COVID-十九), and
//   a single-letter unit does not follow a Latin word (iPhone 5s keeps its s).
// - A comma between digits that is no thousands separator separates a list: it is given as a
//   Chinese comma, at which the voice pauses (1,2,3号 → 一，二，三号). A colon or a slash that no
//   rule took between two numbers is a pause too (、).
// - 两 for an amount's leading 2 before 百 (under a thousand), 千, 万 and 亿 (两百, 两千, 两万),
//   for a lone 2 before a measure word or a unit (两个, 两年后, 两公斤) and for the hour 2 (两点).
//   二 everywhere else: digit strings, ordinals (第二), months and days, decimals, 二百万.

#include "reading/normalize/RuleSupport.h"
#include "reading/normalize/SpeechText.h"

#include <array>
#include <string>

namespace velmora {

namespace normalize {
namespace {

struct Rule {
    const char *name;
    RuleFunction match;
    bool startsOnDigit; // false: may also start on a sign or a currency sign or code
};

// Tried in this order where a token may begin; the first match wins. To read a new shape, add a
// function and a row here, before the more general rules it must take precedence over.
constexpr std::array kRules{
    Rule{"keyword digits", keywordDigits, true}, // 拨打12345, 尾号0571
    Rule{"numeric date", numericDate, true},     // 2014-04-07, 4/7/2014
    Rule{"partial date", partialDate, true},     // 2024-05, 05/20
    Rule{"chinese date", chineseDate, true},     // 2014年4月7日
    Rule{"phone number", phoneNumber, false},    // +86 138..., 0421-33441122, 400-820-8820
    Rule{"score", score, true},                  // 比分2:3, 主队1-2客队
    Rule{"clock time", clockTime, true},         // 08:30, 9:30am, 8 p.m.
    Rule{"ratio", ratio, true},                  // 3:2
    Rule{"dotted groups", dottedGroups, true},   // 192.168.1.1
    Rule{"calculation", calculation, false},     // 1+2=3, 5-3=2
    Rule{"fraction", fraction, false},           // 3/4, -1/2
    Rule{"service number", serviceNumber, true}, // G102次, CA1234航班
    Rule{"range", range, true},                  // 3-5天
    Rule{"signed range", signedRange, false},    // -0.5~3, 1.5～3米
    Rule{"leading point", leadingPoint, false},  // .45口径
    Rule{"calendar word", calendarWord, true},   // 04月07日, 2点
    Rule{"sign", sign, false},                   // ≥90, ±0.5, x=5
    Rule{"quantity", quantity, false},           // -25.5℃, ¥5, HKD 50, 2个, 5元/斤
};

// Where a rule without a leading digit may start: a sign or a currency sign or code.
bool mayStartSignedToken(const TextScanner &s, qsizetype i)
{
    static const CharSet signs = [] {
        std::u16string starts = u"-−+!.";
        for (const SignWord &sign : kPrefixSigns)
            starts += sign.sign;
        return CharSet(starts, [](char16_t c) { return c; });
    }();
    const char16_t c = s.folded(i);
    if (signs.has(c))
        return true;
    if (TextScanner::isLatinLetter(c) && s.isLatinLetter(i - 1))
        return false; // a code starts a word
    return mayStartCurrency(c);
}

// The Cantonese voice is given traditional text (the reading engine converts it before speaking);
// the words made here follow suit. The engine reads both forms alike, so this is for consistency
// of what it is given, e.g. in --show.
void toVariant(Words &spoken, ChineseVariant variant)
{
    if (variant != ChineseVariant::Cantonese)
        return;
    for (char16_t &c : spoken) {
        const auto at = kSimplified.find(c);
        if (at != kSimplified.npos)
            c = kTraditional[at];
    }
}

} // namespace
} // namespace normalize

QString normalizeChinese(const QString &text, ChineseVariant variant)
{
    using namespace normalize;
    if (variant == ChineseVariant::None)
        return text;
    const TextScanner s(text);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype copied = 0; // text before this index has been handled
    qsizetype i = 0;
    while (i < s.size()) {
        const bool digit = s.isDigit(i);
        if (!digit && !mayStartSignedToken(s, i)) {
            ++i;
            continue;
        }
        std::optional<Match> match;
        for (const Rule &rule : kRules) {
            if ((digit || !rule.startsOnDigit) && (match = rule.match(s, i)))
                break;
        }
        if (!match) {
            // Skip the whole run, so that no rule is tried again from the middle of a number.
            do
                ++i;
            while (digit && s.isDigit(i));
            continue;
        }
        out += QStringView(text).mid(copied, i - copied);
        toVariant(match->spoken, variant);
        out += match->spoken.view();
        i = copied = match->end;
        // A list's comma (1,2,3): numberAt took every thousands separator already. A colon or a
        // slash left between two tokens (9:00/10:00, 1/2:30) would be read in English or not at
        // all; it becomes a pause as well.
        const char16_t sep = s.folded(i);
        if ((sep == u',' || sep == u':' || sep == u'/') && s.isDigit(i + 1)) {
            out += sep == u',' ? u'，' : u'、';
            copied = ++i;
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace velmora
