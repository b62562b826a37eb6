#pragma once
// Which of a chunk's characters to mark while a word of it is heard. The reading thread hands the
// voice a text that differs from the chunk it cut from the editor (the markup's tags taken out, the
// date put in, traditional characters for the Cantonese voice); the voice reports each word at its
// place in that text. This finds the word among the chunk's characters and widens it to whole
// words of the program's own reading (see readings::wordSpans), so that a word the engine
// heard in pieces, or a number it heard spelt out, is one mark.

#include "reading/normalize/TextOrigin.h"
#include "reading/readings/WordSpans.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora {

class ChunkMarks {
public:
    ChunkMarks() = default;
    // source: the chunk as in the editor; spoken: what the voice is given for it. toTraditional:
    // the conversion the markup applied to it, null when none. Table and user list may be null.
    ChunkMarks(const QString &source, const QString &spoken, const std::function<QString(const QString &)> &toTraditional,
               const readings::WordTable *table, const readings::PronunciationList *user);

    // The chunk's characters [begin, end) to mark for the spoken text's [begin, end); empty when
    // the word came from nothing of the chunk (a date's words mark the placeholder).
    TextSpan mark(TextSpan spoken) const;

private:
    TextOrigin m_origin; // spoken -> source
    std::vector<readings::WordSpan> m_words;
};

} // namespace velmora
