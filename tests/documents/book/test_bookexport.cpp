// A book exported as a user's job runner or the program does it: real workers (the built
// velmora-say), real lame, real files. The tags and chapter marks are read back with TagLib and
// with ffprobe as an independent reader; the loudness of the decoded files is measured; a book
// killed in the middle or stopped by a full disk keeps its finished chapters and goes on from them.
#include "audio/AudioDecoder.h"
#include "audio/book/Loudness.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "documents/book/BookExport.h"
#include "documents/book/BookPlan.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Writes the bytes as they are; it serves for texts, the cover and a shell script alike.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString say() { return buildDir() + QStringLiteral("/velmora-say"); }

// Loudness stays at its default unless a test resets it. The year is fixed so that the tag can be
// compared with a known number.
BookSettings settings(bool mp3 = true)
{
    BookSettings s;
    s.mp3 = mp3;
    s.voiceName = QStringLiteral("测试声音");
    s.jobs = 2;
    s.worker = say();
    s.lame = findLame();
    s.year = 2026;
    return s;
}

// Two chapters of clearly different text: a calm one, and one of short loud exclamations.
const char16_t kBook[] = u"第一章 平静\n"
                         u"湖面上没有一点风，远处的山慢慢地暗了下来。老人坐在船头，轻轻地说着过去的事情。\n"
                         u"第二章 呼喊\n"
                         u"快跑！着火了！大家快出来！快！\n";

// ffprobe's view of a file as JSON.
QJsonObject probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_chapters"), QStringLiteral("-of"), QStringLiteral("json"), path});
    // A program that cannot be started, runs longer than 30 seconds or reports an error gives an
    // empty object, and the values missing from it fail the caller's checks.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Divides the data by the bytes one sample takes over all channels: 16 bits and one channel make 2
// bytes, so 44100 bytes are 22050 samples. Returns -1 if the layout cannot be read.
qint64 wavSamples(const QString &path)
{
    WavLayout layout;
    QString error;
    return readWavLayout(path, &layout, &error) ? layout.dataBytes / (layout.bitsPerSample / 8 * layout.channels) : -1;
}

// Reads the contents as well as the names, so that files from before and after a second run can be
// compared byte for byte.
QMap<QString, QByteArray> soundFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files))
        files[name] = fileBytes(QDir(folder).filePath(name));
    return files;
}

// Gives each test its own folder and checks the outside tools first. A failed assertion in SetUp()
// keeps the test body from running, so a missing tool is named instead of showing up as a broken
// export.
class BookExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(findLame().isEmpty()) << "lame is needed";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty()) << "ffprobe is needed";
    }

    // Writes the text and plans it in one step. Fatal assertions need a void function, so a failed
    // plan is reported here and an empty one returned, on which the test's own checks then fail.
    BookPlan plan(const QString &text, const QString &name = QStringLiteral("书.txt"))
    {
        write(dir.filePath(name), text.toUtf8());
        QString error;
        std::optional<BookPlan> p = planBook(dir.filePath(name), &error);
        EXPECT_TRUE(p) << error.toStdString();
        return p.value_or(BookPlan{});
    }

    // A runtime folder of the test's own: the workers' pieces, and what a killed export leaves of
    // them, stay out of the other tests' way.
    ProgramFolder program;
    QTemporaryDir dir;
    // Stays false throughout: these tests stop a book by a signal or a full disk, not by this
    // flag.
    std::atomic<bool> cancel{false};
};

} // namespace

TEST_F(BookExportTest, ChapterFilesAreTaggedAndEquallyLoud)
{
    BookPlan book = plan(u(kBook));
    // A cover beside the document goes into every file.
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // The sixteen bytes are just the start of a PNG. That is enough, since the picture is compared
    // and not drawn; their length is given explicitly because they contain zeros. The cover is
    // entered by hand, as the plan was made before the file existed.
    book.cover = dir.filePath(QStringLiteral("cover.png"));
    book.coverMime = QStringLiteral("image/png");
    write(book.cover, png);
    const QString out = dir.filePath(QStringLiteral("书"));
    BookSettings s = settings();
    s.subtitles = true;
    QList<BookProgress> seen;
    const BookResult r = BookExport().run(book, s, out, cancel, [&](const BookProgress &p) { seen.append(p); });
    ASSERT_EQ(r.outcome, BookResult::Done) << r.error.toStdString();
    EXPECT_EQ(r.made, 2);
    const QStringList names{u(u"001 第一章 平静.mp3"), u(u"002 第二章 呼喊.mp3")};
    ASSERT_EQ(QDir(out).entryList({QStringLiteral("*.mp3")}, QDir::Files), names);
    for (const QString &sub : {u(u"001 第一章 平静.lrc"), u(u"002 第二章 呼喊.srt")})
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(sub))) << sub.toStdString();
    ASSERT_FALSE(seen.isEmpty());
    // The last report has to stand at the end: chapter 2 of 2 with as many characters done as
    // there are in total. Otherwise a progress bar would stop short of full.
    EXPECT_EQ(seen.back().chapter, 2);
    EXPECT_EQ(seen.back().chapters, 2);
    EXPECT_EQ(seen.back().charsDone, seen.back().charsTotal);

    for (int k = 0; k < 2; ++k) {
        const QString path = QDir(out).filePath(names[k]);
        SCOPED_TRACE(names[k].toStdString());
        // TagLib's reading.
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        ASSERT_TRUE(file.isValid());
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->header()->majorVersion(), 4u);
        // to8Bit(true) asks TagLib for UTF-8, which fromStdString() expects. The album checked
        // next is the document's name without its ending.
        EXPECT_EQ(QString::fromStdString(tag->title().to8Bit(true)), book.chapters[k].title);
        EXPECT_EQ(QString::fromStdString(tag->album().to8Bit(true)), u(u"书"));
        EXPECT_EQ(QString::fromStdString(tag->artist().to8Bit(true)), u(u"测试声音"));
        EXPECT_EQ(QString::fromStdString(tag->genre().to8Bit(true)), u(u"有声书"));
        EXPECT_EQ(tag->year(), 2026u);
        const auto pictures = tag->frameListMap()["APIC"];
        // Asserted before front() is used, and it also shows that the cover is not entered twice.
        ASSERT_EQ(pictures.size(), 1u);
        const auto *picture = static_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
        EXPECT_EQ(QByteArray(picture->picture().data(), int(picture->picture().size())), png);
        EXPECT_FALSE(file.hasID3v1Tag());

        // ffprobe's, and its length, which it takes from the information frame's frame count.
        const QJsonObject format = probe(path).value(QStringLiteral("format")).toObject();
        const QJsonObject tags = format.value(QStringLiteral("tags")).toObject();
        EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), book.chapters[k].title);
        EXPECT_EQ(tags.value(QStringLiteral("track")).toString(), QStringLiteral("%1/2").arg(k + 1));
        EXPECT_EQ(tags.value(QStringLiteral("genre")).toString(), u(u"有声书"));
        const QByteArray bytes = fileBytes(path);
        const qsizetype audio = qsizetype(file.firstFrameOffset());
        // The information frame is looked for at the start of the bytes handed over, so the ID3
        // tag in front has to be cut off first.
        const std::optional<Mp3InfoTag> info = readMp3InfoTag(bytes.mid(audio));
        ASSERT_TRUE(info) << "the information frame is the first frame after the tag";
        // The length noted in the frame covers the sound alone: a file of 50000 bytes whose first
        // frame is at 1000 must say 49000.
        EXPECT_EQ(info->bytes, bytes.size() - audio);
        const double seconds = format.value(QStringLiteral("duration")).toString().toDouble();
        // A frame holds 576 samples at this rate, so 100 frames last 57600 / 22050 = 2.612
        // seconds.
        EXPECT_NEAR(seconds, double(info->frames * 576) / 22050.0, 0.001);

        // One loudness for both, whatever their text, and no peak above the ceiling.
        double lufs = 0;
        QString error;
        ASSERT_TRUE(measureDecodedLoudness(path, &lufs, &error)) << error.toStdString();
        EXPECT_NEAR(lufs, kDefaultLoudnessLufs, 0.5);
        QProcess ffmpeg;
        // A second measurement that does not use the program's own meter. The filter prints its
        // result to the error stream, and the null output throws the sound away.
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
                                                QStringLiteral("-af"), QStringLiteral("ebur128=peak=true"), QStringLiteral("-f"),
                                                QStringLiteral("null"), QStringLiteral("-")});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        const QString said = QString::fromUtf8(ffmpeg.readAllStandardError());
        // The last match is taken because the filter can print readings while it runs and the
        // summary comes at the end. The 5 skips "Peak:", and the first word after it is the
        // number.
        const qsizetype at = said.lastIndexOf(QStringLiteral("Peak:"));
        ASSERT_GE(at, 0);
        const double peak = said.mid(at + 5).trimmed().section(u' ', 0, 0).toDouble();
        // The printed value has one decimal, so it can be off by half a tenth; the margin is that
        // rounding.
        EXPECT_LE(peak, kMaxTruePeakDb + 0.05) << "true peak " << peak;
        const qsizetype i = said.lastIndexOf(QStringLiteral("I:"));
        EXPECT_NEAR(said.mid(i + 2).trimmed().section(u' ', 0, 0).toDouble(), kDefaultLoudnessLufs, 0.5);
    }

    // The loudness as spoken differs between the two: the setting that turns it off shows it.
    BookSettings off = settings();
    off.loudnessLufs.reset();
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_EQ(BookExport().run(book, off, plain, cancel).outcome, BookResult::Done);
    double a = 0, b = 0;
    QString error;
    ASSERT_TRUE(measureDecodedLoudness(QDir(plain).filePath(names[0]), &a, &error));
    ASSERT_TRUE(measureDecodedLoudness(QDir(plain).filePath(names[1]), &b, &error));
    // Adds up how far both files are from the target. If one is 0.8 above and the other 0.5 below,
    // the sum is 1.3 and passes. Without this check, the equal loudness above could simply be the
    // way the two texts are spoken.
    EXPECT_GT(std::abs(a - kDefaultLoudnessLufs) + std::abs(b - kDefaultLoudnessLufs), 1.0) << a << " " << b;
}

TEST_F(BookExportTest, OneFileHasChapterMarksWhereTheChaptersStart)
{
    const QString text = u(u"第一章 出发\n我们早上六点出发，天还没有亮。\n第二章 路上\n路上下起了雨，大家都湿透了。车开得很慢。\n"
                           u"第三章 到达\n终于到了。\n");
    const BookPlan book = plan(text);
    ASSERT_EQ(book.chapters.size(), 3);
    // Where each chapter starts: the sound of the chapters before it, spoken alone (without
    // loudness, as WAV, the length exact).
    BookSettings wav = settings(false);
    // The chosen format has to give 22050 samples a second, since the lengths are divided by that
    // rate below.
    wav.formatIndex = 18;
    wav.loudnessLufs.reset();
    const QString chapters = dir.filePath(QStringLiteral("chapters"));
    const BookResult separate = BookExport().run(book, wav, chapters, cancel);
    ASSERT_EQ(separate.outcome, BookResult::Done) << separate.error.toStdString();
    // Running sums of the lengths: chapters of 66150 and 44100 samples give starts at 0, 3 and 5
    // seconds. The last chapter's length is not needed for a start.
    QList<double> starts{0};
    for (int k = 0; k < 2; ++k)
        starts.append(starts.back() + double(wavSamples(separate.files[k])) / 22050.0);

    // The path names an MP3 file and not a folder, and that is what asks for the whole book in one
    // file.
    const QString out = dir.filePath(QStringLiteral("全书.mp3"));
    const BookResult r = BookExport().run(book, settings(), out, cancel);
    ASSERT_EQ(r.outcome, BookResult::Done) << r.error.toStdString();

    TagLib::MPEG::File file(QFile::encodeName(out).constData());
    ASSERT_TRUE(file.isValid() && file.ID3v2Tag());
    // The CTOC frame is the table of contents, and each chapter has its own CHAP frame. One
    // ordered top-level table must list the three.
    const auto tocs = file.ID3v2Tag()->frameListMap()["CTOC"];
    ASSERT_EQ(tocs.size(), 1u);
    const auto *toc = static_cast<TagLib::ID3v2::TableOfContentsFrame *>(tocs.front());
    EXPECT_TRUE(toc->isTopLevel());
    EXPECT_TRUE(toc->isOrdered());
    EXPECT_EQ(toc->entryCount(), 3u);
    EXPECT_EQ(file.ID3v2Tag()->frameListMap()["CHAP"].size(), 3u);

    const QJsonArray marks = probe(out).value(QStringLiteral("chapters")).toArray();
    ASSERT_EQ(marks.size(), 3);
    // One frame is about 26 milliseconds, and the marks may be off by no more than that. The
    // starts were taken from sound without loudness levelling, so the comparison also needs
    // levelling to leave the length alone.
    const double frame = 576.0 / 22050.0;
    for (int k = 0; k < 3; ++k) {
        const QJsonObject mark = marks[k].toObject();
        EXPECT_EQ(mark.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString(), book.chapters[k].title);
        EXPECT_NEAR(mark.value(QStringLiteral("start_time")).toString().toDouble(), starts[k], frame) << "chapter " << k + 1;
        if (k > 0) {
            // Compared as text, so a chapter starts exactly where the one before it ends, with no
            // gap and no overlap.
            EXPECT_EQ(mark.value(QStringLiteral("start_time")).toString(),
                      marks[k - 1].toObject().value(QStringLiteral("end_time")).toString());
        }
    }
    // The last ends with the sound as played (the information frame's trim taken off).
    TagLib::MPEG::File again(QFile::encodeName(out).constData());
    const std::optional<Mp3InfoTag> info = readMp3InfoTag(fileBytes(out).mid(qsizetype(again.firstFrameOffset())));
    ASSERT_TRUE(info);
    // The encoder adds silence at both ends, which a player takes off again. With 100 frames, a
    // delay of 576 and a padding of 324, 56700 samples remain, or 2.571 seconds.
    const qint64 playedSamples = info->frames * 576 - info->delay - info->padding;
    EXPECT_NEAR(marks[2].toObject().value(QStringLiteral("end_time")).toString().toDouble(), playedSamples / 22050.0, frame);
    // The program's own decoder still finds the information frame behind the tag and plays
    // exactly the sound, sample for sample, however many the tag's frames are.
    const std::unique_ptr<AudioDecoder> decoder = openAudioFile(out);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->frames(), playedSamples);

    // Again: nothing to do.
    const QByteArray before = fileBytes(out);
    const BookResult rerun = BookExport().run(book, settings(), out, cancel);
    // A book in one file counts as one piece of work, so one is skipped and not three.
    EXPECT_EQ(rerun.skipped, 1);
    EXPECT_EQ(rerun.made, 0);
    EXPECT_EQ(fileBytes(out), before);
}

TEST_F(BookExportTest, AKilledBookGoesOnFromItsFinishedChapters)
{
    QString text;
    // Eight chapters with a long paragraph three times over, so that two can be finished while
    // others are still waiting when the kill comes.
    for (int k = 1; k <= 8; ++k)
        text += QStringLiteral("第%1章 第%1段路\n").arg(k)
            + u(u"我们沿着河边一直往前走，天色渐渐暗了下来，远处的村子里亮起了灯。走了很久，大家都累了，就在一棵大树下坐下来休息。").repeated(3)
            + u'\n';
    write(dir.filePath(QStringLiteral("长.txt")), text.toUtf8());
    const QString out = dir.filePath(QStringLiteral("长"));
    // Both runs get these same arguments; different settings could be a reason to make chapters
    // anew.
    const QStringList args{QStringLiteral("--book"), dir.filePath(QStringLiteral("长.txt")), QStringLiteral("--out"), out,
                           QStringLiteral("--jobs"), QStringLiteral("2")};
    QProcess run;
    run.start(say(), args);
    ASSERT_TRUE(run.waitForStarted());
    // Killed once two chapters are recorded as done.
    const QString manifest = bookManifestPath(out, false);
    // The manifest is read again and again while the other process writes it. If it is missing or
    // not yet readable as JSON, it counts as no files. The wait also ends when the process does,
    // so a book that finishes too early fails at the exit check and not after two minutes.
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject files = QJsonDocument::fromJson(fileBytes(manifest)).object().value(QStringLiteral("files")).toObject();
        return files.size() >= 2 || run.state() == QProcess::NotRunning;
    }, 120000));
    ::kill(pid_t(run.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the run had no chance to tidy up, and Qt reports such an end as
    // a crash.
    run.waitForFinished();
    ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << "the book was done before the kill; make it longer";

    // Every file under a final name is complete: its information frame's length is its own.
    const QMap<QString, QByteArray> finished = soundFiles(out);
    ASSERT_GE(finished.size(), 2);
    // With all eight finished there would be nothing left for the second run to prove.
    ASSERT_LT(finished.size(), 8);
    for (auto it = finished.begin(); it != finished.end(); ++it) {
        TagLib::MPEG::File file(QFile::encodeName(QDir(out).filePath(it.key())).constData());
        ASSERT_TRUE(file.isValid()) << it.key().toStdString();
        const std::optional<Mp3InfoTag> info = readMp3InfoTag(it.value().mid(qsizetype(file.firstFrameOffset())));
        ASSERT_TRUE(info) << it.key().toStdString();
        // A file cut short would be smaller than the length its information frame gives, so
        // equality shows that it was written to its end.
        EXPECT_EQ(info->bytes, it.value().size() - qsizetype(file.firstFrameOffset())) << it.key().toStdString();
    }

    QProcess again;
    again.start(say(), args);
    ASSERT_TRUE(again.waitForFinished(300000));
    ASSERT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
    const QString said = QString::fromUtf8(again.readAllStandardOutput());
    // Takes the number after " made, ": output starting "6 made, 2 " gives 2, and the next check
    // then wants it to start with 8 - 2 = 6.
    const int skipped = said.section(QStringLiteral(" made, "), 1).section(u' ', 0, 0).toInt();
    EXPECT_GE(skipped, 2) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QString::number(8 - skipped) + QStringLiteral(" made"))) << said.toStdString();
    const QMap<QString, QByteArray> all = soundFiles(out);
    EXPECT_EQ(all.size(), 8);
    int untouched = 0;
    for (auto it = finished.begin(); it != finished.end(); ++it)
        untouched += all.value(it.key()) == it.value();
    // More files may be the same than were skipped: a chapter could have got its final name just
    // before the kill without being recorded, and then been made again with the same bytes.
    EXPECT_GE(untouched, skipped) << "the skipped chapters are byte for byte as they were";
    // Nothing of the killed run is left beside them.
    const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files, so pieces the killed run left under a dotted name would
    // be found as well.
    for (const QString &name : left)
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp3")) || name == QStringLiteral(".velmora-book.json")) << name.toStdString();
}

TEST_F(BookExportTest, ATerminatedBookLeavesNoNewFileBehind)
{
    QString text;
    for (int k = 1; k <= 6; ++k)
        text += QStringLiteral("第%1章\n").arg(k) + u(u"远处的村子里亮起了灯，走了很久，大家都累了，就在一棵大树下坐下来休息。").repeated(4) + u'\n';
    write(dir.filePath(QStringLiteral("书.txt")), text.toUtf8());
    const QString out = dir.filePath(QStringLiteral("书"));
    QProcess run;
    run.start(say(), {QStringLiteral("--book"), dir.filePath(QStringLiteral("书.txt")), QStringLiteral("--out"), out,
                      QStringLiteral("--jobs"), QStringLiteral("2")});
    ASSERT_TRUE(run.waitForStarted());
    // One recorded chapter is enough here, so that something finished can stay while others are in
    // work.
    ASSERT_TRUE(waitUntil([&] {
        return !QJsonDocument::fromJson(fileBytes(bookManifestPath(out, false))).object().value(QStringLiteral("files")).toObject().isEmpty()
            || run.state() == QProcess::NotRunning;
    }, 120000));
    ::kill(pid_t(run.processId()), SIGTERM);
    // Unlike SIGKILL, this signal can be handled, so the run may clear up first. It must still end
    // by the signal itself, which Qt reports as a crash exit, and within 30 seconds.
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << "ended by the signal, as its caller expects";
    // The chapters in work are dropped at once, not left for the next run to clear.
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".velmora-new"))) << name.toStdString();
    EXPECT_FALSE(soundFiles(out).isEmpty());
    // Fewer than six files show that the signal really came in the middle of the book.
    EXPECT_LT(soundFiles(out).size(), 6);
}

TEST_F(BookExportTest, AFullDiskStopsTheBookAtTheChapterItFailsOn)
{
    FullDisk disk;
    const BookPlan book = plan(u(u"第一章 甲\n好。\n第二章 乙\n走吧。\n第三章 丙\n完了。\n"));
    BookSettings s = settings();
    s.loudnessLufs.reset();
    s.jobs = 1; // one chapter after the other: the disk fills between the first and the second
    // Workers that take their time, so that the second chapter is still being spoken when its start
    // is told and the disk fills.
    QTemporaryDir bin;
    s.worker = bin.filePath(QStringLiteral("slow-say"));
    // The script waits half a second and then becomes the real worker, with its arguments passed
    // on unchanged. Because of exec, the exit status and any signal are the worker's own.
    write(s.worker, "#!/bin/sh\nsleep 0.5\nexec '" + QFile::encodeName(say()) + "' \"$@\"\n");
    // The file was written without the right to run, and the export could not start it as a worker
    // otherwise.
    QFile::setPermissions(s.worker, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString out = disk.path() + QStringLiteral("book");
    QByteArray first;
    const BookResult r = BookExport().run(book, s, out, cancel, [&](const BookProgress &p) {
        // With one job, the first report about chapter 2 means that chapter 1 is complete. Its
        // bytes are read before the disk is filled, and once they are held the condition is false,
        // so this happens a single time.
        if (p.chapter == 2 && first.isEmpty()) {
            first = fileBytes(QDir(out).filePath(u(u"001 第一章 甲.mp3")));
            disk.fill();
        }
    });
    // The room is given back before the checks, because the second run below needs it.
    disk.release();
    ASSERT_EQ(r.outcome, BookResult::Failed);
    // The message has to name the file that failed, so that the user knows where the book stopped.
    EXPECT_TRUE(r.error.contains(u(u"002 第二章 乙.mp3"))) << r.error.toStdString();
    ASSERT_FALSE(first.isEmpty());
    // Neither the chapter that failed nor the one after it may appear under a final name, and the
    // finished one has to be unchanged.
    EXPECT_EQ(soundFiles(out).keys(), QStringList{u(u"001 第一章 甲.mp3")});
    EXPECT_EQ(fileBytes(QDir(out).filePath(u(u"001 第一章 甲.mp3"))), first);

    // With room again, the book is finished from there.
    const BookResult again = BookExport().run(book, s, out, cancel);
    ASSERT_EQ(again.outcome, BookResult::Done) << again.error.toStdString();
    // Chapter 1 is taken over from the failed run; 2 and 3 are made now.
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(again.made, 2);
}

TEST_F(BookExportTest, AnUnwritableFolderIsRefusedBeforeAnySound)
{
    const BookPlan book = plan(u(kBook));
    QDir().mkpath(dir.filePath(QStringLiteral("ro")));
    // The owner may read and enter the folder but not write to it.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0) {
        // root writes anywhere; a file where the folder should be refuses all the same.
        write(dir.filePath(QStringLiteral("file")), "x");
        // A plain file stands where the folder should be. That cannot be turned into a folder by
        // any user, and the error must name the path.
        const BookResult r = BookExport().run(book, settings(), dir.filePath(QStringLiteral("file")), cancel);
        EXPECT_EQ(r.outcome, BookResult::Failed);
        EXPECT_TRUE(r.error.contains(dir.filePath(QStringLiteral("file")))) << r.error.toStdString();
        return;
    }
    const BookResult r = BookExport().run(book, settings(), dir.filePath(QStringLiteral("ro")), cancel);
    EXPECT_EQ(r.outcome, BookResult::Failed);
    EXPECT_TRUE(r.error.contains(u(u"不能写入"))) << r.error.toStdString();
}

namespace {

TEST_F(BookExportTest, ABookSpeaksTheMarkupAsTheExportOfATextDoes)
{
    // Six words on each side of the speed mark: the same text is exported first as it stands and
    // then with the markup understood.
    const BookPlan book = plan(u(u"第一章 快慢\n你好你好你好【语速10】你好你好你好\n"));
    ASSERT_EQ(book.chapters.size(), 1);
    BookSettings s = settings(false);
    s.formatIndex = 18;
    s.loudnessLufs.reset();
    const QString plainFolder = dir.filePath(QStringLiteral("plain"));
    const BookResult plain = BookExport().run(book, s, plainFolder, cancel);
    ASSERT_EQ(plain.outcome, BookResult::Done) << plain.error.toStdString();
    ExportMarkup markup;
    markup.values.pauses = PauseTable::fromRecords({{u(u"逗号"), u(u"，"), 300, true}});
    // The same voice as in the plain run, so that the difference in length comes from the markup
    // and not from another speaker.
    markup.voiceIndex = s.voiceIndex;
    s.markup = markup;
    const QString markedFolder = dir.filePath(QStringLiteral("marked"));
    const BookResult marked = BookExport().run(book, s, markedFolder, cancel);
    ASSERT_EQ(marked.outcome, BookResult::Done) << marked.error.toStdString();
    // "语速十" is not read out and the rest goes faster.
    EXPECT_LT(wavSamples(marked.files[0]), wavSamples(plain.files[0]) * 8 / 10)
        << wavSamples(marked.files[0]) << " vs " << wavSamples(plain.files[0]);
    // A book made plain is made anew with the markup, not skipped as done.
    const BookResult again = BookExport().run(book, s, plainFolder, cancel);
    ASSERT_EQ(again.outcome, BookResult::Done) << again.error.toStdString();
    // Text, folder and format are those of the first run and just the markup is new, so the markup
    // has to count when the export decides whether a chapter is done.
    EXPECT_EQ(again.skipped, 0);
    EXPECT_EQ(again.made, 1);
}

} // namespace
