#pragma once
// The user's own readings: "pronunciation.txt" in the program folder, one "word<TAB>pinyin" a
// line ("银行<TAB>yin2 hang2"), read before the word table so that a name or a place can be fixed
// at once. Blank lines and lines starting with '#' are ignored.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::readings {

struct PronunciationProblem {
    int line = 0; // 1-based
    QString text;
    QString reason;
};

class PronunciationList {
public:
    // Good lines become words; every other line is a problem. A later line for the same word wins.
    static PronunciationList parse(QStringView text);
    // The bad lines kept to be named: the first ones; problemCount() counts them all.
    static constexpr int kNamedProblems = 5;

    // The syllables for word ("yin2", "hang2"), nullptr when the list has none.
    const std::vector<std::string> *find(QStringView word) const;
    // False when no word of the list begins with c: most places of a text need no lookup.
    bool mayBegin(QChar c) const { return m_firstCharacters.contains(c.unicode()); }
    int maxLength() const { return m_maxLength; }
    bool isEmpty() const { return m_words.isEmpty(); }
    // The first bad lines (at most kNamedProblems), and how many there are in all.
    const QList<PronunciationProblem> &problems() const { return m_problems; }
    qsizetype problemCount() const { return m_problemCount; }

private:
    QHash<QString, std::vector<std::string>> m_words;
    QList<PronunciationProblem> m_problems;
    qsizetype m_problemCount = 0;
    QSet<char16_t> m_firstCharacters;
    int m_maxLength = 0;
};

// One message naming the file, how many lines are bad (count; the size of problems when not
// given) and each bad line given.
QString describeProblems(const QString &path, const QList<PronunciationProblem> &problems, qsizetype count = -1);

// The list file, read again whenever its size or time stamps change (or it appears or goes).
// Only a regular file of at most kOwnFileMaxBytes is read; any other is reported and taken as an
// empty list. Safe to use from several threads.
class PronunciationFile {
public:
    explicit PronunciationFile(QString path);

    // The list as the file now is. A version with bad lines is reported once, through the reporter.
    std::shared_ptr<const PronunciationList> current();

    // Receives the problem messages, on whichever thread looked at the file; one that came before
    // a reporter was set is handed to it at once.
    void setReporter(std::function<void(const QString &)> reporter);
    const QString &path() const { return m_path; }

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stamp() const;

    QString m_path;
    std::mutex m_mutex;
    bool m_read = false;
    Stamp m_stamp;
    std::shared_ptr<const PronunciationList> m_list;
    std::function<void(const QString &)> m_reporter;
    QString m_pending;
};

} // namespace velmora::readings
