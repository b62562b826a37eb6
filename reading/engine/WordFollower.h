#pragma once
// The word being heard, for the window to mark. The reading thread opens each chunk it hands the
// voice with what the words of that chunk are (ChunkMarks) and closes it when the chunk has been
// heard; the voice reports each word as its sound goes out; the window asks, as often as it
// draws, which word the sound device is playing now. The mark follows what the device reports
// as played, not what the engine has made: the engine runs far ahead of the sound.

#include "reading/engine/ChunkMarks.h"
#include "reading/speech/SpeechVoice.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

// The editor's characters of a mark: byte offsets as ReadingEditor counts them.
struct EditorMark {
    qint64 offset = 0;
    qint64 length = 0;
    bool operator==(const EditorMark &) const = default;
};

class WordFollower {
public:
    // playedFrames: the device's frames heard so far, on the scale of SpokenWord::frame (-1: unknown).
    explicit WordFollower(std::function<qint64()> playedFrames);

    // Whether words are followed at all (the reading's option); off, chunks are not traced.
    void setEnabled(bool enabled) { m_enabled.store(enabled); }
    bool enabled() const { return m_enabled.load(); }

    // --- The reading thread
    // The chunk at byte offset `offset` of the editor is about to be spoken.
    void beginChunk(qint64 offset, const QString &source, ChunkMarks marks);
    // It has been heard (or cut short): nothing of it is marked any more.
    void endChunk();

    // --- The voice's thread: a word of the open chunk's text went out.
    void wordSent(const SpokenWord &word);

    // --- Any thread
    // Stop: nothing is marked until the next chunk opens.
    void clear();
    // The word to mark now; none between chunks, before the first word is heard, and after a clear.
    std::optional<EditorMark> current() const;

private:
    struct Word {
        qint64 frame;
        EditorMark mark;
    };

    std::function<qint64()> m_played;
    std::atomic<bool> m_enabled{true};
    mutable std::mutex m_mutex;
    bool m_open = false;
    qint64 m_offset = 0;
    QString m_source;
    ChunkMarks m_marks;
    std::vector<Word> m_words; // in the order sent, so by frame
};

} // namespace velmora
