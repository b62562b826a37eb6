/*
 * Picks two memory figures out of the text Linux gives for a process, line by line; when that text
 * cannot be opened, both stay -1.
 */
#include "app/desktop/ProcessMemory.h"

#include <QFile>
#include <QList>

namespace velmora {

ProcessMemory parseProcessStatus(const QByteArray &status)
{
    ProcessMemory memory;
    const QList<QByteArray> lines = status.split('\n');
    for (const QByteArray &line : lines) {
        qint64 *target = nullptr;
        if (line.startsWith("VmRSS:"))
            target = &memory.residentKb;
        else if (line.startsWith("VmSize:"))
            target = &memory.virtualKb;
        if (!target)
            continue;
        // "VmRSS:\t  12345 kB"
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
        bool ok = false;
        // The unit is cut off at the first space: "12345 kB" gives 12345. Text that is no number,
        // or a negative one, leaves the figure unchanged.
        const qint64 kb = value.left(value.indexOf(' ') < 0 ? value.size() : value.indexOf(' ')).toLongLong(&ok);
        if (ok && kb >= 0)
            *target = kb;
    }
    return memory;
}

ProcessMemory currentProcessMemory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseProcessStatus(file.readAll());
}

} // namespace velmora
