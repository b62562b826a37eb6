#include "documents/ui/BusyIndicatorWork.h"

#include <QApplication>
#include <QProgressDialog>

namespace velmora {

BusyIndicatorWork::BusyIndicatorWork(QWidget *window)
    : m_window(window)
{
}

BusyIndicatorWork::~BusyIndicatorWork() { delete m_dialog; }

void BusyIndicatorWork::busyStarted(const QString &label)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName(QStringLiteral("BusyIndicator"));
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setCancelButton(nullptr);
        m_dialog->setRange(0, 0); // no measure of progress: a moving bar
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(400);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
    }
    m_dialog->setLabelText(label);
    m_dialog->setAccessibleName(label);
    // Starts the dialog's own timer: it appears only when the work outlasts the minimum duration.
    m_dialog->setValue(0);
}

void BusyIndicatorWork::busyEnded()
{
    if (m_dialog) {
        m_dialog->reset();
        m_dialog->hide();
    }
    QApplication::restoreOverrideCursor();
}

} // namespace velmora
