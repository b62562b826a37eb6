#include "documents/ui/FindStrip.h"

#include "core/CommandGuard.h"
#include "documents/find/FindCommands.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

class PlainTextFindEditor final : public FindEditor {
public:
    explicit PlainTextFindEditor(QPlainTextEdit *editor)
        : m_editor(editor)
    {
    }

    // The raw text has one character for every position of the document (paragraph separators
    // included), so its indexes are the cursor's positions.
    QString text() const override { return m_editor->document()->toRawText(); }
    qsizetype selectionStart() const override { return m_editor->textCursor().selectionStart(); }
    qsizetype selectionEnd() const override { return m_editor->textCursor().selectionEnd(); }

    void setCaret(qsizetype pos) override
    {
        QTextCursor c = m_editor->textCursor();
        c.setPosition(clamped(pos));
        m_editor->setTextCursor(c);
    }
    void select(qsizetype from, qsizetype to) override
    {
        QTextCursor c = m_editor->textCursor();
        c.setPosition(clamped(from));
        c.setPosition(clamped(to), QTextCursor::KeepAnchor);
        m_editor->setTextCursor(c);
        m_editor->setFocus(Qt::OtherFocusReason);
        m_editor->ensureCursorVisible();
    }
    void replace(qsizetype from, qsizetype to, const QString &with) override
    {
        QTextCursor c = m_editor->textCursor();
        c.setPosition(clamped(from));
        c.setPosition(clamped(to), QTextCursor::KeepAnchor);
        c.insertText(with);
        m_editor->setTextCursor(c);
    }
    void replaceAll(const QList<qsizetype> &starts, qsizetype length, const QString &with, qsizetype caret) override
    {
        // One edit block: one step to undo, and the document tells its listeners (the layout, the
        // byte-offset index) of one change, not of one per match. From the end backwards, so the
        // positions still to come are not moved by the replacements made.
        QTextCursor c(m_editor->document());
        c.beginEditBlock();
        for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
            c.setPosition(int(*it));
            c.setPosition(int(*it + length), QTextCursor::KeepAnchor);
            c.insertText(with);
        }
        c.endEditBlock();
        setCaret(caret);
        m_editor->ensureCursorVisible();
    }
    void focus() override { m_editor->setFocus(Qt::OtherFocusReason); }

private:
    int clamped(qsizetype pos) const
    {
        return int(std::clamp<qsizetype>(pos, 0, std::max(0, m_editor->document()->characterCount() - 1)));
    }

    QPlainTextEdit *m_editor;
};

template <typename W>
W *named(W *w, const char *name, const QString &accessible)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessible);
    return w;
}

} // namespace

std::unique_ptr<FindEditor> makePlainTextFindEditor(QPlainTextEdit *editor)
{
    return std::make_unique<PlainTextFindEditor>(editor);
}

FindStrip::FindStrip(QPlainTextEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(makePlainTextFindEditor(editor))
{
    setObjectName(QStringLiteral("FindStrip"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);

    auto *patternLabel = new QLabel(QStringLiteral("查找内容"), this);
    m_pattern = named(new QLineEdit(this), "Fedit", QStringLiteral("查找内容"));
    patternLabel->setBuddy(m_pattern);
    auto *replacementLabel = new QLabel(QStringLiteral("替换为  "), this);
    m_replacement = named(new QLineEdit(this), "Redit", QStringLiteral("替换为"));
    replacementLabel->setBuddy(m_replacement);
    grid->addWidget(patternLabel, 0, 0);
    grid->addWidget(m_pattern, 0, 1);
    grid->addWidget(replacementLabel, 1, 0);
    grid->addWidget(m_replacement, 1, 1);

    const auto box = [this](const char *name, const QString &caption) {
        return named(new QCheckBox(caption, this), name, caption);
    };
    m_matchCase = box("CheckBox2", QStringLiteral("区分大小写"));
    m_wholeWord = box("CheckBox1", QStringLiteral("全部"));
    m_upward = box("CheckBox3", QStringLiteral("向上查找"));
    m_fromTop = box("CheckBox4", QStringLiteral("从顶部开始"));
    // Each row of options on its own: in the side panel's narrow width two shared columns would
    // have to be as wide as the widest option of either row, which cuts the captions.
    for (const auto &[first, second] : {std::pair{m_matchCase, m_wholeWord}, std::pair{m_upward, m_fromTop}}) {
        auto *options = new QHBoxLayout;
        options->setSpacing(4);
        options->addWidget(first);
        options->addWidget(second);
        options->addStretch();
        grid->addLayout(options, grid->rowCount(), 0, 1, 2);
    }

    m_commands = std::make_unique<FindCommands>(
        *m_editor,
        [this] {
            return FindFields{m_pattern->text(), m_replacement->text(),
                              FindOptions{m_matchCase->isChecked(), m_wholeWord->isChecked(), m_upward->isChecked(),
                                          m_fromTop->isChecked()}};
        },
        [this] { m_fromTop->setChecked(false); });

    const auto button = [this](const char *name, const QString &caption, void (FindCommands::*command)()) {
        auto *b = named(new QToolButton(this), name, caption);
        b->setText(caption);
        b->setToolTip(caption);
        b->setAutoRaise(true);
        // The three captions together are wider than the side panel's preferred button widths;
        // the buttons may give up their margins, never their captions.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 4);
        FindCommands *commands = m_commands.get();
        connect(b, &QToolButton::clicked, this, guarded([commands, command] { (commands->*command)(); }));
        return b;
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(button("SpeedButton2", QStringLiteral("查找"), &FindCommands::SpeedButton2Click));
    row->addWidget(button("SpeedButton3", QStringLiteral("查找与替换"), &FindCommands::SpeedButton3Click));
    row->addWidget(button("SpeedButton4", QStringLiteral("替换以下"), &FindCommands::SpeedButton4Click));
    row->addStretch();
    grid->addLayout(row, grid->rowCount(), 0, 1, 2);
}

FindStrip::~FindStrip() = default;

void FindStrip::focusPattern()
{
    m_pattern->setFocus(Qt::ShortcutFocusReason);
    m_pattern->selectAll();
}

void FindStrip::findNext()
{
    runCommand([this] { m_commands->SpeedButton2Click(); });
}

QLineEdit *FindStrip::patternField() const { return m_pattern; }

bool FindStrip::hasPattern() const { return !m_pattern->text().isEmpty(); }

} // namespace velmora
