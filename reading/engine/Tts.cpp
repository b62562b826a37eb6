#include "reading/engine/Tts.h"

#include "core/FunctionUnit.h"
#include "core/GbkText.h"
#include "reading/engine/ChunkCut.h"
#include "reading/engine/ReadingService.h"
#include "reading/engine/WordFollower.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/voices/VoiceList.h"


namespace velmora {

// The markup's effects on the shared voice, as this reading makes them.
class Tts::Actions final : public MarkupActions {
public:
    explicit Actions(Tts &tts) : m_tts(tts) {}

    bool setRate(int rate) override
    {
        // A stopped reading must not undo the rate that Stop put back.
        return !m_tts.stopped() && m_tts.m_ctx.voice.setRate(rate);
    }

    bool switchVoice(const QString &description, QString &voiceName) override
    {
        // A stopped reading must not undo the voice that Stop put back.
        if (m_tts.stopped())
            return false;
        const int index = m_tts.m_ctx.reading.indexOfDescription(description);
        if (index < 0)
            return true;
        if (!m_tts.m_ctx.voice.setVoice(index))
            return false;
        voiceName = description;
        return true;
    }

private:
    Tts &m_tts;
};

Tts::Tts(const ReadingContext &context, ReadingTicket ticket)
    : m_ctx(context)
    , m_ticket(ticket)
{
}

bool Tts::ui(const std::function<void()> &fn)
{
    bool failed = false;
    const bool ran = m_ctx.invoker.run([&] {
        try {
            fn();
        } catch (...) {
            failed = true;
        }
    });
    return ran && !failed;
}

bool Tts::pause(int ms)
{
    const auto cancelled = [this] { return stopped(); };
    return m_ctx.wait ? m_ctx.wait(ms, cancelled) : WaitMsUnless(ms, cancelled);
}

bool Tts::waitWhilePaused()
{
    // The sound is held on the device; the thread only has to hold back the next chunk.
    while (m_ctx.state.isPaused() && !stopped())
        QThread::msleep(10);
    return !stopped();
}

void Tts::run()
{
    {
        std::lock_guard lock(m_ctx.state.readingLock);
        if (m_ctx.interlude)
            m_ctx.interlude->attach();
        try {
            m_currentLine = m_lastScrolledLine = m_pauseAfterChunk = 0;
            // The chosen voice; the markup's roles change it for the rest of this reading.
            m_voiceName = m_ctx.reading.voiceDescription();
            if (!stopped()) {
                if (m_ticket.selectionMode)
                    selectionLoop();
                else
                    caretLoop();
            }
        } catch (...) {
            // A failure ends the reading without a message; the end steps below still run.
        }
        if (m_ctx.interlude)
            m_ctx.interlude->detach();
        endOfReading();
    }
    if (m_ticket.single && m_ctx.btnEnable) {
        // Only when no newer reading has started since, or it would lose its disabled buttons.
        ui([this] {
            if (m_ctx.state.isCurrent(m_ticket.generation))
                m_ctx.btnEnable();
        });
    }
}

void Tts::endOfReading()
{
    m_ctx.state.endReading(m_ticket.generation, m_ctx.clock);
}

void Tts::caretLoop()
{
    ReadingEditor &editor = m_ctx.editor;
    // After a spoken chunk, the steps that end it (the caret moves past it) and those that begin
    // the next one (its window, its highlight) are one request to the user-interface thread: the
    // window is then painted once per chunk, with the new highlight, instead of once more in
    // between with the bare caret.
    bool afterChunk = false;
    while (!stopped()) {
        if (!waitWhilePaused())
            return;
        const auto values = m_ctx.markup.values();
        enum class Next { Chunk, Skipped, End } next = Next::End;
        Chunk chunk;
        if (!ui([&] {
                if (afterChunk && !finishChunk())
                    return;
                m_readPosition = editor.selectionStart();
                const QString window = editor.textWindow(m_readPosition, kReadWindowBytes);
                if (GbkText::isBlank(window)) {
                    next = skipBlank(window) ? Next::Skipped : Next::End;
                    return;
                }
                chunk = cutChunk(window, values->pauses);
                if (stopped())
                    return;
                m_chunkStarts.push_back(m_readPosition);
                editor.highlightChunk(chunk.bytes);
                if (m_lastScrolledLine != m_currentLine) {
                    editor.scrollLineDown();
                    m_lastScrolledLine = m_currentLine;
                }
                next = Next::Chunk;
            }))
            return;
        afterChunk = false;
        if (next == Next::End)
            return;
        if (next == Next::Skipped)
            continue;

        m_chunkText = m_sourceText = chunk.text;
        m_chunkOffset = m_readPosition;
        m_chunkLength = chunk.bytes;
        m_chunkStart = m_readPosition;
        m_pauseAfterChunk = chunk.pauseAfterChunk;

        if (stopped())
            return;
        if (!prepare(*values))
            return;
        if (!GbkText::isBlank(m_chunkText) && !speakChunk(*values))
            return;
        if (m_ctx.state.takeSkip() < 0) {
            // The chunk before this one next; at the first, this one again.
            m_chunkStarts.pop_back();
            m_backTo = m_chunkStarts.empty() ? m_readPosition : m_chunkStarts.back();
            if (!m_chunkStarts.empty())
                m_chunkStarts.pop_back();
        }
        afterChunk = true;
    }
}

bool Tts::finishChunk()
{
    ReadingEditor &editor = m_ctx.editor;
    const int lines = editor.lineCount();
    if (lines < m_currentLine)
        return false;
    m_currentLine = editor.lineFromPosition(editor.selectionStart());
    if (m_currentLine == lines - 1)
        ++m_currentLine;
    // Once stopped, the caret belongs to whatever the user does next (F7 has just put it at the
    // start for the next reading).
    if (stopped())
        return false;
    editor.setCaretPosition(m_backTo >= 0 ? m_backTo : m_readPosition + m_chunkLength);
    m_backTo = -1;
    return true;
}

bool Tts::skipBlank(const QString &window)
{
    // Skip the blank stretch. The caret goes past the window rather than 500 bytes on, so that a
    // character the window left out is not skipped with it.
    if (stopped())
        return false;
    ReadingEditor &editor = m_ctx.editor;
    editor.setCaretPosition(m_readPosition + GbkText::bytesOf(window));
    const qint64 caret = editor.selectionStart();
    // On the last line only the end of the text ends the reading: blanks of more than a window
    // followed by text on that line must not cut it short.
    const bool end = editor.lineFromPosition(caret) >= editor.lineCount() - 1 && caret >= editor.textLength();
    return !end && !window.isEmpty();
}

void Tts::selectionLoop()
{
    ReadingEditor &editor = m_ctx.editor;
    if (!ui([&] {
            m_selectionBase = editor.selectionStart();
            m_selectionText = editor.selectedText();
        }))
        return;
    m_selectionOffset = 0;
    qsizetype consumed = 0; // the same as m_selectionOffset, in characters
    std::vector<std::pair<qint64, qsizetype>> starts; // of the chunks read, for reading one again
    while (!stopped()) {
        if (!waitWhilePaused())
            return;
        const auto values = m_ctx.markup.values();
        const QStringView window = readWindowOf(m_selectionText, consumed);
        if (window.isEmpty())
            return;
        const Chunk chunk = cutChunk(window, values->pauses);
        m_chunkText = m_sourceText = chunk.text;
        m_chunkOffset = m_selectionBase + m_selectionOffset;
        m_pauseAfterChunk = chunk.pauseAfterChunk;

        bool highlighted = false;
        if (!ui([&] {
                if (stopped())
                    return;
                editor.setCaretPosition(m_selectionBase + m_selectionOffset);
                editor.highlightChunk(chunk.bytes);
                editor.setFocus();
                highlighted = true;
            })
            || !highlighted)
            return;
        m_chunkStart = m_selectionBase + m_selectionOffset;
        starts.emplace_back(m_selectionOffset, consumed);
        m_selectionOffset += chunk.bytes;
        consumed += chunk.text.size();

        if (!prepare(*values))
            return;
        if (!speakChunk(*values))
            return;
        if (m_ctx.state.takeSkip() < 0) {
            const auto current = starts.back();
            starts.pop_back();
            const auto back = starts.empty() ? current : starts.back();
            if (!starts.empty())
                starts.pop_back();
            m_selectionOffset = back.first;
            consumed = back.second;
        }
    }
}

bool Tts::prepare(const MarkupValues &values)
{
    Actions actions(*this);
    QString unusable;
    auto prepared =
        prepareChunk(m_chunkText, m_voiceName, values, m_ctx.textTools, m_ctx.clock.now(), actions, &unusable);
    if (!prepared) {
        // A stop refuses the rate too; only a tag at fault is the user's to mend.
        if (!unusable.isEmpty() && !stopped())
            tellUnusableTag(unusable);
        return false;
    }
    m_chunkText = std::move(*prepared);
    return true;
}

void Tts::tellUnusableTag(const QString &tag)
{
    if (!m_ctx.tagStopped)
        return;
    // The line of the tag itself, which a chunk over several lines may hold on a later one.
    const QString written = tag.endsWith(u'…') ? tag.chopped(1) : tag;
    const qsizetype at = std::max<qsizetype>(0, m_chunkText.indexOf(written));
    const qint64 position = m_chunkStart + GbkText::bytesOf(QStringView(m_chunkText).left(at));
    int line = 0;
    // The reading ends here: its mark goes, so that the key typed after the message replaces nothing.
    if (!ui([&] {
            line = m_ctx.editor.lineFromPosition(position);
            m_ctx.editor.clearChunkHighlight();
        }))
        return;
    m_ctx.tagStopped(unusableTagMessage(line, tag));
}

bool Tts::speakChunk(const MarkupValues &values)
{
    if (m_chunkText.contains(Markup::kDelaySymbol)) {
        if (!pause(values.delaySymbolMs))
            return false;
        m_chunkText.remove(Markup::kDelaySymbol);
    }
    // A stop that came while the chunk was prepared: its sound would outlast the stop.
    if (stopped())
        return false;
    // Between two chunks: an announcement that came meanwhile is heard now, in its own voice, and
    // this chunk follows in the reading's. Its failure is not the reading's.
    if (m_ctx.interlude) {
        m_ctx.interlude->speakWaiting();
        if (stopped())
            return false;
    }
    if (!waitWhilePaused())
        return false;
    WordFollower *follower = m_ctx.follower && m_ctx.follower->enabled() ? m_ctx.follower : nullptr;
    if (follower) {
        // The words of the program's own reading, as the voice is going to hear them.
        const auto reader = readings::MandarinReadings::shared().reader();
        const bool traditional = isCantoneseVoice(m_voiceName) && m_ctx.textTools.toTraditional;
        follower->beginChunk(m_chunkOffset, m_sourceText,
                             ChunkMarks(m_sourceText, m_chunkText,
                                        traditional ? m_ctx.textTools.toTraditional
                                                    : std::function<QString(const QString &)>(),
                                        reader ? reader->table() : nullptr, reader ? reader->userList() : nullptr));
        m_ctx.voice.setWordListener([follower](const SpokenWord &w) { follower->wordSent(w); });
    }
    const bool spoken = m_ctx.voice.speak(m_chunkText, SpeakPurgeBeforeSpeak);
    if (follower) {
        m_ctx.voice.setWordListener({});
        follower->endChunk();
    }
    if (!spoken)
        return false;
    if (m_pauseAfterChunk > 0 && !m_ctx.state.skipRequested())
        pause(m_pauseAfterChunk); // a stop cuts it short; the next check ends the reading
    return true;
}

ReadingThreads::ReadingThreads(ReadingContext context)
    : m_ctx(std::move(context))
{
}

ReadingThreads::~ReadingThreads() { shutdown(); }

void ReadingThreads::reap()
{
    std::erase_if(m_threads, [](const std::unique_ptr<Tts> &t) {
        if (!t->isFinished())
            return false;
        t->wait();
        return true;
    });
}

void ReadingThreads::start()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    reap();
    auto tts = std::make_unique<Tts>(m_ctx, m_ctx.state.ticket());
    tts->start();
    m_threads.push_back(std::move(tts));
}

void ReadingThreads::shutdown()
{
    std::lock_guard lock(m_mutex);
    if (m_closed && m_threads.empty())
        return;
    m_closed = true;
    m_ctx.state.requestStop();
    m_ctx.invoker.close();
    reap();
    if (!m_threads.empty())
        m_ctx.voice.reconnect(); // ends a chunk that is being spoken
    for (auto &t : m_threads)
        t->wait();
    m_threads.clear();
}

int ReadingThreads::runningCount()
{
    std::lock_guard lock(m_mutex);
    reap();
    return int(m_threads.size());
}

bool ReadingThreads::join(unsigned long ms)
{
    std::lock_guard lock(m_mutex);
    for (auto &t : m_threads) {
        if (!t->wait(QDeadlineTimer(ms)))
            return false;
    }
    reap();
    return true;
}

} // namespace velmora
