// The yardstick of the start-up benchmark: a bare Qt window with one plain text editor, reporting
// its first paint, its libraries and its memory exactly as the program does (FirstPaintProbe).

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.resize(1126, 737);
    window.showMaximized();
    return QApplication::exec();
}
