/*
 * Lets the user choose a time and one of two task kinds, then run or cancel the task. The dialog
 * keeps no task state of its own: prepare() copies the task's state into the widgets, and the
 * click handlers pass the user's choice back to the task. The dialog closes only after a handler
 * has run, and its result code is not used by showTask().
 */
#include "timeservices/ui/Tf_sch.h"

#include "core/CommandGuard.h"
#include "timeservices/ScheduledTask.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace velmora {

namespace {
// Returns the widget with its own type, so creating, naming and storing it fit in one expression.
template <class W>
W *named(W *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    return widget;
}
} // namespace

Tf_sch::Tf_sch(ScheduledTask &task, QWidget *parent)
    : QDialog(parent)
    , m_task(task)
{
    setObjectName(QStringLiteral("f_sch"));
    setWindowTitle(QStringLiteral("计划任务"));
    auto *grid = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("任务时间："), this);
    TimeEdit1 = named(new QTimeEdit(this), "TimeEdit1", QStringLiteral("任务时间"));
    TimeEdit1->setDisplayFormat(QStringLiteral("HH:mm"));
    label->setBuddy(TimeEdit1);
    grid->addWidget(label, 0, 0);
    grid->addWidget(TimeEdit1, 0, 1);
    // Both radio buttons have the dialog as parent, which makes them exclusive: checking one
    // unchecks the other.
    RadioButton1 = named(new QRadioButton(QStringLiteral("停止朗读"), this), "RadioButton1", QStringLiteral("停止朗读"));
    RadioButton2 = named(new QRadioButton(QStringLiteral("关机"), this), "RadioButton2", QStringLiteral("关机"));
    RadioButton1->setChecked(true);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(RadioButton1);
    kinds->addWidget(RadioButton2);
    grid->addLayout(kinds, 1, 0, 1, 2);
    BitBtn1 = named(new QPushButton(QStringLiteral("执行"), this), "BitBtn1", QStringLiteral("执行"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), "BitBtn2", QStringLiteral("取消"));
    BitBtn1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        runCommand([this] { BitBtn1Click(); });
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        runCommand([this] { BitBtn2Click(); });
        reject();
    });
}

void Tf_sch::prepare()
{
    const TaskDialogState state = m_task.dialogState();
    setWindowTitle(state.caption);
    TimeEdit1->setTime(state.time);
    // Unchecking the one button of an exclusive pair needs the other one checked.
    (state.stopReading ? RadioButton1 : RadioButton2)->setChecked(true);
}

void Tf_sch::showTask()
{
    // Refilled on each showing, because the widgets still hold whatever was entered before the
    // dialog was last closed.
    prepare();
    exec();
}

void Tf_sch::BitBtn1Click()
{
    // One of the pair is always checked, so an unchecked RadioButton1 means a shutdown.
    m_task.execute(TimeEdit1->time(), RadioButton1->isChecked() ? TaskKind::StopReading : TaskKind::Shutdown);
}

void Tf_sch::BitBtn2Click() { m_task.cancel(); }

} // namespace velmora
