#pragma once
// Background work with a busy indicator: the pointer turns busy at once, and a work that takes
// longer than a moment shows a small modal progress window over the given window until it ends.
// A work that can be cancelled shows the window at once, with "取消".

#include "documents/files/BackgroundWork.h"

#include <QPointer>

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
    bool takesInput() const override { return true; }

private:
    QPointer<QWidget> m_window;
    QProgressDialog *m_dialog = nullptr;
};

} // namespace velmora
