#pragma once
// Character tests and digit runs over the text being normalised. Full-width digits and signs
// (０-９, ：, ．, －, ／, ％) are seen as their ASCII forms, so every rule handles both.

#include <QString>
#include <QStringView>

namespace velmora::normalize {

struct DigitRun {
    qsizetype begin = 0;
    qsizetype end = 0;
    QString ascii; // the digits folded to '0' .. '9'
    qsizetype size() const { return end - begin; }
    bool isEmpty() const { return end == begin; }
    bool hasLeadingZero() const { return size() > 1 && ascii.front() == u'0'; }
};

class TextScanner {
public:
    explicit TextScanner(QStringView text) : m_text(text) {}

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
        return i >= 0 && i + s.size() <= size() && m_text.mid(i, s.size()) == s;
    }

    // The run of digits that starts at i (empty when there is no digit at i). The rules ask for
    // the same few runs over and over while they try a token, so the last ones are kept.
    DigitRun digits(qsizetype i) const
    {
        for (const DigitRun &cached : m_runs) {
            if (cached.begin == i && !cached.isEmpty())
                return cached;
        }
        DigitRun run{i, i, {}};
        while (isDigit(run.end))
            ++run.end;
        if (run.isEmpty())
            return run;
        run.ascii.resize(run.size());
        for (qsizetype k = run.begin; k < run.end; ++k)
            run.ascii[k - run.begin] = QChar(u'0' + digit(k));
        m_runs[m_nextRun] = run;
        m_nextRun = (m_nextRun + 1) % kCachedRuns;
        return run;
    }

    // ASCII letters and the letters of Latin-1 and Latin Extended-A/B.
    static bool isLatinLetter(char16_t c)
    {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
               || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
    }

private:
    static constexpr int kCachedRuns = 4;
    QStringView m_text;
    mutable DigitRun m_runs[kCachedRuns];
    mutable int m_nextRun = 0;
};

} // namespace velmora::normalize
