// For timing the start-up from outside the process: with VELMORA_EXIT_AT_FIRST_PAINT set, the
// program writes "first paint" on its standard output as soon as the main window has been painted
// for the first time, and ends at once. Without the variable nothing is installed.

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintProbe final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QMainWindow *>(watched)) {
            m_seen = true;
            // The window's children are painted in the same pass; report once that pass is over.
            QTimer::singleShot(0, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void installFirstPaintProbe()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_EXIT_AT_FIRST_PAINT"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
