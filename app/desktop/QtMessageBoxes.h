#pragma once
// The program's message boxes drawn as QMessageBoxes, over the active window.

#include "core/FunctionUnit.h"

class QFont;
class QString;

namespace velmora {

class QtMessageBoxes final : public MessageBoxes {
public:
    void warning(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool askYesNoDefaultNo(const QString &text) override;
    void information(const QString &text) override;
    void error(const QString &title, const QString &text) override;
    void message(const QString &title, const QString &text) override;
    Choice askYesNoCancel(const QString &text) override;
};

// The least width of a box with this title: the title whole in the window's title bar.
int messageBoxMinimumWidth(const QString &title, const QFont &titleFont);

} // namespace velmora
