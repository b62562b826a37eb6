#pragma once
// The reading thread: walks through the editor's text (caret mode) or a snapshot of its selection
// (selection mode) chunk by chunk, highlights each chunk, applies the markup, speaks it and waits
// its pause. Every request to the editor and the buttons is carried out by the user-interface
// thread on the thread's behalf; the voice list and the chosen voice it reads from the reading
// service, which any thread may read.

#include "core/Clock.h"
#include "core/UiThreadInvoker.h"
#include "reading/ReadingEditor.h"
#include "reading/engine/ReadingState.h"
#include "reading/engine/SpeechInterlude.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/engine/TextTools.h"
#include "reading/speech/SpeechVoice.h"

#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class ReadingService;
class WordFollower;

// What a reading thread works with. Everything referenced must outlive the threads (see
// ReadingThreads::shutdown).
struct ReadingContext {
    ReadingState &state;
    const SpeechMarkup &markup;
    ReadingEditor &editor;
    SpeechVoice &voice;
    const ReadingService &reading; // the voice list and the chosen voice
    UiThreadInvoker &invoker;
    const Clock &clock;
    TextTools textTools;
    std::function<void()> btnEnable; // run on the user-interface thread at the end of a single reading
    // The pauses (delay symbol, pause after a chunk). Returns false when cut short by cancelled().
    // WaitMsUnless when not set.
    std::function<bool(int ms, const std::function<bool()> &cancelled)> wait;
    // Texts that others speak between two chunks (the hourly announcement); none when not set.
    SpeechInterlude *interlude = nullptr;
    // Told, on the reading thread, what to say when a tag the reading cannot use ended it (which
    // tag on which line); nothing is said when not set.
    std::function<void(const QString &message)> tagStopped = {};
    // Told each chunk's words as they are heard, for the window's mark; none when not set.
    WordFollower *follower = nullptr;
};

class Tts final : public QThread {
public:
    Tts(const ReadingContext &context, ReadingTicket ticket);

protected:
    void run() override; // Execute

private:
    bool stopped() const { return m_ctx.state.isStopped(m_ticket); }
    // Runs fn on the user-interface thread; false when that is no longer possible (shutdown) or
    // fn failed, which ends the reading.
    bool ui(const std::function<void()> &fn);
    bool pause(int ms);
    // While the reading is paused (暂停), the thread waits here; false when it was stopped.
    bool waitWhilePaused();

    void caretLoop();
    // On the user-interface thread: moves the caret past the chunk just spoken; false when the
    // reading ends there.
    bool finishChunk();
    // On the user-interface thread: moves the caret past a blank window; false when the reading
    // ends there.
    bool skipBlank(const QString &window);
    void selectionLoop();
    bool prepare(const MarkupValues &values);
    bool speakChunk(const MarkupValues &values);
    void tellUnusableTag(const QString &tag);
    void endOfReading();

    class Actions;

    const ReadingContext &m_ctx;
    const ReadingTicket m_ticket;

    // The per-reading variables; they belong to this thread alone.
    QString m_voiceName;
    qint64 m_readPosition = 0;   // caret mode: start of the current chunk
    qint64 m_selectionBase = 0;  // selection mode: the selection's start in the editor
    qint64 m_selectionOffset = 0; // selection mode: bytes of the snapshot consumed
    QString m_selectionText;
    QString m_chunkText;
    QString m_sourceText;    // the chunk as in the editor, before the markup changed it
    qint64 m_chunkOffset = 0; // its byte offset in the editor
    // Caret mode: where the chunks read so far began, for the command that reads the previous
    // one; and where the caret goes after this chunk when that command asked (-1: past it).
    std::vector<qint64> m_chunkStarts;
    qint64 m_backTo = -1;
    qint64 m_chunkLength = 0;
    qint64 m_chunkStart = 0; // the chunk's position in the editor, in bytes
    int m_currentLine = 0;
    int m_lastScrolledLine = 0;
    int m_pauseAfterChunk = 0;
};

// Creates the reading threads and keeps them until they have ended, so that none is left running
// when the program ends.
class ReadingThreads {
public:
    explicit ReadingThreads(ReadingContext context);
    ~ReadingThreads(); // shutdown()

    // Starts a Tts for the state as the starter has just set it; it waits for any running one.
    // Refused after shutdown().
    void start();
    // Stops every reading, refuses further editor requests, cuts the speech and joins the threads.
    void shutdown();
    // Threads that have not ended yet.
    int runningCount();
    // Waits (without delivering events) until every thread has ended; for callers off the
    // user-interface thread.
    bool join(unsigned long ms);

    const ReadingContext &context() const { return m_ctx; }

private:
    void reap();

    ReadingContext m_ctx;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Tts>> m_threads;
    bool m_closed = false;
};

} // namespace velmora
