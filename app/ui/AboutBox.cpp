/*
 * Builds the about dialog once, in the constructor, and afterwards changes only its two memory
 * labels. refresh() takes a new reading of the process's memory and writes both labels from it.
 * showModal() does this just before its event loop starts, so a box that was built long ago still
 * opens with current figures; nothing here updates them while it stays open.
 */
#include "app/ui/AboutBox.h"

#include "app/desktop/Icons.h"
#include "app/desktop/ProcessMemory.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef VELMORA_VERSION
// A build that defines this itself must give a quoted string, because QStringLiteral below accepts
// only a literal.
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {

namespace {

QString kilobytes(qint64 kb)
{
    // A negative count stands for a figure that is not available and gives a dash without a unit;
    // zero is a real count and gives "0 KB".
    if (kb < 0)
        return QStringLiteral("-");
    // The C locale leaves out group separators, so 123456 reads "123456 KB" whatever the user's
    // locale is.
    return QLocale::c().toString(kb) + QStringLiteral(" KB");
}

} // namespace

Tf_about::Tf_about(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tf_about"));
    setWindowTitle(QStringLiteral("关于 Velmora"));
    setWindowIcon(programIcon());

    auto *icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(48, 48));
    auto *name = new QLabel(QStringLiteral("<b>Velmora(专业版)</b>"), this);
    name->setObjectName(QStringLiteral("aboutName"));
    auto *version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(VELMORA_VERSION)), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto *blurb = new QLabel(QStringLiteral("中文文本朗读工具：朗读、导出声音文件、背景音乐与整点报时。"), this);
    blurb->setWordWrap(true);
    // The program links libespeak-ng, whose licence is the GPL version 3 or later: so is ours.
    auto *licence = new QLabel(QStringLiteral("本程序是自由软件，按 GNU 通用公共许可证第 3 版或（由您选择）任何更新的版本"
                                              "（GPL-3.0-or-later）发布，不提供任何担保。"),
                               this);
    licence->setObjectName(QStringLiteral("aboutLicence"));
    licence->setWordWrap(true);
    m_resident = new QLabel(this);
    m_resident->setObjectName(QStringLiteral("aboutResident"));
    m_virtual = new QLabel(this);
    m_virtual->setObjectName(QStringLiteral("aboutVirtual"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(blurb);
    layout->addWidget(licence);
    layout->addWidget(m_resident);
    layout->addWidget(m_virtual);
    layout->addWidget(buttons);
    // Both memory labels are still empty here; filling them now gives them figures even if the box
    // is opened other than through showModal().
    refresh();
}

void Tf_about::refresh()
{
    const ProcessMemory memory = currentProcessMemory();
    m_resident->setText(QStringLiteral("占用物理内存：%1").arg(kilobytes(memory.residentKb)));
    m_virtual->setText(QStringLiteral("占用虚拟内存：%1").arg(kilobytes(memory.virtualKb)));
}

int Tf_about::showModal()
{
    refresh();
    return exec();
}

} // namespace velmora
