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

struct Run {
    qsizetype firstLine = 0, lineCount = 0;
    qsizetype charsDone = 0;
    QList<qint64> starts; // of its lines, in its own samples
    QList<SubtitleWord> words; // in its own samples
    qint64 samples = -1, frames = 0; // from its worker's last word; -1 until then
    qint64 padding = 0; // the silence its MP3 piece got at its end, which its WAV piece is to get too
    bool done = false;
    bool mp3Failed = false; // its WAV piece is whole, its MP3 piece is not ("X")
    QString text, wav, mp3, err; // its files in the private folder
};

struct Worker {
    qsizetype run = -1;
    pid_t pid = -1;
    int out = -1;
    QByteArray pending;
};

void endWorker(Worker &w)
{
    // Its output stays open until it has ended: a worker that wrote into a closed pipe would be
    // ended by SIGPIPE there and then, before it removed its files.
    const auto closeOutput = [&w] {
        if (w.out >= 0)
            ::close(w.out);
        w.out = -1;
    };
    if (w.pid <= 0) {
        closeOutput();
        return;
    }
    // Its own group: the worker and its encoder. Asked first, so that it removes its files.
    ::kill(-w.pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    int status = 0;
    while (waitpid(w.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-w.pid, SIGKILL);
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-w.pid, SIGKILL); // an encoder left behind in the group
    w.pid = -1;
    closeOutput();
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

// The worker's words on its standard output: "L <sample>" as each line starts, "W <sample>
// <begin> <end>" for each word it read, "E <samples> <frames> <padding>" at its end.
void hear(Run &run, const QByteArray &line, const QStringList &lines)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.value(0) == "X") {
        run.mp3Failed = true;
    } else if (f.value(0) == "L" && f.size() >= 2) {
        run.starts.append(f[1].toLongLong());
        const qsizetype begun = run.starts.size() - 1; // the lines before it are done
        run.charsDone = 0;
        for (qsizetype i = 0; i < begun; ++i)
            run.charsDone += lines[run.firstLine + i].size();
    } else if (f.value(0) == "W" && f.size() >= 4) {
        run.words.append({f[1].toLongLong(), qsizetype(f[2].toLongLong()), qsizetype(f[3].toLongLong())});
    } else if (f.value(0) == "E" && f.size() >= 3) {
        run.samples = f[1].toLongLong();
        run.frames = f[2].toLongLong();
        run.padding = std::max<qint64>(0, f.value(3).toLongLong());
        run.charsDone = 0;
        for (qsizetype i = 0; i < run.lineCount; ++i)
            run.charsDone += lines[run.firstLine + i].size();
    }
}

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

} // namespace

QStringList ParallelExport::removeStaleWork()
{
    return removeUnheldWorkFiles(TempDir(), QStringLiteral("parallel-")) + Mp3Encoder::removeStaleLogs();
}

int defaultExportJobs()
{
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxDefaultJobs);
}

QString findExportWorker()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora-say");
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

bool ParallelExport::run(const ParallelJob &job, AtomicFile *wav, AtomicFile *mp3, const std::atomic<bool> &cancel,
                         const std::function<void(qsizetype)> &progress, QString *error)
{
    error->clear();
    mp3Failed = false;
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

    const int jobs = std::max(1, job.jobs);
    const QList<qsizetype> firsts = exportRuns(job.lines, jobs * kRunsPerWorker);
    std::vector<Run> runs(size_t(firsts.size()));
    for (size_t k = 0; k < runs.size(); ++k) {
        Run &r = runs[k];
        r.firstLine = firsts[qsizetype(k)];
        r.lineCount = (k + 1 < runs.size() ? firsts[qsizetype(k + 1)] : job.lines.size()) - r.firstLine;
        const QString base = work.filePath(QString::number(k));
        r.text = base + QStringLiteral(".txt");
        r.wav = base + QStringLiteral(".wav");
        r.mp3 = base + QStringLiteral(".mp3");
        r.err = base + QStringLiteral(".err");
        // The run's lines, each ended by a NUL (which no text holds).
        QByteArray text;
        for (qsizetype i = 0; i < r.lineCount; ++i)
            text += job.lines[r.firstLine + i].toUtf8() + '\0';
        QString why;
        if (!AtomicFile::writeAll(r.text, text, &why)) {
            *error = QStringLiteral("无法写入临时文件 %1: %2").arg(r.text, why);
            return false;
        }
    }

    if (wav && !wav->write(WavFileWriter::headerFor(*format, 0))) {
        *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(wav->targetPath(), wav->errorString());
        return false;
    }

    std::vector<Worker> active;
    const auto endAll = [&] {
        for (Worker &w : active)
            endWorker(w);
        active.clear();
    };
    size_t next = 0, joined = 0;
    qint64 wavBytes = 0, wavBase = 0, mp3Base = 0;
    // The MP3's frames as they are joined, for its information frame, which goes first.
    Mp3FrameScanner frames;
    int infoBytes = 0;
    std::vector<std::pair<qint64, qint64>> pieceStarts; // frames and bytes before each piece
    qsizetype reported = -1;
    while (joined < runs.size()) {
        if (cancel.load()) {
            endAll();
            return false;
        }
        while (active.size() < size_t(jobs) && next < runs.size()) {
            Worker w;
            w.run = qsizetype(next);
            if (!spawnWorker(job, runs[next], wav != nullptr, mp3 && !mp3Failed, next + 1 == runs.size(), &w, error)) {
                endAll();
                return false;
            }
            active.push_back(w);
            ++next;
        }
        std::vector<pollfd> fds;
        for (const Worker &w : active)
            fds.push_back({w.out, POLLIN, 0});
        if (!fds.empty() && ::poll(fds.data(), nfds_t(fds.size()), 100) < 0 && errno != EINTR) {
            *error = QStringLiteral("导出进程无法等待: %1").arg(systemErrorText(errno));
            endAll();
            return false;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker &w = active[i];
            Run &r = runs[size_t(w.run)];
            char buffer[4096];
            const ssize_t got = ::read(w.out, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0) {
                w.pending.append(buffer, got);
                qsizetype nl;
                while ((nl = w.pending.indexOf('\n')) >= 0) {
                    hear(r, w.pending.left(nl), job.lines);
                    w.pending.remove(0, nl + 1);
                }
                continue;
            }
            // The end of its output: the worker has ended, or is ending.
            ::close(w.out);
            w.out = -1;
            int status = 0;
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::kill(-w.pid, SIGKILL); // nothing of its group outlives it
            w.pid = -1;
            if (cancel.load()) {
                endAll();
                return false;
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.samples < 0) {
                QString said = tail(r.err);
                if (mp3)
                    said.replace(r.mp3, mp3->targetPath());
                *error = said.isEmpty() ? QStringLiteral("导出进程异常结束") : said;
                endAll();
                return false;
            }
            r.done = true;
            if (r.mp3Failed && !mp3Failed) {
                // The encoder's words name its piece; the user knows the file chosen.
                mp3Error = tail(r.err).replace(r.mp3, mp3->targetPath());
                if (mp3Error.isEmpty())
                    mp3Error = QStringLiteral("MP3文件 %1 没有生成").arg(mp3->targetPath());
                mp3Failed = true;
                if (!wav) {
                    *error = mp3Error;
                    endAll();
                    return false;
                }
            }
        }
        std::erase_if(active, [](const Worker &w) { return w.out < 0 && w.pid < 0; });

        qsizetype done = 0;
        for (const Run &r : runs)
            done += r.charsDone;
        if (done != reported && progress) {
            reported = done;
            progress(done);
        }

        // The pieces go into the joined files in order, as soon as they are there.
        while (joined < runs.size() && runs[joined].done) {
            Run &r = runs[joined];
            if (wav) {
                QFile piece(r.wav);
                QByteArray head;
                if (piece.open(QIODevice::ReadOnly))
                    head = piece.read(WavFileWriter::kHeaderBytes);
                piece.close();
                if (head.size() < WavFileWriter::kHeaderBytes) {
                    *error = QStringLiteral("导出的片段 %1 不完整").arg(r.wav);
                    endAll();
                    return false;
                }
                const qint64 data = qFromLittleEndian<quint32>(head.constData() + 40);
                if (wavBytes + data > WavFileWriter::kMaxDataBytes) {
                    *error = QStringLiteral("声音太长，WAV 文件装不下（%1 MiB）；请选择采样率更低、8 位或单声道的格式，或者少导出一些文本")
                                 .arg(WavFileWriter::kMaxDataBytes >> 20);
                    endAll();
                    return false;
                }
                if (!appendFile(wav, r.wav, WavFileWriter::kHeaderBytes, data, error)) {
                    endAll();
                    return false;
                }
                wavBytes += data;
                QFile::remove(r.wav);
                // The silence the MP3 piece got, so that the two files keep one time line.
                const qint64 silence = (r.padding * format->sampleRate + kEngineRate / 2) / kEngineRate * format->bytesPerFrame();
                if (silence > 0 && wavBytes + silence <= WavFileWriter::kMaxDataBytes) {
                    if (!wav->write(QByteArray(silence, format->bitsPerSample == 8 ? char(0x80) : '\0'))) {
                        *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(wav->targetPath(), wav->errorString());
                        endAll();
                        return false;
                    }
                    wavBytes += silence;
                }
            }
            qint64 pieceFrames = 0;
            if (mp3 && !mp3Failed) {
                if (joined == 0) {
                    // Room for the information frame, sized by the stream's own frames.
                    QFile piece(r.mp3);
                    const QByteArray head = piece.open(QIODevice::ReadOnly) ? piece.read(4) : QByteArray();
                    infoBytes = mp3InfoFrameBytes(head);
                    if (infoBytes == 0) {
                        *error = QStringLiteral("导出的片段 %1 不是MP3文件").arg(r.mp3);
                        endAll();
                        return false;
                    }
                    if (!mp3->write(QByteArray(infoBytes, '\0'))) {
                        *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(mp3->targetPath(), mp3->errorString());
                        endAll();
                        return false;
                    }
                }
                pieceStarts.emplace_back(frames.frames(), infoBytes + frames.bytes());
                if (!appendFile(mp3, r.mp3, 0, -1, error, &frames)) {
                    endAll();
                    return false;
                }
                if (!frames.ok()) {
                    *error = QStringLiteral("导出的片段 %1 不是完整的MP3文件").arg(r.mp3);
                    endAll();
                    return false;
                }
                pieceFrames = frames.frames() - pieceStarts.back().first;
                QFile::remove(r.mp3);
            }
            for (const qint64 s : r.starts) {
                wavStarts.append(wavBase + s);
                mp3Starts.append(mp3Base + s);
            }
            for (SubtitleWord w : r.words) {
                const qint64 s = w.sample;
                w.sample = wavBase + s;
                wavWords.append(w);
                w.sample = mp3Base + s;
                mp3Words.append(w);
            }
            wavBase += r.samples + r.padding;
            mp3Base += pieceFrames * Mp3PieceEncoder::kFrameSamples;
            ++joined;
        }
    }
    if (wav) {
        const QByteArray header = WavFileWriter::headerFor(*format, wavBytes);
        if (((wavBytes & 1) && !wav->write("\0", 1)) || !wav->writeAt(0, header.constData(), header.size())) {
            *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(wav->targetPath(), wav->errorString());
            return false;
        }
    }
    wavSamples = wavBase;
    if (mp3Failed) {
        *error = mp3Error;
        return false;
    }
    if (mp3) {
        // Played from the first piece's sound on, to the end of the sound of them all where the
        // frames reach that far (the last piece's silence makes sure they do, but for a stream
        // whose joins all fell short).
        const int frame = Mp3PieceEncoder::kFrameSamples, delay = Mp3PieceEncoder::kEncoderDelaySamples;
        const qint64 decoded = frames.frames() * frame;
        constexpr qint64 kDecoderDelay = Mp3PieceEncoder::kDelaySamples - Mp3PieceEncoder::kEncoderDelaySamples;
        const qint64 padding = std::clamp<qint64>(decoded - delay - wavBase, kDecoderDelay, 0xFFF);
        Mp3InfoTag tag;
        tag.frames = frames.frames();
        tag.bytes = infoBytes + frames.bytes();
        tag.toc = mp3Toc(pieceStarts, tag.frames, tag.bytes);
        tag.delay = delay;
        tag.padding = int(padding);
        tag.musicCrc = frames.crc();
        const QByteArray info = mp3InfoFrame(frames.firstHeader(), tag);
        if (info.size() != infoBytes || !mp3->writeAt(0, info.constData(), info.size())) {
            *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(mp3->targetPath(), mp3->errorString());
            return false;
        }
        mp3Samples = decoded - delay - padding;
    }
    return true;
}

} // namespace velmora
