#pragma once
// Puts a copy of the delivered "draft.dat" (made by the build) into a test's program folder.

#include "tests/doubles/TestSupport.h"

#include <QFile>
#include <QString>

namespace velmora::test {

inline QString deliveredDatabasePath() { return buildDir() + QStringLiteral("/draft.dat"); }

// Returns the copy's path; empty when the build did not make the file.
inline QString copyDeliveredDatabase(const ProgramFolder &folder)
{
    const QString target = folder.file(QStringLiteral("draft.dat"));
    QFile::remove(target);
    if (!QFile::copy(deliveredDatabasePath(), target))
        return QString();
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

} // namespace velmora::test
