#pragma once
// Memory figures of the running process, for the about box.

#include <QByteArray>
#include <QtGlobal>

namespace velmora {

struct ProcessMemory {
    qint64 residentKb = -1; // in physical memory now
    qint64 virtualKb = -1;  // address space reserved
};

// Reads the figures from the text of /proc/<pid>/status ("VmRSS:", "VmSize:"); a figure that is
// missing stays -1.
ProcessMemory parseProcessStatus(const QByteArray &status);
ProcessMemory currentProcessMemory();

} // namespace velmora
