#pragma once
// The task dialog "计划任务": the time field, the two kinds and the buttons "执行" and "取消". It is
// created once and shown modally; both buttons close it after their handler, whatever the
// handler decided. Closing it by its title bar changes nothing.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace velmora {

class ScheduledTask;

class Tf_sch final : public QDialog {
    Q_OBJECT
public:
    explicit Tf_sch(ScheduledTask &task, QWidget *parent = nullptr);

    // SB_schedule: fills the dialog from the task and shows it modally.
    void showTask();
    // The same without the modal loop (tests drive the buttons themselves).
    void prepare();

    void BitBtn1Click(); // 执行
    void BitBtn2Click(); // 取消

    QTimeEdit *TimeEdit1 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 停止朗读
    QRadioButton *RadioButton2 = nullptr; // 关机
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    ScheduledTask &m_task;
};

} // namespace velmora
