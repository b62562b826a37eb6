// The program's own files at start. A pronunciation list as large as it may be (4 MB) of two
// million bad lines: read, parsed and its message made under 100 ms, with a message of a few
// lines (the list is read on the window's thread after the first paint). A FIFO, /dev/zero and a 64 MB file at the settings' name: each refused
// under 1 ms, as is the settings file itself read under 1 ms.

#include "bench/common/BenchSupport.h"
#include "core/IniFile.h"
#include "reading/readings/PronunciationList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

const char *verdict(bool ok) { return ok ? "ok" : "TOO SLOW"; }

} // namespace

int main()
{
    QTemporaryDir dir;
    bool met = true;

    // Two million bad lines within the bound.
    const QString listPath = dir.filePath(QStringLiteral("pronunciation.txt"));
    {
        QByteArray text = "银行\tyin2 xing2\n";
        while (text.size() < 4'000'000)
            text += "x\n";
        QFile f(listPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 2;
    }
    QString message;
    qsizetype count = 0;
    const double checkMs = bestMs([&] {
        readings::PronunciationFile file(listPath);
        file.setReporter([&](const QString &m) { message = m; });
        count = file.current()->problemCount();
    }, 5);
    const bool listOk = checkMs < 100 && count >= 1'999'000 && message.count(QLatin1Char('\n')) <= 8;
    met = met && listOk;
    std::printf("pronunciation list, 4 MB, %lld bad lines: checked and told in %.1f ms (%.1f ns a line), "
                "message of %lld lines: %s\n",
                static_cast<long long>(count), checkMs, checkMs * 1e6 / double(count),
                static_cast<long long>(message.count(QLatin1Char('\n')) + 1), verdict(listOk));

    // What lies at the settings' name.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const QString zero = dir.filePath(QStringLiteral("zero"));
    QFile::link(QStringLiteral("/dev/zero"), zero);
    const QString huge = dir.filePath(QStringLiteral("huge"));
    {
        QFile f(huge);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(64) << 20))
            return 2;
    }
    const QString settings = dir.filePath(QStringLiteral("setinfo.ini"));
    {
        QFile f(settings);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write("[Vocarn]\r\nVocarn=0\r\nRate=2\r\nVolume=100\r\n[System]\r\nPrompt_tone=1\r\n[Memo]\r\nmemocolor=$808000\r\n");
    }
    for (const auto &[what, path] : {std::pair{"FIFO", fifo}, std::pair{"/dev/zero", zero},
                                     std::pair{"64 MB file", huge}, std::pair{"setinfo.ini (read)", settings}}) {
        const IniFile ini(path);
        QString rate;
        const double ms = bestMs([&] { rate = ini.readString(QStringLiteral("Vocarn"), QStringLiteral("Rate"), QString()); }, 20);
        const bool ok = ms < 1.0;
        met = met && ok;
        std::printf("%-20s %.3f ms (%s): %s\n", what, ms, rate.isEmpty() ? "refused" : "read", verdict(ok));
    }
    return met ? 0 : 1;
}
