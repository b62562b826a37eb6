#include "app/say/Mp3Encoder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velmora::say {

QString findLame() { return QStandardPaths::findExecutable(QStringLiteral("lame")); }

bool encodeMp3(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error)
{
    // Absolute paths, so that a file name starting with '-' is never taken for an option.
    const QString in = QFileInfo(wavPath).absoluteFilePath();
    const QString out = QFileInfo(mp3Path).absoluteFilePath();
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
    const bool ok = lameProcess.exitStatus() == QProcess::NormalExit && lameProcess.exitCode() == 0
                    && QFileInfo(out).isFile();
    if (!ok) {
        const QString said = QString::fromLocal8Bit(lameProcess.readAllStandardError()).trimmed();
        *error = QStringLiteral("the MP3 encoder failed to write %1%2")
                     .arg(mp3Path, said.isEmpty() ? QString() : QStringLiteral(": ") + said.right(400));
    }
    return ok;
}

} // namespace velmora::say
