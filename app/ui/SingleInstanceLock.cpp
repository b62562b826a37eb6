#include "app/ui/SingleInstanceLock.h"

#include "core/FunctionUnit.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

QString SingleInstanceLock::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        if (info.isDir() && info.isWritable())
            return AddBackslash(info.absoluteFilePath());
    }
    return TempDir();
}

SingleInstanceLock::SingleInstanceLock(const QString &name, const QString &folder)
    : m_path(AddBackslash(folder) + name + QStringLiteral(".lock"))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Age alone never makes the lock stale: a copy may run for weeks. Only a holder that is no
    // longer running gives its lock up.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryAcquire()
{
    if (m_lock->isLocked())
        return true;
    return m_lock->tryLock(0);
}

bool SingleInstanceLock::isHeld() const { return m_lock->isLocked(); }

void SingleInstanceLock::release() { m_lock->unlock(); }

} // namespace velmora
