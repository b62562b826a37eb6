#pragma once
// The words the normalisation rules look for around a number and the words they say for signs,
// units and currencies. Everything is written in simplified characters; the Cantonese voice gets
// the traditional forms of what the rules generate (see toTraditional).

#include <string_view>

namespace velmora::normalize {

enum class UnitKind {
    Suffix,   // the word follows the number: 5km → 五公里
    Percent,  // 50% → 百分之五十
    Permille, // 5‰ → 千分之五
};

struct Unit {
    std::u16string_view text;
    std::u16string_view word;
    UnitKind kind = UnitKind::Suffix;
    bool blankAllowed = true; // "5 kg" as well as "5kg"
    bool countsWithLiang = true; // 2kg → 两公斤; a temperature or a share keeps 二
    // Said before the number: a speed is 每小时六十公里, as a listener says it, not 六十公里每小时.
    std::u16string_view wordBefore = {};
};

// Signs and units after a number. Latin units must not run on into further letters (5min is not
// 5m) and single letters never follow a blank (“5 s”, “iPhone 5s” are not seconds: see
// kBareLetterUnits). The longest text that matches wins, so the order does not matter.
inline constexpr Unit kUnits[] = {
    {u"%", u"", UnitKind::Percent, true, false},
    {u"‰", u"", UnitKind::Permille, true, false},
    {u"℃", u"摄氏度", UnitKind::Suffix, true, false},
    {u"°C", u"摄氏度", UnitKind::Suffix, true, false},
    {u"℉", u"华氏度", UnitKind::Suffix, true, false},
    {u"°F", u"华氏度", UnitKind::Suffix, true, false},
    {u"°", u"度", UnitKind::Suffix, false, false},
    // Length, area, volume
    {u"km", u"公里"}, {u"m", u"米", UnitKind::Suffix, false}, {u"dm", u"分米"}, {u"cm", u"厘米"},
    {u"mm", u"毫米"}, {u"μm", u"微米"}, {u"nm", u"纳米"},
    {u"km²", u"平方公里"}, {u"m²", u"平方米"}, {u"cm²", u"平方厘米"}, {u"㎡", u"平方米"},
    {u"m³", u"立方米"}, {u"cm³", u"立方厘米"},
    {u"L", u"升", UnitKind::Suffix, false}, {u"ml", u"毫升"}, {u"mL", u"毫升"},
    // Mass
    {u"t", u"吨", UnitKind::Suffix, false}, {u"kg", u"公斤"}, {u"g", u"克", UnitKind::Suffix, false},
    {u"mg", u"毫克"}, {u"μg", u"微克"},
    // Time and speed
    {u"h", u"小时", UnitKind::Suffix, false}, {u"min", u"分钟"}, {u"s", u"秒", UnitKind::Suffix, false},
    {u"ms", u"毫秒"}, {u"km/h", u"公里", UnitKind::Suffix, true, true, u"每小时"},
    {u"m/s", u"米", UnitKind::Suffix, true, true, u"每秒"},
    {u"KM/H", u"公里", UnitKind::Suffix, true, true, u"每小时"}, {u"Km/h", u"公里", UnitKind::Suffix, true, true, u"每小时"},
    {u"km/hr", u"公里", UnitKind::Suffix, true, true, u"每小时"}, {u"KM", u"公里"},
    {u"KG", u"公斤"}, {u"公里/小时", u"公里", UnitKind::Suffix, true, true, u"每小时"},
    {u"千米/小时", u"千米", UnitKind::Suffix, true, true, u"每小时"}, {u"米/秒", u"米", UnitKind::Suffix, true, true, u"每秒"},
    // Data, frequency, electricity, sound, energy
    {u"KB", u"千字节"}, {u"kB", u"千字节"}, {u"MB", u"兆字节"}, {u"GB", u"吉字节"}, {u"TB", u"太字节"},
    {u"kbps", u"千比特每秒"}, {u"Mbps", u"兆比特每秒"}, {u"Gbps", u"吉比特每秒"},
    {u"Hz", u"赫兹"}, {u"kHz", u"千赫"}, {u"MHz", u"兆赫"}, {u"GHz", u"吉赫"},
    {u"V", u"伏", UnitKind::Suffix, false}, {u"W", u"瓦", UnitKind::Suffix, false}, {u"kW", u"千瓦"},
    {u"kWh", u"千瓦时"}, {u"mA", u"毫安"}, {u"mAh", u"毫安时"}, {u"dB", u"分贝"}, {u"kcal", u"千卡"},
    // Currency codes after the amount: 50 HKD → 五十港元
    {u"CNY", u"元"}, {u"RMB", u"元"}, {u"USD", u"美元"}, {u"HKD", u"港元"}, {u"AUD", u"澳元"},
    {u"EUR", u"欧元"}, {u"GBP", u"英镑"}, {u"JPY", u"日元"}, {u"CAD", u"加元"}, {u"TWD", u"新台币"},
    {u"SGD", u"新加坡元"}, {u"KRW", u"韩元"}, {u"CHF", u"瑞士法郎"}, {u"MOP", u"澳门元"},
    {u"NZD", u"新西兰元"}, {u"INR", u"卢比"}, {u"RUB", u"卢布"}, {u"THB", u"泰铢"},
};

// Single-letter units, which a number right after a Latin word does not take (iPhone 5s, Model 3).
inline constexpr std::u16string_view kBareLetterUnits = u"mLtghsVW";

struct Currency {
    std::u16string_view sign;
    std::u16string_view word;
};

// Currency signs and codes before a number: ¥5 → 五元, HKD 50 → 五十港元. A code (letters only)
// may be followed by a blank and must stand as a word of its own.
inline constexpr Currency kCurrencies[] = {
    {u"¥", u"元"}, {u"￥", u"元"}, {u"$", u"美元"}, {u"＄", u"美元"}, {u"US$", u"美元"},
    {u"HK$", u"港元"}, {u"A$", u"澳元"}, {u"AU$", u"澳元"}, {u"C$", u"加元"}, {u"NT$", u"新台币"},
    {u"S$", u"新加坡元"}, {u"€", u"欧元"}, {u"£", u"英镑"}, {u"₩", u"韩元"}, {u"₹", u"卢比"},
    {u"₽", u"卢布"},
    {u"CNY", u"元"}, {u"RMB", u"元"}, {u"USD", u"美元"}, {u"HKD", u"港元"}, {u"AUD", u"澳元"},
    {u"EUR", u"欧元"}, {u"GBP", u"英镑"}, {u"JPY", u"日元"}, {u"CAD", u"加元"}, {u"TWD", u"新台币"},
    {u"SGD", u"新加坡元"}, {u"KRW", u"韩元"}, {u"CHF", u"瑞士法郎"}, {u"MOP", u"澳门元"},
    {u"NZD", u"新西兰元"}, {u"INR", u"卢比"}, {u"RUB", u"卢布"}, {u"THB", u"泰铢"},
};

// The written unit that repeats a yuan sign (¥100元, ¥100块) is said once.
inline constexpr std::u16string_view kYuanWords = u"元块圆塊";

// Measure words and units written in Chinese: a long number before them counts something and is
// read as a cardinal (1234567人), not digit by digit like a phone number.
inline constexpr std::u16string_view kMeasureWords =
    u"元块角分万亿千百人个件次台辆吨米克斤里亩户家名位股张本份字年月日天周岁度倍条头只篇座所项票"
    u"塊萬億個臺輛噸畝戶張條頭隻項歲週";

// What a lone 2 counts with 两 (两个, 两年后, 两元); the rest (二月, 二号, 二楼, 二级) keep 二.
inline constexpr std::u16string_view kLiangMeasureWords =
    u"个件次台辆吨克斤亩户家名位股张本份年天周岁倍条头只篇座所项票元块角人种双对杯瓶碗颗粒枚支根片把"
    u"架艘匹间套场趟遍回句首部份斤"
    u"個輛噸畝戶張條頭隻項歲週塊種雙對顆間場";
inline constexpr std::u16string_view kLiangMeasureTwoCharacterWords[] = {
    u"小时", u"分钟", u"公里", u"公斤", u"千克", u"千米", u"秒钟", u"小時", u"分鐘", u"秒鐘",
};

// Chinese magnitudes that belong to an amount before its currency word: ¥5万 → 五万元.
inline constexpr std::u16string_view kMagnitudes = u"十百千万亿萬億";

// The non-letter signs of kUnits and kCurrencies, after which a '-' is not a minus.
inline constexpr std::u16string_view kUnitSigns = u"%‰℃℉°²³$¥￥€£₩₹₽";

inline constexpr std::u16string_view kDaySigns = u"日号號";
inline constexpr std::u16string_view kHourSigns = u"点點时時";
inline constexpr std::u16string_view kRangeSigns = u"-~〜～";

// Words after which the digits that follow are read one by one: phone, card, room and service
// numbers (拨打12345 → 拨打幺二三四五, 尾号0571 → 尾号零五七一).
inline constexpr std::u16string_view kDigitStringKeywords[] = {
    u"电话", u"号码", u"拨打", u"拨", u"撥", u"致电", u"手机", u"手机号", u"尾号", u"卡号", u"编号", u"房间", u"房号",
    u"学号", u"工号", u"账号", u"帐号", u"单号", u"邮编", u"密码", u"验证码", u"热线", u"分机", u"座机",
    u"传真", u"车牌", u"QQ", u"门牌", u"房间号", u"门牌号", u"座位号", u"序列号", u"订单号", u"批号", u"房号",
    u"電話", u"號碼", u"撥打", u"手機", u"尾號", u"卡號", u"編號", u"房間", u"學號", u"工號", u"賬號",
    u"帳號", u"單號", u"郵編", u"密碼", u"驗證碼", u"熱線", u"傳真",
};
// Written between such a keyword and its digits: 电话：, 号码是, 尾号为.
inline constexpr std::u16string_view kKeywordLinks = u" :：是为為";
// Words after a number that make it a service number: 12345热线.
// Of those, the keywords of a phone number, whose 1 is said 幺 (拨打12345 → 拨打幺二三四五); a
// card's, a room's or an order's number keeps 一.
inline constexpr std::u16string_view kPhoneKeywords[] = {
    u"电话", u"拨打", u"拨", u"撥", u"致电", u"手机", u"手机号", u"手机号码", u"电话号码", u"热线", u"分机", u"座机",
    u"传真", u"電話", u"撥打", u"手機", u"手機號碼", u"電話號碼", u"熱線", u"傳真",
};
inline constexpr std::u16string_view kPhoneFollowers[] = {u"热线", u"熱線", u"服务热线"};
inline constexpr std::u16string_view kDigitStringFollowers[] = {u"热线", u"熱線", u"服务热线", u"房间", u"房間", u"号房"};
// Words before a speed that say its "per hour" or "per second" already: 时速120km/h → 时速一百二十公里.
inline constexpr std::u16string_view kHourRateWords[] = {u"时速", u"時速"};
inline constexpr std::u16string_view kSecondRateWords[] = {u"秒速"};
// Words after two years joined by a range sign that make them years read digit by digit:
// 2023-2024赛季 → 二零二三到二零二四赛季, as 1990-2000年.
inline constexpr std::u16string_view kYearSpanWords[] = {u"年", u"赛季", u"賽季", u"年度", u"学年", u"學年", u"财年", u"財年"};
// Words after a two-digit number before 年 that make the number an amount of years, not a year:
// 90年代, 50年前, 10年来.
inline constexpr std::u16string_view kYearsCounted =
    u"代前后後来來间間里裡多左以之内內中";
// Before a two-digit number and 年: the number counts years (工作了10年, 近30年, 每10年).
inline constexpr std::u16string_view kBeforeYearsCounted = u"了过過近约約有这這那多每第满滿整足共逾超几幾上好";

// Train and flight numbers, read digit by digit: a code of one or two capitals and its digits
// before 次 or 航班 (G102次 → G一零二次, CA1234航班), or after 航班 or 车次 (航班CA1234); digits
// alone only before the words that name a train or a flight (1461次列车), as 1461次 counts.
inline constexpr std::u16string_view kServiceAfterCode[] = {u"次", u"航班", u"号航班", u"號航班"};
inline constexpr std::u16string_view kServiceAfterDigits[] = {
    u"次列车", u"次火车", u"次动车", u"次高铁", u"次航班", u"次列車", u"次火車", u"次動車", u"次高鐵",
};
inline constexpr std::u16string_view kServiceBefore[] = {u"航班", u"车次", u"班次", u"車次"};

// Words before a pair of numbers that make it a score (比分2:3, 主队1-2客队, 以3:0获胜) and words
// after it that do the same (3:0获胜, 1-2负于).
inline constexpr std::u16string_view kScoreBefore[] = {
    u"比分", u"比数", u"战成", u"打成", u"以", u"队", u"比分为", u"比分是", u"戰成", u"隊", u"比數",
};
inline constexpr std::u16string_view kScoreAfter[] = {
    u"获胜", u"胜", u"击败", u"战胜", u"取胜", u"告负", u"负于", u"落败", u"赢", u"输", u"战平", u"打平",
    u"领先", u"落后", u"客队", u"主队", u"獲勝", u"勝", u"擊敗", u"戰勝", u"負於", u"領先", u"落後",
};

// Words of a match report. Near one of them (in the same sentence) a pair of small numbers after
// a team's name is a score, with a hyphen or a slash as well: 中国1-2叙利亚, 拉齐奥 2/2 罗马.
inline constexpr std::u16string_view kSportsWords[] = {
    u"比赛", u"赛季", u"联赛", u"杯赛", u"世界杯", u"亚洲杯", u"欧洲杯", u"欧冠", u"英超", u"西甲", u"意甲",
    u"德甲", u"法甲", u"中超", u"亚冠", u"决赛", u"小组赛", u"淘汰赛", u"预选赛", u"世预赛", u"友谊赛",
    u"热身赛", u"主场", u"客场", u"进球", u"破门", u"球队", u"国足", u"足球", u"篮球", u"排球", u"战胜",
    u"击败", u"逼平", u"战平", u"负于", u"不敌", u"力克", u"憾负", u"绝杀", u"比分", u"半场", u"全场",
    u"加时", u"点球", u"球迷", u"队", u"NBA", u"CBA",
    u"比賽", u"賽季", u"聯賽", u"決賽", u"進球", u"國足", u"籃球", u"擊敗", u"戰勝", u"負於", u"隊",
};
// The last character of words that are no team's name: a number after them is an amount or a
// fraction (其中1/3, 只剩1-2).
inline constexpr std::u16string_view kNotTeamEnds =
    u"的了于在到至为是约近达占有第和与及或每共仅只超逾剩前后以从由将被把对按中内外上下之其各该本这那此";
// Counted after a pair of numbers in a match report, which makes the pair a range or a fraction:
// 第3-5轮, 1/4决赛.
inline constexpr std::u16string_view kSportsCounters = u"轮局盘球届强决的之輪屆強決";

// Signs before a number: ±0.5 → 正负零点五, ≥90 → 大于等于九十; × and ÷ after an amount that
// started no calculation (¥5×3).
struct SignWord {
    char16_t sign;
    std::u16string_view word;
};
inline constexpr SignWord kPrefixSigns[] = {
    {u'±', u"正负"}, {u'≤', u"小于等于"}, {u'≥', u"大于等于"}, {u'≦', u"小于等于"}, {u'≧', u"大于等于"},
    {u'<', u"小于"}, {u'>', u"大于"}, {u'≈', u"约等于"}, {u'≠', u"不等于"}, {u'=', u"等于"}, {u'+', u"正"},
    {u'×', u"乘"}, {u'÷', u"除以"},
};

// Comparisons written with two ASCII signs, between numbers (2<=4 → 二小于等于四) or before one
// (x>=5 → x大于等于五).
struct TwoSignWord {
    std::u16string_view signs;
    std::u16string_view word;
};
inline constexpr TwoSignWord kTwoSignComparisons[] = {
    {u"<=", u"小于等于"}, {u">=", u"大于等于"}, {u"!=", u"不等于"},
};

// Operators between numbers in a calculation: 1+2=3 → 一加二等于三.
inline constexpr SignWord kOperators[] = {
    {u'+', u"加"}, {u'-', u"减"}, {u'−', u"减"}, {u'×', u"乘"}, {u'*', u"乘"}, {u'÷', u"除以"},
    {u'=', u"等于"}, {u'≠', u"不等于"}, {u'≈', u"约等于"}, {u'<', u"小于"}, {u'>', u"大于"},
    {u'≤', u"小于等于"}, {u'≥', u"大于等于"}, {u'≦', u"小于等于"}, {u'≧', u"大于等于"}, {u'±', u"正负"},
};

// The generated words' characters that the Cantonese voice is given in traditional form.
inline constexpr std::u16string_view kSimplified = u"万亿点负两摄华欧镑时币于钟节兹贝纳韩卢门兰铢约减吨";
inline constexpr std::u16string_view kTraditional = u"萬億點負兩攝華歐鎊時幣於鐘節茲貝納韓盧門蘭銖約減噸";

} // namespace velmora::normalize
