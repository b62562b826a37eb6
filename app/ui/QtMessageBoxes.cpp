#include "app/ui/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace velmora {

namespace {

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    box.setAccessibleName(title);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtMessageBoxes::warning(const QString &text)
{
    show(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageBoxes::askYesNo(const QString &text)
{
    return show(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes)
        == QMessageBox::Yes;
}

void QtMessageBoxes::information(const QString &text)
{
    show(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageBoxes::error(const QString &title, const QString &text)
{
    show(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessageBoxes::message(const QString &title, const QString &text)
{
    show(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

MessageBoxes::Choice QtMessageBoxes::askYesNoCancel(const QString &text)
{
    switch (show(QMessageBox::Question, QStringLiteral("Confirm"), text,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    default:
        return Choice::Cancel;
    }
}

} // namespace velmora
