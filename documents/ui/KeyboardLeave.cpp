#include "documents/ui/KeyboardLeave.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>

namespace velmora {

namespace {

class CtrlTabLeaves final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || !(key->modifiers() & Qt::ControlModifier))
            return false;
        // The control's own Tab, with the focus chain the toolkit keeps: an editor told for this
        // one key that Tab moves on.
        auto *editor = qobject_cast<QPlainTextEdit *>(watched);
        const bool tabMoved = editor && editor->tabChangesFocus();
        if (editor)
            editor->setTabChangesFocus(true);
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier);
        QCoreApplication::sendEvent(watched, &plain);
        if (editor)
            editor->setTabChangesFocus(tabMoved);
        return true;
    }
};

} // namespace

void letCtrlTabLeave(QWidget *control) { control->installEventFilter(new CtrlTabLeaves(control)); }

} // namespace velmora
