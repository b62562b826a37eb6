/*
 * Turns an errno, or an error text from the toolkit, into a Chinese reason and wraps reasons in
 * sentences about a path. Both ways share one table: a number is looked up directly, while a text
 * is first matched back to a number through the C library's own wording of each table entry. What
 * the table does not hold gets a general wording that keeps the number or the original text.
 */
#include "core/SystemErrorText.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

struct Reason {
    int errnum;
    const char *text; // UTF-8
};

// The values a desktop program meets when it reads and writes files, makes folders and starts
// helper programs.
constexpr Reason kReasons[] = {
    {EPERM, "不允许这个操作"},
    {ENOENT, "文件或文件夹不存在"},
    {ESRCH, "没有这个进程"},
    {EINTR, "操作被中断"},
    {EIO, "读写出错（磁盘或设备可能有故障）"},
    {ENXIO, "没有这个设备或地址"},
    {E2BIG, "参数太长"},
    {ENOEXEC, "不是可以执行的程序"},
    {EBADF, "文件没有打开"},
    {ECHILD, "没有子进程"},
    {EAGAIN, "资源暂时不可用，请稍后再试"},
    {ENOMEM, "内存不足"},
    {EACCES, "权限不够"},
    {EFAULT, "地址错误"},
    {EBUSY, "设备或文件正被占用"},
    {EEXIST, "文件已存在"},
    {EXDEV, "不能在不同的磁盘之间移动"},
    {ENODEV, "没有这个设备"},
    {ENOTDIR, "路径中有一段不是文件夹"},
    {EISDIR, "这是一个文件夹"},
    {EINVAL, "参数无效"},
    {ENFILE, "系统打开的文件太多"},
    {EMFILE, "打开的文件太多"},
    {ETXTBSY, "文件正被占用"},
    {EFBIG, "文件太大"},
    {ENOSPC, "磁盘已满"},
    {ESPIPE, "不能在其中定位"},
    {EROFS, "磁盘是只读的"},
    {EMLINK, "链接太多"},
    {EPIPE, "管道另一端已关闭"},
    {ENAMETOOLONG, "文件名太长"},
    {ENOTEMPTY, "文件夹不是空的"},
    {ELOOP, "符号链接的层次太多"},
    {ENOTSUP, "不支持这个操作"},
    {ETIMEDOUT, "超时"},
    {ECONNREFUSED, "连接被拒绝"},
    {EDQUOT, "超出磁盘配额"},
    {ECANCELED, "操作已取消"},
    {ESTALE, "网络文件已失效"},
    {ENOLCK, "没有可用的锁"},
    {ENOSYS, "系统不支持这个功能"},
};

const char *known(int errnum)
{
    for (const Reason &r : kReasons) {
        if (r.errnum == errnum)
            return r.text;
    }
    return nullptr;
}

QString libraryText(int errnum)
{
    // The thread-safe form; glibc's variant returns the text it chose.
    char buffer[256] = {};
    // The returned text may be a string of the library's own rather than buffer, so buffer is used
    // only when the pointer is null.
    const char *text = strerror_r(errnum, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}

// Looks only for U+4E00 to U+9FFF, so a text whose only Chinese part is punctuation does not
// count.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

QString sentence(const char *verb, const QString &path, const QString &reason)
{
    const QString head = QString::fromUtf8(verb) + QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path));
    return reason.isEmpty() ? head : head + QStringLiteral("：") + reason;
}

} // namespace

QString systemErrorText(int errnum)
{
    if (const char *text = known(errnum))
        return QString::fromUtf8(text);
    // The number goes in first, so a percent mark in the library's text is not taken for a
    // placeholder.
    return QStringLiteral("系统错误 %1（%2）").arg(errnum).arg(libraryText(errnum));
}

int errnoOfText(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return 0;
    for (const Reason &r : kReasons) {
        // The library's wording can change with the locale, so it is asked for at run time instead
        // of being compared with fixed English strings.
        if (libraryText(r.errnum).compare(wanted, Qt::CaseInsensitive) == 0)
            return r.errnum;
    }
    return 0;
}

QString systemErrorText(const QString &toolkitReason)
{
    const QString reason = toolkitReason.trimmed();
    if (reason.isEmpty() || hasChinese(reason))
        return reason;
    // A result of 0 means no table entry matched, and the text falls through to the general
    // wording.
    if (const int errnum = errnoOfText(reason))
        return systemErrorText(errnum);
    return QStringLiteral("系统错误：") + reason;
}

QString cannotWriteText(const QString &path, const QString &reason) { return sentence("无法写入", path, reason); }

QString cannotReadText(const QString &path, const QString &reason) { return sentence("无法读取", path, reason); }

QString cannotCreateText(const QString &path, const QString &reason) { return sentence("无法建立", path, reason); }

} // namespace velmora
