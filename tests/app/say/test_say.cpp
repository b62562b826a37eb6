/*
 * Checks a command line speech program at two levels. The SayOptions tests call the argument
 * parser and the voice lookup directly, while the Say tests start the built program and judge it
 * by its exit code, its two output streams and the files it leaves. Most runs go through runSay,
 * but tests that must send a signal or redirect a stream drive a QProcess themselves. Conditions
 * such as a missing encoder or sound server are made through the child's environment, so the test
 * process keeps its own. Exit code 2 stands for an unusable command line and 1 for a run that
 * failed.
 */
#include "app/say/SayOptions.h"
#include "core/FunctionUnit.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <utility>

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace velmora;

namespace {

// The exit code stays at -1 when the program did not start, ran out of time or died by a signal,
// so such a run cannot be mistaken for the 0, 1 or 2 the tests expect.
struct SayRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The name contains a slash, so PATH is not searched for it, and a test that gives the child
// another PATH still starts the built program.
QString program() { return test::buildDir() + QStringLiteral("/velmora-say"); }

// Runs the program to its end with the given standard input. A non-empty env replaces the child's
// whole environment instead of adding to it, which is why callers start from systemEnvironment()
// and insert their changes; an empty one lets the child inherit the test's own.
SayRun runSay(const QStringList &args, const QByteArray &input = {}, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program(), args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // Gives the child its end of input once the bytes are written. A run that reads standard input
    // would otherwise wait for more until the time limit below.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        // The second wait collects the killed child, so the QProcess is not destroyed with it
        // still running.
        p.kill();
        p.waitForFinished();
        return {};
    }
    // QProcess gives a meaningful exit code for a normal exit only, so a crash is turned into -1
    // here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

struct WavHeader {
    int channels = 0, sampleRate = 0, bits = 0;
    qint64 dataBytes = 0;
};

// Reads the fields at the fixed offsets of the plain 44-byte header: channels at 22, sample rate
// at 24, bits at 34. This holds for files whose samples follow that header directly; a further
// chunk before them would be counted as sound.
std::optional<WavHeader> readWav(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray b = f.readAll();
    // The length is checked first, so the reads at fixed offsets below stay inside the buffer.
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return std::nullopt;
    const auto *d = reinterpret_cast<const uchar *>(b.constData());
    WavHeader h;
    h.channels = qFromLittleEndian<quint16>(d + 22);
    h.sampleRate = int(qFromLittleEndian<quint32>(d + 24));
    h.bits = qFromLittleEndian<quint16>(d + 34);
    // Taken from the real size of the file and not from the length field in the header, so a
    // header promising more than was written does not count.
    h.dataBytes = b.size() - 44;
    return h;
}

} // namespace

TEST(SayOptions, ParsesTheCommandLine)
{
    // Mixes the two spellings of an option, "--voice=yue" and "--rate -3". The -3 must be taken as
    // the value of --rate although it starts with a dash, and "a.MP3" shows that the case of the
    // ending does not matter.
    const say::ParseResult r = say::parseArguments({QStringLiteral("--voice=yue"), QStringLiteral("--rate"),
                                                    QStringLiteral("-3"), QStringLiteral("--volume=40"),
                                                    QStringLiteral("--out"), QStringLiteral("a.MP3"),
                                                    QStringLiteral("--format"), QStringLiteral("6"),
                                                    QStringLiteral("--"), QStringLiteral("-5℃"),
                                                    QStringLiteral("--show")});
    // Asserted, not expected: the lines below dereference the options, which a failed parse leaves
    // empty.
    ASSERT_TRUE(r.options) << r.error.toStdString();
    EXPECT_EQ(r.options->voice, QStringLiteral("yue"));
    EXPECT_EQ(r.options->rate, -3);
    EXPECT_EQ(r.options->volume, 40);
    EXPECT_EQ(r.options->output, say::Output::Mp3);
    EXPECT_EQ(r.options->formatIndex, 6);
    EXPECT_FALSE(r.options->show); // after "--" it is text
    EXPECT_FALSE(r.options->readStandardInput);
    // The words after "--" are joined with one space, so "-5℃" and "--show" become one text.
    EXPECT_EQ(r.options->text, QStringLiteral("-5℃ --show"));

    const say::ParseResult defaults = say::parseArguments({});
    ASSERT_TRUE(defaults.options);
    EXPECT_TRUE(defaults.options->readStandardInput);
    EXPECT_EQ(defaults.options->formatIndex, say::kDefaultFormatIndex);
    EXPECT_EQ(defaults.options->output, say::Output::Speaker);
    // A lone dash asks for standard input, as giving no text at all does.
    EXPECT_TRUE(say::parseArguments({QStringLiteral("-")}).options->readStandardInput);
}

TEST(SayOptions, ParsesABook)
{
    // The output has no .mp3 or .wav ending here. For a book it names a folder, so the kind of
    // file has to come from elsewhere.
    const say::ParseResult folder = say::parseArguments({QStringLiteral("--book"), QStringLiteral("novel.txt"),
                                                         QStringLiteral("--out"), QStringLiteral("novel"),
                                                         QStringLiteral("--loudness=-18.5"), QStringLiteral("--album"),
                                                         QStringLiteral("小说"), QStringLiteral("--artist"), QStringLiteral("张三")});
    ASSERT_TRUE(folder.options) << folder.error.toStdString();
    EXPECT_TRUE(folder.options->isBook());
    EXPECT_EQ(folder.options->output, say::Output::Mp3) << "a folder of MP3s unless a WAV format is given";
    EXPECT_EQ(folder.options->loudness, -18.5);
    EXPECT_EQ(folder.options->album, QStringLiteral("小说"));
    EXPECT_EQ(folder.options->artist, QStringLiteral("张三"));
    EXPECT_FALSE(folder.options->readStandardInput);
    // Tells a default number of jobs from one that was asked for; the second command line gives 3
    // and expects true.
    EXPECT_FALSE(folder.options->jobsGiven);

    const say::ParseResult wav = say::parseArguments({QStringLiteral("--book"), QStringLiteral("texts"), QStringLiteral("--out"),
                                                      QStringLiteral("book"), QStringLiteral("--format"), QStringLiteral("24"),
                                                      QStringLiteral("--loudness"), QStringLiteral("off"), QStringLiteral("--jobs"),
                                                      QStringLiteral("3")});
    ASSERT_TRUE(wav.options) << wav.error.toStdString();
    // Naming a format is what turns the chapters into WAV files, since "book" has no ending to
    // decide by.
    EXPECT_EQ(wav.options->output, say::Output::Wav);
    // "off" leaves the optional empty, which keeps "no levelling" apart from every number, 0
    // included.
    EXPECT_FALSE(wav.options->loudness.has_value());
    EXPECT_EQ(wav.options->jobs, 3);
    EXPECT_TRUE(wav.options->jobsGiven);
}

TEST(SayOptions, ResolvesVoicesByNumberAndName)
{
    // Entries 1 and 2 share the code "yue" and both have Cantonese in their names, so this list
    // can show how exact and partial matches differ.
    const QList<VoiceInfo> voices = {
        {QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese_(Mandarin,_latin_as_Pinyin)"),
         QStringLiteral("sit/cmn-Latn-pinyin"), QStringLiteral("cmn-latn-pinyin"), 0x804},
        {QStringLiteral("Chinese (Cantonese)"), QStringLiteral("Chinese_(Cantonese)"), QStringLiteral("sit/yue"),
         QStringLiteral("yue"), 0xC04},
        {QStringLiteral("Chinese (Cantonese, latin as Jyutping)"), QStringLiteral("Chinese_(Cantonese,_latin_as_Jyutping)"),
         QStringLiteral("sit/yue-Latn-jyutping"), QStringLiteral("yue"), 0xC04},
        {QStringLiteral("English (America)"), QStringLiteral("English_(America)"), QStringLiteral("gmw/en-US"),
         QStringLiteral("en-us"), 0x409},
    };
    // An index of -1 means no voice. "yue" fits two entries exactly and gives the first, 1, but a
    // mere part of a name must fit one entry alone: "Jyutping" gives 2 and "Cantonese" gives none.
    // Numbers count from 0, so with four voices "3" is the last and "4" is refused; an empty wish
    // gives voice 0.
    const struct {
        const char *wanted;
        int index;
    } cases[] = {
        {"", 0},        {"3", 3},          {"yue", 1},      {"EN-US", 3},       {"chinese (cantonese)", 1},
        {"Pinyin", 0},  {"Jyutping", 2},   {"America", 3},  {"4", -1},          {"-1", -1},
        {"Cantonese", -1}, // two voices fit
        {"Klingon", -1},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(say::resolveVoice(voices, QString::fromUtf8(c.wanted), &error), c.index) << c.wanted;
        // The message and the index must agree: a text is set exactly when no voice was found.
        EXPECT_EQ(error.isEmpty(), c.index >= 0) << c.wanted << ": " << error.toStdString();
    }
}

TEST(Say, ShowPrintsWhatTheEngineReceives)
{
    // Each printed line is a language code, a tab and the text spoken in that language. The iPhone
    // case gives three lines, since the English word gets a line under en-us and cuts the Chinese
    // around it in two; there "¥5" also changes its order and becomes 五元.
    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{QStringLiteral("--show"), QStringLiteral("现在是北京时间08:00正")},
         QStringLiteral("cmn-latn-pinyin\t现在是北京时间八点正\n")},
        {{QStringLiteral("--show"), QStringLiteral("我用iPhone拍了2014-04-07的照片，花了¥5。")},
         QStringLiteral("cmn-latn-pinyin\t我用\nen-us\tiPhone\ncmn-latn-pinyin\t拍了二零一四年四月七日的照片，花了五元。\n")},
        {{QStringLiteral("--show"), QStringLiteral("--voice"), QStringLiteral("yue"), QStringLiteral("气温-5℃")},
         QStringLiteral("yue\t气温負五攝氏度\n")},
        // An English voice gets the text as written.
        {{QStringLiteral("--show"), QStringLiteral("--voice=en-us"), QStringLiteral("It is 08:00.")},
         QStringLiteral("en-us\tIt is 08:00.\n")},
        // Several words make one text; line breaks stay visible on one line.
        {{QStringLiteral("--show"), QStringLiteral("第1行\n第2行"), QStringLiteral("50%")},
         QStringLiteral("cmn-latn-pinyin\t第一行\\n第二行 百分之五十\n")},
        {{QStringLiteral("--show"), QStringLiteral("--"), QStringLiteral("-5度")},
         QStringLiteral("cmn-latn-pinyin\t负五度\n")},
    };
    for (const auto &c : cases) {
        // Going through the real program checks the parser, the rewriting of the text and the
        // printing together.
        const SayRun r = runSay(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, c.expected) << c.args.join(u' ').toStdString();
    }
}

TEST(Say, ShowGivesPinyinWhereTheEngineWouldMisreadAndFollowsTheUserList)
{
    // Readings are written in place of the characters they belong to, with the tone as a digit: 银行
    // becomes "yin2 hang2", while in 一起 and 不对 the first character alone is replaced.
    const SayRun plain = runSay({QStringLiteral("--show"), QStringLiteral("我去银行取钱，一起不对")});
    EXPECT_EQ(plain.out, QStringLiteral("cmn-latn-pinyin\t我去yin2 hang2取钱，yi4起bu2对\n")) << plain.err.toStdString();
    // Without a user list in play there is nothing to complain about, so the error output must be
    // empty.
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();

    // The user's list in the program folder comes first; a bad line is named on the error output.
    QTemporaryDir home;
    QFile list(home.filePath(QStringLiteral("pronunciation.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("银行\tyin2 xing2\n没有制表符的行\n").toUtf8());
    // Closed before the run, since bytes still in the buffer of this QFile would be missing from
    // what the program reads.
    list.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes the program look for the list in the temporary folder.
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    const SayRun own = runSay({QStringLiteral("--show"), QStringLiteral("我去银行取钱")}, {}, env);
    EXPECT_EQ(own.exitCode, 0);
    // The good line still counts although the next one is bad: 银行 now reads "yin2 xing2" where the
    // built-in reading gave "yin2 hang2".
    EXPECT_EQ(own.out, QStringLiteral("cmn-latn-pinyin\t我去yin2 xing2取钱\n"));
    EXPECT_TRUE(own.err.contains(QStringLiteral("第 2 行"))) << own.err.toStdString();
    // The complaint appears once for the whole run.
    EXPECT_EQ(own.err.count(QStringLiteral("第 2 行")), 1);
}

TEST(Say, ReadsStandardInputWhenThereIsNoText)
{
    // The two ways of asking for standard input, leaving the text out and giving a dash, must
    // behave alike.
    for (const QStringList &args : {QStringList{QStringLiteral("--show")},
                                    QStringList{QStringLiteral("--show"), QStringLiteral("-")}}) {
        // The input starts with a byte order mark and ends with a line break. Neither may reach
        // the engine's text; a break that was kept would show up as a written \n.
        const SayRun r = runSay(args, QStringLiteral("\xFEFF" "共3人\n").toUtf8());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("cmn-latn-pinyin\t共三人\n"));
    }
    // The byte C3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the input is
    // invalid from its first byte.
    const SayRun bad = runSay({QStringLiteral("--show")}, QByteArray("\xC3\x28 broken"));
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("UTF-8"))) << bad.err.toStdString();
    // Bad input must be refused as a whole, with no part of it printed first.
    EXPECT_TRUE(bad.out.isEmpty());
}

TEST(Say, RejectsBadArgumentsWithAClearMessage)
{
    test::ProgramFolder folder;
    // A directory with a valid .wav name passes the check of the ending, so the run gets as far as
    // opening the output and fails there with 1.
    QDir().mkpath(folder.file(QStringLiteral("folder.wav")));
    // Code 2 marks a command line that is refused for what it says, as a rate of 16 or a value
    // left out. Code 1 marks one that is well formed but meets a problem with its files, such as a
    // missing folder, a missing book or a folder without any text.
    const struct {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--voice"), QStringLiteral("999"), QStringLiteral("x")}, 2, "bad voice 999"},
        {{QStringLiteral("--voice"), QStringLiteral("Zzyzx"), QStringLiteral("x")}, 2, "unknown voice \"Zzyzx\""},
        {{QStringLiteral("--rate"), QStringLiteral("fast"), QStringLiteral("x")}, 2, "bad rate \"fast\""},
        {{QStringLiteral("--rate"), QStringLiteral("16"), QStringLiteral("x")}, 2, "bad rate \"16\""},
        {{QStringLiteral("--volume"), QStringLiteral("101"), QStringLiteral("x")}, 2, "bad volume"},
        {{QStringLiteral("--format"), QStringLiteral("36"), QStringLiteral("--out"), folder.file(QStringLiteral("a.wav")),
          QStringLiteral("x")},
         2, "bad format \"36\""},
        {{QStringLiteral("--format"), QStringLiteral("5"), QStringLiteral("x")}, 2, "--format applies to --out only"},
        {{QStringLiteral("--out"), folder.file(QStringLiteral("a.ogg")), QStringLiteral("x")}, 2, "must end in .wav or .mp3"},
        {{QStringLiteral("--show"), QStringLiteral("--out"), folder.file(QStringLiteral("a.wav")), QStringLiteral("x")},
         2, "--show only prints"},
        {{QStringLiteral("--speed"), QStringLiteral("3")}, 2, "unknown option \"--speed\""},
        {{QStringLiteral("-5度")}, 2, "goes after --"},
        {{QStringLiteral("x"), QStringLiteral("--rate")}, 2, "--rate needs a value"},
        {{QStringLiteral("--show=yes"), QStringLiteral("x")}, 2, "--show takes no value"},
        {{QStringLiteral("--out"), folder.file(QStringLiteral("missing/a.wav")), QStringLiteral("x")}, 1, "does not exist"},
        {{QStringLiteral("--out"), folder.file(QStringLiteral("folder.wav")), QStringLiteral("x")}, 1, "cannot write"},
        {{QStringLiteral("--book"), folder.file(QStringLiteral("a.txt"))}, 2, "--book needs --out"},
        {{QStringLiteral("--book"), folder.file(QStringLiteral("a.txt")), QStringLiteral("--out"), folder.file(QStringLiteral("b")),
          QStringLiteral("text")},
         2, "--book goes without"},
        {{QStringLiteral("--album"), QStringLiteral("x"), QStringLiteral("y")}, 2, "apply to --book only"},
        {{QStringLiteral("--book"), folder.file(QStringLiteral("a.txt")), QStringLiteral("--out"), folder.file(QStringLiteral("b")),
          QStringLiteral("--loudness"), QStringLiteral("loud")},
         2, "bad loudness \"loud\""},
        {{QStringLiteral("--book"), folder.file(QStringLiteral("missing.txt")), QStringLiteral("--out"), folder.file(QStringLiteral("b"))},
         1, "missing.txt"},
        {{QStringLiteral("--book"), folder.path(), QStringLiteral("--out"), folder.file(QStringLiteral("b"))}, 1,
         "没有可以朗读的文本"},
    };
    for (const auto &c : cases) {
        // Standard input is closed at once, so a text awaited by mistake ends as empty input
        // instead of hanging the test.
        const SayRun r = runSay(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
            << c.args.join(u' ').toStdString() << " said: " << r.err.toStdString();
        // Messages belong on the error output, so a caller reading standard output gets nothing
        // from a refused run.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Checked after the whole table, because several refused commands named this file as their
    // output.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("a.wav"))));
}

TEST(Say, WritesWavFilesInTheChosenFormat)
{
    test::ProgramFolder folder;
    // Each case gives the extra arguments and the sample rate, bits and channels the header must
    // then show.
    const struct {
        QStringList extra;
        int sampleRate, bits, channels;
    } cases[] = {
        {{}, 22050, 16, 1}, // the default, format 18
        {{QStringLiteral("--format"), QStringLiteral("6")}, 11025, 16, 1},
        {{QStringLiteral("--format=35")}, 48000, 16, 2},
        {{QStringLiteral("--format"), QStringLiteral("0")}, 8000, 8, 1},
    };
    for (const auto &c : cases) {
        const QString path = folder.file(QStringLiteral("out.wav"));
        // The cases share one path. Without the removal, a run that wrote nothing would be judged
        // by the file of the case before it.
        QFile::remove(path);
        const SayRun r = runSay(QStringList{QStringLiteral("--out"), path} + c.extra + QStringList{QStringLiteral("现在是八点")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::optional<WavHeader> h = readWav(path);
        ASSERT_TRUE(h) << c.extra.join(u' ').toStdString();
        EXPECT_EQ(h->sampleRate, c.sampleRate);
        EXPECT_EQ(h->bits, c.bits);
        EXPECT_EQ(h->channels, c.channels);
        // About a second of speech, not silence of a few samples.
        EXPECT_GT(h->dataBytes, qint64(c.sampleRate) * c.bits / 8 * c.channels / 2);
    }
}

TEST(Say, WritesMp3ThroughTheEncoder)
{
    test::ProgramFolder folder;
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        GTEST_SKIP() << "lame is not installed";
    // The space and the leading dash in the name check that it reaches the encoder whole, neither
    // split into two arguments nor read as an option.
    const QString path = folder.file(QStringLiteral("-odd name.mp3"));
    const SayRun r = runSay({QStringLiteral("--out"), path, QStringLiteral("你好")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(3);
    // An MP3 starts either with an ID3 tag or directly with a frame, whose first eleven bits are
    // set: FF, then a byte with its top three bits on. A second byte of FB passes, as FB & E0 is
    // E0.
    EXPECT_TRUE(head == "ID3" || (uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xE0) == 0xE0));
    // Only the MP3 is left behind; the WAV lived in the program's private temporary folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("-odd name.mp3")});
}

TEST(Say, MissingEncoderIsReportedBeforeAnythingIsWritten)
{
    test::ProgramFolder folder;
    QTemporaryDir emptyPath;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's PATH holds one empty folder, so it finds no encoder even on a machine that has
    // one.
    env.insert(QStringLiteral("PATH"), emptyPath.path());
    const SayRun r = runSay({QStringLiteral("--out"), folder.file(QStringLiteral("a.mp3")), QStringLiteral("你好")}, {}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no MP3 encoder"))) << r.err.toStdString();
    // Neither the MP3 nor a WAV made on the way to it may be there, so the encoder has to be
    // looked for before any output is created.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(Say, AFailedExportLeavesTheOldFileAsItWas)
{
    test::ProgramFolder folder;
    QTemporaryDir fakes;
    // Encoders that say they succeeded but leave nothing, or an empty file, and one that fails.
    const struct {
        const char *what, *script;
    } encoders[] = {
        {"exits 0 without writing", "#!/bin/sh\nexit 0\n"},
        {"writes 0 bytes", "#!/bin/sh\n: > \"$2\"\nexit 0\n"},
        {"fails part way", "#!/bin/sh\necho half > \"$2\"\necho 'disk trouble' >&2\nexit 1\n"},
    };
    const QString mp3 = folder.file(QStringLiteral("announcement.mp3"));
    for (const auto &e : encoders) {
        SCOPED_TRACE(e.what);
        // Each script gets a folder of its own under the name lame, and PATH chooses which of them
        // a run finds.
        const QString dir = fakes.filePath(QString::fromUtf8(e.what));
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile lame(dir + QStringLiteral("/lame"));
        ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
        lame.write(e.script);
        lame.close();
        // The script can be started as a program only with the execute permission, which a newly
        // written file lacks.
        lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            // Written anew for each encoder. The block closes the file, so its bytes are on disk
            // before the program runs.
            QFile old(mp3);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old announcement");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Put in front of the old PATH, so this script is found before an installed encoder.
        env.insert(QStringLiteral("PATH"), dir + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        const SayRun r = runSay({QStringLiteral("--out"), mp3, QStringLiteral("你好")}, {}, env);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("MP3 encoder failed"))) << r.err.toStdString();
        EXPECT_EQ(test::fileBytes(mp3), QByteArray("the old announcement"));
        // Hidden files are listed too, since an unfinished new file beside the old one has a name
        // starting with a dot.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("announcement.mp3")});
    }

    // A WAV that does not fit on the disk.
    test::FullDisk disk;
    const QString wav = disk.file(QStringLiteral("announcement.wav"));
    {
        QFile old(wav);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old announcement");
    }
    // The order matters: the old file needs room of its own, so the disk is filled after it has
    // been written.
    disk.fill();
    const SayRun r = runSay({QStringLiteral("--out"), wav, QStringLiteral("现在是北京时间八点整")});
    EXPECT_EQ(r.exitCode, 1);
    // The message must name the file that could not be written.
    EXPECT_TRUE(r.err.contains(wav)) << r.err.toStdString();
    EXPECT_EQ(test::fileBytes(wav), QByteArray("the old announcement"));
}

TEST(Say, OutputThatCannotBeWrittenIsAFailure)
{
    // Three commands whose whole result is what they print, so output that is lost means the run
    // has failed.
    for (const QStringList &args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("--list-voices")},
                                    QStringList{QStringLiteral("--show"), QStringLiteral("你好")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        // Opening /dev/full succeeds, but writing to it fails as on a full disk. Since output is
        // usually buffered, the program sees the failure only if it also checks the flush at the
        // end.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(program(), args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardError().contains("cannot write to standard output"));
    }
}

TEST(Say, ListsTheVoicesChineseFirst)
{
    const SayRun r = runSay({QStringLiteral("--list-voices")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Guards the access to lines[0] below as well as asking for a fair number of voices.
    ASSERT_GE(lines.size(), 3);
    // A line holds the voice's number, its language code and more, parted by tabs. The Mandarin
    // voice is number 0, the one taken when no voice is named.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0\tcmn-latn-pinyin\t")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\ten-us\t")));
}

TEST(Say, SpeaksToTheDefaultOutput)
{
    // Playing needs a real server to connect to, so without one the whole test is skipped.
    if (test::noSoundServer())
        GTEST_SKIP() << "needs the private sound server (scripts/with-pulse.sh)";
    const SayRun r = runSay({QStringLiteral("--rate"), QStringLiteral("5"), QStringLiteral("你好")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The words of the sound played, on its own time line: from its start, in order, to its end.
    const SayRun marked = runSay({QStringLiteral("--marks"), QStringLiteral("我去银行，Hello world")});
    ASSERT_EQ(marked.exitCode, 0) << marked.err.toStdString();
    // A mark is start, end and word, parted by tabs, with the times in milliseconds. The comma of
    // the text belongs to no word and gets no mark.
    const QStringList marks = marked.out.split(u'\n', Qt::SkipEmptyParts);
    QStringList texts;
    for (const QString &m : marks)
        texts.append(m.section(u'\t', 2));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("我去"), QStringLiteral("银行"), QStringLiteral("Hello"), QStringLiteral("world")}));
    ASSERT_EQ(marks.size(), 4);
    EXPECT_LT(marks[0].section(u'\t', 0, 0).toLongLong(), 50) << "the first word starts the sound";
    // The end of each word is the start of the next, compared as printed, so there is neither a
    // gap nor an overlap.
    for (qsizetype i = 1; i < marks.size(); ++i)
        EXPECT_EQ(marks[i].section(u'\t', 0, 0), marks[i - 1].section(u'\t', 1, 1)) << i;
    // The last word has no successor to give its end, so it is checked by itself: it must last
    // more than 100 ms.
    EXPECT_GT(marks.last().section(u'\t', 1, 1).toLongLong(), marks.last().section(u'\t', 0, 0).toLongLong() + 100);

    // Without a server the failure is reported, not hidden.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The address of a socket that does not exist, so connecting fails even while a server is
    // running.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/native"));
    const SayRun none = runSay({QStringLiteral("你好")}, {}, env);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("no sound output"))) << none.err.toStdString();
}

TEST(Say, ATerminationSignalEndsTheEncoderAndLeavesNothingBeside)
{
    test::ProgramFolder folder;
    QTemporaryDir fakes;
    // An encoder that takes nothing and ignores SIGTERM, as a hung one would; it says who it is.
    const QString pidFile = fakes.filePath(QStringLiteral("lame.pid"));
    {
        QFile lame(fakes.filePath(QStringLiteral("lame")));
        ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
        // The exec keeps the number the shell has just written, and an ignored signal stays
        // ignored across it. The sleep is therefore the process named in the file, and SIGTERM
        // does not end it.
        lame.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\ntrap '' TERM\nexec sleep 600\n");
        lame.close();
        lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Long enough that the export is still at work when the signal is sent.
    const QByteArray text = QStringLiteral("我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(300).toUtf8();
    // The MP3 case has an encoder running that must be ended; the WAV case has none and is stopped
    // with the other signal.
    for (const auto &[name, sig] : {std::pair{"talk.mp3", SIGTERM}, std::pair{"talk.wav", SIGINT}}) {
        SCOPED_TRACE(name);
        const QString out = folder.file(QString::fromLatin1(name));
        {
            QFile old(out);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old talk");
        }
        // Without this, a number left by an earlier run could be taken for the encoder of this
        // one.
        QFile::remove(pidFile);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), fakes.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        QProcess p;
        p.setProcessEnvironment(env);
        // No text is given, so the program reads it from standard input, which is written below.
        p.start(program(), {QStringLiteral("--out"), out});
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write(text);
        p.closeWriteChannel();
        // Under way: the new file is there beside the old one.
        ASSERT_TRUE(test::waitUntil([&] {
            // The old file counts as one, so a second entry is the new file. It is hidden by its
            // leading dot, hence the filter.
            return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() > 1;
        }, 30000));
        // The condition is never true, so this simply lets one second pass and the signal arrives
        // well into the work.
        test::waitUntil([] { return false; }, 1000);
        ::kill(pid_t(p.processId()), sig);
        // Much shorter than the 600 seconds of the sleep, so a program that waited for its encoder
        // to end by itself would fail here.
        ASSERT_TRUE(p.waitForFinished(15000));
        // QProcess reports death by a signal as CrashExit. A program that tidied up and then
        // returned an exit code would give NormalExit, and its caller could not see that it was
        // interrupted.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "it ends by the signal it was sent";
        EXPECT_EQ(test::fileBytes(out), QByteArray("the old talk"));
        EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
            << "a new file was left beside the old one";
        if (QString(QString::fromLatin1(name)).endsWith(QStringLiteral(".mp3"))) {
            const pid_t lame = pid_t(test::fileBytes(pidFile).trimmed().toInt());
            // A file that is missing or unreadable as a number gives 0, and kill with 0 would
            // address the test's own process group.
            ASSERT_GT(lame, 0);
            // Signal 0 is not delivered; the call merely tells whether the process exists and
            // fails once it is gone.
            EXPECT_TRUE(test::waitUntil([&] { return ::kill(lame, 0) != 0; }, 5000)) << "the encoder was left running";
        }
    }
}

TEST(Say, JobsAndSubtitlesMakeTheSameFileWithItsLines)
{
    test::ProgramFolder folder;
    // Two sentences repeated 20 times make the 40 lines expected of the LRC below, and enough text
    // to share among workers.
    const QByteArray text = QStringLiteral("我们一起去公园散步，看看湖边的风景，再回家吃晚饭。春天来了，花开了，小鸟在树上唱歌！")
                                .repeated(20)
                                .toUtf8();
    const QString serial = folder.file(QStringLiteral("serial.wav"));
    const QString parallel = folder.file(QStringLiteral("parallel.wav"));
    SayRun r = runSay({QStringLiteral("--out"), serial}, text);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runSay({QStringLiteral("--jobs"), QStringLiteral("3"), QStringLiteral("--subtitles"), QStringLiteral("--out"), parallel}, text);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto s = readWav(serial), p = readWav(parallel);
    ASSERT_TRUE(s && p);
    EXPECT_EQ(p->sampleRate, s->sampleRate);
    // Pieces made apart and joined need not match the single run to the byte, so the sizes may
    // differ by 1 percent.
    EXPECT_NEAR(double(p->dataBytes), double(s->dataBytes), double(s->dataBytes) * 0.01);
    const QStringList lrc = QString::fromUtf8(test::fileBytes(folder.file(QStringLiteral("parallel.lrc")))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lrc.size(), 40);
    EXPECT_EQ(lrc[0], QStringLiteral("[00:00.00]我们一起去公园散步，看看湖边的风景，再回家吃晚饭。"));
    // The last of the 40 lines, index 39. The sentence must follow its time tag directly, without
    // the end of the one before.
    EXPECT_TRUE(lrc[39].endsWith(QStringLiteral("]春天来了，花开了，小鸟在树上唱歌！")));
    EXPECT_TRUE(test::fileBytes(folder.file(QStringLiteral("parallel.srt"))).startsWith("1\n00:00:00,000 --> "));

    // Skipping this late keeps the WAV and subtitle checks above in force on machines without the
    // encoder.
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        GTEST_SKIP() << "lame is not installed";
    r = runSay({QStringLiteral("--jobs=4"), QStringLiteral("--out"), folder.file(QStringLiteral("book.mp3"))}, text);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(QFileInfo(folder.file(QStringLiteral("book.mp3"))).size(), 10000);
    // The sound is made as WAV on the way to the MP3, and none of it may stay beside the result.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("book.wav"))));
    // At least one job is needed, so 0 is refused as a bad command line.
    EXPECT_EQ(runSay({QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("--out"), serial}).exitCode, 2);
    EXPECT_EQ(runSay({QStringLiteral("--subtitles"), QStringLiteral("你好")}).exitCode, 2) << "subtitles need a file";
}

namespace {

// The process and every process below it, from /proc.
QList<pid_t> processTree(pid_t root)
{
    // The list grows while it is walked: children found for one entry are appended and later
    // searched for children of their own, until no new ones turn up.
    QList<pid_t> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            // Many entries of /proc are not processes, and a process can end between the listing
            // and this line; both are passed over.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The program name stands in parentheses and may itself contain spaces or parentheses,
            // so splitting starts after the last one. From "12 (a b) S 7 ..." this leaves the
            // state S as field 0 and the parent 7 as field 1.
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            // A process in state Z has already ended and just waits to be collected, so it is left
            // out.
            if (f.value(1).toInt() == tree[i] && f.value(0) != "Z")
                tree << pid_t(entry.toInt());
        }
    }
    return tree;
}

// A process counts as gone when it has no entry in /proc or is a zombie. A zombie has closed its
// files, and how soon it is collected depends on its parent, so waiting for the entry to vanish
// could take longer than needed.
bool gone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// The word times of an enhanced LRC: each "<mm:ss.xx>" with the word after it, the marks that
// follow it left out.
QList<std::pair<qint64, QString>> lrcWords(const QString &lrc)
{
    QList<std::pair<qint64, QString>> words;
    // The groups are minutes, seconds, hundredths and the text up to the next tag or the end of
    // the line.
    static const QRegularExpression tag(QStringLiteral(R"(<(\d+):(\d\d)\.(\d\d)>([^<\n]*))"));
    for (auto m = tag.globalMatch(lrc); m.hasNext();) {
        const auto w = m.next();
        // Hundredths become milliseconds by a factor of 10: <01:02.34> gives 60000 + 2000 + 340 =
        // 62340.
        const qint64 ms = w.captured(1).toLongLong() * 60000 + w.captured(2).toLongLong() * 1000 + w.captured(3).toLongLong() * 10;
        QString text = w.captured(4).trimmed();
        // Takes marks off the end only, so one inside a word stays. The test for empty comes first
        // because back() needs a character.
        while (!text.isEmpty() && (text.back().isPunct() || text.back().isSpace()))
            text.chop(1);
        words.append({ms, text});
    }
    return words;
}

} // namespace

TEST(Say, AKilledExportLeavesNothingOnceTheNextExportStarts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        GTEST_SKIP() << "lame is not installed";
    test::ProgramFolder folder; // a temporary folder of its own too
    // Asked for after the ProgramFolder is made, so this is the test's own temporary folder and
    // not a shared one.
    const QString work = TempDir();
    const QByteArray text = QStringLiteral("我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(300).toUtf8();
    // What an export keeps while working: the workers' pieces and the encoders' logs, recognised
    // by how their names start.
    const auto workLeft = [&] {
        return QDir(work).entryList({QStringLiteral("parallel-*"), QStringLiteral("lame-*")},
                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // The unfinished output in the target folder, told from finished files by the leading dot of
    // its name.
    const auto besideLeft = [&] {
        return QDir(folder.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    };
    // One run as a single job and one with four workers, since the two leave different things
    // behind.
    const QStringList modes[] = {{}, {QStringLiteral("--jobs"), QStringLiteral("4")}};
    for (const QStringList &mode : modes) {
        SCOPED_TRACE(mode.join(u' ').toStdString());
        const QString out = folder.file(QStringLiteral("book.mp3"));
        QProcess p;
        p.start(program(), mode + QStringList{QStringLiteral("--out"), out});
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write(text);
        p.closeWriteChannel();
        // Under way: the new file beside the chosen one, the encoders' logs, the workers' pieces.
        ASSERT_TRUE(test::waitUntil([&] {
            // A single job has at least one working entry, four workers at least four. Killing
            // earlier could leave nothing to clean up.
            return !besideLeft().isEmpty() && workLeft().size() >= (mode.isEmpty() ? 1 : 4);
        }, 30000)) << workLeft().join(u' ').toStdString();
        // Every process of the export at once, as a power cut or kill -9 would.
        const QList<pid_t> tree = processTree(pid_t(p.processId()));
        // The tree was gathered before the first kill: once a parent is dead its children get
        // another one and could no longer be found through it.
        for (const pid_t pid : tree)
            ::kill(pid, SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        // All must be gone before the next export starts, since a survivor would still hold its
        // files and they would rightly be kept.
        EXPECT_TRUE(test::waitUntil([&] { return std::all_of(tree.begin(), tree.end(), gone); }, 10000));
        // SIGKILL cannot be caught, so something has to be left here. If nothing were, the checks
        // after the next export would prove nothing.
        EXPECT_FALSE(besideLeft().isEmpty());
        EXPECT_FALSE(workLeft().isEmpty());

        // The next export to that folder takes away what nobody holds any more.
        const SayRun next = runSay(mode + QStringList{QStringLiteral("--out"), folder.file(QStringLiteral("next.mp3"))},
                                   QByteArray("你好。"));
        ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(besideLeft().isEmpty()) << besideLeft().join(u' ').toStdString();
        EXPECT_TRUE(workLeft().isEmpty()) << workLeft().join(u' ').toStdString();
        // The killed export must not have produced a file under the chosen name, not even a
        // partial one.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(Say, WordTimedSubtitlesAndMarksAgreeSerialAndInWorkers)
{
    test::ProgramFolder folder;
    const QByteArray text = QStringLiteral("今天是2024年1月3日。我去银行取钱，Hello world！\n春天来了，花开了。").repeated(3).toUtf8();
    // Holds the mark lines of both runs, index 0 for one job and index 1 for three, to be compared
    // after the loop.
    QList<QStringList> runs;
    for (const QString &jobs : {QStringLiteral("1"), QStringLiteral("3")}) {
        SCOPED_TRACE(jobs.toStdString());
        const QString out = folder.file(QStringLiteral("words%1.wav").arg(jobs));
        const SayRun r = runSay({QStringLiteral("--jobs"), jobs, QStringLiteral("--subtitles=words"), QStringLiteral("--marks"),
                                 QStringLiteral("--out"), out},
                                text);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList marks = r.out.split(u'\n', Qt::SkipEmptyParts);
        runs.append(marks);
        // Each word as the readings split it, the written number whole.
        QStringList texts;
        for (const QString &m : marks)
            texts.append(m.section(u'\t', 2));
        // The text is repeated three times, so the first 13 words cover the first sentences. The
        // year stays whole as 2024年, while month and day are split from their numbers.
        EXPECT_EQ(texts.mid(0, 13), (QStringList{QStringLiteral("今天"), QStringLiteral("是"), QStringLiteral("2024年"),
                                                 QStringLiteral("1"), QStringLiteral("月"), QStringLiteral("3"), QStringLiteral("日"),
                                                 QStringLiteral("我去"), QStringLiteral("银行"), QStringLiteral("取"),
                                                 QStringLiteral("钱"), QStringLiteral("Hello"), QStringLiteral("world")}));
        // The LRC read back: the same words at the same times, to its hundredths.
        const auto lrc = lrcWords(QString::fromUtf8(test::fileBytes(folder.file(QStringLiteral("words%1.lrc").arg(jobs)))));
        // Equal counts are asserted because the loop uses one index for both lists.
        ASSERT_EQ(lrc.size(), marks.size());
        // Below any real time, so a first word that starts at 0 passes the strict comparison.
        qint64 previous = -1;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            const qint64 start = marks[i].section(u'\t', 0, 0).toLongLong();
            const qint64 end = marks[i].section(u'\t', 1, 1).toLongLong();
            // The LRC keeps hundredths, cut off and not rounded: a mark at 1237 ms must read 1230
            // there.
            EXPECT_EQ(lrc[i].first, start / 10 * 10) << i;
            EXPECT_EQ(lrc[i].second, marks[i].section(u'\t', 2)) << i;
            EXPECT_GE(end, start) << i;
            EXPECT_GT(start, previous) << "words out of order at " << i;
            previous = start;
        }
        // SRT stays a line per sentence.
        EXPECT_FALSE(test::fileBytes(folder.file(QStringLiteral("words%1.srt").arg(jobs))).contains('<'));
    }
    // The workers' words on the joined file's time line: the same words, each as far from the one
    // before as in the serial file, but for the few milliseconds a piece's own end makes at a join
    // (a piece's words put at its own start would jump back by the pieces before it).
    ASSERT_EQ(runs[1].size(), runs[0].size());
    // The start of word i in a run, as a double because EXPECT_NEAR compares doubles.
    const auto at = [&](int run, qsizetype i) { return runs[run][i].section(u'\t', 0, 0).toDouble(); };
    for (qsizetype i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[1][i].section(u'\t', 2), runs[0][i].section(u'\t', 2)) << i;
        if (i > 0) {
            // Distances between neighbours are compared, not the times themselves, because small
            // differences at the joins would add up along the file. Each distance may differ by 40
            // ms.
            EXPECT_NEAR(at(1, i) - at(1, i - 1), at(0, i) - at(0, i - 1), 40) << i;
        }
    }
    // The option takes "words" but not "lines", and an unknown value is refused like any other bad
    // argument.
    EXPECT_EQ(runSay({QStringLiteral("--subtitles=lines"), QStringLiteral("--out"), folder.file(QStringLiteral("x.wav")),
                      QStringLiteral("你好")})
                  .exitCode,
              2);
}

namespace {

// The longest stretch of zero samples of a 16-bit mono WAV, in seconds.
double longestSilence(const QString &path)
{
    QFile f(path);
    // Minus one cannot be a length, whereas 0 is a proper answer for a file without any zero
    // sample.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll().mid(44);
    const auto *s = reinterpret_cast<const qint16 *>(b.constData());
    qint64 run = 0, longest = 0;
    for (qint64 i = 0; i < b.size() / 2; ++i) {
        // Any sample other than zero ends the stretch, so this finds digital silence and not
        // merely quiet sound.
        run = s[i] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // The divisor is the sample rate of the default format, so the result is in seconds only for
    // files written without --format.
    return double(longest) / 22050;
}

} // namespace

TEST(Say, AFileSpeaksTheReadingMarkupUnlessPlain)
{
    // The program's own files: its pause symbols, and a delay symbol of 1.5 s.
    test::ProgramFolder folder;
    // The markup is read with the help of the program's own database, so without it there is
    // nothing to test.
    if (test::copyDeliveredDatabase(folder).isEmpty())
        GTEST_SKIP() << "the build made no draft.dat";
    {
        QFile ini(folder.file(QStringLiteral("setinfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // In milliseconds. At 22050 samples a second it makes 33075 zero samples in a row, which
        // longestSilence reports as 1.5.
        ini.write("[System]\nDelay2=1500\n");
    }
    // The same words stand before and after the tag, so a change in length comes from the tag
    // alone.
    const QString rated = QStringLiteral("你好你好你好【语速10】你好你好你好");
    // With two jobs the text is cut into pieces, and the markup has to work there just as in a
    // single run.
    for (const QString &jobs : {QStringLiteral("1"), QStringLiteral("2")}) {
        // The number of jobs is part of the file name, so the two rounds do not overwrite each
        // other's files.
        const auto make = [&](const QString &name, const QString &text, bool plain) {
            const QString path = folder.file(name + jobs + QStringLiteral(".wav"));
            QStringList args{QStringLiteral("--out"), path, QStringLiteral("--jobs"), jobs};
            if (plain)
                args << QStringLiteral("--plain");
            const SayRun r = runSay(args << text);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            return path;
        };
        const std::optional<WavHeader> plain = readWav(make(QStringLiteral("plain"), rated, true));
        const std::optional<WavHeader> marked = readWav(make(QStringLiteral("marked"), rated, false));
        ASSERT_TRUE(plain && marked);
        // "语速十" is not read out and the rest goes faster.
        EXPECT_LT(marked->dataBytes, plain->dataBytes * 8 / 10) << marked->dataBytes << " vs " << plain->dataBytes;
        // The same text is made twice. With the markup ※ must bring the full delay; with --plain
        // the longest pause has to stay under a second.
        EXPECT_GE(longestSilence(make(QStringLiteral("delayed"), QStringLiteral("今天※天气很好"), false)), 1.5);
        EXPECT_LT(longestSilence(make(QStringLiteral("undelayed"), QStringLiteral("今天※天气很好"), true)), 1.0);
    }
    // A tag the markup cannot use is said on the error output and spoken as written.
    const SayRun bad = runSay({QStringLiteral("--out"), folder.file(QStringLiteral("bad.wav")), QStringLiteral("你好【语速abc】")});
    // A bad tag is a warning and not a failure: the export still succeeds, and the message quotes
    // the tag so that it can be found in the text.
    EXPECT_EQ(bad.exitCode, 0) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("【语速abc】"))) << bad.err.toStdString();
}
