#pragma once
// Naming helpers of the settings windows: every control carries its name from the program's
// description as objectName and its caption (or hint) as accessible name, mnemonic marker removed.

#include "core/AccessibleText.h"

#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <type_traits>

namespace velmora::dialogs {

template <typename W>
W *named(W *widget, const char *name, const QString &accessible = QString(), const QString &hint = QString())
{
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QWidget, W>) {
        if (!accessible.isEmpty())
            widget->setAccessibleName(withoutMnemonic(accessible));
        if (!hint.isEmpty())
            widget->setToolTip(hint);
    }
    return widget;
}

inline QLabel *blueLabel(const QString &text, QWidget *parent, bool wrap = true)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setWordWrap(wrap);
    label->setAccessibleName(text);
    return label;
}

// A window of its own that stays above the program's others, with only a close box.
inline constexpr Qt::WindowFlags kToolWindowFlags = Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The same as a dialog: screen readers announce it as one, and Escape closes it.
inline constexpr Qt::WindowFlags kToolDialogFlags = kToolWindowFlags | Qt::Dialog;

void centreOnScreen(QWidget *window);

} // namespace velmora::dialogs
