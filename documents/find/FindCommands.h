#pragma once
// The three buttons of a find-and-replace strip over one editor: "查找" (find next), "查找与替换"
// (replace the selected match, then find the next) and "替换以下" (replace every match from the
// caret on). Replace-all runs in one pass over the text with the matches the repeated single steps
// would have replaced, applies them as one edit (one step to undo) and says how many there were.

#include "documents/find/TextFind.h"

#include <QList>
#include <QString>

#include <functional>

namespace velmora {

// The editor as the search sees it: positions index text().
class FindEditor {
public:
    virtual ~FindEditor() = default;
    virtual QString text() const = 0;
    virtual qsizetype selectionStart() const = 0;
    virtual qsizetype selectionEnd() const = 0;
    // Caret at pos, nothing selected.
    virtual void setCaret(qsizetype pos) = 0;
    // Selects [from, to), gives the editor the focus and scrolls the selection into view.
    virtual void select(qsizetype from, qsizetype to) = 0;
    // [from, to) becomes `with`; the caret stands right after it.
    virtual void replace(qsizetype from, qsizetype to, const QString &with) = 0;
    // Every [start, start + length) of starts (ascending, not overlapping) becomes `with`, as one
    // edit; the caret then stands at caret (a position of the new text).
    virtual void replaceAll(const QList<qsizetype> &starts, qsizetype length, const QString &with, qsizetype caret) = 0;
    virtual void focus() = 0;
};

// What the strip's fields say at the moment of a command.
struct FindFields {
    QString pattern;     // "查找内容"
    QString replacement; // "替换为"
    FindOptions options;
};

class FindCommands {
public:
    // fields: read at every command. clearFromTop: unchecks "从顶部开始" once a search used it.
    FindCommands(FindEditor &editor, std::function<FindFields()> fields, std::function<void()> clearFromTop);

    void SpeedButton2Click(); // find next
    void SpeedButton3Click(); // replace, then find next
    void SpeedButton4Click(); // replace all from here on

    // One search step with the given replacement (empty: nothing is replaced); true when found.
    bool Find(const QString &replacement);

private:
    // Folded unless the case counts; also uses and clears "从顶部开始".
    FindFields prepare();

    FindEditor &m_editor;
    std::function<FindFields()> m_fields;
    std::function<void()> m_clearFromTop;
};

} // namespace velmora
