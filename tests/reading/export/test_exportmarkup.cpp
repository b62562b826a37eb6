// The export speaks the reading's markup instead of reading it out: the script a text becomes
// (pauses of the pause symbols, the delay symbol, rate and role tags, %Date%, a tag at fault), and
// real exports with the real engine, in one process and in workers, measured on their WAV files.
#include "core/FunctionUnit.h"
#include "reading/export/ExportChoices.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ExportScript.h"
#include "reading/export/SoundExport.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

ScriptStep text(const char16_t *s) { return {ScriptStep::Text, u(s), 0}; }
ScriptStep silence(int ms) { return {ScriptStep::Silence, {}, ms}; }
ScriptStep rate(int r) { return {ScriptStep::Rate, {}, r}; }
ScriptStep voice(int v) { return {ScriptStep::Voice, {}, v}; }

ExportMarkup markup(int commaMs = 300)
{
    ExportMarkup m;
    m.values.pauses = PauseTable::fromRecords({{u(u"逗号"), u(u"，"), commaMs, true}, {u(u"句号"), u(u"。"), 800, true}});
    m.values.delaySymbolMs = 700;
    m.values.roleVoices[0] = QStringLiteral("Role voice");
    m.values.dateFormat = 1;
    m.tools.formatDate = [](const QDateTime &moment, int format) {
        return format == 1 ? moment.toString(QStringLiteral("yyyy年M月d日")) : QString();
    };
    m.now = QDateTime(QDate(2027, 1, 3), QTime(9, 0));
    m.voiceName = QStringLiteral("Chinese (Mandarin)");
    m.voiceIndex = 0;
    m.rate = 0;
    m.indexOf = [](const QString &d) { return d == QStringLiteral("Role voice") ? 2 : -1; };
    return m;
}

TEST(ExportScript, TheMarkupBecomesSteps)
{
    struct Case {
        const char16_t *line;
        ScriptLine steps;
        int notes = 0;
    };
    const std::vector<Case> cases = {
        {u"你好", {text(u"你好")}},
        {u"你好，世界。", {text(u"你好，"), silence(300), text(u"世界。"), silence(800)}},
        {u"你好※世界", {silence(700), text(u"你好世界")}},
        {u"你好【语速10】你好", {rate(10), text(u"你好你好")}},
        {u"%Date%到了", {text(u"2027年1月3日到了")}},
        {u"【角色1】你好", {voice(2), text(u"你好")}},
        {u"【角色2】你好", {text(u"你好")}}, // an unbound role: the tag goes, the voice stays
        {u"你好【语速abc】", {text(u"你好【语速abc】")}, 1}, // at fault: spoken as written, and told
        {u"【语速5】", {rate(5)}},
    };
    for (const Case &c : cases) {
        const ExportScript script = exportScript({u(c.line)}, markup());
        ASSERT_EQ(script.lines.size(), 1);
        EXPECT_EQ(script.lines[0], c.steps) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(script.notes.size(), c.notes) << QString::fromUtf16(c.line).toStdString();
        // What travels to the speaking loop and the workers gives the same steps back.
        EXPECT_EQ(decodeScriptLine(encodeScriptLine(script.lines[0])), c.steps);
    }
    // A line without markup travels as itself: a worker of before speaks it as it always did.
    EXPECT_EQ(encodeScriptLine(exportScript({u(u"你好")}, markup()).lines[0]), u(u"你好"));
}

TEST(ExportScript, ARateOrARoleHoldsForTheLinesAfterItAndEachSaysSo)
{
    const ExportScript script = exportScript({u(u"【角色1】【语速3】你好。"), u(u"再见。")}, markup());
    ASSERT_EQ(script.lines.size(), 2);
    EXPECT_EQ(script.lines[0], (ScriptLine{rate(3), voice(2), text(u"你好。"), silence(800)}));
    // A worker that begins at the second line must speak it as the whole would.
    EXPECT_EQ(script.lines[1], (ScriptLine{rate(3), voice(2), text(u"再见。"), silence(800)}));
    // The tag's message names its line.
    const ExportScript bad = exportScript({u(u"一"), u(u"二【语速x】")}, markup());
    ASSERT_EQ(bad.notes.size(), 1);
    EXPECT_TRUE(bad.notes[0].startsWith(u(u"第2行"))) << bad.notes[0].toStdString();
}

TEST(ExportScript, TheRequestCarriesTheScriptAndShowsTheTextAsWritten)
{
    ExportChoices choices;
    choices.text = u(u"你好【语速10】你好。");
    choices.chosen = QStringLiteral("/tmp/x.wav");
    choices.markup = markup();
    const ExportRequest withMarkup = exportRequest(choices);
    ASSERT_EQ(withMarkup.lines.size(), 1);
    EXPECT_EQ(scriptLineText(withMarkup.lines[0]), u(u"你好你好。"));
    EXPECT_EQ(withMarkup.shownLines, QStringList{choices.text});
    choices.markup.reset();
    EXPECT_EQ(exportRequest(choices).lines, QStringList{choices.text}); // the plain export of before
}

TEST(ExportScript, AWordOfALaterStepIsPlacedInItsLinesText)
{
    // "你好，" then its pause then "世界。", each spoken behind the three characters of "<P>";
    // the voice tells each step's words by their places in that step.
    const QStringList lines{encodeScriptLine({text(u"你好，"), silence(300), text(u"世界。")}), u(u"再见")};
    const QList<SubtitleWord> heard{{10, 3, 5}, {500, 3, 5}, {900, 3, 5}};
    const QList<SubtitleWord> placed = scriptLineWords(lines, 3, {0, 800}, heard);
    EXPECT_EQ(placed, (QList<SubtitleWord>{{10, 3, 5}, {500, 6, 8}, {900, 3, 5}}));
    EXPECT_EQ(scriptLineText(lines[0]).mid(6 - 3, 2), u(u"世界"));
}

TEST(ExportScript, AScriptIsSharedOutAmongTheWorkersAtItsSentenceEnds)
{
    QString text;
    for (int i = 0; i < 24; ++i)
        text += u(u"今天天气很好，我们去公园散步。");
    const QStringList lines = exportLines(text);
    const QStringList script = encodedScript(exportScript(lines, markup()));
    ASSERT_NE(script, lines); // every line has its pauses
    EXPECT_EQ(exportRuns(script, 6), exportRuns(lines, 6));
    EXPECT_EQ(exportRuns(script, 6).size(), 6);
}

// The longest stretch of silence, in seconds.
double longestSilence(const WavInfo &wav)
{
    size_t run = 0, longest = 0;
    for (const double x : wav.firstChannel) {
        run = std::abs(x) < 1e-4 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return wav.sampleRate ? double(longest) / wav.sampleRate : 0;
}

class ExportMarkupTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        voice.setVoice(0);
        QObject::connect(&exporter, &SoundExport::finished, &exporter,
                         [this](int o, const QString &, const QString &e) {
                             outcome = o;
                             error = e;
                             finished = true;
                         });
    }

    // The text exported to name.wav, with the markup or without.
    WavInfo exportWav(const QString &textToSay, const QString &name, std::optional<ExportMarkup> m)
    {
        ExportChoices choices;
        choices.text = textToSay;
        choices.chosen = dir.filePath(name + QStringLiteral(".wav"));
        choices.languageId = QStringLiteral("804");
        choices.jobsSetting = GetParam();
        choices.worker = GetParam() > 1 ? buildDir() + QStringLiteral("/velmora-say") : QString();
        choices.markup = std::move(m);
        ExportRequest request = exportRequest(choices);
        finished = false;
        EXPECT_TRUE(exporter.start(request));
        EXPECT_TRUE(waitUntil([&] { return finished; }, 120000));
        exporter.wait();
        EXPECT_EQ(outcome, SoundExport::Done) << error.toStdString();
        return readWav(choices.chosen);
    }

    QTemporaryDir dir;
    FakeAudioLibrary audio;
    EspeakVoice voice{audio};
    SoundExport exporter{voice};
    bool finished = false;
    int outcome = -1;
    QString error;
};

TEST_P(ExportMarkupTest, ARateTagIsObeyedNotReadOut)
{
    const QString line = u(u"你好你好你好【语速10】你好你好你好");
    const WavInfo plain = exportWav(line, QStringLiteral("plain"), std::nullopt);
    const WavInfo marked = exportWav(line, QStringLiteral("marked"), markup());
    ASSERT_TRUE(plain.valid && marked.valid);
    // "语速十" is not spoken, and the rest goes faster: well under the plain file's length.
    EXPECT_LT(marked.seconds(), plain.seconds() * 0.8) << marked.seconds() << " vs " << plain.seconds();
    // The voice the reading uses is left at its rate.
    EXPECT_EQ(voice.rate(), 0);
}

TEST_P(ExportMarkupTest, APauseSymbolAndTheDelaySymbolAreSilencesOfTheirLength)
{
    const WavInfo plain = exportWav(u(u"今天天气很好，我们去公园。"), QStringLiteral("plain"), std::nullopt);
    const WavInfo paused = exportWav(u(u"今天天气很好，我们去公园。"), QStringLiteral("paused"), markup(1500));
    ASSERT_TRUE(plain.valid && paused.valid);
    EXPECT_LT(longestSilence(plain), 1.0);
    // The comma's 1.5 s, written as silence; the engine's own pause may lie beside it.
    EXPECT_GE(longestSilence(paused), 1.5);
    EXPECT_LT(longestSilence(paused), 2.3);
    const WavInfo delayed = exportWav(u(u"今天※天气很好"), QStringLiteral("delayed"), markup());
    ASSERT_TRUE(delayed.valid);
    EXPECT_GE(longestSilence(delayed), 0.7);
}

INSTANTIATE_TEST_SUITE_P(SeriallyAndInWorkers, ExportMarkupTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &p) { return p.param == 1 ? "Serial" : "Workers"; });

} // namespace
