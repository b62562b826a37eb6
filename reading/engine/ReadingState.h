#pragma once
// The state shared by the reading commands (user-interface thread) and the reading thread. The
// commands change it through the intents below; the flags behind them are private, so that the
// stop protocol (a stop request that a later start cannot undo, a superseded reading that cannot
// clear the newer one's activity) lives here and nowhere else.

#include "core/Clock.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <mutex>

namespace velmora {

// What a reading thread takes with it when it is created: the flags of its mode and the numbers
// that tell it whether it was stopped or superseded since.
struct ReadingTicket {
    quint64 generation = 0; // ReadingState::generation() when the reading was started
    quint64 stopEpoch = 0;  // ReadingState::stopEpoch() at that moment
    bool selectionMode = false;
    bool single = true;
};

struct ReadingEnd {
    qint64 monotonicMs = 0; // Clock::monotonicMs(); intervals are measured on this
    QDateTime wall;         // for display only
};

class ReadingState {
public:
    // --- Intents of the commands (user-interface thread)

    // A single reading on a thread begins: in caret mode, or over the selection.
    void beginThreadReading(bool selection = false);
    // A cycle is armed over the selection: it counts as a reading from now on, its repetitions
    // start later (beginRepetition).
    void beginCycle();
    // One repetition of the armed cycle starts on a thread.
    void beginRepetition();
    // A text is spoken at once, without a reading thread (the current line, the selection).
    void speakAtOnce() { m_threadReading.store(false); }
    // Stop: every reading that exists now is asked to end, and nothing counts as reading any more.
    void stop();
    // A command clears the activity before it starts anew (the tool bar's reading commands).
    void markIdle() { setReadingActive(false); }
    // A sound-file export has the voice: no reading starts until it ends.
    void beginExport() { m_exporting.store(true); }
    void endExport() { m_exporting.store(false); }

    // --- What any thread may ask

    bool isActive() const { return m_readingActive.load(); }
    bool isThreadReading() const { return m_threadReading.load(); }
    bool isExporting() const { return m_exporting.load(); }
    bool stopWasRequested() const { return m_stopRequested.load(); }

    // Sets the activity; a change is told to the activity listener.
    void setReadingActive(bool active);
    // Called, from whichever thread changed it, each time the activity changes. Set once, before
    // any reading starts (see ReadingActivity for the user-interface thread's side).
    void setActivityListener(std::function<void(bool active)> listener);

    // Held by a reading thread for its whole run, so that readings follow one another.
    std::mutex readingLock;

    // Asks every reading that exists now to end: sets the stop request and gives each of them a
    // stop request of its own, which a starter clearing the request right afterwards cannot undo.
    void requestStop();
    quint64 stopEpoch() const { return m_stopEpoch.load(); }

    // A reading (or a cycle) begins: it is active, and every older reading is superseded, so that
    // its end no longer clears the activity or gives the buttons back.
    void beginReading();
    quint64 generation() const;
    bool isCurrent(quint64 generation) const;

    // The ticket of a reading thread that is being created now.
    ReadingTicket ticket() const;

    // The end of a reading: when it is still the current one, it is no longer active and
    // lastReadingEnd = now. Returns whether it was the current one.
    bool endReading(quint64 generation, const Clock &clock);
    ReadingEnd lastReadingEnd() const;

    // 暂停/继续: the running reading is held where it is; a stop lets it go.
    void setPaused(bool paused) { m_paused.store(paused); }
    bool isPaused() const { return m_paused.load(); }
    // The chunk after (+1) or before (-1) the one being read is read next; taken by the reading
    // thread once the chunk has been cut short.
    void requestSkip(int direction) { m_skip.store(direction < 0 ? -1 : 1); }
    bool skipRequested() const { return m_skip.load() != 0; }
    int takeSkip() { return m_skip.exchange(0); }

    // True when the reading of this ticket was asked to stop.
    bool isStopped(const ReadingTicket &t) const
    {
        return m_stopRequested.load() || m_stopEpoch.load() != t.stopEpoch;
    }

private:
    void changeActive(bool active);

    // Each written by one thread and read by the other; each read sees a whole value.
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_readingActive{false};
    std::atomic<bool> m_threadReading{false};
    std::atomic<bool> m_readSelection{false};
    std::atomic<bool> m_singleReading{true};
    std::atomic<bool> m_exporting{false};
    std::atomic<bool> m_paused{false};
    std::atomic<int> m_skip{0};

    std::function<void(bool)> m_listener;
    mutable std::mutex m_mutex; // generation and lastReadingEnd against the starters
    quint64 m_generation = 0;
    ReadingEnd m_lastEnd;
    std::atomic<quint64> m_stopEpoch{0};
};

} // namespace velmora
