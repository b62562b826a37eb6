/*
 * Settles how a text is spoken before any sound exists: which language the voice belongs to, how
 * marks are rewritten for the Cantonese voice, and where the text is cut. Text goes through
 * exportLines() first, and the resulting lines, possibly encoded with markup by then, are shared
 * out by exportRuns(). Both go by the same sentence ends, so a part cut off at a comma does not
 * close a run. The functions keep no state between calls.
 */
#include "reading/export/ExportPlan.h"

#include "reading/export/ExportScript.h"

namespace velmora {

QString prepareForCantonese(const QString &text, const std::function<QString(const QString &)> &toTraditional)
{
    QString s = text;
    // Each mark changed here adds a character: “你好。” of three becomes “你好 ,” of four. Places in
    // the spoken text therefore no longer match the shown line.
    for (const char16_t mark : {u'。', u'；', u'：', u'？', u'！', u'，'})
        s.replace(QChar(mark), QStringLiteral(" ,"));
    for (const char mark : {';', ':', '?', '!'})
        s.replace(QLatin1Char(mark), QStringLiteral(","));
    return toTraditional ? toTraditional(s) : s;
}

QString languageIdFromNames(const QString &entry)
{
    struct Row {
        const char *names[2];
        const char *id;
    };
    static const Row rows[] = {
        {{"HuiHui", "Huihui"}, "804"},
        {{"HunYee", "Hunyee"}, "C04"},
        {{"HanHan", "Hanhan"}, "404"},
        {{"Mei-Ling", nullptr}, "804"},
        {{"Microsoft Lili", nullptr}, "804"},
        {{"Microsoft Simplified Chinese", nullptr}, "804"},
        {{"Ji_Full_22kHz", nullptr}, "C04"},
    };
    QString id;
    for (const Row &row : rows) {
        for (const char *name : row.names) {
            if (name && entry.contains(QLatin1String(name), Qt::CaseSensitive))
                id = QLatin1String(row.id);
        }
    }
    return id;
}

QString exportLanguageId(const VoiceInfo *voice, const QString &entry)
{
    if (voice && voice->languageId > 0)
        return QString::number(voice->languageId, 16).toUpper();
    return languageIdFromNames(entry);
}

QString languagePrefix(const QString &languageId)
{
    return QStringLiteral("<LANG LANGID=\"%1\">").arg(languageId);
}

QStringList exportPieces(const QString &text, int maxChars)
{
    static const QString ends = QStringLiteral("。！？；!?;\n");
    QStringList pieces;
    qsizetype start = 0;
    while (text.size() - start > maxChars) {
        qsizetype cut = -1;
        // Searched backwards and no further than the middle, so that a piece is as long as it can
        // be: at 1000, places 999 down to 500 are tried.
        for (qsizetype i = start + maxChars - 1; i >= start + maxChars / 2; --i) {
            if (ends.contains(text.at(i))) {
                cut = i + 1;
                break;
            }
        }
        if (cut < 0) {
            cut = start + maxChars;
            // Never between the halves of a character or of a line break.
            if (text.at(cut - 1).isHighSurrogate() || (text.at(cut - 1) == u'\r' && text.at(cut) == u'\n'))
                ++cut;
        }
        pieces.append(text.mid(start, cut - start));
        start = cut;
    }
    pieces.append(text.mid(start));
    return pieces;
}

namespace {

bool isSentenceEnd(QChar c) { return QStringView(u"。！？；!?;\n").contains(c); }
bool isComma(QChar c) { return QStringView(u"，、,：:").contains(c); }
// What may follow a sentence's mark and still belong to it.
bool isTrailer(QChar c) { return QStringView(u"”’」』）)\"' \t\r\u3000").contains(c); }

} // namespace

bool endsSentence(const QString &line)
{
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        if (isSentenceEnd(line.at(i)))
            return true;
        if (!isTrailer(line.at(i)))
            return false;
    }
    return false;
}

QStringList exportLines(const QString &text, int maxLine, int maxChars)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        // The sentence's end, with what trails its mark.
        qsizetype end = start;
        while (end < n && !isSentenceEnd(text.at(end)) && end - start < maxChars)
            ++end;
        if (end < n && isSentenceEnd(text.at(end))) {
            ++end;
            // Closing quotes and blanks stay with their sentence, but nothing is taken past a line
            // break, so the next line keeps its indent.
            while (end < n && isTrailer(text.at(end)) && text.at(end - 1) != u'\n')
                ++end;
            // The line break that ends the line goes with it.
            if (end < n && text.at(end - 1) != u'\n' && text.at(end) == u'\n')
                ++end;
            else if (end + 1 < n && text.at(end - 1) != u'\n' && text.at(end) == u'\r' && text.at(end + 1) == u'\n')
                end += 2;
        } else if (end < n && text.at(end - 1).isHighSurrogate()) {
            ++end; // never between the halves of a character
        }
        // A long sentence: parts of about maxLine, each ending after a comma where there is one.
        qsizetype from = start;
        while (end - from > maxLine) {
            qsizetype cut = -1;
            // At 30, take a sentence of 50 with commas at places 5 and 20: the first would leave a
            // part of 6, under half, so the search goes on and cuts at 21. The remaining 29 fit.
            // Once 30 characters are passed, an earlier short cut is accepted.
            for (qsizetype i = from + 1; i < end - 1; ++i) {
                if (isComma(text.at(i))) {
                    cut = i + 1;
                    if (cut - from >= maxLine / 2)
                        break;
                }
                if (i - from >= maxLine && cut > 0)
                    break;
            }
            // Without a usable comma, or with a single character left over, the rest stays one
            // line even if it is longer than maxLine.
            if (cut < 0 || end - cut < 2)
                break;
            lines.append(text.mid(from, cut - from));
            from = cut;
        }
        lines.append(text.mid(from, end - from));
        start = end;
    }
    return lines;
}

QList<qsizetype> exportRuns(const QStringList &lines, int runs)
{
    QList<qsizetype> firsts{0};
    if (lines.isEmpty() || runs <= 1)
        return firsts;
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size();
    const double share = double(total) / runs;
    qsizetype done = 0;
    // The last line is left out so that no run starts past the end. Lines of 30, 30 and 40
    // characters in two runs have a share of 50: 60 is reached after the second line, so the
    // second run starts at index 2. Since a line opens one run at most, long lines can give fewer
    // runs than asked.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        done += lines[i].size();
        // A run ends at the first sentence end past its share of the text (of a line of the
        // markup's script, its text's).
        if (done >= share * double(firsts.size()) && endsSentence(scriptLineText(lines[i])) && firsts.size() < runs)
            firsts.append(i + 1);
    }
    return firsts;
}

} // namespace velmora
