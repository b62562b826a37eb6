/*
 * Turns the text of a pronunciation file into a lookup from word to tone-digit syllables, and
 * keeps that lookup in step with the file on disk. Each call of current() compares the file's
 * stamp with the last one and, on a difference, reads, parses and swaps in a new list, all under
 * one mutex. Bad lines are gathered into a single message, which goes to the reporter after the
 * lock is released or waits in m_pending until setReporter() collects it.
 */
#include "reading/readings/PronunciationList.h"

#include "reading/readings/WordTable.h"

#include "core/RegularFileRead.h"
#include "core/SystemErrorText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmora::readings {

namespace {

// "hang2", "Lv4", "lu:4", "lü4" -> "hang2", "lv4"; empty when it is no tone-digit syllable.
std::string syllableFor(QStringView written)
{
    std::string s;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const char16_t c = written[i].unicode();
        // Both spellings of ü become 'v'. "u:" has to be caught before the plain letters, or the
        // colon would make the syllable unreadable.
        if (c == u'ü' || c == u'Ü') {
            s += 'v';
        } else if ((c == u'u' || c == u'U') && i + 1 < written.size() && written[i + 1] == u':') {
            s += 'v';
            ++i;
        } else if (c < 0x80 && QChar::isLetter(c)) {
            // The ASCII test keeps the narrowing to char lossless.
            s += char(QChar::toLower(c));
        } else if (c >= u'1' && c <= u'5' && i == written.size() - 1 && !s.empty()) {
            // A digit counts only as the last character and after a letter, so "4" and "ha2ng"
            // both come back empty.
            s += char(c);
            return s;
        } else {
            return {};
        }
    }
    return {}; // no tone digit at the end
}

// A bad line as its message names it: a line of a whole file without line breaks would fill the box.
QString shownText(QStringView line)
{
    constexpr qsizetype kShown = 60;
    if (line.size() <= kShown)
        return line.toString();
    qsizetype cut = kShown;
    // Never cut between the halves of a surrogate pair: if unit 60 is a high surrogate, only 59
    // units are shown.
    if (line[cut - 1].isHighSurrogate())
        --cut;
    return line.first(cut).toString() + QStringLiteral("…");
}

} // namespace

PronunciationList PronunciationList::parse(QStringView text)
{
    PronunciationList list;
    int number = 0;
    qsizetype pos = 0;
    // One pass without a list of lines: a file of millions of bad lines costs no more than its size.
    while (pos <= text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(pos, end - pos);
        pos = end + 1;
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (number == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Only the first few are named; the texts of the others are never made.
        const auto bad = [&](auto reason) {
            if (list.m_problemCount++ < kNamedProblems)
                list.m_problems.append({number, shownText(trimmed), reason()});
        };
        // Searched in the untrimmed line: trimming "银行<TAB>" would drop the tab, and the message
        // would blame a missing tab instead of missing pinyin.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            bad([] { return QStringLiteral("词语和拼音之间缺少制表符"); });
            continue;
        }
        const QStringView word = line.left(tab).trimmed();
        const QStringView pinyin = line.mid(tab + 1).trimmed();
        if (word.isEmpty() || pinyin.isEmpty()) {
            bad([] { return QStringLiteral("缺少词语或拼音"); });
            continue;
        }
        bool han = true;
        for (QChar c : word)
            han = han && isHan(c.unicode());
        if (!han) {
            bad([] { return QStringLiteral("词语中含有汉字以外的字符"); });
            continue;
        }
        std::vector<std::string> syllables;
        bool readable = true;
        for (QStringView written : pinyin.split(u' ', Qt::SkipEmptyParts)) {
            syllables.push_back(syllableFor(written));
            readable = readable && !syllables.back().empty();
        }
        if (!readable) {
            bad([] { return QStringLiteral("每个音节的拼音后面要有声调数字 1-5"); });
            continue;
        }
        // One syllable for each UTF-16 unit of the word: 银行 with only "yin2" is 2 against 1 and is
        // refused.
        if (qsizetype(syllables.size()) != word.size()) {
            bad([&] { return QStringLiteral("%1 个字，却有 %2 个音节").arg(word.size()).arg(syllables.size()); });
            continue;
        }
        list.m_maxLength = std::max(list.m_maxLength, int(word.size()));
        list.m_firstCharacters.insert(word[0].unicode());
        list.m_words.insert(word.toString(), std::move(syllables));
    }
    return list;
}

const std::vector<std::string> *PronunciationList::find(QStringView word) const
{
    // The pointer handed out points into this list's hash, so the caller must keep the list alive
    // while using it.
    const auto it = m_words.constFind(word.toString());
    return it == m_words.constEnd() ? nullptr : &it.value();
}

QString describeProblems(const QString &path, const QList<PronunciationProblem> &problems, qsizetype count)
{
    // The default of -1 ends up here as well. With 7 bad lines and 5 named, the last line of the
    // message speaks of the other 2.
    if (count < problems.size())
        count = problems.size();
    QString message = QStringLiteral("%1 中有 %2 行读音无法使用，已跳过：").arg(path).arg(count);
    for (const PronunciationProblem &p : problems)
        message += QStringLiteral("\n第 %1 行“%2”：%3").arg(p.line).arg(p.text, p.reason);
    if (count > problems.size())
        message += QStringLiteral("\n……另有 %1 行无法使用").arg(count - problems.size());
    return message;
}

PronunciationFile::PronunciationFile(QString path) : m_path(std::move(path)) {}

PronunciationFile::Stamp PronunciationFile::stamp() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch(),
            info.metadataChangeTime().toMSecsSinceEpoch()};
}

std::shared_ptr<const PronunciationList> PronunciationFile::current()
{
    std::function<void(const QString &)> reporter;
    QString message;
    std::shared_ptr<const PronunciationList> result;
    {
        std::lock_guard lock(m_mutex);
        // Taken before the read: a write that lands during the read gives a different stamp at the
        // next call, and the file is read again.
        const Stamp now = stamp();
        // A missing file's stamp equals the initial m_stamp, so without m_read the first call
        // would return a null list.
        if (!m_read || !(now == m_stamp)) {
            m_read = true;
            m_stamp = now;
            // A fresh object each time, so callers still holding the previous list are not
            // disturbed.
            auto list = std::make_shared<PronunciationList>();
            if (now.exists) {
                // A FIFO, a device or a huge file at that name is refused, not waited on or read whole.
                const RegularFileRead read = readRegularFile(m_path);
                if (read.ok()) {
                    QStringDecoder utf8(QStringDecoder::Utf8);
                    const QString text = utf8(read.bytes);
                    *list = PronunciationList::parse(text);
                    if (list->problemCount() > 0)
                        message = describeProblems(m_path, list->problems(), list->problemCount());
                } else if (read.status != RegularFileRead::Status::Missing) {
                    message = cannotReadText(m_path, read.reason());
                }
            }
            m_list = std::move(list);
            if (!message.isEmpty()) {
                if (m_reporter)
                    reporter = m_reporter;
                else
                    m_pending = message;
            }
        }
        result = m_list;
    }
    // Called without the lock, so a reporter may itself call current() or setReporter() without
    // deadlock.
    if (reporter)
        reporter(message);
    return result;
}

void PronunciationFile::setReporter(std::function<void(const QString &)> reporter)
{
    QString pending;
    {
        std::lock_guard lock(m_mutex);
        m_reporter = reporter;
        // The swap empties m_pending, so a waiting message is delivered once; a null reporter
        // leaves it waiting.
        if (m_reporter)
            std::swap(pending, m_pending);
    }
    if (!pending.isEmpty())
        reporter(pending);
}

} // namespace velmora::readings
