#pragma once
// Background work with a busy indicator: the pointer turns busy at once, and a work that takes
// longer than a moment shows a small modal progress window over the given window until it ends;
// until then the program takes no input from keyboard or mouse, as when that window is up.
// A work that can be cancelled shows the window at once, with "取消", its only control.

#include "documents/files/BackgroundWork.h"

#include <QPointer>

#include <memory>

class QObject;
class QProgressDialog;
class QWidget;

namespace velmora {

class BusyIndicatorWork final : public BackgroundWork {
public:
    explicit BusyIndicatorWork(QWidget *window);
    ~BusyIndicatorWork() override;

protected:
    void busyStarted(const QString &label, bool cancellable) override;
    void busyEnded() override;

private:
    QPointer<QWidget> m_window;
    // The window's child: gone with the window.
    QPointer<QProgressDialog> m_dialog;
    // While a work that cannot be cancelled runs: drops the user's input.
    std::unique_ptr<QObject> m_inputBlock;
};

} // namespace velmora
