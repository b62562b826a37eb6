#pragma once
// Numbers spelt out in Chinese characters. Every function takes ASCII digits ('0' .. '9'); the
// scanner folds full-width digits before it calls them.

#include <QString>
#include <QStringView>

namespace velmora::normalize {

// Cardinals beyond 万亿 have no everyday reading, so longer numbers fall back to digit by digit.
constexpr qsizetype kMaxCardinalDigits = 16;

// How a leading 2 before a place word is said. Amounts say 两百, 两千, 两万, 两亿; the 百 of a
// larger group keeps 二 (二百万), as do ordinals and anything that is not an amount.
enum class Two { Er, Liang };

// 0 → 零, 12 → 十二, 1005 → 一千零五, 10010 → 一万零一十, 101100 → 十万一千一百. Leading zeros
// are ignored; more than kMaxCardinalDigits significant digits are read digit by digit.
QString cardinal(QStringView digits, Two two = Two::Er);

// 2014 → 二零一四 (years, codes, phone numbers, decimal places).
QString digitByDigit(QStringView digits);

// 25 and 5 → 二十五点五. An empty fraction gives the cardinal alone.
QString decimal(QStringView integerDigits, QStringView fractionDigits, Two two = Two::Er);

// The same, appended to out: the rules build a token's words in one string instead of joining
// the temporaries of the functions above.
void appendCardinal(QString &out, QStringView digits, Two two = Two::Er);
void appendDigitByDigit(QString &out, QStringView digits);
void appendDecimal(QString &out, QStringView integerDigits, QStringView fractionDigits, Two two = Two::Er);
// A small non-negative value (a month, an hour): appendCardinal of its decimal digits.
void appendCardinal(QString &out, int value, Two two = Two::Er);

// The value of at most 9 digits (callers check lengths first); -1 for an empty view.
int smallValue(QStringView digits);

} // namespace velmora::normalize
