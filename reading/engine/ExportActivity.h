#pragma once
// A sound-file export's beginning and end, told to whoever waits for the voice: the reading's
// state says whether one runs (for the reading thread and the commands), and the signals tell the
// parts that hold something back meanwhile (the hourly phrase) when to go on. Stop during an
// export asks for its cancel here, and whoever runs the exports follows. User-interface thread
// only.

#include "reading/engine/ReadingState.h"

#include <QObject>

namespace velmora {

class ExportActivity final : public QObject {
    Q_OBJECT
public:
    explicit ExportActivity(ReadingState &state)
        : m_state(state)
    {
    }

    void begin()
    {
        m_state.beginExport();
        Q_EMIT started();
    }
    void end()
    {
        m_state.endExport();
        Q_EMIT ended();
    }
    bool running() const { return m_state.isExporting(); }
    // Stop (F11, the tool button, the scheduled stop) while an export runs: it is to end as its
    // own cancel ends it, instead of losing the voice from under it.
    void requestCancel()
    {
        if (running())
            Q_EMIT cancelRequested();
    }

Q_SIGNALS:
    void started();
    void ended();
    void cancelRequested();

private:
    ReadingState &m_state;
};

} // namespace velmora
