/*
 * Turns a path into the list of chapters an export will speak, with a name, a cover and notes on
 * what was dropped. A folder gives one chapter per document, in natural order and never cut at
 * headings; a single document goes through splitChapters. planBook reads through the function it
 * is given, skips what holds nothing to hear, and looks for a cover only once there are chapters.
 * The remaining functions estimate and print listening times.
 */
#include "documents/book/BookPlan.h"

#include "documents/book/BookText.h"
#include "documents/files/TextDecoding.h"
#include "documents/files/WordConverter.h"
#include "reading/speech/VoiceTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Characters a second of the Mandarin voice at rate 0, text with its punctuation counted (the
// pauses at the marks are in it), as measured over a chapter of a novel.
constexpr double kCharsPerSecond = 4.2;

bool isWordProcessorSuffix(const QString &suffix)
{
    static const QStringList kSuffixes{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"),
                                       QStringLiteral("rtf"), QStringLiteral("wps")};
    return kSuffixes.contains(suffix.toLower());
}

bool isTextSuffix(const QString &suffix)
{
    return suffix.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0
        || suffix.compare(QStringLiteral("text"), Qt::CaseInsensitive) == 0;
}

// The order of kNames decides, not the order of the folder: cover.png beats folder.jpg wherever
// they are listed. The type comes from the first bytes and not from the suffix, so a PNG named
// cover.jpg is taken as image/png. An entry that can't be opened or is of another type leaves a
// note, and the search goes on.
void findCover(const QString &folder, BookPlan *plan)
{
    static const QStringList kNames{QStringLiteral("cover.jpg"), QStringLiteral("cover.jpeg"),
                                    QStringLiteral("cover.png"), QStringLiteral("folder.jpg"),
                                    QStringLiteral("folder.png")};
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    for (const QString &wanted : kNames) {
        for (const QString &entry : entries) {
            if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            QFile file(dir.filePath(entry));
            const QString mime = file.open(QIODevice::ReadOnly) ? coverMimeType(file.read(16)) : QString();
            if (mime.isEmpty()) {
                plan->notes.append(QStringLiteral("封面 %1 不是JPEG或PNG图片，已忽略").arg(entry));
                continue;
            }
            plan->cover = dir.filePath(entry);
            plan->coverMime = mime;
            return;
        }
    }
}

} // namespace

QList<qsizetype> BookPlan::enabledIndexes() const
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < chapters.size(); ++i)
        if (chapters[i].enabled)
            out.append(i);
    return out;
}

// Whatever lacks a word-processor suffix is read as text, so a document named directly may have a
// suffix that bookDocuments would pass over in a folder.
QString readBookDocument(const QString &path)
{
    if (isWordProcessorSuffix(QFileInfo(path).suffix()))
        return WordConverter().convert(path);
    return readTextFile(path).text;
}

QStringList bookDocuments(const QString &folder)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Readable)) {
        const QString suffix = QFileInfo(name).suffix();
        if (isTextSuffix(suffix) || isWordProcessorSuffix(suffix))
            names.append(name);
    }
    // Sorted as bare names, before the folder is put in front, so that characters of the path take
    // no part in the comparison.
    std::sort(names.begin(), names.end(), naturalLess);
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

// Each way to nullopt writes *error unchecked, so error must point to a string. Only a
// std::exception from read is turned into a note or an error; anything else thrown passes through
// to the caller.
std::optional<BookPlan> planBook(const QString &path, QString *error, const DocumentReader &read)
{
    const QFileInfo info(path);
    BookPlan plan;
    if (info.isDir()) {
        plan.folder = info.absoluteFilePath();
        plan.name = QDir(plan.folder).dirName();
        for (const QString &document : bookDocuments(plan.folder)) {
            const QString name = QFileInfo(document).fileName();
            QString text;
            try {
                text = read(document);
            } catch (const std::exception &e) {
                // Both values go in by one arg() call, so a "%2" inside the file name is not taken
                // for a placeholder.
                plan.notes.append(QStringLiteral("%1 无法读取，已跳过: %2").arg(name, QString::fromUtf8(e.what())));
                // One unreadable document costs the folder only that chapter; in the
                // single-document branch the same failure ends the plan.
                continue;
            }
            if (text.trimmed().isEmpty()) {
                plan.notes.append(QStringLiteral("%1 没有文字，已跳过").arg(name));
                continue;
            }
            plan.chapters.append(BookChapter{QFileInfo(document).completeBaseName(), text, document, true});
        }
        if (plan.chapters.isEmpty()) {
            *error = QStringLiteral("文件夹 %1 里没有可以朗读的文本").arg(path);
            return std::nullopt;
        }
    } else {
        plan.folder = info.absolutePath();
        plan.name = info.completeBaseName();
        QString text;
        try {
            text = read(path);
        } catch (const std::exception &e) {
            *error = QStringLiteral("无法读取 %1: %2").arg(path, QString::fromUtf8(e.what()));
            return std::nullopt;
        }
        for (const TextChapter &chapter : splitChapters(text)) {
            const QString title = chapter.title.isEmpty() ? plan.name : chapter.title;
            // A heading and nothing after it: nothing to hear.
            QString body = chapter.text;
            // A titled chapter's text begins with its heading line, which would make it look
            // filled. For 第一章 雨夜 followed by one empty line, what is left after the first line
            // break is blank, and the chapter is dropped with a note.
            if (!chapter.title.isEmpty()) {
                const qsizetype eol = body.indexOf(u'\n');
                body = eol < 0 ? QString() : body.sliced(eol + 1);
            }
            if (body.trimmed().isEmpty()) {
                if (!chapter.title.isEmpty())
                    plan.notes.append(QStringLiteral("%1 没有内容，已跳过").arg(chapter.title));
                continue;
            }
            // The text goes in whole, not as body, so the heading is still spoken.
            plan.chapters.append(BookChapter{title, chapter.text, path, true});
        }
        if (plan.chapters.isEmpty()) {
            *error = QStringLiteral("%1 里没有可以朗读的文字").arg(path);
            return std::nullopt;
        }
    }
    findCover(plan.folder, &plan);
    return plan;
}

double estimatedSeconds(qsizetype chars, int rate)
{
    // The ratio is 1 at rate 0, where 420 characters take 420 / 4.2 = 100 seconds; a rate with
    // twice the words per minute halves that.
    const double speed = double(wordsPerMinuteForRate(rate)) / double(wordsPerMinuteForRate(0));
    return double(chars) / (kCharsPerSecond * speed);
}

QString durationText(double seconds)
{
    // Rounded once, before the split into fields, so 59.6 becomes 60 and prints as "1:00" and
    // never as "0:60". Negative input counts as 0.
    const qint64 s = std::llround(std::max(0.0, seconds));
    // 3723 seconds give 1, 62 % 60 = 2 and 3, printed as "1:02:03"; below an hour, 725 gives
    // "12:05".
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
}

QString coverMimeType(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    return {};
}

} // namespace velmora
