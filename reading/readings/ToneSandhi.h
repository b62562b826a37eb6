#pragma once
// The tone changes of 一 and 不 that a Mandarin listener expects and the engine does not make:
// 一 reads yí before a fourth tone and yì before the others, 不 reads bú before a fourth tone.
// 一 keeps its first tone where it counts or orders (第一, 十一, 一二三, 一月, 一号), ends a word
// (统一, 万一) or a phrase. The engine's own change of a third tone before a third tone stays its own.

#include <string_view>
#include <span>
#include <vector>

namespace velmora::readings {

struct Syllable {
    char16_t ch = 0;
    char tone = '5';       // tone digit of its reading in the word it belongs to
    char ownTone = '5';    // the character's own tone: what a neutral tone stands for
    bool wordStart = false;
    bool wordEnd = false;
    bool endsInnerWord = false; // the characters up to it form a word of their own (统一 in 统一战线)
    bool fixed = false;         // the user's reading: left as it is
    bool speakPinyin = false;   // the engine is given `pinyin` instead of the character
    std::string_view pinyin;
};

// One phrase: a run of Chinese characters with nothing else between them.
void applyToneChanges(std::span<Syllable> phrase);

} // namespace velmora::readings
