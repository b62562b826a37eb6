#pragma once
// The readings that a character's neighbours decide, where neither the word table nor the model
// reads whole everyday sentences right: the particles (地 after an adverbial word is de, 得 after a
// verb is de, after a subject děi), 为 "for" before a person, 重 and 薄 after 很/太/好, the verbs
// 盛, 倒, 数, 卷, 调, 还, 转 and the handful of characters that have one reading standing alone
// (都 dōu, 没 méi, 了 le, 差 chà, 塞 sāi), and what a verb's complement decides (走得了 liǎo, 睡不着
// zháo, 长高 zhǎng), the verbs of instructions and stories (应放在 yīng, 背着 bēi, 和面 huó, 藏在
// cáng, 划着小船 huá, 树上结满 jiē) and 地 after a measure counted over (一颗一颗地). All of them in one table (ContextRules.cpp), each row with the contexts it
// fires in and those it must not; a few look further back in the phrase (把 before 落 là, 从
// before 调 diào).
//
// A rule looks at the phrase (a run of Chinese characters) as the word table split it: most rows
// fire only on a character that stands alone in the split, so that a word of the table (成为, 地上,
// 得到, 首都) keeps its own reading.

#include "reading/readings/ToneSandhi.h"

#include <span>

namespace velmora::readings {

class PolyphoneModel;

// Runs after the word table and the model decided the phrase, before the tone changes of 一 and 不
// (which go by the tones decided here).
// The model tells which readings the engine gives a character by itself (none: every decided
// reading is handed over).
void applyContextRules(std::span<Syllable> phrase, const PolyphoneModel *model);

} // namespace velmora::readings
