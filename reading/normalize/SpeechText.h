#pragma once
// Turns a text into what the engine is given: with a Chinese voice, numbers, dates, times, units
// and signs are rewritten in Chinese words, and runs of Latin words are marked for an English voice.

#include <QList>
#include <QString>

namespace velmora {

struct SpeechSegment {
    enum class Language { Voice, English }; // Voice: the chosen voice's own language
    Language language = Language::Voice;
    QString text;
    bool operator==(const SpeechSegment &) const = default;
};

enum class ChineseVariant { None, Mandarin, Cantonese };

// None for a voice that is not Chinese: the text comes back as one segment, unchanged.
// Otherwise the segments' texts, joined, are exactly normalizeChinese(text, variant): runs of Latin
// words (with the blanks and punctuation between them) become English segments, the rest Voice
// segments. There is always at least one segment. The text must not carry the leading
// <LANG LANGID="..."> element any more: it would be read as Latin words and a number.
QList<SpeechSegment> prepareSpeechText(const QString &text, ChineseVariant variant);

// The normalisation alone (numbers, dates, times, units), without the language split.
QString normalizeChinese(const QString &text, ChineseVariant variant);

} // namespace velmora
