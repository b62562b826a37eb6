#include "documents/ui/BusyIndicatorWork.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>

namespace velmora {

namespace {

// Drops keyboard, mouse and touch input to every widget of the program, shortcuts included; what
// else the program does (painting, timers) goes on. The windows themselves still see the input,
// so that their record of pressed buttons stays right.
class InputBlock final : public QObject {
public:
    InputBlock() { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken by the focus widget: no shortcut runs for the key.
            event->accept();
            return true;
        case QEvent::Shortcut: // to an action or a shortcut, which are no widgets
            return true;
        default:
            break;
        }
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

BusyIndicatorWork::BusyIndicatorWork(QWidget *window)
    : m_window(window)
{
}

BusyIndicatorWork::~BusyIndicatorWork()
{
    // Here, while the indicator can still be taken down.
    abandon();
    delete m_dialog.data();
}

void BusyIndicatorWork::busyStarted(const QString &label, bool cancellable)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName(QStringLiteral("BusyIndicator"));
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setRange(0, 0); // no measure of progress: a moving bar
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        // The window stays until the work has ended (a converter takes a moment to be ended),
        // saying that it is being cancelled.
        QObject::disconnect(m_dialog, &QProgressDialog::canceled, m_dialog, &QProgressDialog::cancel);
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
            m_dialog->setLabelText(QStringLiteral("正在取消…"));
            if (QPushButton *button = m_dialog->findChild<QPushButton *>())
                button->setEnabled(false);
            cancelRequested();
        });
    }
    if (cancellable) {
        // Shown at once and modal for the whole program: while it is up, its button is the only
        // control the user can reach.
        m_inputBlock.reset();
        auto *button = new QPushButton(QStringLiteral("取消"), m_dialog);
        button->setAccessibleName(QStringLiteral("取消"));
        m_dialog->setCancelButton(button);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
    } else {
        // The window comes only after a moment, and the program takes no input meanwhile.
        m_inputBlock = std::make_unique<InputBlock>();
        m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(400);
    }
    m_dialog->setLabelText(label);
    m_dialog->setAccessibleName(label);
    // Starts the dialog's own timer: it appears only when the work outlasts the minimum duration.
    m_dialog->setValue(0);
    if (cancellable)
        m_dialog->show();
}

void BusyIndicatorWork::busyEnded()
{
    m_inputBlock.reset();
    if (m_dialog) {
        m_dialog->reset();
        m_dialog->hide();
    }
    QApplication::restoreOverrideCursor();
}

} // namespace velmora
