#pragma once
// Helpers for tests: a private program folder, waiting with events flowing.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace velmora::test {

// A private program folder for one test: sets VELMORA_HOME (and XDG_RUNTIME_DIR) to folders of
// its own for its lifetime and restores them afterwards.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const; // with a trailing '/'
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldRuntime;
    bool m_hadHome, m_hadRuntime;
};

// The test program's own temporary folder for its whole run: TMPDIR and XDG_RUNTIME_DIR point into
// a fresh private folder, removed with everything in it at the end. Test programs run side by side
// (and beside a user's own copy of the program), so nothing one leaves in the shared temporary
// folder may be taken for another's.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder();
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder &) = delete;
    PrivateTemporaryFolder &operator=(const PrivateTemporaryFolder &) = delete;

private:
    QByteArray m_path;
};

// The environment for starting the program itself (build/velmora) from a test: the offscreen
// platform, the test's program folder and runtime folder, and home at home, so that whatever the
// program or its libraries write stays in the test's folders; and a sound server that does not
// exist, so that it plays nothing.
QProcessEnvironment privateProgramEnvironment(const QString &home);

// Delivers events until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// The source tree and the build tree of the project (from the test's environment).
QString sourceDir();
QString buildDir();

// True when the harness's sound server is missing (scripts/with-pulse.sh sets PULSE_SERVER); the
// caller skips its test. Such a skip makes the test program end with kSkippedExitCode once every
// test that ran has passed, so that CTest reports it as skipped rather than passed.
bool noSoundServer();
constexpr int kSkippedExitCode = 77;
// The test program's exit code from RUN_ALL_TESTS()'s result.
int testExitCode(int allTestsResult);

// Keeps a read without end (of /dev/zero, say) from taking the machine's memory before it fails:
// caps this process's address space at what it uses now plus headroom, until destroyed. Does
// nothing under the address sanitizer, whose shadow memory needs the whole space.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(qint64 headroom = qint64(2) << 30);
    ~AddressSpaceCap();
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

    // For a child process (QProcess::setChildProcessModifier): its whole address space at most
    // bytes; nothing under the address sanitizer. Only async-signal-safe calls.
    static void capChild(qint64 bytes);

private:
    bool m_set = false;
    unsigned long long m_oldSoft = 0, m_oldHard = 0;
};

} // namespace velmora::test
