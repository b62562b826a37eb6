#pragma once
// A small folder whose disk can be made full or read-only, for the tests of what a write does when space runs
// out. As root it is a 64 KiB tmpfs of its own (the real "No space left on device", with data
// accepted into a buffer first); otherwise a plain temporary folder where fill() sets a file size
// limit on this process, which makes every write beyond the old files fail the same way.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace velmora::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isTmpfs() const { return m_mounted; }
    QString path() const; // with a trailing '/'
    QString file(const QString &name) const { return path() + name; }

    // Takes every byte that is left. Files already written stay readable.
    void fill();
    // Gives the space back.
    void release();
    // No new file and no change from now on (remounted read-only, or the folder made read-only
    // where we may not mount).
    void makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_filled = false;
    bool m_readOnly = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = nullptr;
};

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace velmora::test
