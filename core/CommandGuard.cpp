/*
 * Runs a command inside a catch-all, so what it throws ends in the error box and a false result.
 */
#include "core/CommandGuard.h"

#include "core/FunctionUnit.h"

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace velmora {

void showStandardError(const QString &text)
{
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty())
        title = QStringLiteral("Velmora");
    messageBoxes().error(title, text);
}

bool runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        // DatabaseError stores its text as UTF-8, so what() is decoded the same way.
        showStandardError(QString::fromUtf8(e.what()));
    } catch (...) {
        showStandardError(QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace velmora
