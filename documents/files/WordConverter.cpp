#include "documents/files/WordConverter.h"

#include "core/FunctionUnit.h"
#include "documents/files/TextDecoding.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace velmora {

namespace {

QString program(const QString &configured, std::initializer_list<const char *> names)
{
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    for (const char *name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

struct RunResult {
    bool finished = false; // within the time, by itself
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;
    QByteArray out;
    QString error;
};

// Runs the program in a process group of its own, so that whatever it starts ends with it: the
// office launcher hands the work to a second process that would otherwise outlive a killed launcher.
RunResult run(const QString &exe, const QStringList &args, int timeoutMs, const std::atomic<bool> *cancel)
{
    RunResult result;
    QProcess process;
    process.setProgram(exe);
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(10'000)) {
        result.error = process.errorString();
        return result;
    }
    const pid_t group = pid_t(process.processId());
    // In short steps, so that a cancel is seen at once.
    QDeadlineTimer deadline(timeoutMs);
    while (!(result.finished = process.waitForFinished(int(std::min<qint64>(100, std::max<qint64>(deadline.remainingTime(), 0)))))) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        if (deadline.hasExpired()) {
            result.timedOut = true;
            break;
        }
    }
    if (!result.finished) {
        ::kill(-group, SIGKILL);
        process.waitForFinished(5'000);
        result.error = result.cancelled ? QStringLiteral("cancelled") : QStringLiteral("timed out");
    } else {
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Strays of a launcher that ended normally.
    ::kill(-group, SIGKILL);
    result.out = process.readAllStandardOutput();
    if (result.error.isEmpty() && result.exitCode != 0)
        result.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

QString utf8Text(const QByteArray &bytes)
{
    QString text = QStringDecoder(QStringConverter::Utf8).decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    normaliseLineBreaks(text);
    return text;
}

} // namespace

ConversionError::ConversionError(const QString &reason, Kind kind)
    : std::runtime_error(reason.toUtf8().toStdString())
    , m_kind(kind)
{
}

namespace {

// A converter that was ended by the time limit or the caller: no other converter is tried.
void throwIfEnded(const RunResult &r, const QString &who)
{
    if (r.cancelled)
        throw ConversionError(who + QStringLiteral(": cancelled"), ConversionError::Kind::Cancelled);
    if (r.timedOut)
        throw ConversionError(who + QStringLiteral(": timed out"), ConversionError::Kind::TimedOut);
}

} // namespace

WordConverter::WordConverter(WordConverterOptions options)
    : m_office(program(options.office, {"soffice", "libreoffice"}))
    , m_antiword(program(options.antiword, {"antiword"}))
    , m_workRoot(options.workRoot)
    , m_timeoutMs(options.timeoutMs)
{
}

QString WordConverter::convert(const QString &path, const std::atomic<bool> *cancel) const
{
    const QFileInfo source(path);
    if (!source.isFile())
        throw ConversionError(QStringLiteral("no such file: ") + path);

    QTemporaryDir work((m_workRoot.isEmpty() ? TempDir() : AddBackslash(m_workRoot)) + QStringLiteral("convert-XXXXXX"));
    if (!work.isValid())
        throw ConversionError(QStringLiteral("no work folder: ") + work.errorString());
    // The converters work on a copy under a plain name: the user's file is never locked, touched or
    // given a lock file beside it, and no name can pass for an option.
    const QString suffix = source.suffix().toLower();
    const QString copy = work.filePath(QStringLiteral("document.") + (suffix.isEmpty() ? QStringLiteral("bin") : suffix));
    if (!QFile::copy(path, copy))
        throw ConversionError(QStringLiteral("cannot copy ") + path);

    QStringList failures;
    if (hasOffice()) {
        try {
            return withOffice(copy, work.path(), cancel);
        } catch (const ConversionError &e) {
            if (e.kind() != ConversionError::Kind::Failed)
                throw;
            failures.append(QString::fromUtf8(e.what()));
        }
    }
    if (hasAntiword() && suffix == QStringLiteral("doc")) {
        try {
            return withAntiword(copy, cancel);
        } catch (const ConversionError &e) {
            failures.append(QString::fromUtf8(e.what()));
        }
    }
    if (failures.isEmpty())
        throw ConversionError(QStringLiteral("no converter for ") + path);
    throw ConversionError(failures.join(QStringLiteral("; ")));
}

QString WordConverter::withOffice(const QString &copy, const QString &folder, const std::atomic<bool> *cancel) const
{
    const QString profile = folder + QStringLiteral("/profile");
    const QString out = folder + QStringLiteral("/out");
    if (!QDir().mkpath(out))
        throw ConversionError(QStringLiteral("cannot make ") + out);
    // Each conversion has a profile of its own: two conversions sharing one fail, and the user's
    // own office session is never joined.
    const QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"),
                           QStringLiteral("--invisible"),
                           QStringLiteral("--nologo"),
                           QStringLiteral("--norestore"),
                           QStringLiteral("--nolockcheck"),
                           QStringLiteral("--convert-to"),
                           QStringLiteral("txt:Text (encoded):UTF8"),
                           QStringLiteral("--outdir"),
                           out,
                           copy};
    const RunResult r = run(m_office, args, m_timeoutMs, cancel);
    throwIfEnded(r, QStringLiteral("office"));
    if (!r.finished || r.exitCode != 0)
        throw ConversionError(QStringLiteral("office: ") + (r.error.isEmpty() ? QStringLiteral("failed") : r.error));
    // The office exits 0 also when it produced nothing (a damaged or unknown document).
    QFile result(out + QStringLiteral("/") + QFileInfo(copy).completeBaseName() + QStringLiteral(".txt"));
    if (!result.open(QIODevice::ReadOnly))
        throw ConversionError(QStringLiteral("office: no text produced"));
    return utf8Text(result.readAll());
}

QString WordConverter::withAntiword(const QString &copy, const std::atomic<bool> *cancel) const
{
    // -w 0: paragraphs on one line each, as the editor wraps them itself.
    const RunResult r = run(m_antiword, {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-m"),
                                         QStringLiteral("UTF-8.txt"), copy},
                            m_timeoutMs, cancel);
    throwIfEnded(r, QStringLiteral("antiword"));
    if (!r.finished || r.exitCode != 0)
        throw ConversionError(QStringLiteral("antiword: ") + (r.error.isEmpty() ? QStringLiteral("failed") : r.error));
    if (r.out.isEmpty())
        throw ConversionError(QStringLiteral("antiword: no text produced"));
    return utf8Text(r.out);
}

} // namespace velmora
