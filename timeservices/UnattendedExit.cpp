#include "timeservices/UnattendedExit.h"

#include "core/FunctionUnit.h"

#include <exception>

namespace velmora {

UnattendedExit::UnattendedExit(UnattendedServices services)
    : m_s(std::move(services))
{
}

bool UnattendedExit::keepText(QString &error)
{
    if (!m_kept.isEmpty() || !m_s.textModified || !m_s.textModified())
        return true;
    try {
        m_kept = m_s.recovery.keep(m_s.text ? m_s.text() : QString(), m_s.clock.now());
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    return false;
}

void UnattendedExit::shutDown()
{
    if (m_pending || m_ended)
        return;
    QString error;
    if (!keepText(error)) {
        // Powering off now would lose the text.
        if (m_s.powerOffAbandoned)
            m_s.powerOffAbandoned();
        ShowWarning(QStringLiteral("未保存的文章无法另存，计算机没有关机。\n") + error);
        return;
    }
    m_pending = true;
    m_s.power.powerOff([this](const PowerOffResult &result) {
        m_pending = false;
        if (m_ended)
            return;
        if (result.accepted) {
            m_ended = true;
            if (m_s.endProgram)
                m_s.endProgram();
            return;
        }
        // The text is still in the editor, with the user at the desk: the next start has nothing
        // to tell, but the copy stays where it was written.
        QString text = QStringLiteral("计算机没有关机：") + result.reason;
        if (!m_kept.isEmpty()) {
            text += QStringLiteral("\n未保存的文章已另存为：") + m_kept;
            m_s.recovery.forget();
            m_kept.clear();
        }
        if (m_s.powerOffAbandoned)
            m_s.powerOffAbandoned();
        ShowWarning(text);
    });
}

void UnattendedExit::endSession()
{
    if (m_ended)
        return;
    m_ended = true;
    // The session ends whatever happens here; a text that cannot be kept is lost with it, as it
    // would be without this program.
    QString error;
    keepText(error);
    if (m_s.endProgram)
        m_s.endProgram();
}

} // namespace velmora
