#pragma once
// The words of a text as the Mandarin readings see them, for marking what is being read: in a run
// of Chinese characters the words of the user's list, then the table's most likely split of what
// lies between them (the same choice the readings make), single characters where neither knows a
// word; a run of Latin letters (with the digits and apostrophes inside it) is one word; a run of
// digits is one number; every other character stands alone. Blanks are no words.

#include "reading/readings/PronunciationList.h"
#include "reading/readings/WordTable.h"

#include <QStringView>

#include <utility>
#include <vector>

namespace velmora::readings {

struct WordSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool operator==(const WordSpan &) const = default;
};

// Either part may be null.
std::vector<WordSpan> wordSpans(QStringView text, const WordTable *table, const PronunciationList *user);

// The smallest run of whole words that covers [begin, end) (words in order, as wordSpans gives
// them); the span itself where no word meets it.
WordSpan coveringWords(const std::vector<WordSpan> &words, qsizetype begin, qsizetype end);

} // namespace velmora::readings
