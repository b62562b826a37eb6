// Find next in a 20 MB text with the match 19 MB away (bar: under 100 ms), and replace-all of
// 5,000 and 10,000 matches in a 10 MB text (bar: 10,000 under 2 s, and growing with the number of
// matches, not faster than it).

#include "BenchText.h"

#include "app/ui/EditorAdapter.h"
#include "core/FunctionUnit.h"
#include "documents/find/FindCommands.h"
#include "documents/ui/FindStrip.h"

#include <QApplication>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Times two searches over generated text in a real QPlainTextEdit, driving FindCommands through
// its click handlers as the window would. Message boxes are replaced by this class, which answers
// no to questions and keeps the last message, so a run needs nobody at the screen. The main
// function first takes the best of three find-next rounds, then calls replaceAll once for each
// match count on the same editor.
class CountingBoxes final : public MessageBoxes {
public:
    void warning(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    void information(const QString &) override {}
    void error(const QString &, const QString &) override {}
    void message(const QString &, const QString &text) override { last = text; }
    QString last;
};

// A text of about `bytes` bytes with `matches` occurrences of "Needle" spread evenly.
QString withMatches(qint64 bytes, int matches)
{
    QString text = makeText(bytes);
    const qsizetype step = text.size() / (matches + 1);
    // Inserting from the back keeps the earlier positions valid. With 1,100 characters and 10
    // matches the step is 100, and the inserts go in at 1000, 900 and so on down to 100.
    for (int i = matches; i >= 1; --i)
        text.insert(i * step, QStringLiteral("Needle"));
    return text;
}

// Loads a fresh text for each call, so an earlier replacement leaves nothing behind. Building the
// text, the adapter and the commands stays outside the timed span.
double replaceAll(QPlainTextEdit &editor, int matches)
{
    editor.setPlainText(withMatches(10LL * 1024 * 1024, matches));
    EditorAdapter adapter(&editor);
    auto target = makePlainTextFindEditor(&editor);
    FindCommands commands(*target, [] { return FindFields{QStringLiteral("needle"), QStringLiteral("针"), {}}; }, {});
    QElapsedTimer t;
    t.start();
    commands.SpeedButton4Click();
    (void)adapter.textLength(); // the byte-offset index follows the change
    QCoreApplication::processEvents();
    return msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CountingBoxes boxes;
    // Must be set before a command runs, since a real modal box would wait for an answer and hold
    // up the benchmark.
    setMessageBoxes(&boxes);

    QPlainTextEdit editor;
    editor.resize(900, 600);
    editor.show();
    QString text = makeText(20LL * 1024 * 1024);
    text.insert(text.size() * 19 / 20, QStringLiteral("目标XYZ"));
    editor.setPlainText(text);
    QCoreApplication::processEvents();
    auto target = makePlainTextFindEditor(&editor);
    FindCommands find(*target, [] { return FindFields{QStringLiteral("目标xyz"), QString(), {}}; }, {});
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        // A successful find moves the selection, so each round goes back to the start to cover the
        // same distance.
        target->setCaret(0);
        QElapsedTimer t;
        t.start();
        find.SpeedButton2Click();
        best = std::min(best, msSince(t));
    }
    std::printf("find next 19 MB away in 20 MB: %.0f ms (bar 100), selection at %lld\n", best,
                static_cast<long long>(target->selectionStart()));

    const double half = replaceAll(editor, 5000);
    // Copied now because the second replaceAll overwrites boxes.last.
    const QString halfMessage = boxes.last;
    const double full = replaceAll(editor, 10000);
    std::printf("replace-all in 10 MB: 5,000 matches %.0f ms (%s), 10,000 matches %.0f ms (%s); bar 2000 ms, "
                "ratio %.2f\n",
                half, halfMessage.toUtf8().constData(), full, boxes.last.toUtf8().constData(), full / half);
    // Taken out before boxes goes out of scope, so no pointer to a destroyed object stays
    // registered.
    setMessageBoxes(nullptr);
    return best < 100 && full < 2000 ? 0 : 1;
}
