#pragma once
// The text side of an audiobook: where a long document's chapters begin (its heading lines), the
// order a person expects of a folder's files, and file names made from chapter titles that every
// file system and player takes.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The value of a numeral in Arabic digits (ASCII or full-width) or Chinese numerals
// (一二三…十百千万, 零/〇, 两, and the financial 壹贰叁…拾佰仟); nullopt for anything else.
std::optional<qint64> parseNumeral(QStringView numeral);

// Whether a line is a chapter heading: 第一章 …, 第12回 …, 第三卷, 卷三 …, 序章, 楔子, 尾声,
// 后记 and their like, with or without a title after them. A sentence that merely starts with 第
// (第一次…, 第二天早上，…) or runs on from the heading word (第一章的内容…) is none. The heading as
// its title (blanks at its ends dropped, runs of blanks made one), or nullopt.
std::optional<QString> chapterHeading(QStringView line);

struct TextChapter {
    QString title; // the heading; empty for the text in front of the first heading
    QString text;  // from the heading line (included: it is read out) to the next heading
};

// The text cut at its headings. Text before the first heading that holds more than blanks is a
// chapter of its own with an empty title; a text without headings is one chapter.
QList<TextChapter> splitChapters(const QString &text);

// a before b as a person sorts: runs of digits or Chinese numerals by their value (第2章 before
// 第10章, 第二章 before 第十章), the rest case-insensitively, then exactly.
bool naturalLess(const QString &a, const QString &b);

// The most a file name may hold (ext4, XFS, Btrfs, tmpfs), in bytes of its UTF-8 form.
constexpr int kMaxFileNameBytes = 255;

// A title made fit for a file name: the characters that no file system or no player takes
// (/ \ : * ? " < > | and control characters) become blanks, runs of blanks one, and dots and
// blanks at its ends go; empty when nothing is left.
QString safeTitle(const QString &title);

// "001 第一章 标题.mp3": the number, zero-filled to width, the safe title and the suffix, cut at a
// character boundary (never inside a character or a combined one) so that the whole fits in
// maxBytes of UTF-8.
QString chapterFileName(int number, int width, const QString &title, const QString &suffix,
                        int maxBytes = kMaxFileNameBytes);

// Names that would be the same file (equal but for case: players on FAT and exFAT sticks see one)
// numbered " (2)", " (3)", … before their suffix, each still at most maxBytes; the first keeps its
// name.
QStringList uniqueFileNames(const QStringList &names, int maxBytes = kMaxFileNameBytes);

// A name cut to at most maxBytes of UTF-8 at a character boundary.
QString cutToBytes(const QString &name, int maxBytes);

} // namespace velmora
