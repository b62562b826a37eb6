#include "reading/readings/ToneSandhi.h"

#include <span>
#include <string_view>

namespace velmora::readings {

namespace {

constexpr char16_t kYi = u'一';
constexpr char16_t kBu = u'不';

bool isDigitWord(char16_t c) { return std::u16string_view(u"零〇一二三四五六七八九十").find(c) != std::u16string_view::npos; }

// The tone that decides: a neutral tone stands for the character's own.
char decidingTone(const Syllable &s)
{
    if (s.tone != '5')
        return s.tone;
    return s.ownTone != '5' ? s.ownTone : '4';
}

// 一 that counts or orders (第一, 十一, 一二三, 一点五, 一月, 一号), or closes a word: no change.
// Before 百, 千, 万 and 亿 it changes like any other 一 (一百 yì bǎi, 一万 yí wàn).
bool yiKeepsFirstTone(std::span<const Syllable> phrase, size_t k)
{
    if (k + 1 >= phrase.size())
        return true; // the end of a phrase
    const Syllable &next = phrase[k + 1];
    if (k > 0) {
        const Syllable &prev = phrase[k - 1];
        if (prev.ch == u'第' || isDigitWord(prev.ch))
            return true;
        if (prev.ch == u'比' && k >= 2 && isDigitWord(phrase[k - 2].ch))
            return true; // the second number of a score or a ratio (三比一)
        if (prev.ch == u'点' && k >= 2 && isDigitWord(phrase[k - 2].ch) && next.ch != u'刻')
            return true; // a digit after the decimal point (零点一秒); 三点一刻 is a quarter past
        if (prev.ch == next.ch && !(k >= 2 && phrase[k - 2].ch == kYi))
            return true; // 看一看: between a doubled verb; 一闪一闪 changes both
    }
    if (isDigitWord(next.ch))
        return true; // 一二三, 一十
    if (next.ch == u'点' && k + 2 < phrase.size() && isDigitWord(phrase[k + 2].ch))
        return true; // 一点五
    if (next.ch == u'月' || (next.ch == u'号' && !(k > 0 && (phrase[k - 1].ch == u'大' || phrase[k - 1].ch == u'小'))))
        return true; // a month, a date or a number (一号); a size larger or smaller (大一号) changes
    {
        // An order (一年级, 一等奖, 一季度) keeps it; 一年 and 等一等 change.
        const auto followedBy = [&](std::u16string_view w) {
            if (k + 1 + w.size() > phrase.size())
                return false;
            for (size_t i = 0; i < w.size(); ++i) {
                if (phrase[k + 1 + i].ch != w[i])
                    return false;
            }
            return true;
        };
        if (followedBy(u"年级") || followedBy(u"等奖") || followedBy(u"等功") || followedBy(u"等座") || followedBy(u"等品")
            || followedBy(u"季度"))
            return true;
    }
    if (k > 0 && phrase[k - 1].ch == u'月' && next.ch == u'日')
        return true; // a date's day (五月一日), as 一号
    if (next.ch == u'比' && k + 2 < phrase.size() && isDigitWord(phrase[k + 2].ch))
        return true; // a score or a ratio read as numbers (一比一)
    if ((next.ch == u'送' || next.ch == u'赠') && k + 2 < phrase.size() && isDigitWord(phrase[k + 2].ch))
        return true; // an offer read as numbers (买一送一)
    if (next.ch == u'楼' || next.ch == u'层') {
        // A floor (在一楼, 地下一层, 一楼是超市); a layer (一层灰, 盖了一层被子) changes.
        if (k == 0)
            return next.ch == u'楼';
        const std::u16string_view floorBefore(u"在到去回住从下是往至");
        if (floorBefore.find(phrase[k - 1].ch) != std::u16string_view::npos)
            return true;
    }
    const Syllable &self = phrase[k];
    return (self.wordEnd && !self.wordStart) || self.endsInnerWord;
}

} // namespace

void applyToneChanges(std::span<Syllable> phrase)
{
    for (size_t k = 0; k + 1 < phrase.size(); ++k) {
        Syllable &s = phrase[k];
        if (s.fixed)
            continue;
        const char next = decidingTone(phrase[k + 1]);
        std::string_view changed;
        if (s.ch == kYi && s.tone == '1' && !yiKeepsFirstTone(phrase, k))
            changed = next == '4' ? "yi2" : "yi4";
        else if (s.ch == kBu && s.tone == '4' && next == '4')
            changed = "bu2";
        if (!changed.empty()) {
            s.pinyin = changed;
            s.speakPinyin = true;
        }
    }
}

} // namespace velmora::readings
