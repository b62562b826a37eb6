// Ten minutes of recording (44.1 kHz stereo 16-bit, 106 MB) through the recorder's file: the
// resident memory before and after. Blocks come as fast as the writer takes them, in the 50 ms
// pieces the sound server hands over.
#include "audio/recorder/RecordingFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

constexpr int kSeconds = 600;
constexpr double kBarMb = 5.0;

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024 * 1024) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("Temp.wav"));
    std::vector<char> block(kRecordRate / 20 * kRecordFrameBytes, '\x11');
    QString error;
    const double before = residentMb();
    auto file = RecordingFile::create(path, &error);
    if (!file)
        return std::printf("%s\n", qPrintable(error)), 1;
    double peak = before;
    const int blocks = kSeconds * 20;
    for (int i = 0; i < blocks; ++i) {
        file->feed(block.data(), block.size());
        // Ahead of the writer by at most a few seconds, as a real recording never is by more.
        while (qint64(i + 1) * qint64(block.size()) - file->dataBytes() > 2 * 176400)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (i % 200 == 0)
            peak = std::max(peak, residentMb());
    }
    const bool ok = file->finish();
    const double after = residentMb();
    peak = std::max(peak, after);
    const qint64 size = QFile(path).size();
    std::printf("10 minutes of recording: %lld bytes written (%s), resident %.1f MB before, peak %.1f MB, "
                "growth %.1f MB (bar < %.0f MB: %s)\n",
                static_cast<long long>(size), ok ? "complete" : "FAILED", before, peak, peak - before, kBarMb,
                peak - before < kBarMb ? "met" : "MISSED");
    return ok && peak - before < kBarMb ? 0 : 1;
}
