#pragma once
// The warning window "关机提醒" of a shutdown task: stays on top of other windows, not modal; "确 定"
// closes it, and the task's next tick shows it again while the warning time lasts.

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

class Tf_shutprompt final : public QWidget {
    Q_OBJECT
public:
    explicit Tf_shutprompt(QWidget *parent = nullptr);

    // Shows the window for the task time ("14:35"); a window already visible stays as it is.
    void showFor(const QString &taskTime);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Button1 = nullptr;
};

// "计算机将在14:35之后自动关机，"
QString shutdownWarningText(const QString &taskTime);

} // namespace velmora
