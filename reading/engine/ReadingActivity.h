#pragma once
// When a reading starts and ends, told on the user-interface thread: the background music ducks
// under the voice by it, and other subscribers need not poll the reading state.

#include "reading/engine/ReadingState.h"

#include <QObject>

namespace velmora {

class ReadingActivity final : public QObject {
    Q_OBJECT
public:
    // Listens to state for its whole life; create it on the user-interface thread before any
    // reading starts, and destroy it after the reading threads have ended.
    explicit ReadingActivity(ReadingState &state, QObject *parent = nullptr);
    ~ReadingActivity() override;

    bool isActive() const { return m_active; }

Q_SIGNALS:
    void readingStarted();
    void readingEnded();

private:
    void deliver(bool active);

    ReadingState &m_state;
    bool m_active = false;
};

} // namespace velmora
