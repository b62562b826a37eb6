#pragma once
// The find-and-replace strip: the pattern and replacement fields, the four options and the three
// buttons, acting on one editor. The main window puts one into its side panel, the draft dialog
// one beside its body editor.

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace velmora {

class FindCommands;
class FindEditor;

// A QPlainTextEdit as the search sees it.
std::unique_ptr<FindEditor> makePlainTextFindEditor(QPlainTextEdit *editor);

class FindStrip final : public QWidget {
    Q_OBJECT
public:
    // editor must outlive the strip.
    FindStrip(QPlainTextEdit *editor, QWidget *parent = nullptr);
    ~FindStrip() override;

    FindCommands &commands() { return *m_commands; }
    // The pattern field takes the focus with its text selected, ready to be typed over.
    void focusPattern();
    // "查找": the next match, or a box that there is none.
    void findNext();
    bool hasPattern() const;
    QLineEdit *patternField() const; // "查找内容"

private:
    QLineEdit *m_pattern;
    QLineEdit *m_replacement;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_upward;
    QCheckBox *m_fromTop;
    std::unique_ptr<FindEditor> m_editor;
    std::unique_ptr<FindCommands> m_commands;
};

} // namespace velmora
