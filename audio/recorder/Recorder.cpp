/*
 * Takes a recording from the choice of input to a saved copy. start() opens a RecordingFile and
 * passes its feed() to the capture callback; stop() ends the capture, completes the file and opens
 * a play-back stream over it, which play() uses. The capture handle marks a running recording, so
 * start() refuses while it is set and interruption() has nothing to report without it. saveWav()
 * touches no member and works from the file paths alone.
 */
#include "audio/recorder/Recorder.h"

#include "core/AtomicFile.h"
#include "core/SystemErrorText.h"

#include <QFile>

namespace velmora {

namespace {
// Read size of saveWav(). The cancel flag is looked at once per chunk, so a cancel waits for one
// chunk at most.
constexpr qint64 kCopyChunk = 1024 * 1024;
} // namespace

QString recordedSecondsText(int seconds) { return QStringLiteral("已录音：%1 秒").arg(seconds); }

Recorder::Recorder(AudioLibrary &audio, QString tempWav)
    : m_audio(audio)
    , m_tempWav(std::move(tempWav))
{
}

Recorder::~Recorder()
{
    if (m_channel)
        stop();
    // stop() opens a new play-back stream over the result, so this has to come after it.
    freePlayback();
}

QStringList Recorder::inputNames() const
{
    QStringList names;
    for (int i = 0;; ++i) {
        // No count of inputs is asked for: the first index without a name ends the list.
        const std::optional<QString> name = m_audio.recordGetInputName(i);
        if (!name)
            break;
        names.append(*name);
    }
    return names;
}

int Recorder::initialInput() const
{
    int selected = -1;
    for (int i = 0; m_audio.recordGetInputName(i); ++i) {
        float volume = 0;
        const qint64 flags = m_audio.recordGetInput(i, &volume);
        // A negative result is not read as flags. Later hits overwrite earlier ones, which makes
        // the last input win.
        if (flags >= 0 && !(flags & kInputOff))
            selected = i;
    }
    return selected;
}

void Recorder::selectInput(int input)
{
    // The call is itself the loop's condition: it walks the inputs until recordSetInput() returns
    // false.
    for (int i = 0; m_audio.recordSetInput(i, kInputOff, -1.0f); ++i) {
    }
    m_input = input;
    if (input >= 0)
        m_audio.recordSetInput(input, kInputOn, -1.0f);
}

QString Recorder::setLevel(int position)
{
    // A position of 50 gives a level of 0.5. Without a selected input only the label's text is
    // made.
    if (m_input >= 0)
        m_audio.recordSetInput(m_input, 0, float(position) / 100.0f);
    return QStringLiteral("录音音量：%1").arg(position);
}

void Recorder::freePlayback()
{
    if (m_playback) {
        m_audio.channelStop(m_playback);
        m_audio.streamFree(m_playback);
        m_playback = 0;
    }
}

Recorder::Start Recorder::start(qint64 maxBytes)
{
    if (m_input < 0 || m_channel)
        return Start::NoInput;
    // The play-back stream reads the same temporary file that create() truncates, so it is freed
    // first.
    freePlayback();
    m_error.clear();
    m_seconds = 0;
    m_recordedBytes = 0;
    m_file = RecordingFile::create(m_tempWav, &m_error, maxBytes);
    if (!m_file)
        return Start::Failed;
    // The callback keeps this bare pointer, so the channel must be stopped before m_file is reset,
    // as stop() does.
    RecordingFile *file = m_file.get();
    // On the sound server's thread: a copy into the ring, nothing else.
    m_channel = m_audio.recordStart(kRecordRate, kRecordChannels,
                                    [file](AudioHandle, const void *data, quint32 length) {
                                        return file->feed(data, length);
                                    });
    if (!m_channel) {
        m_file->finish();
        m_file.reset();
        m_error = QStringLiteral("不能录音!");
        return Start::Failed;
    }
    return Start::Started;
}

bool Recorder::writeFailed() const { return m_file && m_file->failed(); }

QString Recorder::interruption() const
{
    if (!m_channel || !m_file)
        return {};
    // The file's own reason comes first: feed() returns false after a failure, and a channel that
    // ended over that would otherwise be put down to the sound server.
    if (m_file->failed() || m_file->full())
        return m_file->error();
    // A recording that the sound layer no longer runs, though the file still takes samples: its
    // server has gone.
    if (!m_audio.channelIsPlaying(m_channel))
        return QStringLiteral("声音服务器已断开，录音已停止。已录下的声音保存在 %1").arg(m_tempWav);
    return {};
}

QString Recorder::tick() { return recordedSecondsText(m_seconds++); }

bool Recorder::stop()
{
    if (!m_channel)
        return false;
    // After the stop no callback comes, so the file's writer sees the last block.
    m_audio.channelStop(m_channel);
    m_audio.streamFree(m_channel);
    m_channel = 0;
    const bool ok = m_file->finish();
    if (!ok)
        m_error = m_file->error();
    // Read after finish(), which may still trim the count, and before the reset drops the file.
    m_recordedBytes = m_file->dataBytes();
    m_file.reset();
    m_seconds = 0;
    m_playback = m_audio.streamCreateFile(m_tempWav);
    return ok;
}

bool Recorder::play()
{
    if (!m_playback && hasRecording())
        m_playback = m_audio.streamCreateFile(m_tempWav);
    return m_playback && m_audio.channelPlay(m_playback, true);
}

bool Recorder::saveWav(const QString &tempWav, const QString &target, QString *error, const std::atomic<bool> *cancel)
{
    QFile in(tempWav);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取录音文件 %1: %2").arg(tempWav, systemErrorText(in.errorString()));
        return false;
    }
    AtomicFile out(target);
    if (!out.open()) {
        *error = QStringLiteral("无法写入 %1: %2").arg(target, out.errorString());
        return false;
    }
    for (;;) {
        if (cancel && cancel->load()) {
            *error = QStringLiteral("保存已取消");
            return false; // the new file is dropped; target is untouched
        }
        const QByteArray chunk = in.read(kCopyChunk);
        // An empty read means the end of the file or an error; in.error() below tells them apart
        // before anything is committed.
        if (chunk.isEmpty())
            break;
        if (!out.write(chunk)) {
            *error = QStringLiteral("无法写入 %1（磁盘可能已满）: %2").arg(target, out.errorString());
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("无法读取录音文件 %1: %2").arg(tempWav, systemErrorText(in.errorString()));
        return false;
    }
    if (!out.commit()) {
        *error = QStringLiteral("无法写入 %1: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

} // namespace velmora
