/*
 * Maps a speech rate to words per minute and an engine language tag to a Windows language id or a
 * Chinese variant. The functions depend on their arguments and the constants here alone, so they
 * can be called in any order and from any thread. Both language functions trim and lower-case the
 * tag first, because the comparisons after that are exact.
 */
#include "reading/speech/VoiceTables.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The curve passes through the first three at rates -10, 0 and 10; the slowest is also the lower
// bound, while the upper bound lies well beyond rate 10.
constexpr int kSlowestWpm = 80;
constexpr int kNormalWpm = 175;
constexpr int kRate10Wpm = 450;
constexpr int kFastestWpm = 1000;

// The language must be written in lower case here, or lookUp will not find it.
struct LanguageId {
    const char *language;
    int id;
};

// Exact engine languages first; the primary language (the part before the first '-') is looked up
// in the same table when the full tag is not there, so "en-gb-scotland" finds "en-gb".
constexpr LanguageId kLanguageIds[] = {
    {"cmn", 0x804},    {"cmn-latn-pinyin", 0x804}, {"zh", 0x804},    {"zh-cn", 0x804},
    {"cmn-tw", 0x404}, {"zh-tw", 0x404},           {"yue", 0xC04},   {"zh-yue", 0xC04},
    {"zh-hk", 0xC04},  {"en", 0x409},              {"en-us", 0x409}, {"en-gb", 0x809},
    {"en-029", 0x2409}, {"af", 0x436},  {"ar", 0x401},  {"bg", 0x402},  {"ca", 0x403},
    {"cs", 0x405},     {"da", 0x406},  {"de", 0x407},  {"el", 0x408},  {"es", 0xC0A},
    {"es-419", 0x580A}, {"fi", 0x40B},  {"fr", 0x40C},  {"fr-fr", 0x40C}, {"fr-be", 0x80C},
    {"fr-ch", 0x100C}, {"he", 0x40D},  {"hu", 0x40E},  {"is", 0x40F},  {"it", 0x410},
    {"ja", 0x411},     {"ko", 0x412},  {"nl", 0x413},  {"nb", 0x414},  {"pl", 0x415},
    {"pt", 0x816},     {"pt-br", 0x416}, {"ro", 0x418}, {"ru", 0x419},  {"hr", 0x41A},
    {"sk", 0x41B},     {"sq", 0x41C},  {"sv", 0x41D},  {"th", 0x41E},  {"tr", 0x41F},
    {"ur", 0x420},     {"id", 0x421},  {"uk", 0x422},  {"be", 0x423},  {"sl", 0x424},
    {"et", 0x425},     {"lv", 0x426},  {"lt", 0x427},  {"fa", 0x429},  {"vi", 0x42A},
    {"hy", 0x42B},     {"az", 0x42C},  {"eu", 0x42D},  {"mk", 0x42F},  {"ka", 0x437},
    {"hi", 0x439},     {"mt", 0x43A},  {"ga", 0x83C},  {"gd", 0x491},  {"ms", 0x43E},
    {"kk", 0x43F},     {"ky", 0x440},  {"sw", 0x441},  {"tk", 0x442},  {"uz", 0x443},
    {"tt", 0x444},     {"bn", 0x445},  {"pa", 0x446},  {"gu", 0x447},  {"or", 0x448},
    {"ta", 0x449},     {"te", 0x44A},  {"kn", 0x44B},  {"ml", 0x44C},  {"as", 0x44D},
    {"mr", 0x44E},     {"cy", 0x452},  {"my", 0x455},  {"ne", 0x461},  {"sr", 0xC1A},
    {"bs", 0x141A},    {"ba", 0x46D},  {"ug", 0x480},  {"si", 0x45B},  {"sd", 0x859},
    {"am", 0x45E},     {"om", 0x472},  {"tn", 0x432},  {"kl", 0x46F},  {"qu", 0x46B},
    {"lb", 0x46E},     {"mi", 0x481},  {"haw", 0x475}, {"kok", 0x457}, {"gn", 0x474},
};

// 0 can stand for "not found" because no entry has that id; the callers test the result directly.
int lookUp(const QString &language)
{
    for (const LanguageId &entry : kLanguageIds) {
        if (language == QLatin1String(entry.language))
            return entry.id;
    }
    return 0;
}

} // namespace

int wordsPerMinuteForRate(int rate)
{
    // Each step multiplies the speed by a constant factor. Rate -5 gives 175 * (80/175)^0.5, about
    // 118.3, so 118; rate 5 gives 175 * (450/175)^0.5, about 280.6, so 281.
    const double steps = double(rate) / 10.0;
    const double wpm = rate < 0 ? kNormalWpm * std::pow(double(kSlowestWpm) / kNormalWpm, -steps)
                                : kNormalWpm * std::pow(double(kRate10Wpm) / kNormalWpm, steps);
    // Tested before rounding, since a huge double does not fit the integer lround returns. Rate 20
    // works out at about 1157 and comes back as 1000.
    if (!(wpm < kFastestWpm)) // also catches an overflow to infinity
        return kFastestWpm;
    return std::max(kSlowestWpm, int(std::lround(wpm)));
}

int languageIdForLanguage(const QString &language)
{
    const QString tag = language.trimmed().toLower();
    if (tag.isEmpty())
        return 0;
    if (const int id = lookUp(tag))
        return id;
    // "en-gb-scotland" → "en-gb" → "en"
    QString shorter = tag;
    // Drops one subtag per turn, so the longest known prefix wins: "fr-ca" is not listed and ends
    // at "fr", 0x40C, while "fr-ch" was already found whole. A dash at position 0 ends the search,
    // as nothing would be left before it.
    for (qsizetype dash = shorter.lastIndexOf(QLatin1Char('-')); dash > 0;
         dash = shorter.lastIndexOf(QLatin1Char('-'))) {
        shorter.truncate(dash);
        if (const int id = lookUp(shorter))
            return id;
    }
    return 0;
}

ChineseVariant chineseVariantForLanguage(const QString &language)
{
    const QString tag = language.trimmed().toLower();
    // "zh" has to match as a whole: taken as a prefix it would claim "zh-yue" before the Cantonese
    // test below is reached.
    if (tag.startsWith(QLatin1String("cmn")) || tag == QLatin1String("zh")
        || tag.startsWith(QLatin1String("zh-cmn")))
        return ChineseVariant::Mandarin;
    if (tag.startsWith(QLatin1String("yue")) || tag.startsWith(QLatin1String("zh-yue")))
        return ChineseVariant::Cantonese;
    return ChineseVariant::None;
}

} // namespace velmora
