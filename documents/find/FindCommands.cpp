#include "documents/find/FindCommands.h"

#include "core/FunctionUnit.h"

namespace velmora {

FindCommands::FindCommands(FindEditor &editor, std::function<FindFields()> fields, std::function<void()> clearFromTop)
    : m_editor(editor)
    , m_fields(std::move(fields))
    , m_clearFromTop(std::move(clearFromTop))
{
}

// Has to run before the caller reads the selection: with fromTop the caret goes to 0 and nothing
// stays selected that could count as a match.
FindFields FindCommands::prepare()
{
    FindFields f = m_fields();
    if (f.options.fromTop) {
        m_editor.setCaret(0);
        if (m_clearFromTop)
            m_clearFromTop();
    }
    if (!f.options.matchCase) {
        f.pattern = foldLatin(f.pattern);
        f.replacement = foldLatin(f.replacement);
    }
    return f;
}

void FindCommands::SpeedButton2Click()
{
    if (!m_fields().pattern.isEmpty())
        Find(QString());
}

// With fromTop set, this press replaces nothing: prepare() drops the selection, so Find goes
// straight to searching.
void FindCommands::SpeedButton3Click()
{
    const FindFields f = m_fields();
    if (!f.pattern.isEmpty())
        Find(f.replacement);
}

bool FindCommands::Find(const QString &replacement)
{
    FindFields f = prepare();
    const QString &p = f.pattern;
    const QString r = f.options.matchCase ? replacement : foldLatin(replacement);
    const qsizetype n = p.size();

    QString text = m_editor.text();
    qsizetype selStart = m_editor.selectionStart();
    qsizetype selEnd = m_editor.selectionEnd();
    // The selection is compared without regard to case even when the case counts for the search.
    bool selectedIsMatch = foldedEqual(QStringView(text).mid(selStart, selEnd - selStart), p);
    qsizetype insertedStart = -1;
    if (!r.isEmpty() && selectedIsMatch) {
        m_editor.replace(selStart, selEnd, r);
        insertedStart = selStart;
        text = m_editor.text();
        selStart = selEnd = selStart + r.size();
        selectedIsMatch = false;
    }

    const QStringView searched = QStringView(text);
    qsizetype found;
    if (!f.options.upward) {
        qsizetype caret = selStart;
        if (selectedIsMatch) {
            caret = selStart + n; // a match that is already selected is passed over
            m_editor.setCaret(caret);
        }
        found = findForward(f.options.matchCase ? searched : QStringView(foldLatin(searched)), p, caret, f.options);
    } else {
        const qsizetype to = insertedStart >= 0 ? insertedStart : selStart;
        found = findBackward(f.options.matchCase ? searched : QStringView(foldLatin(searched)), p, to, f.options);
    }
    if (found >= 0) {
        m_editor.select(found, found + n);
        return true;
    }
    // The focus stays in the strip, where the box gives it back: the user corrects the pattern or
    // the options and searches again.
    ShowPlainMessage(notFoundMessage(p, f.options.upward));
    return false;
}

void FindCommands::SpeedButton4Click()
{
    const FindFields raw = m_fields();
    if (raw.pattern.isEmpty())
        return;
    const FindFields f = prepare();
    const QString &p = f.pattern;
    const QString &r = f.replacement;
    const qsizetype n = p.size();

    const QString original = m_editor.text();
    const QString folded = f.options.matchCase ? QString() : foldLatin(original);
    const QStringView t = f.options.matchCase ? QStringView(original) : QStringView(folded);
    const qsizetype selStart = m_editor.selectionStart();
    const qsizetype selEnd = m_editor.selectionEnd();
    const bool selectedIsMatch = foldedEqual(t.mid(selStart, selEnd - selStart), p);

    // The matches the single steps would meet, in the original text. Each later step searches from
    // right behind the match it replaced (forward) or up to its start (upward).
    QList<qsizetype> starts;
    if (!f.options.upward) {
        qsizetype from = selStart;
        if (selectedIsMatch) {
            if (!r.isEmpty())
                starts.append(selStart);
            from = selEnd;
        }
        for (qsizetype s; (s = findForward(t, p, from, f.options)) >= 0; from = s + n)
            starts.append(s);
    } else {
        if (selectedIsMatch && !r.isEmpty())
            starts.append(selStart);
        for (qsizetype s, to = selStart; (s = findBackward(t, p, to, f.options)) >= 0; to = s)
            starts.append(s);
        std::reverse(starts.begin(), starts.end());
    }

    if (r.isEmpty()) {
        // Nothing to replace: the steps only walk to the last match.
        if (!starts.isEmpty() && !f.options.upward)
            m_editor.setCaret(starts.last() + n);
        else if (!starts.isEmpty())
            m_editor.select(starts.first(), starts.first() + n);
        else if (selectedIsMatch && !f.options.upward)
            m_editor.setCaret(selEnd);
        ShowPlainMessage(notFoundMessage(p, f.options.upward));
        return;
    }
    if (starts.isEmpty()) {
        ShowPlainMessage(notFoundMessage(p, f.options.upward));
        return;
    }
    // The last step leaves the caret behind the replacement it made last: the bottom one forward,
    // the top one upward.
    const qsizetype growth = r.size() - n;
    const qsizetype caret = f.options.upward ? starts.first() + r.size()
                                             : starts.last() + (starts.size() - 1) * growth + r.size();
    m_editor.replaceAll(starts, n, r, caret);
    const QString count = QStringLiteral("共替换 %1 处。").arg(starts.size());
    ShowPlainMessage(QLatin1Char('"') + p + QLatin1Char('"') + (f.options.upward ? QString() : QStringLiteral(" "))
                     + count);
    m_editor.focus();
}

} // namespace velmora
