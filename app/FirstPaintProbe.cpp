// For timing the start-up from outside the process: with VELMORA_EXIT_AT_FIRST_PAINT set, the
// program writes "first paint" on its standard output as soon as the main window has been painted
// for the first time, with the processor time it has used so far, all its threads together
// ("cpu 41.5" in ms), and ends at once. Set to "idle", it waits a second more and then writes the
// shared libraries it has loaded and its resident memory ("libraries 52", "rss 31000" in KB)
// before it ends. Without the variable nothing is installed.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>
#include <cstdlib>

namespace {

double processorMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void reportIdle()
{
    QSet<QByteArray> libraries;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0 && line.contains(".so"))
                libraries.insert(line.mid(slash));
        }
    }
    qint64 rss = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    std::printf("libraries %lld\nrss %lld\n", static_cast<long long>(libraries.size()), static_cast<long long>(rss));
    std::fflush(stdout);
}

class FirstPaintProbe final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QMainWindow *>(watched)) {
            m_seen = true;
            // The window's children are painted in the same pass; report once that pass is over.
            QTimer::singleShot(0, [] {
                std::printf("cpu %.3f\nfirst paint\n", processorMs());
                std::fflush(stdout);
                if (qgetenv("VELMORA_EXIT_AT_FIRST_PAINT") != "idle")
                    std::_Exit(0);
                QTimer::singleShot(1000, [] {
                    reportIdle();
                    std::_Exit(0);
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

void installFirstPaintProbe()
{
    if (qEnvironmentVariableIsEmpty("VELMORA_EXIT_AT_FIRST_PAINT"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
