#pragma once
// Where the characters of a rewritten text came from. Every step between the editor and the
// engine rewrites the text (markup taken out, numbers spelt out, pinyin handed over, traditional
// characters); a word the engine reports at a place in its text must be found again among the
// editor's characters. Each step is recorded as a TextOrigin from its input to its output, and
// the steps are chained.
//
// The steps do not report what they changed, so the record is found by aligning input and output:
// the characters a step kept are matched in order, and each stretch it rewrote maps as a whole onto
// the stretch of input it replaced ("2024" -> "二零二四": each of the four characters comes from
// all of "2024").

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace velmora {

struct TextSpan {
    qsizetype begin = 0;
    qsizetype end = 0; // one past the last character; begin == end: nothing
    bool isEmpty() const { return end <= begin; }
    bool operator==(const TextSpan &) const = default;
};

class TextOrigin {
public:
    TextOrigin() = default;

    // Character i came from character i.
    static TextOrigin identity(qsizetype length);
    // The output aligned with the input it was made from (see above). A character the step put in
    // without replacing anything comes from nothing, at its place in the input.
    static TextOrigin aligned(QStringView input, QStringView output);
    // As aligned(), for a step that spells out numbers and the like (the normaliser, given as
    // rewrite): where a rewritten stretch is followed by a kept character that the step read with
    // it (the spelling of the stretch alone differs: "2024年" -> "二零二四年", but "2024" alone ->
    // "两千零二十四"), that character belongs to the stretch, so that the written number with its
    // measure word is one piece.
    static TextOrigin alignedWithContext(QStringView input, QStringView output,
                                         const std::function<QString(const QString &)> &rewrite);

    // From each output character's input character (-1: put in, from nothing at its place).
    static TextOrigin fromPositions(const std::vector<qsizetype> &inputOf, qsizetype inputSize);

    // This origin (output of a later step -> its input) followed by `earlier` (that input ->
    // the earlier input): the output's characters in terms of the earlier input.
    TextOrigin through(const TextOrigin &earlier) const;
    // The part of this origin for the output characters [from, from + length), as their own text.
    TextOrigin mid(qsizetype from, qsizetype length) const;

    qsizetype size() const { return qsizetype(m_from.size()); }
    // The input characters that output characters [begin, end) came from (empty when none did).
    TextSpan of(qsizetype begin, qsizetype end) const;
    TextSpan at(qsizetype i) const { return of(i, i + 1); }

private:
    std::vector<TextSpan> m_from;
};

} // namespace velmora
