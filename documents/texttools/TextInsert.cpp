/*
 * Builds the new text from the part before the insertion point, the insertion and the rest,
 * leaving the input unchanged.
 */
#include "documents/texttools/TextInsert.h"

#include <algorithm>

namespace velmora {

TextInsertion inserttime(const QString &text, qsizetype selectionStart, qsizetype /*selectionLength*/,
                         const QString &insertion)
{
    qsizetype at = std::clamp<qsizetype>(selectionStart, 0, text.size());
    // Splitting the pair would leave two unpaired surrogates; the bounds tests protect both at()
    // calls.
    if (at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate())
        --at;
    QString result;
    result.reserve(text.size() + insertion.size());
    result.append(QStringView(text).first(at)).append(insertion).append(QStringView(text).sliced(at));
    return {result, at + insertion.size()};
}

} // namespace velmora
