#include "app/desktop/QtMessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace velmora {

namespace {

// A box sizes itself by its text alone; a short text under a long title would have the window's
// title bar cut the title. The title bar's buttons and margins take about this much besides.
constexpr int kTitleBarExtra = 140;
constexpr int kMinimumWidth = 260;

} // namespace

int messageBoxMinimumWidth(const QString &title, const QFont &titleFont)
{
    return std::max(kMinimumWidth, QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtra);
}

namespace {

void keepTitleWhole(QMessageBox &box, const QString &title)
{
    // The box's own layout ignores a minimum width; a spacer across its grid is kept.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // Window managers draw titles in a font like the application's, often bold.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    grid->addItem(new QSpacerItem(messageBoxMinimumWidth(title, titleFont), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    box.setAccessibleName(title);
    keepTitleWhole(box, title);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtMessageBoxes::warning(const QString &text)
{
    show(QMessageBox::Warning, QStringLiteral("警告"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessageBoxes::askYesNo(const QString &text)
{
    return show(QMessageBox::Question, QStringLiteral("确认"), text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool QtMessageBoxes::askYesNoDefaultNo(const QString &text)
{
    return show(QMessageBox::Question, QStringLiteral("确认"), text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No)
        == QMessageBox::Yes;
}

void QtMessageBoxes::information(const QString &text)
{
    show(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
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
    switch (show(QMessageBox::Question, QStringLiteral("确认"), text,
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
