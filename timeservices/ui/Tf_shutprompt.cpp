/*
 * Shows a reminder that the computer will power off after the task time. The labels are built
 * once, and showFor() puts the time into the second one before the window appears.
 */
#include "timeservices/ui/Tf_shutprompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

QString shutdownWarningText(const QString &taskTime)
{
    return QStringLiteral("计算机将在") + taskTime + QStringLiteral("之后自动关机，");
}

// Qt::Window keeps this a separate top-level window even when a parent is given.
Tf_shutprompt::Tf_shutprompt(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("f_shutprompt"));
    setWindowTitle(QStringLiteral("关机提醒"));
    auto *column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("警告:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    // Initial text only; showFor() replaces it before showing the window.
    Label2 = new QLabel(QStringLiteral("计算机将在五分钟之后自动关机，"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("请保存自己的资料，以免丢失!"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("确 定"));
    column->addWidget(Label1);
    column->addWidget(Label2);
    column->addWidget(Label3);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button1);
    row->addStretch();
    column->addLayout(row);
    // Closing just hides the window, as delete-on-close is not set, so showFor() can show the same
    // object again.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
}

void Tf_shutprompt::showFor(const QString &taskTime)
{
    // Repeated calls leave an open window alone, so a different time appears only after it has
    // been closed.
    if (isVisible())
        return;
    Label2->setText(shutdownWarningText(taskTime));
    show();
}

} // namespace velmora
