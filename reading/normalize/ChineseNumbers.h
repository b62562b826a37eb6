#pragma once
// Numbers spelt out in Chinese characters. Every function takes ASCII digits ('0' .. '9'); the
// scanner folds full-width digits before it calls them.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace velmora::normalize {

// The words said for one token, built in place. Nearly every token says a few dozen characters
// at most, which fit without a heap allocation; a longer reading (a digit run of a megabyte) grows.
class Words {
public:
    Words() = default;
    explicit Words(QStringView s) { *this += s; }

    Words &operator+=(QChar c)
    {
        m_chars.append(c.unicode());
        return *this;
    }
    Words &operator+=(char16_t c)
    {
        m_chars.append(c);
        return *this;
    }
    Words &operator+=(QStringView s)
    {
        m_chars.append(reinterpret_cast<const char16_t *>(s.utf16()), s.size());
        return *this;
    }
    // n more characters, to be written through the pointer returned.
    char16_t *grow(qsizetype n)
    {
        const qsizetype at = m_chars.size();
        m_chars.resize(at + n);
        return m_chars.data() + at;
    }

    bool isEmpty() const { return m_chars.isEmpty(); }
    qsizetype size() const { return m_chars.size(); }
    char16_t *begin() { return m_chars.begin(); }
    char16_t *end() { return m_chars.end(); }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    QString toString() const { return view().toString(); }

private:
    QVarLengthArray<char16_t, 64> m_chars;
};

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

// The same, appended to out: the rules build a token's words in one place instead of joining
// the temporaries of the functions above.
void appendCardinal(Words &out, QStringView digits, Two two = Two::Er);
void appendDigitByDigit(Words &out, QStringView digits);
// The digits of a phone number as they are said on the telephone and in announcements: 1 is 幺
// (138 → 幺三八), so that it is not taken for 七.
void appendPhoneDigits(Words &out, QStringView digits);
void appendDecimal(Words &out, QStringView integerDigits, QStringView fractionDigits, Two two = Two::Er);
// A small non-negative value (a month, an hour): appendCardinal of its decimal digits.
void appendCardinal(Words &out, int value, Two two = Two::Er);

// The value of at most 9 digits (callers check lengths first); -1 for an empty view.
int smallValue(QStringView digits);

} // namespace velmora::normalize
