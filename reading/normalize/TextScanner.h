#pragma once
// Character tests and digit runs over the text being normalised. Full-width digits and signs
// (０-９, ：, ．, －, ／, ％) are seen as their ASCII forms, so every rule handles both.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace velmora::normalize {

struct DigitRun {
    qsizetype begin = 0;
    qsizetype end = 0;
    QStringView ascii; // the digits folded to '0' .. '9', a view into the scanner's folded copy
    qsizetype size() const { return end - begin; }
    bool isEmpty() const { return end == begin; }
    bool hasLeadingZero() const { return size() > 1 && ascii.front() == u'0'; }
};

class TextScanner {
public:
    // The text must outlive the scanner. Its digits are folded to ASCII once, so that a digit run
    // is a view, never a copy; a text without full-width digits is its own folded form.
    explicit TextScanner(QStringView text) : m_text(text), m_folded(text)
    {
        for (auto &run : m_runs)
            run = {-1, -1};
        const auto fullWidthDigit = [](QChar c) { return c.unicode() >= u'０' && c.unicode() <= u'９'; };
        if (std::none_of(text.begin(), text.end(), fullWidthDigit))
            return;
        m_foldedCopy = text.toString();
        for (QChar &c : m_foldedCopy) {
            if (fullWidthDigit(c))
                c = QChar(c.unicode() - u'０' + u'0');
        }
        m_folded = m_foldedCopy;
    }
    TextScanner(const TextScanner &) = delete;
    TextScanner &operator=(const TextScanner &) = delete;

    QStringView text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }

    // The character at i, or U+0000 outside the text.
    char16_t at(qsizetype i) const { return i >= 0 && i < size() ? m_text[i].unicode() : u'\0'; }
    // As at(), with the full-width forms U+FF01 .. U+FF5E folded to ASCII.
    char16_t folded(qsizetype i) const
    {
        const char16_t c = at(i);
        return c >= 0xFF01 && c <= 0xFF5E ? char16_t(c - 0xFF01 + 0x21) : c;
    }
    // 0 .. 9 for an ASCII or full-width digit, otherwise -1.
    int digit(qsizetype i) const
    {
        const char16_t c = folded(i);
        return c >= u'0' && c <= u'9' ? c - u'0' : -1;
    }
    bool isDigit(qsizetype i) const { return digit(i) >= 0; }
    bool isLatinLetter(qsizetype i) const { return isLatinLetter(at(i)); }
    // True when the text at i starts with s, compared character by character as written.
    bool startsWith(qsizetype i, QStringView s) const
    {
        // The rules ask this for every word of their tables at every token; most fail on the
        // first character, so that is compared without a call.
        if (i < 0 || i + s.size() > size())
            return false;
        for (qsizetype k = 0; k < s.size(); ++k) {
            if (m_text[i + k] != s[k])
                return false;
        }
        return true;
    }

    // The run of digits that starts at i (empty when there is no digit at i). The rules ask for
    // the same few runs over and over while they try a token, so the ends of recent runs are
    // kept, each in the slot its start picks.
    DigitRun digits(qsizetype i) const
    {
        if (!isAsciiDigit(i))
            return DigitRun{i, i, {}};
        auto &[begin, end] = m_runs[std::size_t(i) % kCachedRuns];
        if (begin != i) {
            begin = i;
            end = i + 1;
            while (isAsciiDigit(end))
                ++end;
        }
        return DigitRun{i, end, QStringView(m_folded.data() + i, end - i)};
    }

    // ASCII letters and the letters of Latin-1 and Latin Extended-A/B.
    static bool isLatinLetter(char16_t c)
    {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
               || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
    }

private:
    bool isAsciiDigit(qsizetype i) const
    {
        if (i < 0 || i >= m_folded.size())
            return false;
        const char16_t c = m_folded[i].unicode();
        return c >= u'0' && c <= u'9';
    }

    static constexpr std::size_t kCachedRuns = 8;
    QStringView m_text;
    QStringView m_folded; // the text, or m_foldedCopy
    QString m_foldedCopy;
    mutable std::pair<qsizetype, qsizetype> m_runs[kCachedRuns]; // begin, end
};

} // namespace velmora::normalize
