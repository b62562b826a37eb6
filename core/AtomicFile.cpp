#include "core/AtomicFile.h"

#include "core/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

const QString kSuffix = QStringLiteral(".velmora-new");
// Room for the dot, the random part and the suffix within the usual 255-byte name limit.
constexpr qsizetype kMaxNameBytes = 200;


// A symbolic link is replaced through: its target gets the new bytes, the link itself stays.
QString resolveTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool writeFully(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

// What is at the name now: our file, or one another program wrote there in its place.
bool syncTemporary(int ours, const QByteArray &path)
{
    struct stat mine {}, there {};
    if (::fstat(ours, &mine) != 0 || ::stat(path.constData(), &there) != 0)
        return false;
    if (mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        return ::fsync(ours) == 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

} // namespace

QByteArray randomNamePart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(6, '\0');
    for (char &c : out)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return out;
}

AtomicFile::AtomicFile(const QString &path)
    : m_target(resolveTarget(path))
{
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::fail(const QString &step, int error)
{
    if (m_error.isEmpty())
        m_error = step.isEmpty() ? systemErrorText(error) : QStringLiteral("%1（%2）").arg(systemErrorText(error), step);
    return false;
}

bool AtomicFile::open()
{
    if (m_fd >= 0)
        return true;
    m_error.clear();
    const QByteArray target = QFile::encodeName(m_target);
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(QString(), EISDIR);
        // The rename would replace a file that its owner has made read-only.
        if (::access(target.constData(), W_OK) != 0)
            return fail(QString(), errno);
        mode = st.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        return fail(QString(), errno);
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    QByteArray name = target.mid(slash + 1);
    if (name.size() > kMaxNameBytes) {
        // Cut before a character, never inside one: a name that is not valid UTF-8 would come
        // back from temporaryPath() as another name, which neither the rename nor the clean-up,
        // nor the encoder given it, would find.
        qsizetype cut = kMaxNameBytes;
        while (cut > 0 && (quint8(name.at(cut)) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    const QByteArray suffix = QFile::encodeName(kSuffix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = folder + '.' + name + '.' + randomNamePart() + suffix;
        // Private until it is complete; the old file's permissions are given once it exists.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              keepMode ? 0600 : mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(QString(), errno);
        }
        m_fd = fd;
        m_temporary = QFile::decodeName(candidate);
        m_native = candidate;
        // Held while we write: a new file nobody holds is a leftover that removeStale may delete.
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (keepMode)
            ::fchmod(fd, mode);
        return true;
    }
    return fail(QString(), EEXIST);
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || failed())
        return false;
    return writeFully(m_fd, data, size, -1) || fail(QString(), errno);
}

bool AtomicFile::writeAt(qint64 offset, const char *data, qint64 size)
{
    if (m_fd < 0 || failed())
        return false;
    return writeFully(m_fd, data, size, offset) || fail(QString(), errno);
}

bool AtomicFile::sync()
{
    if (m_fd < 0 || failed()) {
        if (m_fd < 0 && !failed())
            fail(QString(), EBADF);
        discard();
        return false;
    }
    // On most disks a full disk or a failing device shows only here, not in write().
    if (!syncTemporary(m_fd, m_native)) {
        fail(QString(), errno);
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::commit()
{
    // Synced again when sync() came first: the second costs next to nothing, and covers what
    // another program wrote by the name since.
    if (!sync())
        return false;
    const QByteArray from = m_native;
    const QByteArray to = QFile::encodeName(m_target);
    if (::rename(from.constData(), to.constData()) != 0) {
        fail(QString(), errno);
        discard();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    m_native.clear();
    // The rename itself reaches the disk with the folder; the file is complete either way.
    const QByteArray folder = to.left(to.lastIndexOf('/') + 1);
    const int dir = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

qint64 AtomicFile::temporarySize() const
{
    struct stat st {};
    if (m_native.isEmpty() || ::stat(m_native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

void AtomicFile::discard()
{
    if (m_fd < 0)
        return;
    ::unlink(m_native.constData());
    ::close(m_fd);
    m_fd = -1;
    m_temporary.clear();
    m_native.clear();
}

AtomicFile *AtomicFile::commitAll(const QList<AtomicFile *> &files)
{
    for (AtomicFile *file : files) {
        if (!file->sync()) {
            for (AtomicFile *other : files)
                other->discard();
            return file;
        }
    }
    for (AtomicFile *file : files) {
        if (!file->commit()) {
            for (AtomicFile *other : files)
                other->discard();
            return file;
        }
    }
    return nullptr;
}

bool AtomicFile::writeAll(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    // Matched by hand rather than by a regular expression: the start of the program asks, and
    // needs no pattern engine otherwise.
    constexpr qsizetype kSuffix = 6;
    const auto randomSuffix = [&](qsizetype from) {
        for (qsizetype i = from; i < from + kSuffix; ++i) {
            const char16_t c = fileName.at(i).unicode();
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
        }
        return true;
    };
    // ".name.XXXXXX.velmora-new", the name at least one character.
    static const QString ours = QStringLiteral(".velmora-new");
    if (fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(ours)) {
        const qsizetype suffix = fileName.size() - ours.size() - kSuffix;
        if (suffix >= 3 && fileName.at(suffix - 1) == QLatin1Char('.') && randomSuffix(suffix))
            return true;
    }
    // The random suffix of the earlier writer mixed cases and digits; a name of six small letters
    // ("setinfo.ini.backup") is the user's own and stays.
    static const QString earlier = QStringLiteral("setinfo.ini.");
    if (fileName.size() != earlier.size() + kSuffix || !fileName.startsWith(earlier) || !randomSuffix(earlier.size()))
        return false;
    for (qsizetype i = earlier.size(); i < fileName.size(); ++i) {
        if (!fileName.at(i).isLower())
            return true;
    }
    return false;
}

QStringList AtomicFile::removeStale(const QString &folder)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // Only plain files of our own; a link is never followed to delete what it points to.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A writer that is still running holds its lock; a dead one has let it go.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            removed << name;
        ::close(fd);
    }
    return removed;
}

} // namespace velmora
