#pragma once
// What an audiobook will be made of, before any sound: the chapters of one document (cut at its
// headings) or of a folder of documents (one each, in the order a person sorts them), each with
// its title, length and the time it will take to hear; the book's name and cover. The user may
// untick or rename chapters before the export starts; nothing here needs a window.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

struct BookChapter {
    QString title;  // shown and used in the file name and the tags; the user may change it
    QString text;   // as it is read out
    QString source; // the document it comes from
    bool enabled = true;
    qsizetype chars() const { return text.size(); }
};

struct BookPlan {
    QString name;       // the album's default: the document's or the folder's name
    QString folder;     // where the book's documents are
    QString cover;      // the cover image found beside them; empty when none
    QString coverMime;  // "image/jpeg" or "image/png"
    QList<BookChapter> chapters;
    QStringList notes;  // what was left out and why, for the user

    QList<qsizetype> enabledIndexes() const;
};

// Reads one document to its text (line breaks '\n'); throws a std::exception with the reason.
using DocumentReader = std::function<QString(const QString &path)>;

// The reader of every document the program opens: text files in any encoding it reads, and
// word-processor documents through the converter.
QString readBookDocument(const QString &path);

// The files of a folder that are documents, sorted as a person would (naturalLess on the names).
QStringList bookDocuments(const QString &folder);

// The plan of a document or a folder. nullopt with the reason when there is nothing to read out (a
// folder without readable texts, a document that cannot be read or holds only blanks).
std::optional<BookPlan> planBook(const QString &path, QString *error, const DocumentReader &read = readBookDocument);

// The seconds a text takes to hear at a rate (the rate slider's value): a measured speed of the
// Mandarin voice, scaled as the rate scales the engine's words per minute.
double estimatedSeconds(qsizetype chars, int rate);

// "1:02:03" or "12:05".
QString durationText(double seconds);

// The image type of a cover's first bytes: "image/jpeg", "image/png", or empty for anything else.
QString coverMimeType(const QByteArray &head);

} // namespace velmora
