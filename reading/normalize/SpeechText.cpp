#include "reading/normalize/SpeechText.h"

#include "reading/normalize/TextScanner.h"

namespace velmora {

namespace {

using Language = SpeechSegment::Language;

struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Latin letters, with the combining marks that follow them (a decomposed é).
QList<Span> latinWords(QStringView text)
{
    QList<Span> words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!normalize::TextScanner::isLatinLetter(text[i].unicode())) {
            ++i;
            continue;
        }
        Span w{i, i};
        while (w.end < text.size()
               && (normalize::TextScanner::isLatinLetter(text[w.end].unicode())
                   || text[w.end].category() == QChar::Mark_NonSpacing))
            ++w.end;
        words.append(w);
        i = w.end;
    }
    return words;
}

// Nothing to pronounce: blanks, punctuation and symbols only. Such a stretch between two Latin
// words keeps them in one English segment ("Hello, world", "AT&T", "rock 'n' roll").
bool isSilent(QStringView text, Span span)
{
    for (qsizetype i = span.begin; i < span.end; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < span.end && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing)
            return false;
    }
    return true;
}

QList<SpeechSegment> splitLatin(const QString &text)
{
    const QList<Span> words = latinWords(text);
    if (words.isEmpty())
        return {SpeechSegment{Language::Voice, text}};

    QList<Span> english;
    for (const Span &w : words) {
        if (!english.isEmpty() && isSilent(text, {english.back().end, w.begin}))
            english.back().end = w.end;
        else
            english.append(w);
    }
    // Punctuation at either end of the text has only the English neighbour to go with. Marks right
    // after a run ("world.", "OK?") end the English sentence and go with it, for its intonation.
    if (isSilent(text, {0, english.front().begin}))
        english.front().begin = 0;
    for (Span &run : english) {
        while (run.end < text.size() && (text[run.end].isPunct() || text[run.end].isSymbol()))
            ++run.end;
    }
    if (isSilent(text, {english.back().end, text.size()}))
        english.back().end = text.size();

    QList<SpeechSegment> segments;
    qsizetype pos = 0;
    for (const Span &run : english) {
        if (run.begin > pos)
            segments.append({Language::Voice, text.mid(pos, run.begin - pos)});
        segments.append({Language::English, text.mid(run.begin, run.end - run.begin)});
        pos = run.end;
    }
    if (pos < text.size())
        segments.append({Language::Voice, text.mid(pos)});
    return segments;
}

} // namespace

QList<SpeechSegment> prepareSpeechText(const QString &text, ChineseVariant variant)
{
    if (variant == ChineseVariant::None)
        return {SpeechSegment{Language::Voice, text}};
    return splitLatin(normalizeChinese(text, variant));
}

} // namespace velmora
