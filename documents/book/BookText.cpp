/*
 * Finds chapters in a text, orders names as a reader would, and makes file names out of titles.
 * Numerals are the common ground: chapterHeading needs a readable one after 第 or 卷, and
 * naturalLess compares them by value, both through parseNumeral. splitChapters puts each line to
 * chapterHeading and cuts where it says yes. chapterFileName cleans a title with safeTitle and
 * shortens it with cutToBytes; uniqueFileNames then renames clashes under the same kind of byte
 * limit.
 */
#include "documents/book/BookText.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace velmora {

namespace {

// A character's place in either string is its value, so their order must not change. A non-digit
// is -1 because 0 is a real digit here.
int digitValue(QChar c)
{
    static const QString kDigits = QStringLiteral("零一二三四五六七八九");
    static const QString kFinancial = QStringLiteral("〇壹贰叁肆伍陆柒捌玖");
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９')
        return c.unicode() - u'０';
    if (c == u'两')
        return 2;
    qsizetype i = kDigits.indexOf(c);
    if (i >= 0)
        return int(i);
    i = kFinancial.indexOf(c);
    return i >= 0 ? int(i) : -1;
}

// 0 stands for "not a unit"; isNumeralChar and parseNumeral rely on that.
int unitValue(QChar c)
{
    switch (c.unicode()) {
    case u'十': case u'拾': return 10;
    case u'百': case u'佰': return 100;
    case u'千': case u'仟': return 1000;
    case u'万': case u'萬': return 10000;
    default: return 0;
    }
}

bool isNumeralChar(QChar c)
{
    return digitValue(c) >= 0 || unitValue(c) > 0;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == u'\u3000';
}

// What may stand between a heading word and its title.
bool isSeparator(QChar c)
{
    static const QString kSeparators = QStringLiteral(":：、.．·・-—－_|");
    return isBlank(c) || kSeparators.contains(c);
}

// A heading word run on into a sentence: 第一章的…, 第三节课…, 第一部分…
bool runsOn(QChar c)
{
    static const QString kRunOn = QStringLiteral("的中里是了和与说讲就也都还又在已内时末课分次个位天年月日号，。,；;");
    return kRunOn.contains(c);
}

// A blank is only remembered, and written as one space once another character follows, so blanks
// at both ends vanish without a separate trim.
QString collapseBlanks(QStringView text)
{
    QString out;
    bool blank = false;
    for (const QChar c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

constexpr qsizetype kMaxHeadingChars = 40;
constexpr qsizetype kMaxTitleChars = 30;

// The title after a heading word: none, one after a separator, or (attached) one that does not
// run on; never a sentence.
bool titleFits(QStringView rest, bool attachedAllowed)
{
    // A bare heading such as 第三卷 ends here.
    if (rest.isEmpty())
        return true;
    // With attached titles allowed, 第一章雨夜 passes and 第一章的内容 fails at 的. Without them 序列 fails,
    // since 列 is no separator after 序.
    if (!isSeparator(rest.front()) && (!attachedAllowed || runsOn(rest.front())))
        return false;
    if (rest.size() > kMaxTitleChars)
        return false;
    if (rest.contains(u'。') || rest.contains(QStringLiteral("，")))
        return false;
    static const QString kOpenEnds = QStringLiteral("，,；;：:、");
    // A line that ends in one of these leads on into the next, so it is taken as prose.
    return !kOpenEnds.contains(rest.back());
}

} // namespace

std::optional<qint64> parseNumeral(QStringView numeral)
{
    if (numeral.isEmpty())
        return std::nullopt;
    bool units = false;
    for (const QChar c : numeral) {
        if (!isNumeralChar(c))
            return std::nullopt;
        // A single unit anywhere changes the reading of the whole numeral: 二〇二四 is read by place
        // as 2024, 二十四 by units as 24.
        units = units || unitValue(c) > 0;
    }
    constexpr qint64 kLimit = qint64(1) << 50;
    if (!units) {
        // Digit by digit: 12, １２, 二〇二四.
        qint64 value = 0;
        for (const QChar c : numeral) {
            // The limit is tested after each digit, before the next multiplication, so a long run
            // of digits gives nullopt and never overflows.
            value = value * 10 + digitValue(c);
            if (value > kLimit)
                return std::nullopt;
        }
        return value;
    }
    // 十二, 一百零五, 三千二百万: digits times the units after them, 万 over what came before.
    qint64 total = 0, section = 0, digit = -1;
    for (const QChar c : numeral) {
        const int d = digitValue(c);
        if (d >= 0) {
            // A zero may stand next to another digit: in 一百零五 the 0 is simply replaced by 5, and
            // the result is 100 + 5.
            if (digit > 0 && d > 0)
                return std::nullopt; // 二三十: two digits in a row among units
            digit = d;
            continue;
        }
        const int unit = unitValue(c);
        if (unit == 10000) {
            section += std::max<qint64>(digit, 0);
            // 万 multiplies everything gathered so far: 三千二百万 has a section of 3000 + 200 when it
            // gets here, which makes 32000000.
            total = (total + section) * unit;
            section = 0;
        } else {
            // A digit of -1 means none came before the unit. 十二 thus gives 1 × 10, and the 2 left
            // over is added at the return.
            section += (digit < 0 ? 1 : digit) * unit; // 十 alone is ten
        }
        digit = -1;
        if (total > kLimit || section > kLimit)
            return std::nullopt;
    }
    return total + section + std::max<qint64>(digit, 0);
}

std::optional<QString> chapterHeading(QStringView line)
{
    qsizetype from = 0, to = line.size();
    while (from < to && isBlank(line[from]))
        ++from;
    while (to > from && isBlank(line[to - 1]))
        --to;
    // The length is judged after the blanks at the ends are gone, so an indented heading isn't
    // refused for its indent.
    const QStringView text = line.sliced(from, to - from);
    if (text.isEmpty() || text.size() > kMaxHeadingChars)
        return std::nullopt;

    static const QString kUnits = QStringLiteral("章回节卷集部篇幕");
    bool heading = false;
    if (text.front() == u'第' || text.front() == u'卷') {
        qsizetype i = 1;
        while (i < text.size() && isNumeralChar(text[i]))
            ++i;
        const QStringView numeral = text.sliced(1, i - 1);
        // An empty or malformed numeral stops here: 第章 and 第二三十章 are no headings. 第一次 has a good
        // numeral but fails below, as 次 is not in kUnits.
        if (parseNumeral(numeral)) {
            if (text.front() == u'第')
                heading = i < text.size() && kUnits.contains(text[i]) && titleFits(text.sliced(i + 1), true);
            else
                heading = titleFits(text.sliced(i), true);
        }
    }
    if (!heading) {
        // 序 must stay last. The loop judges only the first word that matches, and for 序章 a match
        // on 序 would leave 章 as an attached title and refuse the line.
        static const QStringList kWords{QStringLiteral("序章"), QStringLiteral("序言"), QStringLiteral("序幕"),
                                        QStringLiteral("楔子"), QStringLiteral("引子"), QStringLiteral("前言"),
                                        QStringLiteral("尾声"), QStringLiteral("后记"), QStringLiteral("终章"),
                                        QStringLiteral("番外"), QStringLiteral("序")};
        for (const QString &word : kWords) {
            if (!text.startsWith(word))
                continue;
            QStringView rest = text.sliced(word.size());
            // 番外一, 番外篇: a numbered extra.
            if (word == QStringLiteral("番外")) {
                qsizetype i = 0;
                while (i < rest.size() && isNumeralChar(rest[i]))
                    ++i;
                if (i < rest.size() && rest[i] == u'篇')
                    ++i;
                // The numeral after 番外 is skipped and not parsed; what follows it still needs a
                // separator, as in 番外一 雨夜.
                rest = rest.sliced(i);
            }
            heading = titleFits(rest, false);
            break;
        }
    }
    if (!heading)
        return std::nullopt;
    return collapseBlanks(text);
}

QList<TextChapter> splitChapters(const QString &text)
{
    QList<TextChapter> chapters;
    TextChapter current;
    bool started = false;
    qsizetype begin = 0;
    // Reads begin, current and started as they stand, so it has to run before they are moved to
    // the new heading. Only text in front of the first heading can be dropped, and only when it is
    // blank.
    const auto close = [&](qsizetype end) {
        current.text = text.sliced(begin, end - begin);
        const bool blank = current.text.trimmed().isEmpty();
        if (started || !blank)
            chapters.append(current);
    };
    qsizetype at = 0;
    while (at <= text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        if (const auto title = chapterHeading(QStringView(text).sliced(at, end - at))) {
            if (at > 0 || started)
                close(at);
            started = true;
            current = TextChapter{*title, {}};
            begin = at;
        }
        // For "前文\n第一章 甲\n话" the second line starts at 3: close(3) stores "前文\n" without a title,
        // and the close after the loop stores the rest under 第一章 甲.
        at = end + 1;
    }
    close(text.size());
    // An empty or blank text still gives one chapter, so callers get a list with at least one
    // entry.
    if (chapters.isEmpty())
        chapters.append(TextChapter{QString(), text});
    return chapters;
}

namespace {

struct Chunk {
    QStringView text;
    std::optional<qint64> value;
};

// Cuts a name into runs that are wholly numeral or wholly not: 第10章 gives 第, 10 and 章. A numeral
// run that parseNumeral refuses keeps no value and is compared as text.
QList<Chunk> chunks(const QString &s)
{
    QList<Chunk> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const bool numeral = isNumeralChar(s[i]);
        qsizetype j = i + 1;
        while (j < s.size() && isNumeralChar(s[j]) == numeral)
            ++j;
        const QStringView piece = QStringView(s).sliced(i, j - i);
        out.append(Chunk{piece, numeral ? parseNumeral(piece) : std::nullopt});
        i = j;
    }
    return out;
}

} // namespace

bool naturalLess(const QString &a, const QString &b)
{
    const QList<Chunk> x = chunks(a), y = chunks(b);
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
        const Chunk &p = x[i], &q = y[i];
        if (p.value && q.value) {
            if (*p.value != *q.value)
                return *p.value < *q.value;
            // Equal values count as equal however they are written, so 第2章 and 第二章 are told apart
            // by what follows, or by the exact comparison at the end.
            continue;
        }
        const int c = p.text.compare(q.text, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
    }
    if (x.size() != y.size())
        return x.size() < y.size();
    return a < b;
}

QString safeTitle(const QString &title)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(title.size());
    // Refused characters become blanks and are not removed, so the words around them stay apart:
    // "..A/B: C." ends as "A B C".
    for (const QChar c : title)
        out += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || kRefused.contains(c))
                   ? QChar(u' ')
                   : c;
    out = collapseBlanks(out);
    while (!out.isEmpty() && (out.front() == u'.' || isBlank(out.front())))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u'.' || isBlank(out.back())))
        out.chop(1);
    return out;
}

QString cutToBytes(const QString &name, int maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // Cutting at grapheme boundaries keeps surrogate pairs and combining marks whole, which also
    // lets the UTF-8 sizes of the pieces add up to that of the name. With 7 bytes, 第一章 at 3 bytes
    // a character is cut to 第一. A first grapheme that is already too long leaves an empty name.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype fits = 0;
    qsizetype previous = 0;
    qint64 bytes = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        bytes += name.sliced(previous, at - previous).toUtf8().size();
        if (bytes > maxBytes)
            break;
        fits = at;
        previous = at;
    }
    return name.left(fits);
}

namespace {

QString trimEnd(QString s)
{
    while (!s.isEmpty() && (s.back() == u'.' || isBlank(s.back())))
        s.chop(1);
    return s;
}

} // namespace

QString chapterFileName(int number, int width, const QString &title, const QString &suffix, int maxBytes)
{
    const QString prefix = QStringLiteral("%1").arg(number, width, 10, QChar(u'0'));
    const QString safe = safeTitle(title);
    if (safe.isEmpty())
        return prefix + suffix;
    // For "001" and ".mp3" in 255 bytes the title gets 255 - 3 - 1 - 4 = 247, enough for 82
    // Chinese characters of 3 bytes. The number and suffix are never cut, even when no room is
    // left.
    const int room = maxBytes - int(prefix.toUtf8().size()) - 1 - int(suffix.toUtf8().size());
    // The cut may fall right after a blank or a dot that stood inside the title, so the end is
    // trimmed again.
    const QString cut = trimEnd(cutToBytes(safe, std::max(0, room)));
    return cut.isEmpty() ? prefix + suffix : prefix + u' ' + cut + suffix;
}

QStringList uniqueFileNames(const QStringList &names, int maxBytes)
{
    QSet<QString> taken;
    QStringList out;
    out.reserve(names.size());
    for (const QString &name : names) {
        QString candidate = name;
        // Folded case is what counts as the same file: after "A.mp3", "a.mp3" becomes "a (2).mp3".
        if (taken.contains(candidate.toCaseFolded())) {
            const qsizetype dot = name.lastIndexOf(u'.');
            const QString suffix = dot > 0 ? name.sliced(dot) : QString();
            const QString base = dot > 0 ? name.left(dot) : name;
            for (int k = 2;; ++k) {
                const QString mark = QStringLiteral(" (%1)").arg(k);
                const int room = maxBytes - int(mark.toUtf8().size() + suffix.toUtf8().size());
                // Built from base anew for each k, so marks don't pile up, and the base gives way
                // to the mark: a 255-byte ".mp3" name keeps at most 247 bytes of base beside "
                // (2)".
                candidate = trimEnd(cutToBytes(base, std::max(0, room))) + mark + suffix;
                if (!taken.contains(candidate.toCaseFolded()))
                    break;
            }
        }
        // The new name is recorded too, so a later title that really reads "a (2)" can't collide
        // with it.
        taken.insert(candidate.toCaseFolded());
        out.append(candidate);
    }
    return out;
}

} // namespace velmora
