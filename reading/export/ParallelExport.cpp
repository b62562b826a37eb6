#include "reading/export/ParallelExport.h"

#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "core/HeldFiles.h"
#include "core/SpawnAttributes.h"
#include "core/SystemErrorText.h"
#include "reading/export/ExportPlan.h"
#include "reading/speech/WavFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace velmora {

namespace {

constexpr int kMaxDefaultJobs = 8;
constexpr int kRunsPerWorker = 3; // more runs than workers, so that none waits long for the last
constexpr qint64 kCopyChunk = 1 << 20;
constexpr auto kTermGrace = std::chrono::seconds(2);
constexpr qint64 kEngineRate = 22050; // the workers' sound and their MP3 pieces
// A worker's line is a word and a few numbers; more without a line break is not one of its lines.
constexpr qsizetype kMaxWordsLine = 4096;
// The silence a piece's MP3 trim can ask for stays below two frames; four is beyond any real one.
constexpr qint64 kMaxPieceSilence = 4 * Mp3PieceEncoder::kFrameSamples;

struct Run {
    qsizetype firstLine = 0, lineCount = 0;
    qsizetype charsDone = 0;
    QList<qint64> starts; // of its lines, in its own samples
    QList<SubtitleWord> words; // in its own samples
    qint64 samples = -1, frames = 0; // from its worker's last word; -1 until then
    qint64 padding = 0; // the silence its MP3 piece got at its end, which its WAV piece is to get too
    bool ended = false; // its worker said its last word ("E")
    bool done = false;
    bool mp3Failed = false; // its WAV piece is whole, its MP3 piece is not ("X")
    QString text, wav, mp3, err; // its files in the private folder
};

struct Worker {
    qsizetype run = -1;
    pid_t pid = -1;
    int out = -1;
    bool mp3 = false; // it was asked for an MP3 piece
    // Bytes read after the last line break. A read may stop inside a word, such as "L 48" with
    // "000" still to come, so they wait here for the rest.
    QByteArray pending;
};

// Ends the workers. Each is asked first (its own group: the worker and its encoder), so that it
// removes its files; whichever is still there when one grace for all has passed is killed. All
// are asked before any is waited for: one grace each, one after the other, would make a cancel of
// stuck workers last their number times the grace.
void endWorkers(std::vector<Worker> &workers)
{
    std::vector<Worker *> waiting;
    for (Worker &w : workers) {
        if (w.pid > 0) {
            ::kill(-w.pid, SIGTERM);
            waiting.push_back(&w);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    while (!waiting.empty()) {
        std::erase_if(waiting, [](Worker *w) {
            int status = 0;
            const pid_t got = waitpid(w->pid, &status, WNOHANG);
            return got == w->pid || (got < 0 && errno != EINTR);
        });
        if (waiting.empty())
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            for (Worker *w : waiting) {
                ::kill(-w->pid, SIGKILL);
                int status = 0;
                while (waitpid(w->pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Its output stays open until it has ended: a worker that wrote into a closed pipe would be
    // ended by SIGPIPE there and then, before it removed its files.
    for (Worker &w : workers) {
        if (w.pid > 0)
            ::kill(-w.pid, SIGKILL); // an encoder left behind in the group
        w.pid = -1;
        if (w.out >= 0)
            ::close(w.out);
        w.out = -1;
    }
    workers.clear();
}

// The worker's last words, without the program's name it puts before its own.
QString tail(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(std::max<qint64>(0, f.size() - 2000));
    QString said = QString::fromUtf8(f.readAll()).trimmed().right(600);
    said.replace(QStringLiteral("\nvelmora-say: "), QStringLiteral("\n"));
    if (said.startsWith(QStringLiteral("velmora-say: ")))
        said.remove(0, 13);
    return said;
}

bool spawnWorker(const ParallelJob &job, const Run &run, bool wav, bool mp3, bool last, Worker *w, QString *error)
{
    QStringList args{QStringLiteral("--piece"), run.text,
                     QStringLiteral("--voice"), QString::number(job.voiceIndex),
                     QStringLiteral("--rate"), QString::number(job.rate),
                     QStringLiteral("--volume"), QString::number(job.volume),
                     QStringLiteral("--prefix"), job.prefix,
                     QStringLiteral("--stall"), QString::number(job.encoderStallMs)};
    if (wav)
        args << QStringLiteral("--piece-wav") << run.wav << QStringLiteral("--format") << QString::number(job.formatIndex);
    if (mp3)
        args << QStringLiteral("--piece-mp3") << run.mp3 << QStringLiteral("--lame") << job.lame;
    if (mp3 && last)
        args << QStringLiteral("--piece-last");
    if (job.words)
        args << QStringLiteral("--piece-words");
    QList<QByteArray> bytes{QFile::encodeName(job.worker)};
    for (const QString &a : args)
        bytes << a.toUtf8();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("无法启动导出进程: %1").arg(systemErrorText(errno));
        return false;
    }
    const QByteArray err = QFile::encodeName(run.err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    const SpawnAttributes attributes(true); // a worker is ended with the encoders it starts
    const int spawned = posix_spawn(&w->pid, argv[0], &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        w->pid = -1;
        *error = QStringLiteral("无法启动导出进程 %1: %2").arg(job.worker, systemErrorText(spawned));
        return false;
    }
    w->out = pipeFds[0];
    return true;
}

qsizetype charsOf(const QStringList &lines, qsizetype first, qsizetype count)
{
    qsizetype chars = 0;
    for (qsizetype i = 0; i < count; ++i)
        chars += lines[first + i].size();
    return chars;
}

// The worker's words on its standard output: "L <sample>" as each line starts, "W <sample> <begin>
// <end>" for each word it read (when asked), "E <samples> <frames> <padding>" at its end, "X" when
// its MP3 piece failed. They decide what is joined where
// and when each subtitle shows, so words that cannot be true (more lines than the run has, a start
// before the one before, a sound that ends before its last line starts) end the export instead of
// making a file that is wrong or reading past the run's lines. Returns why, empty when they fit.
// Other words are left alone: a later worker may say more than this export needs.
QString hear(Run &run, const QByteArray &line, bool mp3Asked, const QStringList &lines)
{
    const QList<QByteArray> f = line.split(' ');
    const QByteArray word = f.value(0);
    if (word != "L" && word != "E" && word != "X" && word != "W")
        return {};
    if (run.ended)
        return QStringLiteral("结束之后还有报告");
    const auto number = [&f](qsizetype i, qint64 *value) {
        bool ok = false;
        *value = f.value(i).toLongLong(&ok);
        return ok && *value >= 0;
    };
    if (word == "W") {
        qint64 sample = 0, begin = 0, end = 0;
        if (f.size() != 4 || !number(1, &sample) || !number(2, &begin) || !number(3, &end) || end < begin)
            return QStringLiteral("一个词的位置无效");
        run.words.append({sample, qsizetype(begin), qsizetype(end)});
    } else if (word == "X") {
        if (!mp3Asked)
            return QStringLiteral("没有要它做MP3片段，它却说MP3片段失败了");
        run.mp3Failed = true;
    } else if (word == "L") {
        qint64 start = 0;
        if (f.size() != 2 || !number(1, &start) || (!run.starts.isEmpty() && start < run.starts.last()))
            return QStringLiteral("一行的起点无效");
        if (run.starts.size() >= run.lineCount)
            return QStringLiteral("读的行数多于交给它的 %1 行").arg(run.lineCount);
        run.starts.append(start);
        run.charsDone = charsOf(lines, run.firstLine, run.starts.size() - 1); // the lines before it are done
    } else {
        qint64 samples = 0, frames = 0, padding = 0;
        if (f.size() < 3 || f.size() > 4 || !number(1, &samples) || !number(2, &frames)
            || (f.size() == 4 && !number(3, &padding)))
            return QStringLiteral("结束时的数值无效");
        if (run.starts.size() != run.lineCount)
            return QStringLiteral("只读了交给它的 %1 行中的 %2 行").arg(run.lineCount).arg(run.starts.size());
        if (!run.starts.isEmpty() && samples < run.starts.last())
            return QStringLiteral("声音在最后一行开始之前就结束了");
        if (padding > kMaxPieceSilence)
            return QStringLiteral("片段末尾的静音过长");
        run.samples = samples;
        run.frames = frames;
        run.padding = padding;
        run.ended = true;
        run.charsDone = charsOf(lines, run.firstLine, run.lineCount);
    }
    return {};
}

// Copies part of a file to the end of the joined file. A negative length means up to the end of
// the file; a positive one must be met in full, and a shorter file is an error. When frames is
// given, it sees the same bytes in the same order as the output.
bool appendFile(AtomicFile *to, const QString &path, qint64 offset, qint64 length, QString *error,
                Mp3FrameScanner *frames = nullptr)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset)) {
        *error = QStringLiteral("无法读取导出的片段 %1").arg(path);
        return false;
    }
    QByteArray buffer;
    while (length != 0) {
        buffer = in.read(length < 0 ? kCopyChunk : std::min(length, kCopyChunk));
        if (buffer.isEmpty())
            break;
        if (frames)
            frames->feed(buffer.constData(), buffer.size());
        if (!to->write(buffer)) {
            *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(to->targetPath(), to->errorString());
            return false;
        }
        if (length > 0)
            length -= buffer.size();
    }
    if (length > 0) {
        *error = QStringLiteral("导出的片段 %1 不完整").arg(path);
        return false;
    }
    return true;
}

// The private folder of one export's pieces, held while it runs (see HeldFiles) and removed with
// everything in it when the export ends.
class WorkFolder {
public:
    WorkFolder() : m_fd(createWorkFolder(TempDir(), QStringLiteral("parallel-"), &m_path)) {}
    ~WorkFolder()
    {
        if (m_fd >= 0) {
            QDir(m_path).removeRecursively();
            ::close(m_fd);
        }
    }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    bool isValid() const { return m_fd >= 0; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
    int m_fd;
};

// One run of the export, phase by phase: the runs are shared out and written down, the workers are
// kept busy and heard, the pieces are joined in order as soon as they are there, and the headers
// are written last. Every phase returns false with error set when it failed, and with error empty
// when the export was cancelled.
class Session {
public:
    Session(const ParallelJob &job, const AudioFormat &format, AtomicFile *wav, AtomicFile *mp3,
            const std::atomic<bool> &cancel)
        : m_job(job), m_format(format), m_wav(wav), m_mp3(mp3), m_cancel(cancel), m_jobs(std::max(1, job.jobs))
    {
    }
    ~Session() { endWorkers(m_active); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool prepareRuns(const WorkFolder &work, QString *error);
    bool pump(const std::function<void(qsizetype)> &progress, QString *error);
    bool writeHeaders(QString *error);

    // The results ParallelExport hands on.
    QList<qint64> wavStarts, mp3Starts;
    QList<SubtitleWord> wavWords, mp3Words;
    qint64 wavSamples = 0, mp3Samples = 0;
    bool mp3Failed = false;
    QString mp3Error;

private:
    bool fail(QString *error, const QString &why)
    {
        *error = why;
        endWorkers(m_active);
        return false;
    }
    bool writeFailed(AtomicFile *file, QString *error)
    {
        return fail(error, QStringLiteral("写入声音文件 %1 失败: %2").arg(file->targetPath(), file->errorString()));
    }
    bool cancelled(QString *error)
    {
        error->clear();
        endWorkers(m_active);
        return false;
    }
    bool startWorkers(QString *error);
    bool waitForWords(std::vector<pollfd> *fds, QString *error);
    bool listen(Worker &w, QString *error);
    bool reap(Worker &w, QString *error);
    void tellProgress(const std::function<void(qsizetype)> &progress);
    bool joinReady(QString *error);
    bool joinWav(const Run &r, QString *error);
    bool joinMp3(const Run &r, qint64 *pieceFrames, QString *error);
    void writeMp3Info(QString *error);

    const ParallelJob &m_job;
    const AudioFormat &m_format;
    AtomicFile *m_wav, *m_mp3;
    const std::atomic<bool> &m_cancel;
    const int m_jobs;
    std::vector<Run> m_runs;
    std::vector<Worker> m_active;
    size_t m_next = 0, m_joined = 0;
    qint64 m_wavBytes = 0, m_wavBase = 0, m_mp3Base = 0;
    // The MP3's frames as they are joined, for its information frame, which goes first.
    Mp3FrameScanner m_frames;
    int m_infoBytes = 0;
    std::vector<std::pair<qint64, qint64>> m_pieceStarts; // frames and bytes before each piece
    qsizetype m_reported = -1;
};

bool Session::prepareRuns(const WorkFolder &work, QString *error)
{
    const QList<qsizetype> firsts = exportRuns(m_job.lines, m_jobs * kRunsPerWorker);
    m_runs.resize(size_t(firsts.size()));
    for (size_t k = 0; k < m_runs.size(); ++k) {
        Run &r = m_runs[k];
        r.firstLine = firsts[qsizetype(k)];
        r.lineCount = (k + 1 < m_runs.size() ? firsts[qsizetype(k + 1)] : m_job.lines.size()) - r.firstLine;
        const QString base = work.filePath(QString::number(k));
        r.text = base + QStringLiteral(".txt");
        r.wav = base + QStringLiteral(".wav");
        r.mp3 = base + QStringLiteral(".mp3");
        r.err = base + QStringLiteral(".err");
        // The run's lines, each ended by a NUL (which no text holds).
        QByteArray text;
        for (qsizetype i = 0; i < r.lineCount; ++i)
            text += m_job.lines[r.firstLine + i].toUtf8() + '\0';
        QString why;
        if (!AtomicFile::writeAll(r.text, text, &why)) {
            *error = QStringLiteral("无法写入临时文件 %1: %2").arg(r.text, why);
            return false;
        }
    }
    // The WAV's header, written again with its sizes at the end.
    if (m_wav && !m_wav->write(WavFileWriter::headerFor(m_format, 0)))
        return writeFailed(m_wav, error);
    return true;
}

bool Session::pump(const std::function<void(qsizetype)> &progress, QString *error)
{
    while (m_joined < m_runs.size()) {
        if (m_cancel.load())
            return cancelled(error);
        if (!startWorkers(error))
            return false;
        std::vector<pollfd> fds;
        if (!waitForWords(&fds, error))
            return false;
        for (size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !listen(m_active[i], error))
                return false;
        }
        std::erase_if(m_active, [](const Worker &w) { return w.out < 0 && w.pid < 0; });
        tellProgress(progress);
        if (!joinReady(error))
            return false;
    }
    return true;
}

bool Session::startWorkers(QString *error)
{
    while (m_active.size() < size_t(m_jobs) && m_next < m_runs.size()) {
        Worker w;
        w.run = qsizetype(m_next);
        w.mp3 = m_mp3 && !mp3Failed;
        if (!spawnWorker(m_job, m_runs[m_next], m_wav != nullptr, w.mp3, m_next + 1 == m_runs.size(), &w, error)) {
            endWorkers(m_active);
            return false;
        }
        m_active.push_back(w);
        ++m_next;
    }
    return true;
}

bool Session::waitForWords(std::vector<pollfd> *fds, QString *error)
{
    for (const Worker &w : m_active)
        fds->push_back({w.out, POLLIN, 0});
    if (!fds->empty() && ::poll(fds->data(), nfds_t(fds->size()), 100) < 0) {
        if (errno == EINTR) {
            fds->clear();
            return true;
        }
        return fail(error, QStringLiteral("导出进程无法等待: %1").arg(systemErrorText(errno)));
    }
    return true;
}

bool Session::listen(Worker &w, QString *error)
{
    Run &r = m_runs[size_t(w.run)];
    char buffer[4096];
    const ssize_t got = ::read(w.out, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0) // the end of its output: the worker has ended, or is ending
        return reap(w, error);
    w.pending.append(buffer, got);
    qsizetype nl;
    while ((nl = w.pending.indexOf('\n')) >= 0) {
        const QByteArray line = w.pending.left(nl);
        w.pending.remove(0, nl + 1);
        const QString why = hear(r, line, w.mp3, m_job.lines);
        if (!why.isEmpty())
            return fail(error, QStringLiteral("导出进程报告的数据不合理（%1）：“%2”，导出没有完成")
                                   .arg(why, QString::fromUtf8(line.left(80))));
    }
    if (w.pending.size() > kMaxWordsLine)
        return fail(error, QStringLiteral("导出进程报告的数据不合理（一行过长），导出没有完成"));
    return true;
}

bool Session::reap(Worker &w, QString *error)
{
    Run &r = m_runs[size_t(w.run)];
    ::close(w.out);
    w.out = -1;
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::kill(-w.pid, SIGKILL); // nothing of its group outlives it
    w.pid = -1;
    if (m_cancel.load())
        return cancelled(error);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !r.ended) {
        QString said = tail(r.err);
        if (m_mp3)
            said.replace(r.mp3, m_mp3->targetPath());
        return fail(error, said.isEmpty() ? QStringLiteral("导出进程异常结束") : said);
    }
    r.done = true;
    if (r.mp3Failed && !mp3Failed) {
        // The encoder's words name its piece; the user knows the file chosen.
        mp3Error = tail(r.err).replace(r.mp3, m_mp3->targetPath());
        if (mp3Error.isEmpty())
            mp3Error = QStringLiteral("MP3文件 %1 没有生成").arg(m_mp3->targetPath());
        mp3Failed = true;
        if (!m_wav)
            return fail(error, mp3Error);
    }
    return true;
}

void Session::tellProgress(const std::function<void(qsizetype)> &progress)
{
    qsizetype done = 0;
    for (const Run &r : m_runs)
        done += r.charsDone;
    if (done != m_reported && progress) {
        m_reported = done;
        progress(done);
    }
}

// The pieces go into the joined files in order, as soon as they are there.
bool Session::joinReady(QString *error)
{
    while (m_joined < m_runs.size() && m_runs[m_joined].done) {
        const Run &r = m_runs[m_joined];
        if (m_wav && !joinWav(r, error))
            return false;
        qint64 pieceFrames = 0;
        if (m_mp3 && !mp3Failed && !joinMp3(r, &pieceFrames, error))
            return false;
        for (const qint64 s : r.starts) {
            wavStarts.append(m_wavBase + s);
            mp3Starts.append(m_mp3Base + s);
        }
        for (SubtitleWord w : r.words) {
            const qint64 s = w.sample;
            w.sample = m_wavBase + s;
            wavWords.append(w);
            w.sample = m_mp3Base + s;
            mp3Words.append(w);
        }
        m_wavBase += r.samples + r.padding;
        m_mp3Base += pieceFrames * Mp3PieceEncoder::kFrameSamples;
        ++m_joined;
    }
    return true;
}

bool Session::joinWav(const Run &r, QString *error)
{
    QFile piece(r.wav);
    QByteArray head;
    if (piece.open(QIODevice::ReadOnly))
        head = piece.read(WavFileWriter::kHeaderBytes);
    piece.close();
    if (head.size() < WavFileWriter::kHeaderBytes)
        return fail(error, QStringLiteral("导出的片段 %1 不完整").arg(r.wav));
    const qint64 data = qFromLittleEndian<quint32>(head.constData() + 40);
    // The piece's own length against the one its worker said, which places the lines after it:
    // they may differ by the rate converter's few samples, never by a tenth of a second.
    const qint64 frames = data / std::max(1, m_format.bytesPerFrame());
    const qint64 said = r.samples * m_format.sampleRate / kEngineRate;
    if (std::abs(frames - said) > m_format.sampleRate / 10)
        return fail(error, QStringLiteral("导出进程报告的数据不合理（片段 %1 有 %2 个采样，报告的是 %3 个），导出没有完成")
                               .arg(r.wav).arg(frames).arg(said));
    if (m_wavBytes + data > WavFileWriter::kMaxDataBytes)
        return fail(error, QStringLiteral("声音太长，WAV 文件装不下（%1 MiB）；请选择采样率更低、8 位或单声道的格式，或者少导出一些文本")
                               .arg(WavFileWriter::kMaxDataBytes >> 20));
    if (!appendFile(m_wav, r.wav, WavFileWriter::kHeaderBytes, data, error))
        return fail(error, *error);
    m_wavBytes += data;
    QFile::remove(r.wav);
    // The silence the MP3 piece got, so that the two files keep one time line.
    const qint64 silence = (r.padding * m_format.sampleRate + kEngineRate / 2) / kEngineRate * m_format.bytesPerFrame();
    if (silence > 0 && m_wavBytes + silence <= WavFileWriter::kMaxDataBytes) {
        if (!m_wav->write(QByteArray(silence, m_format.bitsPerSample == 8 ? char(0x80) : '\0')))
            return writeFailed(m_wav, error);
        m_wavBytes += silence;
    }
    return true;
}

bool Session::joinMp3(const Run &r, qint64 *pieceFrames, QString *error)
{
    if (m_joined == 0) {
        // Room for the information frame, sized by the stream's own frames.
        QFile piece(r.mp3);
        const QByteArray head = piece.open(QIODevice::ReadOnly) ? piece.read(4) : QByteArray();
        m_infoBytes = mp3InfoFrameBytes(head);
        if (m_infoBytes == 0)
            return fail(error, QStringLiteral("导出的片段 %1 不是MP3文件").arg(r.mp3));
        if (!m_mp3->write(QByteArray(m_infoBytes, '\0')))
            return writeFailed(m_mp3, error);
    }
    m_pieceStarts.emplace_back(m_frames.frames(), m_infoBytes + m_frames.bytes());
    if (!appendFile(m_mp3, r.mp3, 0, -1, error, &m_frames))
        return fail(error, *error);
    if (!m_frames.ok())
        return fail(error, QStringLiteral("导出的片段 %1 不是完整的MP3文件").arg(r.mp3));
    *pieceFrames = m_frames.frames() - m_pieceStarts.back().first;
    QFile::remove(r.mp3);
    return true;
}

bool Session::writeHeaders(QString *error)
{
    if (m_wav) {
        const QByteArray header = WavFileWriter::headerFor(m_format, m_wavBytes);
        if (((m_wavBytes & 1) && !m_wav->write("\0", 1)) || !m_wav->writeAt(0, header.constData(), header.size()))
            return writeFailed(m_wav, error);
    }
    wavSamples = m_wavBase;
    if (mp3Failed) {
        *error = mp3Error;
        return false;
    }
    if (m_mp3)
        writeMp3Info(error);
    return error->isEmpty();
}

void Session::writeMp3Info(QString *error)
{
    // Played from the first piece's sound on, to the end of the sound of them all where the
    // frames reach that far (the last piece's silence makes sure they do, but for a stream
    // whose joins all fell short).
    const int frame = Mp3PieceEncoder::kFrameSamples, delay = Mp3PieceEncoder::kEncoderDelaySamples;
    const qint64 decoded = m_frames.frames() * frame;
    constexpr qint64 kDecoderDelay = Mp3PieceEncoder::kDelaySamples - Mp3PieceEncoder::kEncoderDelaySamples;
    const qint64 padding = std::clamp<qint64>(decoded - delay - m_wavBase, kDecoderDelay, 0xFFF);
    Mp3InfoTag tag;
    tag.frames = m_frames.frames();
    tag.bytes = m_infoBytes + m_frames.bytes();
    tag.toc = mp3Toc(m_pieceStarts, tag.frames, tag.bytes);
    tag.delay = delay;
    tag.padding = int(padding);
    tag.musicCrc = m_frames.crc();
    const QByteArray info = mp3InfoFrame(m_frames.firstHeader(), tag);
    if (info.size() != m_infoBytes || !m_mp3->writeAt(0, info.constData(), info.size())) {
        writeFailed(m_mp3, error);
        return;
    }
    mp3Samples = decoded - delay - padding;
}

} // namespace

QStringList ParallelExport::removeStaleWork()
{
    return removeUnheldWorkFiles(TempDir(), QStringLiteral("parallel-")) + Mp3Encoder::removeStaleLogs();
}

int defaultExportJobs()
{
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one job.
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxDefaultJobs);
}

QString findExportWorker()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-say");
    // An empty result means that there is no executable worker next to this program.
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

bool ParallelExport::run(const ParallelJob &job, AtomicFile *wav, AtomicFile *mp3, const std::atomic<bool> &cancel,
                         const std::function<void(qsizetype)> &progress, QString *error)
{
    error->clear();
    mp3Failed = false;
    mp3Error.clear();
    wavStarts.clear();
    mp3Starts.clear();
    wavWords.clear();
    mp3Words.clear();
    wavSamples = mp3Samples = 0;
    const AudioFormat *format = audioFormat(job.formatIndex);
    if (!format || (!wav && !mp3)) {
        *error = QStringLiteral("导出的格式无效");
        return false;
    }
    removeStaleWork();
    WorkFolder work;
    if (!work.isValid()) {
        *error = QStringLiteral("无法在 %1 建立临时文件夹: %2").arg(TempDir(), systemErrorText(errno));
        return false;
    }
    // The workers end before their folder goes.
    Session session(job, *format, wav, mp3, cancel);
    const bool ok = session.prepareRuns(work, error) && session.pump(progress, error) && session.writeHeaders(error);
    wavStarts = session.wavStarts;
    mp3Starts = session.mp3Starts;
    wavWords = session.wavWords;
    mp3Words = session.mp3Words;
    wavSamples = session.wavSamples;
    mp3Samples = session.mp3Samples;
    mp3Failed = session.mp3Failed;
    mp3Error = session.mp3Error;
    return ok;
}

} // namespace velmora
