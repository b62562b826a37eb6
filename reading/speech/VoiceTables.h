#pragma once
// Small pure mappings between the program's voice settings and the engine's: rate to words per
// minute, engine language to Windows language id and to the Chinese variant of the normaliser.

#include "reading/normalize/SpeechText.h"

#include <QString>

namespace velmora {

// The program's rate (0 normal, -10 slowest, 10 fast; any integer) in the engine's words per minute:
// 175 * (80/175)^(-r/10) below 0 and 175 * (450/175)^(r/10) from 0 on, kept within 80 .. 1000.
int wordsPerMinuteForRate(int rate);

// The Windows language id of an engine language such as "cmn-latn-pinyin" or "en-gb"; 0 when the
// language is not in the table.
int languageIdForLanguage(const QString &language);

// Mandarin for "cmn..." voices, Cantonese for "yue...", None for every other language.
ChineseVariant chineseVariantForLanguage(const QString &language);

} // namespace velmora
