#include "app/parts/FindPart.h"

#include "app/ui/EditorAdapter.h"

#include "documents/ui/FindStrip.h"

#include <QFrame>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

FindPart::FindPart(const FindView &view, EditorAdapter &editor)
    : m_view(view)
    , m_editor(editor.widget())
{
    const FindView &c = m_view;
    m_strip = new FindStrip(m_editor, c.Panel7);
    auto *layout = new QVBoxLayout(c.Panel7);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);

    QObject::connect(c.Image1, &QToolButton::clicked, c.Panel5, [&c] {
        c.Panel7->setFixedHeight(129);
        c.Panel5->setFixedHeight(c.Panel6->height() + 129);
        c.Panel7->show();
        c.Image1->hide();
        c.Image2->show();
    });
    QObject::connect(c.Image2, &QToolButton::clicked, c.Panel5, [&c] {
        c.Panel5->setFixedHeight(c.Panel6->height());
        c.Panel7->hide();
        c.Image1->show();
        c.Image2->hide();
    });
    wireKeys();
}

bool FindPart::isOpen() const { return m_view.Panel7->isVisible(); }

void FindPart::open()
{
    const FindView &c = m_view;
    // The strip sits in the side panel, which the user may have put away.
    for (QWidget *w = c.Panel5; w && !w->isWindow(); w = w->parentWidget())
        w->show();
    if (c.Panel7->isHidden())
        c.Image1->click();
    m_strip->focusPattern();
}

void FindPart::close()
{
    if (!m_view.Panel7->isHidden())
        m_view.Image2->click();
    m_editor->setFocus(Qt::ShortcutFocusReason);
}

// Ctrl+F opens the strip in 查找内容, F3 finds the next match from anywhere in the window (or
// opens the strip when there is nothing to find yet), Enter in 查找内容 finds, Escape in the strip
// closes it and gives the editor the focus back.
void FindPart::wireKeys()
{
    QWidget *window = m_editor->window();
    auto *openKey = new QShortcut(QKeySequence::Find, window);
    QObject::connect(openKey, &QShortcut::activated, window, [this] { open(); });
    auto *nextKey = new QShortcut(QKeySequence(Qt::Key_F3), window);
    QObject::connect(nextKey, &QShortcut::activated, window, [this] {
        if (m_strip->hasPattern())
            m_strip->findNext();
        else
            open();
    });
    auto *closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_view.Panel5);
    closeKey->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(closeKey, &QShortcut::activated, window, [this] { close(); });
    QObject::connect(m_strip->patternField(), &QLineEdit::returnPressed, window, [this] { m_strip->findNext(); });
}

} // namespace velmora
