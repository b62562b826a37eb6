// The export's request from the save step's choices and the settings, and the files beside the
// chosen one that the user is asked about before they are replaced.
#include "reading/export/ExportChoices.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ParallelExport.h"
#include "reading/speech/AudioFormats.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// Valid choices that each test changes only where it needs to. The paths are just text for
// exportRequest() to work on; the tests here start no worker and no encoder. The ending is in
// capitals on purpose: the stem must lose it all the same.
ExportChoices choicesFor(const QString &text)
{
    ExportChoices c;
    c.text = text;
    c.chosen = QStringLiteral("/d/书.MP3");
    c.mp3 = true;
    c.subtitles = true;
    c.formatIndex = 18;
    c.jobsSetting = 3;
    c.languageId = QStringLiteral("C04");
    c.worker = QStringLiteral("/bin/velmora-say");
    c.lame = QStringLiteral("/usr/bin/lame");
    return c;
}

} // namespace

TEST(ExportChoices, TheRequestSpeaksThePreparedLinesAndShowsTheWrittenOnes)
{
    const QString text = u(u"我们走吧，天黑了。你说呢？");
    ExportChoices c = choicesFor(text);
    c.cantonese = true;
    // Converts just two characters, one in each sentence, which is enough to tell a prepared line
    // from a shown one.
    c.toTraditional = [](const QString &s) { return QString(s).replace(u'们', u'們').replace(u'说', u'說'); };
    const ExportRequest r = exportRequest(c);
    EXPECT_EQ(r.shownLines, exportLines(text)) << "the subtitles show the editor's text";
    // The loop below indexes both lists by the same number, so a difference in length must end the
    // test here.
    ASSERT_EQ(r.lines.size(), r.shownLines.size());
    for (qsizetype i = 0; i < r.lines.size(); ++i)
        EXPECT_EQ(r.lines[i], prepareForCantonese(r.shownLines[i], c.toTraditional));
    // Without this the comparison above would also hold if the conversion changed nothing on
    // either side.
    EXPECT_TRUE(r.lines[0].contains(u'們') && !r.shownLines[0].contains(u'們'));
    EXPECT_EQ(r.text, QString()) << "the lines are the text";
    EXPECT_EQ(r.stem, QStringLiteral("/d/书"));
    EXPECT_TRUE(r.mp3 && r.subtitles && r.keepWav);
    EXPECT_EQ(r.formatIndex, 18);
    EXPECT_EQ(r.prefix, QStringLiteral("<LANG LANGID=\"C04\">"));
    EXPECT_EQ(r.worker, c.worker);
    EXPECT_EQ(r.lame, c.lame);

    // Not Cantonese: spoken as written; an empty text still makes a file of one empty line.
    c.cantonese = false;
    EXPECT_EQ(exportRequest(c).lines, exportRequest(c).shownLines);
    // An empty text must give one empty line in both lists, not two empty lists, so that spoken
    // and shown lines still pair up.
    c.text.clear();
    EXPECT_EQ(exportRequest(c).lines, QStringList{QString()});
    EXPECT_EQ(exportRequest(c).shownLines, QStringList{QString()});
}

TEST(ExportChoices, FormatAndWorkersFallBackToTheirDefaults)
{
    // An index outside the table, below or above, gives the default format, while 0 is a real
    // index and stays. For the workers, 0 and negative settings mean the default number, and a
    // setting that is too large is cut to the maximum: 500 becomes kMaxExportJobs.
    const struct {
        int formatIndex, jobsSetting;
        int format, jobs;
    } cases[] = {
        {18, 3, 18, 3},
        {-1, 0, kDefaultAudioFormatIndex, defaultExportJobs()},
        {9999, -2, kDefaultAudioFormatIndex, defaultExportJobs()},
        {0, 500, 0, kMaxExportJobs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.formatIndex << " " << c.jobsSetting);
        ExportChoices choices = choicesFor(QStringLiteral("你好。"));
        choices.formatIndex = c.formatIndex;
        choices.jobsSetting = c.jobsSetting;
        const ExportRequest r = exportRequest(choices);
        EXPECT_EQ(r.formatIndex, c.format);
        EXPECT_EQ(r.jobs, c.jobs);
    }
}

TEST(ExportChoices, OnlyFilesTheUserDidNotPickAndThatAreThereAreAskedAbout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // There is no book.srt, so book.lrc is the only subtitle file that can be reported. alone.mp3
    // is there too, but as the user's own pick it must not be asked about.
    for (const char *name : {"book.wav", "book.lrc", "alone.mp3"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Asked about is a file that the export would write, that exists, and that the user did not
    // name. "book" has no ending, so book.wav counts as a companion; "book.WAV" names that same
    // file in other letters and so counts as picked. The second row has subtitles off: book.lrc
    // exists but is not reported.
    const struct {
        const char *chosen;
        bool mp3, subtitles;
        const char *wav;                  // asked about, or ""
        QStringList subtitleFiles;        // asked about
    } cases[] = {
        {"book.mp3", true, true, "book.wav", {QStringLiteral("book.lrc")}},
        {"book", true, false, "book.wav", {}},
        {"book.WAV", true, true, "", {QStringLiteral("book.lrc")}}, // the WAV was picked
        {"book.wav", false, true, "", {QStringLiteral("book.lrc")}},
        {"alone.mp3", true, true, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        ExportChoices choices = choicesFor(QStringLiteral("你好。"));
        choices.chosen = dir.filePath(QString::fromLatin1(c.chosen));
        choices.mp3 = c.mp3;
        choices.subtitles = c.subtitles;
        const ExportRequest r = exportRequest(choices);
        // An empty name has to stay an empty string; joined to the folder it would become a path
        // and never match the answer for "nothing to ask".
        const QString wav = *c.wav ? dir.filePath(QString::fromLatin1(c.wav)) : QString();
        // The chosen name is passed beside the request because the stem has lost its ending:
        // book.mp3 and book.WAV give the same stem, yet only the first leaves book.wav to ask
        // about.
        EXPECT_EQ(existingCompanionWav(r, choices.chosen), wav);
        QStringList subtitles;
        for (const QString &name : c.subtitleFiles)
            subtitles << dir.filePath(name);
        EXPECT_EQ(existingSubtitleFiles(r), subtitles);
    }
}
