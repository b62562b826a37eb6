#include "reading/engine/ReadingActivity.h"

#include <QMetaObject>
#include <QPointer>

namespace velmora {

ReadingActivity::ReadingActivity(ReadingState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_active = state.isActive();
    // Always queued, also from the user-interface thread itself: subscribers then never run
    // inside a reading command's own steps, and starts and ends arrive in the order they happened.
    state.setActivityListener([self = QPointer<ReadingActivity>(this)](bool active) {
        if (ReadingActivity *target = self.data())
            QMetaObject::invokeMethod(target, [self, active] {
                if (self)
                    self->deliver(active);
            }, Qt::QueuedConnection);
    });
}

ReadingActivity::~ReadingActivity() { m_state.setActivityListener({}); }

void ReadingActivity::deliver(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        Q_EMIT readingStarted();
    else
        Q_EMIT readingEnded();
}

} // namespace velmora
