// Per-chunk cost of a reading through a 20 MB text in the real editor: the reading thread, the
// main window's QPlainTextEdit behind its EditorAdapter (offscreen platform), and an event pass
// on the user-interface thread after every chunk, so that the highlight and the scrolling are
// laid out and painted as they are while a real voice speaks. Only the voice is a stand-in (it
// returns at once), which the output says. Measured over the first chunks of the text and over
// its last ones. Bars: under 1 ms per chunk, and the last chunks no dearer than 1.1 x the first.

#include "bench/reading/BenchRig.h"

#include "app/ui/EditorAdapter.h"
#include "bench/common/BenchText.h"
#include "core/GbkText.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

using namespace velmora;
using velmora::bench::makeText;

namespace {

// Counts the paints of the editor's text area, to show that the event passes painted. With
// BENCH_TRACE set, lists every paint of the text area and of the scroll bar with its rectangle.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *textArea) : m_textArea(textArea) {}
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == m_textArea)
                ++paints;
            if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
                const QRect r = static_cast<QPaintEvent *>(event)->rect();
                std::printf("paint %s %d,%d %dx%d\n", watched == m_textArea ? "text" : "scroll bar", r.x(), r.y(),
                            r.width(), r.height());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_textArea;
};

// The user-interface thread's processor time: the painting (update requests of the window) apart
// from the rest (the reading thread's requests and everything else).
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    double paintMs = 0;
    double otherMs = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint;
        if (m_inPaint || (m_depth > 0 && !paint))
            return QApplication::notify(receiver, event);
        const double start = bench::threadCpuMs();
        const double paintBefore = paintMs;
        ++m_depth;
        m_inPaint = paint;
        const bool result = QApplication::notify(receiver, event);
        m_inPaint = false;
        --m_depth;
        const double spent = bench::threadCpuMs() - start;
        if (paint)
            paintMs += spent;
        else
            otherMs += spent - (paintMs - paintBefore); // without the paints of a nested event pass
        return result;
    }

private:
    int m_depth = 0;
    bool m_inPaint = false;
};

struct Run {
    std::vector<double> gapsMs; // between one chunk handed to the voice and the next
    int paints = 0;
    double paintMs = 0; // processor time of the user-interface thread, over the whole run
    double otherMs = 0;
    double cpuMs = 0;   // processor time of the whole process (all threads)
};

struct Stats {
    double meanMs = 0;
    double medianMs = 0;
    double p99Ms = 0;
};

Stats statsOf(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    for (double x : v)
        s.meanMs += x;
    s.meanMs /= double(v.size());
    std::sort(v.begin(), v.end());
    s.medianMs = v[v.size() / 2];
    s.p99Ms = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return s;
}

class Bench {
public:
    explicit Bench(QPlainTextEdit &edit)
        : adapter(&edit)
        , reading(ReadingServices{state, markup, adapter, voice, controls, timer, invoker, systemClock()})
        , commands(reading.commands())
    {
        reading.setVoiceList(test::fakeVoiceDescriptions(), test::fakeVoiceLabels());
        reading.setVoice(0);
        const QString marks[] = {QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("！"),
                                 QStringLiteral("？"), QStringLiteral("；")};
        QList<DelayRecord> pauses;
        for (const QString &m : marks)
            pauses.append({m, m, 0, true});
        markup.getdelaystring(pauses);
        voice.onSpeak = [this](const QString &) {
            {
                std::lock_guard lock(mutex);
                stamps.push_back(bench::nowMs());
            }
            if (qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::printf("speak\n");
            // What the user-interface thread does while a real voice speaks: handle its events,
            // among them the laying out and painting of the new highlight.
            invoker.run([] { QCoreApplication::processEvents(); });
        };
    }
    ~Bench() { commands.shutdown(); }

    // Reads from byte `from` until `chunks` chunks were spoken or the text ends.
    Run read(qint64 from, size_t chunks, PaintCounter &counter, TimedApplication &app, QPlainTextEdit &edit)
    {
        {
            std::lock_guard lock(mutex);
            stamps.clear();
        }
        adapter.setCaretPosition(from);
        // The caret's line at the top of the view, wherever the reading starts, as at the start of
        // the text.
        edit.verticalScrollBar()->setValue(adapter.lineFromPosition(from));
        QCoreApplication::processEvents();
        const int paintsBefore = counter.paints.load();
        const double paintBefore = app.paintMs;
        const double otherBefore = app.otherMs;
        const double cpuBefore = bench::processCpuMs();
        commands.ToolButton9Click();
        bool stopSent = false;
        bench::Rig::runUntilDone([&] {
            size_t n;
            {
                std::lock_guard lock(mutex);
                n = stamps.size();
            }
            if (n >= chunks && !stopSent) {
                commands.SB_stopClick();
                stopSent = true;
            }
            return commands.threads().runningCount() == 0;
        });
        Run run;
        run.paints = counter.paints.load() - paintsBefore;
        run.paintMs = app.paintMs - paintBefore;
        run.otherMs = app.otherMs - otherBefore;
        run.cpuMs = bench::processCpuMs() - cpuBefore;
        std::lock_guard lock(mutex);
        const size_t n = std::min(stamps.size(), chunks);
        for (size_t i = 1; i < n; ++i)
            run.gapsMs.push_back(stamps[i] - stamps[i - 1]);
        return run;
    }

    EditorAdapter adapter;
    QObject uiContext;
    UiThreadInvoker invoker{&uiContext};
    ReadingState state;
    SpeechMarkup markup;
    test::FakeSpeechVoice voice;
    bench::Controls controls;
    bench::Timer timer;
    ReadingService reading;
    ReadingCommands &commands;
    std::mutex mutex;
    std::vector<double> stamps;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);

    // The main window's editor as it is set up there.
    QPlainTextEdit edit;
    edit.setFrameShape(QFrame::NoFrame);
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = edit.font();
    font.setPixelSize(16);
    edit.setFont(font);
    edit.resize(900, 560);
    edit.show();
    PaintCounter counter(edit.viewport());
    edit.viewport()->installEventFilter(&counter);
    edit.verticalScrollBar()->installEventFilter(&counter);

    const QString text = makeText(20LL * 1024 * 1024);
    const double loadStart = bench::nowMs();
    edit.setPlainText(text);
    QApplication::processEvents();
    const double loadMs = bench::nowMs() - loadStart;

    Bench bench(edit);
    const qint64 total = bench.adapter.textLength();
    std::printf("text: %.1f MB (GB18030 bytes) in %d lines, loaded in %.0f ms\n", double(total) / 1048576.0,
                bench.adapter.lineCount(), loadMs);
    std::printf("editor: the real QPlainTextEdit and EditorAdapter on the %s platform; voice: a stand-in that "
                "returns at once (the figures leave out the speech itself)\n",
                qgetenv("QT_QPA_PLATFORM").constData());

    const size_t chunks = 1500;
    const qint64 tailStart = std::max<qint64>(0, total - qint64(chunks) * 40); // about 30 bytes a chunk
    // Best of five rounds at each place, the two places taking turns: the machine's other work only
    // ever adds to a figure, and changes in it then fall on both alike.
    Run head, tail;
    double headMean = 1e9, tailMean = 1e9;
    const auto keepBest = [&](qint64 from, Run &kept, double &keptMean) {
        Run r = bench.read(from, chunks, counter, app, edit);
        const double m = statsOf(r.gapsMs).meanMs;
        if (r.gapsMs.size() + 1 >= chunks && m < keptMean) {
            keptMean = m;
            kept = std::move(r);
        }
    };
    for (int round = 0; round < 5; ++round) {
        keepBest(0, head, headMean);
        keepBest(tailStart, tail, tailMean);
    }
    if (head.gapsMs.size() < 1000 || tail.gapsMs.size() < 1000) {
        std::printf("too few chunks were read (%zu at the start, %zu at the end)\n", head.gapsMs.size(),
                    tail.gapsMs.size());
        return 1;
    }
    const Stats h = statsOf(head.gapsMs);
    const Stats t = statsOf(tail.gapsMs);
    const auto show = [](const char *where, const Run &r, const Stats &s) {
        const double n = double(r.gapsMs.size());
        std::printf("%-17s %zu chunks: wall mean %.3f ms, median %.3f ms, p99 %.3f ms; processor %.3f ms a chunk "
                    "(user-interface thread: painting %.3f ms, %.1f paints of the text, the rest %.3f ms)\n",
                    where, r.gapsMs.size(), s.meanMs, s.medianMs, s.p99Ms, r.cpuMs / n, r.paintMs / n, r.paints / n,
                    r.otherMs / n);
    };
    show("start of the text", head, h);
    show("end of the text", tail, t);
    const double cpuHead = head.cpuMs / double(head.gapsMs.size());
    const double cpuTail = tail.cpuMs / double(tail.gapsMs.size());
    std::printf("end / start: wall mean %.2f, wall median %.2f, processor %.2f\n", t.meanMs / h.meanMs,
                t.medianMs / h.medianMs, cpuTail / cpuHead);
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    std::printf("machine load average %.1f on %d processors (a busy machine stretches the wall figures)\n", load,
                QThread::idealThreadCount());
    const bool painted = head.paints >= int(head.gapsMs.size()) && tail.paints >= int(tail.gapsMs.size());
    const bool fast = h.meanMs < 1.0 && t.meanMs < 1.0;
    const bool flat = t.meanMs <= 1.1 * h.meanMs;
    std::printf("bar: every chunk painted: %s; wall mean under 1 ms a chunk: %s; end no more than 1.1 x start: %s\n",
                painted ? "met" : "MISSED", fast ? "met" : "MISSED", flat ? "met" : "MISSED");
    std::printf("bar: ");
    return bench::verdict(painted && fast && flat);
}
