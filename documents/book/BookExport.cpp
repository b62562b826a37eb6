/*
 * Speaks the enabled chapters of a book plan into one MP3 or WAV, or into a file per chapter, and
 * skips files whose manifest entry still matches. BookExport::run() prepares the digests and sends
 * each file through speak(), which fills an AtomicFile and, if wanted, corrects its loudness. Then
 * the order is fixed: tags, commit, subtitles, and the manifest entry last. For separate chapters,
 * lanes of threads share the manifest and first error under a mutex and the loudness findings as
 * atomics, while the calling thread relays cancelling and tells the progress.
 */
#include "documents/book/BookExport.h"

#include "audio/book/Loudness.h"
#include "audio/book/Mp3Tags.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "documents/book/BookText.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/Subtitles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

namespace {

// 22 kHz 16-bit mono: the engine's own stream, which the MP3 encoder is given.
constexpr int kEngineFormatIndex = 18;
// Stands both in the manifest's root and in every settings key. Changing it makes older manifests
// count as empty, so all files are made again.
constexpr int kManifestVersion = 1;

// What of the settings shapes a file's bytes. A change of any of them makes the file anew.
QByteArray settingsKey(const BookSettings &s, const QString &album, const QString &artist)
{
    // QJsonObject keeps its keys sorted, so equal settings give the same bytes whatever the order
    // of insertion here.
    QJsonObject o;
    o[QStringLiteral("version")] = kManifestVersion;
    o[QStringLiteral("mp3")] = s.mp3;
    // An MP3 does not use formatIndex, so it is set to 0 here; otherwise changing the WAV format
    // would make MP3 files again for nothing.
    o[QStringLiteral("format")] = s.mp3 ? 0 : s.formatIndex;
    o[QStringLiteral("voice")] = s.voiceIndex;
    o[QStringLiteral("voiceName")] = s.voiceName;
    o[QStringLiteral("rate")] = s.rate;
    o[QStringLiteral("volume")] = s.volume;
    o[QStringLiteral("prefix")] = s.prefix;
    o[QStringLiteral("subtitles")] = s.subtitles;
    // Two decimals are kept, so -16 and -16.001 both become "-16.00" and count as the same target.
    o[QStringLiteral("loudness")] = s.loudnessLufs ? QString::number(*s.loudnessLufs, 'f', 2) : QStringLiteral("off");
    o[QStringLiteral("album")] = album;
    o[QStringLiteral("artist")] = artist;
    o[QStringLiteral("genre")] = s.genre;
    o[QStringLiteral("year")] = s.year;
    // Only when applied: the manifests of plain books stay valid.
    if (s.markup) {
        QStringList pauses;
        for (const QString &symbol : s.markup->values.pauses.symbols())
            pauses << symbol + QLatin1Char('=') + QString::number(s.markup->values.pauses.pauseOf(symbol.toUcs4().value(0)).value_or(0));
        QStringList roles(s.markup->values.roleVoices.begin(), s.markup->values.roleVoices.end());
        // With a delay of 50, one pause symbol ";" of 200 and the roles A and B this gives
        // "50|;=200|A|B". Pauses and roles go in through one arg() call, so a "%" sequence in the
        // pauses is not taken for a placeholder.
        o[QStringLiteral("markup")] = QStringLiteral("%1|%2|%3").arg(s.markup->values.delaySymbolMs).arg(pauses.join(u' '), roles.join(u'|'));
    }
    // The number of jobs and the paths of the worker and of lame are not part of the key, so
    // changing them leaves finished files valid.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Hashes each part with its length in front, so that the borders between parts count. Without the
// lengths, "ab" and "c" would give the same digest as "a" and "bc". The length is hashed in the
// machine's own byte order.
QString digestOf(const QList<QByteArray> &parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &part : parts) {
        const qint64 size = part.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(part);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Remembers by file name the digest and size of each finished file. It is read once, when
// constructed, and has no lock of its own, so threads that share it must hold one around record().
class Manifest {
public:
    explicit Manifest(QString path) : m_path(std::move(path))
    {
        // A missing file, broken JSON or another version leaves m_files empty, which means that
        // every file is made anew.
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        if (root.value(QStringLiteral("version")).toInt() == kManifestVersion)
            m_files = root.value(QStringLiteral("files")).toObject();
    }

    // Whether the file is there as it was made for this digest.
    bool holds(const QString &folder, const QString &name, const QString &digest, const QStringList &extras) const
    {
        // A name without an entry yields an empty digest, which can't equal the 64 hex digits of a
        // real one.
        const QJsonObject entry = m_files.value(name).toObject();
        if (entry.value(QStringLiteral("digest")).toString() != digest)
            return false;
        const QFileInfo file(QDir(folder).filePath(name));
        // The default of -1 keeps an entry without a size from matching any file, even an empty
        // one.
        if (!file.isFile() || file.size() != entry.value(QStringLiteral("size")).toInteger(-1))
            return false;
        // The extras are checked for being there, not for their content.
        for (const QString &extra : extras)
            if (!QFileInfo(QDir(folder).filePath(extra)).isFile())
                return false;
        return true;
    }

    // The size is read back from the disk, so the file must already be committed under its final
    // name. The whole manifest is written after each file, so an export that breaks off keeps what
    // it had finished.
    bool record(const QString &folder, const QString &name, const QString &digest, QString *error)
    {
        QJsonObject entry;
        entry[QStringLiteral("digest")] = digest;
        entry[QStringLiteral("size")] = QFileInfo(QDir(folder).filePath(name)).size();
        m_files[name] = entry;
        QJsonObject root;
        root[QStringLiteral("version")] = kManifestVersion;
        root[QStringLiteral("files")] = m_files;
        return AtomicFile::writeAll(m_path, QJsonDocument(root).toJson(), error);
    }

private:
    QString m_path;
    QJsonObject m_files;
};

struct Sound {
    QList<qint64> starts; // of the lines, in samples at the engine's rate
    qint64 samples = 0;
};

// The lines spoken into out (opened, empty): through the workers straight into the file, or, to
// bring it to the loudness, into a private WAV first, which is measured and then written to out
// with its gain (through the encoder for MP3). False with error empty when cancelled.
bool speak(const QStringList &lines, const BookSettings &s, AtomicFile &out, const std::atomic<bool> &cancel,
           const std::function<void(qsizetype)> &progress, Sound *sound, std::atomic<double> *encoderLoss,
           std::atomic<bool> *learnt, std::atomic<double> *limiterHint, std::atomic<qint64> *loudnessNs, QString *error)
{
    ParallelJob job;
    // The marked-up script must keep one entry per input line: the loop below and the line starts
    // used later go by the same index.
    job.lines = s.markup ? encodedScript(exportScript(lines, *s.markup)) : lines;
    job.prefix = s.prefix;
    job.voiceIndex = s.voiceIndex;
    job.rate = s.rate;
    job.volume = s.volume;
    job.formatIndex = s.mp3 ? kEngineFormatIndex : s.formatIndex;
    job.worker = s.worker;
    job.lame = s.lame;
    job.jobs = s.jobs;
    job.encoderStallMs = s.encoderStallMs;
    // The workers count the characters of the lines they are given; the chapters' are the text's.
    qsizetype shown = 0, given = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        shown += lines[i].size();
        given += job.lines[i].size();
    }
    // Scales the workers' count back to characters of the text. With 100 characters in the text
    // and 150 given to the workers, 75 done is told as 75 * 100 / 150 = 50. The product is formed
    // in 64 bits before dividing, so little is lost to rounding.
    const std::function<void(qsizetype)> told = [&](qsizetype done) {
        if (progress)
            progress(given > 0 ? qsizetype(qint64(done) * shown / given) : done);
    };
    const std::function<void(qsizetype)> &progressOfText = s.markup ? told : progress;
    ParallelExport parallel;
    if (!s.loudnessLufs) {
        // Just one of the two targets is set: the WAV goes through the second argument, the MP3
        // through the third.
        if (!parallel.run(job, s.mp3 ? nullptr : &out, s.mp3 ? &out : nullptr, cancel, progressOfText, error))
            return false;
        sound->starts = s.mp3 ? parallel.mp3Starts : parallel.wavStarts;
        sound->samples = s.mp3 ? parallel.mp3Samples : parallel.wavSamples;
        return true;
    }

    // The sound as spoken, a new file beside the chapter's that is never given a name of its own:
    // a chapter's WAV (or a whole book's) is too big for the runtime folder, which is memory, and
    // one left by a killed export is removed as the next one starts (AtomicFile::removeStale).
    AtomicFile wav(out.targetPath() + QStringLiteral(".spoken.wav"));
    if (!wav.open()) {
        *error = QStringLiteral("无法建立临时文件 %1: %2").arg(wav.targetPath(), wav.errorString());
        return false;
    }
    // The private file is a WAV even when an MP3 is wanted, because the gain has to be found
    // before the encoder gets the sound.
    if (!parallel.run(job, &wav, nullptr, cancel, progressOfText, error))
        return false;
    const QString spoken = wav.temporaryPath();
    // These positions, taken from the WAV, also serve the MP3 for its chapter marks and subtitles.
    sound->starts = parallel.wavStarts;
    sound->samples = parallel.wavSamples;
    // Returns false without setting an error, which callers take as cancelled.
    if (cancel.load())
        return false;

    // The time of the loudness work alone: the measuring, and the encodings that only mend it.
    QElapsedTimer clock;
    clock.start();
    // Adds the time since the clock was last started, so the clock must be restarted before the
    // next stretch, or time is counted twice. The lanes add to the same total, which can therefore
    // exceed the time that really passed.
    const auto counted = [&] { *loudnessNs += clock.nsecsElapsed(); };
    const double ceiling = s.mp3 ? kMp3SampleCeilingDb : kWavSampleCeilingDb;
    double gain = 0;
    if (!s.mp3) {
        if (!limitedLoudnessGain(spoken, *s.loudnessLufs, ceiling, &gain, error, limiterHint))
            return false;
        counted();
        return copyWavWithGain(spoken, gain, ceiling, [&](const QByteArray &bytes) {
            if (out.write(bytes))
                return true;
            *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(out.targetPath(), out.errorString());
            return false;
        }, error);
    }
    // The encoder takes a little loudness away. A short chapter (whose encoding is quick) is decoded
    // and measured and, when it is off by more than a little, encoded again with that made good; so
    // is the first long one, which teaches the long chapters after it what the encoder takes (a few
    // seconds of sound tell too little for that).
    constexpr qint64 kShortSeconds = 120, kTeachingSeconds = 60;
    // Whole seconds, rounded down: at 22050 samples per second, 2,645,999 samples are 119 s and
    // still short, one sample more makes 120 s. The max() avoids a division by zero.
    const qint64 seconds = sound->samples / std::max(1, s.engineSampleRate);
    // The exchange happens just for long chapters, and the first lane to get there finds false and
    // becomes the teacher. Other long chapters don't wait for it: they use the loss known at that
    // moment.
    const bool teaching = seconds >= kShortSeconds && !learnt->exchange(true);
    const bool learning = teaching || seconds < kShortSeconds;
    double loss = encoderLoss->load();
    // Aims above the target by what the encoder is expected to take: for a target of -16 and a
    // loss of 0.3 it aims at -15.7.
    if (!limitedLoudnessGain(spoken, *s.loudnessLufs + loss, ceiling, &gain, error, limiterHint))
        return false;
    counted();
    constexpr double kTolerance = 0.2;
    // A chapter that does not learn is encoded once and not measured afterwards.
    const int tries = learning ? 3 : 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        clock.restart();
        Mp3EncoderOptions options;
        options.stallMs = s.encoderStallMs;
        options.shownPath = out.targetPath();
        // The encoder writes to the temporary file by its path, not through out. Each attempt
        // starts again from the spoken WAV, so encoding losses don't add up.
        std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::start(s.lame, QString(), out.temporaryPath(), error, options);
        if (!encoder)
            return false;
        const bool fed = copyWavWithGain(spoken, gain, ceiling, [&](const QByteArray &bytes) {
            return !cancel.load() && encoder->write(bytes.constData(), bytes.size());
        }, error);
        // The interrupted copy may have left an error text. It is cleared because false with an
        // empty error is how speak() reports cancelling.
        if (cancel.load()) {
            encoder->kill();
            error->clear();
            return false;
        }
        // Finished before the copy's result is looked at, so that an encoder that broke down tells
        // its own error first.
        if (!encoder->finish(error))
            return false;
        if (!fed && !error->isEmpty())
            return false;
        if (attempt > 0)
            counted(); // an encoding again
        if (!learning)
            break;
        clock.restart();
        double heard = 0;
        if (!measureDecodedLoudness(out.temporaryPath(), &heard, error))
            return false;
        counted();
        // Positive when the MP3 is too quiet. With a target of -16, a loss of 0.3 and -16.5 heard,
        // 0.5 is lacking: the loss becomes 0.8, and as 0.5 is over the tolerance, the next attempt
        // aims at -15.2.
        const double lacking = *s.loudnessLufs - heard;
        // Without a finite loudness, as with pure silence, there is nothing to correct. The
        // encoding is kept, and the shared loss must not take up such a value.
        if (!std::isfinite(lacking))
            break;
        loss += lacking;
        // Chapters under 60 s correct themselves but leave the shared value alone. Longer learning
        // ones replace it with their full loss, so the last to finish sets it for those that
        // follow.
        if (teaching || seconds >= kTeachingSeconds)
            *encoderLoss = loss;
        if (std::abs(lacking) <= kTolerance)
            break; // close enough to keep
        // Encoded again for the target moved by what the encoder took: through the limiter, more
        // gain is not one for one.
        clock.restart();
        if (!limitedLoudnessGain(spoken, *s.loudnessLufs + loss, ceiling, &gain, error, limiterHint))
            return false;
        counted();
    }
    // Played from its first sample, as the workers' MP3 is.
    if (!addMp3InfoFrame(out, sound->samples, Mp3PieceEncoder::kEncoderDelaySamples)) {
        *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(out.targetPath(), out.errorString());
        return false;
    }
    return true;
}

// A chapter without text becomes one empty line. So each chapter has a first line, which the
// chapter marks need, and a job has at least one line.
QStringList linesOf(const QString &text)
{
    QStringList lines = exportLines(text);
    if (lines.isEmpty())
        lines = {QString()};
    return lines;
}

qint64 toMs(qint64 samples, int rate)
{
    // Multiplied before dividing to keep the fraction: 33075 samples at 22050 per second give 1500
    // ms, where dividing first would give 1000.
    return samples * 1000 / std::max(1, rate);
}

QString stemOf(const QString &path)
{
    // A dot counts only after the last slash: "a/book.mp3" gives "a/book", while "a.b/book" stays
    // whole. Without a dot or slash both searches return -1 and the path is returned as it is.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.left(dot) : path;
}

QStringList subtitleNames(const QString &name, bool wanted)
{
    if (!wanted)
        return {};
    const QString stem = stemOf(name);
    return {stem + QStringLiteral(".lrc"), stem + QStringLiteral(".srt")};
}

// Progress over the chapters being made, with the time left from the speed so far.
class ProgressTeller {
public:
    // The report function is kept by reference, so it must live as long as the teller. It may be
    // empty; tell() then does nothing.
    ProgressTeller(const std::function<void(const BookProgress &)> &report, int chapters, qsizetype total)
        : m_report(report)
    {
        m_progress.chapters = chapters;
        m_progress.charsTotal = total;
        m_clock.start();
    }
    void chapter(int k, const QString &title)
    {
        m_progress.chapter = k;
        m_progress.title = title;
        tell();
    }
    void done(qsizetype chars, int chapterPercent)
    {
        // Takes the total so far, not an increase.
        m_progress.charsDone = chars;
        m_progress.chapterPercent = std::clamp(chapterPercent, 0, 100);
        tell();
    }

private:
    void tell()
    {
        if (!m_report)
            return;
        const double elapsed = double(m_clock.elapsed()) / 1000.0;
        // With 1000 of 4000 characters done in 10 s, 10 * 3000 / 1000 = 30 s are left. Until
        // something is done and half a second has passed the speed says nothing, and -1 stands for
        // unknown.
        m_progress.secondsLeft = m_progress.charsDone > 0 && elapsed > 0.5
            ? elapsed * double(m_progress.charsTotal - m_progress.charsDone) / double(m_progress.charsDone)
            : -1;
        m_report(m_progress);
    }

    const std::function<void(const BookProgress &)> &m_report;
    BookProgress m_progress;
    QElapsedTimer m_clock;
};

} // namespace

// A whole-book file gets a manifest named after itself, so several books can lie in one folder:
// "/b/x.mp3" has "/b/.x.mp3.velmora-book.json". Separate chapters share one manifest in their
// folder.
QString bookManifestPath(const QString &out, bool oneFile)
{
    if (!oneFile)
        return QDir(out).filePath(QStringLiteral(".velmora-book.json"));
    const QFileInfo file(out);
    return file.absoluteDir().filePath(QStringLiteral(".") + file.fileName() + QStringLiteral(".velmora-book.json"));
}

// Goes by the ending of the path alone, in either case of letters, and does not look at the disk.
bool BookExport::isOneFile(const QString &out)
{
    return out.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive) || out.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive);
}

QStringList BookExport::chapterFileNames(const BookPlan &plan, bool mp3)
{
    const QList<qsizetype> enabled = plan.enabledIndexes();
    // Numbers have at least three digits, and more when the count needs them: 1200 chapters give
    // four. They count the enabled chapters from 1, so switching one off renames those after it.
    // run() relies on the names being in the order of enabledIndexes().
    const int width = std::max(3, int(QString::number(enabled.size()).size()));
    const QString suffix = mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
    QStringList names;
    for (qsizetype k = 0; k < enabled.size(); ++k)
        names.append(chapterFileName(int(k + 1), width, plan.chapters[enabled[k]].title, suffix));
    return uniqueFileNames(names);
}

BookResult BookExport::run(const BookPlan &plan, const BookSettings &settings, const QString &out,
                           const std::atomic<bool> &cancel, const std::function<void(const BookProgress &)> &progress)
{
    BookResult result;
    const auto failed = [&](const QString &error) {
        result.outcome = BookResult::Failed;
        result.error = error;
        return result;
    };
    const bool oneFile = isOneFile(out);
    BookSettings s = settings;
    // For a single file the ending decides the format, whatever the settings say.
    if (oneFile)
        s.mp3 = out.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive);
    const QString folder = oneFile ? QFileInfo(out).absolutePath() : QFileInfo(out).absoluteFilePath();
    if (!oneFile && !QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return failed(QStringLiteral("无法建立文件夹 %1").arg(folder));
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        return failed(QStringLiteral("文件夹 %1 不能写入").arg(folder));
    if (s.mp3 && s.lame.isEmpty())
        return failed(QStringLiteral("找不到MP3编码器 lame（请安装 lame 软件包）"));
    if (s.worker.isEmpty())
        return failed(QStringLiteral("找不到导出进程 velmora-say"));
    const QList<qsizetype> enabled = plan.enabledIndexes();
    if (enabled.isEmpty())
        return failed(QStringLiteral("没有选中要导出的章节"));
    // New files of an export that was killed: nobody finishes them any more.
    AtomicFile::removeStale(folder);

    // The names after these fallbacks go into the settings key, so renaming the plan or changing
    // the voice's name can make files outdated.
    const QString album = s.album.isEmpty() ? plan.name : s.album;
    const QString artist = s.artist.isEmpty() ? s.voiceName : s.artist;
    QByteArray cover;
    // A cover that can't be read is left out and does not stop the export. For WAV it stays empty,
    // so a changed cover doesn't make WAV files again.
    if (s.mp3 && !plan.cover.isEmpty()) {
        QFile file(plan.cover);
        if (file.open(QIODevice::ReadOnly))
            cover = file.readAll();
    }
    const QByteArray key = settingsKey(s, album, artist);
    const QByteArray coverDigest = QCryptographicHash::hash(cover, QCryptographicHash::Sha256);
    Manifest manifest(bookManifestPath(oneFile ? out : folder, oneFile));
    // What the encoder takes off the loudness, learnt from each chapter for the next.
    std::atomic<double> encoderLoss{s.mp3 ? kLameLoudnessLossDb : 0.0};
    std::atomic<bool> learnt{false};
    std::atomic<double> limiterHint{0.0};
    std::atomic<qint64> loudnessNs{0};

    Mp3TagInfo tags;
    tags.album = album;
    tags.artist = artist;
    tags.genre = s.genre;
    tags.year = s.year;
    tags.cover = cover;
    tags.coverMime = plan.coverMime;

    if (oneFile) {
        const QString name = QFileInfo(out).fileName();
        QStringList lines;
        QList<qsizetype> firstLines;
        QList<QByteArray> parts{key, coverDigest};
        for (const qsizetype i : enabled) {
            // The index, in the joined list, of the chapter's first line. As linesOf() returns at
            // least one line, these indexes strictly increase.
            firstLines.append(lines.size());
            lines += linesOf(plan.chapters[i].text);
            parts << plan.chapters[i].title.toUtf8() << plan.chapters[i].text.toUtf8();
        }
        const QString digest = digestOf(parts);
        result.files = {out};
        if (manifest.holds(folder, name, digest, subtitleNames(name, s.subtitles))) {
            result.skipped = 1;
            return result;
        }
        qsizetype total = 0;
        for (const QString &line : lines)
            total += line.size();
        ProgressTeller teller(progress, int(enabled.size()), total);
        teller.chapter(1, plan.chapters[enabled[0]].title);
        // Until commit() the sound is in the temporary file, which is why the tags are written to
        // temporaryPath().
        AtomicFile file(out);
        if (!file.open())
            return failed(QStringLiteral("无法建立声音文件 %1: %2").arg(out, file.errorString()));
        Sound sound;
        QString error;
        // The chapter being spoken: the last whose first line is already done.
        qsizetype lineChars = 0, lineAt = 0, chapterStart = 0;
        int chapterAt = 1;
        const bool ok = speak(lines, s, file, cancel, [&](qsizetype done) {
            // Counts the lines that are completely done. The counters only move forward, so a
            // report costs just the lines passed since the last one.
            while (lineAt < lines.size() && lineChars + lines[lineAt].size() <= done)
                lineChars += lines[lineAt++].size();
            // With chapter one in lines of 10 and 20 characters and chapter two in one of 30,
            // firstLines is 0 and 2. At 30 done, lineAt is 2 and chapter two begins; at 45 done it
            // stands at (45 - 30) * 100 / 30 = 50 percent.
            while (chapterAt < enabled.size() && firstLines[chapterAt] <= lineAt) {
                chapterStart += plan.chapters[enabled[chapterAt - 1]].chars();
                ++chapterAt;
                teller.chapter(chapterAt, plan.chapters[enabled[chapterAt - 1]].title);
            }
            const qsizetype length = std::max<qsizetype>(1, plan.chapters[enabled[chapterAt - 1]].chars());
            teller.done(done, int((done - chapterStart) * 100 / length));
        }, &sound, &encoderLoss, &learnt, &limiterHint, &loudnessNs, &error);
        // Asked before ok, because a cancelled speak() also returns false but has no error to
        // show.
        if (cancel.load()) {
            result.outcome = BookResult::Cancelled;
            return result;
        }
        if (!ok)
            return failed(QStringLiteral("%1 写入失败: %2").arg(out, error));
        if (s.mp3) {
            tags.title = album;
            for (qsizetype k = 0; k < enabled.size(); ++k) {
                // The first chapter begins at 0 even if its first line starts later, and each
                // chapter ends where the next begins, so the marks leave no gaps. A line without a
                // known start falls back to the end of the sound.
                const qint64 start = k == 0 ? 0 : sound.starts.value(firstLines[k], sound.samples);
                const qint64 end = k + 1 < enabled.size() ? sound.starts.value(firstLines[k + 1], sound.samples) : sound.samples;
                tags.chapters.append(Mp3ChapterMark{plan.chapters[enabled[k]].title, toMs(start, s.engineSampleRate),
                                                    toMs(end, s.engineSampleRate)});
            }
            if (!writeMp3Tags(file.temporaryPath(), tags, &error))
                return failed(error);
        }
        if (!file.commit())
            return failed(QStringLiteral("写入声音文件 %1 失败: %2").arg(out, file.errorString()));
        if (s.subtitles) {
            QStringList shown = lines;
            if (!writeSubtitles(stemOf(out), subtitleLines(shown, sound.starts, sound.samples, s.engineSampleRate), &error))
                return failed(error);
        }
        // Recorded after the subtitles, so a file whose subtitles failed is not taken as finished
        // next time.
        if (!manifest.record(folder, name, digest, &error))
            return failed(QStringLiteral("无法写入 %1: %2").arg(bookManifestPath(out, true), error));
        result.made = 1;
        result.loudnessSeconds = double(loudnessNs.load()) / 1e9;
        return result;
    }

    // A file per chapter, several at once: each chapter's speech goes to workers of its own, and
    // while one chapter is encoded the others are spoken, so that every processor stays busy.
    const QStringList names = chapterFileNames(plan, s.mp3);
    const int count = int(enabled.size());
    QList<QString> digests;
    QList<int> todo;
    qsizetype total = 0;
    for (int k = 0; k < count; ++k) {
        const BookChapter &chapter = plan.chapters[enabled[k]];
        // Number and count go in because the tags hold them. Adding one chapter to ten changes the
        // count from 10 to 11, so all chapter files are made again.
        const QString digest = digestOf({key, coverDigest, chapter.title.toUtf8(), chapter.text.toUtf8(),
                                         QByteArray::number(k + 1), QByteArray::number(count)});
        digests.append(digest);
        if (manifest.holds(folder, names[k], digest, subtitleNames(names[k], s.subtitles))) {
            ++result.skipped;
        } else {
            todo.append(k);
            total += chapter.chars();
        }
        result.files.append(QDir(folder).filePath(names[k]));
    }
    // Nothing to make: the result lists all files as skipped, and no thread starts.
    if (todo.isEmpty())
        return result;

    // One lane per chapter to make, but no more than there are jobs; the jobs are then shared out.
    // With 8 jobs, 3 chapters get 3 lanes of 2 jobs, and 20 chapters get 8 lanes of 1.
    const int lanes = std::clamp(int(todo.size()), 1, std::max(1, s.jobs));
    BookSettings laneSettings = s;
    laneSettings.jobs = std::max(1, s.jobs / lanes);
    std::atomic<bool> stop{false};
    std::atomic<int> next{0}, made{0};
    // Sized once here, since atomics can't be moved and the vector could not grow.
    std::vector<std::atomic<qsizetype>> chars(size_t(todo.size()));
    std::vector<std::atomic<int>> state(size_t(todo.size())); // 0 waiting, 1 in work, 2 done
    std::mutex mutex; // the manifest and the first error
    QString firstError;
    // Starts above every chapter index, so the first failure is always taken.
    int firstErrorChapter = count;
    const auto lane = [&] {
        for (;;) {
            const int t = next.fetch_add(1);
            if (t >= todo.size() || stop.load())
                return;
            const int k = todo[t];
            state[size_t(t)] = 1;
            const BookChapter &chapter = plan.chapters[enabled[k]];
            const QString path = QDir(folder).filePath(names[k]);
            const auto fail = [&](const QString &error) {
                std::lock_guard lock(mutex);
                // The earliest chapter's failure is the one to tell: the later ones may only have
                // been stopped by it.
                if (k < firstErrorChapter) {
                    firstErrorChapter = k;
                    firstError = error;
                }
                stop = true;
            };
            AtomicFile file(path);
            if (!file.open()) {
                fail(QStringLiteral("无法建立声音文件 %1: %2").arg(path, file.errorString()));
                return;
            }
            const QStringList lines = linesOf(chapter.text);
            Sound sound;
            QString error;
            // Given stop, not the user's cancel, so that a failure in one lane also ends the
            // speaking in the others.
            const bool ok = speak(lines, laneSettings, file, stop, [&](qsizetype done) { chars[size_t(t)] = done; },
                                  &sound, &encoderLoss, &learnt, &limiterHint, &loudnessNs, &error);
            // Asked before ok: a lane that was stopped has no failure of its own to tell, and it
            // leaves without committing its file.
            if (stop.load())
                return;
            if (!ok) {
                fail(QStringLiteral("%1 写入失败: %2").arg(names[k], error));
                return;
            }
            if (s.mp3) {
                Mp3TagInfo chapterTags = tags;
                chapterTags.title = chapter.title;
                chapterTags.track = k + 1;
                chapterTags.trackCount = count;
                if (!writeMp3Tags(file.temporaryPath(), chapterTags, &error)) {
                    fail(error);
                    return;
                }
            }
            if (stop.load())
                return;
            if (!file.commit()) {
                fail(QStringLiteral("%1 写入失败: %2").arg(names[k], file.errorString()));
                return;
            }
            if (s.subtitles
                && !writeSubtitles(stemOf(path), subtitleLines(lines, sound.starts, sound.samples, s.engineSampleRate), &error)) {
                fail(QStringLiteral("%1 的字幕写入失败: %2").arg(names[k], error));
                return;
            }
            {
                // The lock is held while the manifest is written. fail() takes the same mutex,
                // which can't be locked twice by one thread, so its steps are repeated here
                // instead of calling it.
                std::lock_guard lock(mutex);
                if (!manifest.record(folder, names[k], digests[k], &error)) {
                    if (k < firstErrorChapter) {
                        firstErrorChapter = k;
                        firstError = QStringLiteral("无法写入 %1: %2").arg(bookManifestPath(folder, false), error);
                    }
                    stop = true;
                    return;
                }
            }
            // Set to the full length before the state becomes 2, so that a finished chapter counts
            // whole.
            chars[size_t(t)] = chapter.chars();
            state[size_t(t)] = 2;
            ++made;
        }
    };
    // Set before any thread starts; counting up inside the threads could let the watching loop see
    // 0 and leave too early.
    std::atomic<int> running{lanes};
    std::vector<std::thread> threads;
    for (int i = 0; i < lanes; ++i)
        threads.emplace_back([&] {
            lane();
            --running;
        });

    // This thread watches: the user's cancel stops the lanes, and the progress is told from here.
    ProgressTeller teller(progress, count, total);
    int shownChapter = -1, shownWorking = -1;
    for (;;) {
        // The lanes look at stop alone, so the user's cancel has to be passed on here.
        if (cancel.load())
            stop = true;
        qsizetype done = 0;
        int working = -1, finished = 0;
        for (int t = 0; t < todo.size(); ++t) {
            done += chars[size_t(t)].load();
            const int st = state[size_t(t)].load();
            finished += st == 2;
            if (st == 1 && working < 0)
                working = t;
        }
        // Chapter k of N: the finished ones, skipped or made, and the first in work.
        const int k = std::min(count, result.skipped + finished + 1);
        // Told again only when the chapter number or the first lane in work changes. Between two
        // chapters, when none is in work, the title shown last stays.
        if (k != shownChapter || (working >= 0 && working != shownWorking)) {
            shownChapter = k;
            if (working >= 0)
                shownWorking = working;
            teller.chapter(k, plan.chapters[enabled[todo[std::max(0, shownWorking)]]].title);
        }
        const int shown = std::max(0, shownWorking);
        const qsizetype length = std::max<qsizetype>(1, plan.chapters[enabled[todo[shown]]].chars());
        teller.done(done, int(chars[size_t(shown)].load() * 100 / length));
        if (running.load() == 0)
            break;
        // The pause limits the reports to about twenty a second and is also roughly the longest
        // time before a cancel is noticed here.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The threads refer to local variables, so they must end before run() returns. After joining,
    // firstError can also be read without the lock.
    for (std::thread &thread : threads)
        thread.join();
    result.made = made.load();
    result.loudnessSeconds = double(loudnessNs.load()) / 1e9;
    // Cancelling takes precedence over an error that came up meanwhile; the number of files
    // already made is still reported.
    if (cancel.load()) {
        result.outcome = BookResult::Cancelled;
        return result;
    }
    if (!firstError.isEmpty())
        return failed(firstError);
    return result;
}

} // namespace velmora
