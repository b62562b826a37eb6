#include "app/say/Mp3Encoder.h"

#include "core/AtomicFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velmora::say {

QString findLame() { return QStandardPaths::findExecutable(QStringLiteral("lame")); }

bool encodeMp3(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error)
{
    // The encoder writes a new file beside the user's, which takes the old one's place only when
    // it is there and not empty: a failing encoder or a full disk leaves the old file as it was.
    AtomicFile target(mp3Path);
    if (!target.open()) {
        *error = QStringLiteral("cannot write %1: %2").arg(mp3Path, target.errorString());
        return false;
    }
    // Absolute paths, so that a file name starting with '-' is never taken for an option.
    const QString in = QFileInfo(wavPath).absoluteFilePath();
    const QString out = QFileInfo(target.temporaryPath()).absoluteFilePath();
    QProcess lameProcess;
    lameProcess.setProcessChannelMode(QProcess::SeparateChannels);
    lameProcess.setStandardOutputFile(QProcess::nullDevice());
    lameProcess.start(lame, {in, out});
    if (!lameProcess.waitForStarted()) {
        *error = QStringLiteral("cannot start the MP3 encoder %1: %2").arg(lame, lameProcess.errorString());
        return false;
    }
    lameProcess.closeWriteChannel();
    lameProcess.waitForFinished(-1);
    const bool ran = lameProcess.exitStatus() == QProcess::NormalExit && lameProcess.exitCode() == 0;
    if (!ran || target.temporarySize() <= 0) {
        const QString said = QString::fromLocal8Bit(lameProcess.readAllStandardError()).trimmed();
        *error = QStringLiteral("the MP3 encoder failed to write %1%2")
                     .arg(mp3Path, !ran ? (said.isEmpty() ? QString() : QStringLiteral(": ") + said.right(400))
                                        : QStringLiteral(": it wrote nothing"));
        return false;
    }
    if (!target.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(mp3Path, target.errorString());
        return false;
    }
    return true;
}

} // namespace velmora::say
