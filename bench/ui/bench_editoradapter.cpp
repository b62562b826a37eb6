// What the reading thread asks of the editor for each chunk -- the 500-byte window, the caret move,
// the highlight, the line of the chunk and the line count, a scroll now and then -- measured at the
// start, the middle and the end of a 20 MB text, and again after an edit near the start, the painting
// in between left out (see bench_reading_editor). The bar is 1 ms per chunk wherever the chunk lies.

#include "bench/common/BenchText.h"
#include "core/GbkText.h"
#include "app/ui/EditorAdapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::bench::makeText;

namespace {

struct Stats {
    double firstUs = 0; // the first chunk also scrolls the view to a new place
    double meanUs = 0;
    double p99Us = 0;
    double maxUs = 0;
};

// Reads `chunks` chunks from byte `start` the way the reading thread does.
Stats readChunks(EditorAdapter &editor, qint64 start, int chunks)
{
    std::vector<double> us;
    us.reserve(chunks);
    qint64 position = start;
    int lastLine = editor.lineFromPosition(position);
    for (int i = 0; i < chunks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString window = editor.textWindow(position, 500);
        qsizetype cut = window.size();
        for (QChar mark : {QChar(u'，'), QChar(u'。'), QChar(u'！'), QChar(u'？'), QChar(u'；')}) {
            const qsizetype at = window.indexOf(mark);
            if (at >= 0)
                cut = std::min(cut, at + 1);
        }
        const qint64 chunkBytes = GbkText::bytesOf(QStringView(window).left(cut));
        editor.setCaretPosition(position);
        editor.setSelectionLength(chunkBytes);
        const int line = editor.lineFromPosition(position);
        if (line != lastLine) {
            editor.scrollLineDown();
            lastLine = line;
        }
        const int lines = editor.lineCount();
        position += std::max<qint64>(1, chunkBytes);
        us.push_back(timer.nsecsElapsed() / 1000.0);
        // Painted outside the measure, as while the voice speaks, so no chunk pays for earlier ones.
        QApplication::processEvents();
        if (lines < 0 || chunkBytes <= 0)
            break;
    }
    Stats s;
    s.firstUs = us.empty() ? 0 : us.front();
    for (double v : us)
        s.meanUs += v;
    s.meanUs /= std::max<size_t>(1, us.size());
    std::sort(us.begin(), us.end());
    s.p99Us = us.empty() ? 0 : us[std::min(us.size() - 1, size_t(us.size() * 0.99))];
    s.maxUs = us.empty() ? 0 : us.back();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.resize(900, 600);
    edit.show();
    QApplication::processEvents();

    const QString text = makeText(20LL * 1024 * 1024);
    QElapsedTimer load;
    load.start();
    edit.setPlainText(text);
    QApplication::processEvents();
    const double loadMs = load.elapsed();
    EditorAdapter editor(&edit);
    const qint64 total = editor.textLength();
    std::printf("text: %.1f MB in %d lines, loaded in %.0f ms\n", total / 1048576.0, editor.lineCount(), loadMs);
    std::printf("the adapter's calls alone: no reading thread, the painting after each chunk left out, except that a "
                "chunk with a scroll paints its highlight first (bench_reading_editor measures it all)\n");

    const int chunks = 2000;
    bool ok = true;
    const auto report = [&](const char *where, const Stats &s) {
        const bool pass = s.meanUs < 1000.0 && s.p99Us < 1000.0;
        ok = ok && pass;
        std::printf("%-32s first %7.1f us  mean %6.1f us  p99 %6.1f us  max %7.1f us  %s\n", where, s.firstUs,
                    s.meanUs, s.p99Us, s.maxUs, pass ? "(bar 1 ms: met)" : "(bar 1 ms: MISSED)");
    };
    report("start of the text", readChunks(editor, 0, chunks));
    report("middle of the text", readChunks(editor, total / 2, chunks));
    report("end of the text", readChunks(editor, total - 40000, chunks));

    // An edit near the start moves every offset behind it; the next chunks far behind must not pay
    // for the whole text again.
    QTextCursor cursor(edit.document());
    cursor.setPosition(100);
    cursor.insertText(QStringLiteral("插入的文字，"));
    report("end of the text, after an edit", readChunks(editor, total - 40000, chunks));
    return ok ? 0 : 1;
}
