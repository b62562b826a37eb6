#pragma once
// Searching an editor's text the way the find strips do. The rules are those of the text's GBK
// bytes: letter case is folded for the Latin capitals A to Z only (the bytes of a double-byte
// character never change), a match starts on a character boundary, and a whole word is bounded by
// a space or a line break or by the end of the searched range. Positions count characters of the
// text (UTF-16 units): since a match starts on a character boundary and the pattern is whole
// characters, a match of the bytes is exactly a match of the characters, so no byte offsets are
// needed here.
//
// The text may hold the editor's own line separators (U+2029 between paragraphs, U+2028) instead
// of '\n'; both count as a line break.

#include <QString>
#include <QStringView>

namespace velmora {

struct FindOptions {
    bool matchCase = false; // "区分大小写"
    bool wholeWord = false; // "全部"
    bool upward = false;    // "向上查找"
    bool fromTop = false;   // "从顶部开始"
};

// "A".."Z" to "a".."z"; every other character unchanged.
QString foldLatin(QStringView text);
// Equal once both are folded.
bool foldedEqual(QStringView a, QStringView b);

// The first match of pattern that lies wholly in [from, text end); -1 when there is none. A match
// at `from` counts as a word start.
qsizetype findForward(QStringView text, QStringView pattern, qsizetype from, const FindOptions &options);
// The match with the greatest end that lies wholly in [0, to); -1 when there is none. A match
// ending at `to` counts as a word end.
qsizetype findBackward(QStringView text, QStringView pattern, qsizetype to, const FindOptions &options);

// The message when nothing (more) was found: forward with a space before "没有找到。", upward
// without one.
QString notFoundMessage(const QString &pattern, bool upward);

} // namespace velmora
