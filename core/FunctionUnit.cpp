/*
 * Gives the program its modal boxes, byte-measured text cutting, folder lookup and two kinds of
 * wait. The box helpers go through one process-wide pointer, which can be exchanged at run time.
 * Folder answers are worked out afresh on each call from the environment and the files present.
 * AppDir decides where the database lives, and preparePrivateDataFolder copies one there only if
 * that decision fell on userDataFolder. On an installed program's first start it must therefore
 * run before TDM::open, which never creates the file.
 */
#include "core/FunctionUnit.h"

#include "core/GbkText.h"
#include "core/SystemErrorText.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// Takes every box without showing it and picks the answer that agrees to nothing. The default-No
// question is not overridden: the base class forwards it to askYesNo, so it is false too.
class SilentBoxes final : public MessageBoxes {
public:
    void warning(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    void information(const QString &) override {}
    void error(const QString &, const QString &) override {}
    void message(const QString &, const QString &) override {}
    Choice askYesNoCancel(const QString &) override { return Choice::Cancel; }
};

SilentBoxes g_silent;
// Never null, because setMessageBoxes turns nullptr into g_silent; the helpers below rely on that
// and do not check. The installed object is not owned, so its owner must call
// setMessageBoxes(nullptr) before destroying it.
MessageBoxes *g_boxes = &g_silent;

} // namespace

void setMessageBoxes(MessageBoxes *boxes) { g_boxes = boxes ? boxes : &g_silent; }
MessageBoxes &messageBoxes() { return *g_boxes; }

void ShowWarning(const QString &text) { g_boxes->warning(text); }
bool AskYesNo(const QString &text) { return g_boxes->askYesNo(text); }
bool AskYesNoDefaultNo(const QString &text) { return g_boxes->askYesNoDefaultNo(text); }
void ShowInformation(const QString &text) { g_boxes->information(text); }

void ShowPlainMessage(const QString &text)
{
    QString title = QCoreApplication::applicationName();
    if (title.isEmpty())
        title = QStringLiteral("Velmora");
    g_boxes->message(title, text);
}

MessageBoxes::Choice AskYesNoCancel(const QString &text) { return g_boxes->askYesNoCancel(text); }

QByteArray RightChars(const QByteArray &text, int n)
{
    if (n <= 0)
        return {};
    if (n >= text.size())
        return text;
    return text.right(n);
}

// Walks back from the end, adding whole characters while their bytes fit. With "a中b" and n = 3, b
// takes 1 and 中 takes 2, giving "中b"; with n = 2, 中 would make 3, so only "b" remains. A line
// break counts 2.
QString RightChars(const QString &text, int n)
{
    if (n <= 0)
        return {};
    int bytes = 0;
    qsizetype i = text.size();
    while (i > 0) {
        qsizetype start = i - 1;
        // A surrogate pair is taken as one step, so its two halves are kept or dropped together.
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        const int w = GbkText::bytesOf(QStringView(text).mid(start, i - start));
        if (bytes + w > n)
            break;
        bytes += w;
        i = start;
    }
    return text.mid(i);
}

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString AppDir()
{
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    if (!home.isEmpty())
        return AddBackslash(QDir(home).absolutePath());
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // Without an application object the folder comes from the running executable's link; section
    // drops the last part, so "/opt/x/bin/app" gives "/opt/x/bin".
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    // Beside its database the program is portable (the build folder, a copied folder); installed
    // in a system folder it keeps the user's files in the user's own data folder.
    if (!QFileInfo::exists(dir + QStringLiteral("/draft.dat"))
        && (QFileInfo::exists(pristineDatabaseOf(dir)) || !QFileInfo(dir).isWritable()))
        return AddBackslash(userDataFolder());
    return AddBackslash(dir);
}

QString pristineDatabaseOf(const QString &executableDir)
{
    // cleanPath resolves the ".." in the text alone: "/usr/bin" gives
    // "/usr/share/velmora/draft.dat".
    return QDir::cleanPath(executableDir + QStringLiteral("/../share/velmora/draft.dat"));
}

QString deliveredFile(const QString &name)
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString beside = exeDir + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/velmora/") + name);
    return QFileInfo::exists(installed) ? installed : beside;
}

// True also means that nothing had to be copied, so it does not prove that a database exists.
// error is written without a check and must not be null.
bool preparePrivateDataFolder(QString *error)
{
    const QString folder = AppDir();
    const QString target = folder + QStringLiteral("draft.dat");
    if (QFileInfo::exists(target))
        return true; // never replace the user's own database
    // AppDir ends in '/' and userDataFolder does not; cleanPath removes the slash, without which
    // the two would never compare equal.
    if (QDir::cleanPath(folder) != userDataFolder())
        return true; // a portable folder keeps its own files, or has none to be told about
    QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString pristine = pristineDatabaseOf(exeDir);
    if (!QFileInfo::exists(pristine))
        return true;
    // Cleared so that a failure of mkpath is not explained by an error left over from an earlier
    // call.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        *error = cannotCreateText(folder, errno ? systemErrorText(errno) : QString());
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Copied beside under another name and renamed, so that no half copy ever stands as the database.
    const QString partial = folder + QStringLiteral("draft.dat.copying");
    // QFile::copy refuses to overwrite, so a partial copy left by an interrupted start would
    // otherwise block every later one.
    QFile::remove(partial);
    QFile source(pristine);
    if (!source.copy(partial)) {
        *error = QStringLiteral("无法把\"%1\"复制到\"%2\"：%3")
                     .arg(pristine, folder, systemErrorText(source.errorString()));
        return false;
    }
    // The copy takes over the permissions of its source, which may be read-only, while the
    // database is opened for writing.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile copied(partial);
    // QFile::rename does not replace an existing file, so a database that has appeared since the
    // first check is kept.
    if (!copied.rename(target)) {
        *error = cannotWriteText(target, systemErrorText(copied.errorString()));
        QFile::remove(partial);
        return false;
    }
    return true;
}

QString userDataFolder()
{
    // A relative XDG_DATA_HOME is ignored, since it would make the folder depend on the current
    // directory.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/velmora"));
}

QString TempDir()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    QString dir = base + QLatin1Char('/');
    // The fallback folder is shared between users, so the name carries the user id: "velmora-1000"
    // for user 1000.
    if (base == QDir::tempPath())
        dir += QStringLiteral("velmora-%1").arg(::getuid());
    else
        dir += QStringLiteral("velmora");
    const QByteArray native = QFile::encodeName(dir);
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link under this name does not pass as a
    // folder even if it points to one.
    if (::lstat(native.constData(), &st) != 0) {
        ::mkdir(native.constData(), 0700);
    } else if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        // Somebody else's file or folder under our name in a shared folder: use a fresh private one.
        QByteArray tmpl = QFile::encodeName(base + QStringLiteral("/velmora-XXXXXX"));
        if (char *made = ::mkdtemp(tmpl.data()))
            dir = QFile::decodeName(made);
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    return AddBackslash(dir);
}

bool WaitMsUnless(int ms, const std::function<bool()> &cancelled)
{
    QElapsedTimer clock; // monotonic
    clock.start();
    for (;;) {
        // Asked before the time is checked, so a wait already cancelled returns false even for ms
        // <= 0.
        if (cancelled && cancelled())
            return false;
        const qint64 left = qint64(ms) - clock.elapsed();
        if (left <= 0)
            return true;
        // With a cancel function, 50 ms is slept as 20, 20 and 10; without one, in a single sleep.
        const qint64 slice = cancelled ? std::min<qint64>(left, 20) : left;
        QThread::msleep(static_cast<unsigned long>(slice));
    }
}

void WaitMs(int ms)
{
    QElapsedTimer clock; // monotonic
    clock.start();
    const bool hasDispatcher = QThread::currentThread()->eventDispatcher() != nullptr
        || QCoreApplication::instance() != nullptr;
    for (;;) {
        // Runs before the time check, which is how ms <= 0 still delivers the pending events once.
        if (hasDispatcher)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 left = qint64(ms) - clock.elapsed();
        if (left <= 0)
            return;
        // A long wait goes in slices of at most a second: 2500 ms becomes 1000, 1000 and 500. The
        // time left is measured again after each, so a slice that ends early does not shorten the
        // whole.
        const int slice = int(std::min<qint64>(left, 1000));
        // A QTimer needs the thread's event dispatcher to fire; in a thread without one the loop
        // would never quit, so that thread just sleeps.
        if (hasDispatcher && QThread::currentThread()->eventDispatcher()) {
            // Sleep in the thread's own event loop so that its events are delivered while we wait.
            QEventLoop loop;
            QTimer timer;
            timer.setTimerType(Qt::PreciseTimer);
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(slice);
            loop.exec();
        } else {
            QThread::msleep(static_cast<unsigned long>(slice));
        }
    }
}

} // namespace velmora
