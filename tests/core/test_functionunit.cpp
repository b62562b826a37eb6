/*
 * Exercises small helpers: suffixes and text sizes counted in GB18030 bytes, folder paths, message
 * boxes, waits, and calls handed from one thread to another. The waits are judged by the clock and
 * by whether a queued timer ran, with opposite demands: WaitMs delivers events while it waits,
 * WaitMsUnless holds them back. The folder and box tests rely on a local ProgramFolder or
 * FakeMessageBoxes, which must be alive while the helpers are called.
 */
#include "core/FunctionUnit.h"
#include "core/GbkText.h"
#include "core/UiThreadInvoker.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>

using namespace velmora;

TEST(FunctionUnit, RightCharsCountsBytes)
{
    // A count beyond the length gives the whole text; zero or a negative count gives an empty one.
    struct Case {
        QByteArray text;
        int n;
        QByteArray expected;
    } cases[] = {
        {"report.txt", 4, ".txt"},
        {"ab", 4, "ab"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"", 4, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RightChars(c.text, c.n), c.expected) << c.text.constData();

    // On a text the count is in GB18030 bytes and no character is cut in two.
    EXPECT_EQ(RightChars(QStringLiteral("文件.txt"), 4), QStringLiteral(".txt"));
    // 文件.txt takes 2 + 2 + 4 = 8 bytes. The last 5 would start in the middle of 件, so that
    // character is dropped and 4 bytes come back; the last 6 hold it whole.
    EXPECT_EQ(RightChars(QStringLiteral("文件.txt"), 5), QStringLiteral(".txt"));
    EXPECT_EQ(RightChars(QStringLiteral("文件.txt"), 6), QStringLiteral("件.txt"));
}

TEST(FunctionUnit, AddBackslashAppendsOneSeparator)
{
    EXPECT_EQ(AddBackslash(QStringLiteral("/home/u")), QStringLiteral("/home/u/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/home/u/")), QStringLiteral("/home/u/"));
    // An empty path stays empty; with a separator added it would name the root folder.
    EXPECT_EQ(AddBackslash(QString()), QString());
}

TEST(FunctionUnit, AppDirFollowsVelmoraHome)
{
    test::ProgramFolder folder;
    EXPECT_EQ(AppDir(), folder.path());
    // The second result differs within the same process, so AppDir() has to read the variable on
    // each call and must not cache it.
    qunsetenv("VELMORA_HOME");
    EXPECT_EQ(AppDir(), AddBackslash(QCoreApplication::applicationDirPath()));
}

TEST(FunctionUnit, TempDirIsPrivate)
{
    test::ProgramFolder folder;
    const QString dir = TempDir();
    ASSERT_TRUE(dir.endsWith(QLatin1Char('/')));
    QFileInfo info(dir);
    ASSERT_TRUE(info.isDir());
    // The mask holds the group and other bits, and none may be set. The owner's bits are left out
    // of the comparison.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(dir.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

TEST(FunctionUnit, BoxesGoThroughTheService)
{
    test::FakeMessageBoxes boxes;
    // One answer is queued for two questions: the first takes it, the second finds none and gets
    // No.
    boxes.nextAnswers = {true};
    ShowWarning(QStringLiteral("w"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("q1")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("q2"))); // closing the box or Escape: No
    ShowInformation(QStringLiteral("i"));
    ASSERT_EQ(boxes.shown.size(), 4);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("确认"));
    EXPECT_EQ(boxes.shown[3].title, QStringLiteral("提示"));
}

static double cpuSeconds()
{
    // RUSAGE_THREAD counts the calling thread alone, so work on other threads does not blur the
    // figure. User and system time are added, since a polling loop may spend its time in either.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(FunctionUnit, WaitMsWaitsWithoutSpinningAndDeliversEvents)
{
    QElapsedTimer clock;
    int delivered = 0;
    // Started before the wait and due 50 ms into it, the timer can only have fired by the check
    // below if WaitMs ran the event loop. A busy loop of 300 ms would cost about 0.3 s of
    // processor time, well over the 0.1 allowed.
    QTimer::singleShot(50, [&] { ++delivered; });
    clock.start();
    const double cpu0 = cpuSeconds();
    WaitMs(300);
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(delivered, 1) << "events of the waiting thread are delivered";
    EXPECT_LT(cpu, 0.1) << "the wait must sleep, not poll";

    clock.restart();
    WaitMs(0);
    WaitMs(-5);
    EXPECT_LT(clock.elapsed(), 50);
}

TEST(FunctionUnit, WaitMsUnlessEndsOnCancel)
{
    // Written by one thread and read by the other, hence atomic. The thread holds references to
    // locals, so it is joined before they go.
    std::atomic<bool> cancel{false};
    QElapsedTimer clock;
    clock.start();
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        cancel = true;
    });
    // False means cancelled, true that the full time passed. The flag is set after about 60 ms of
    // 5000, so the condition has to be asked during the wait, not just at its start or end.
    EXPECT_FALSE(WaitMsUnless(5000, [&] { return cancel.load(); }));
    t.join();
    EXPECT_LT(clock.elapsed(), 1000);

    // A worker's pause runs nothing of the waiting thread's queue in its middle.
    int delivered = 0;
    // Due at once, this timer would fire at the first chance, so a count of zero after both waits
    // shows that no events were processed. The first wait also shows that an empty condition is
    // accepted and means no cancelling.
    QTimer::singleShot(0, [&] { ++delivered; });
    EXPECT_TRUE(WaitMsUnless(60, {}));
    EXPECT_TRUE(WaitMsUnless(60, [] { return false; }));
    EXPECT_EQ(delivered, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
}

TEST(GbkText, MeasuresBytes)
{
    EXPECT_EQ(GbkText::bytesOf(u"你好，世界。"), 12);
    EXPECT_EQ(GbkText::bytesOf(u"a\nb"), 4); // line break counts CR LF
    EXPECT_EQ(GbkText::bytesOf(QString::fromUtf8("😀")), 4);
    // Three bytes hold a, b and half of 你, so 2 units fit; with four bytes all 3 do.
    EXPECT_EQ(GbkText::unitsWithinBytes(u"ab你", 3), 2) << "a character is never split";
    EXPECT_EQ(GbkText::unitsWithinBytes(u"ab你", 4), 3);
    EXPECT_EQ(GbkText::indexOfByte(u"你好", 2), 1);
    // Byte 3 is the second half of 好, which covers bytes 2 and 3, so it maps to index 1.
    EXPECT_EQ(GbkText::indexOfByte(u"你好", 3), 1);
    // 你 gives 2 bytes and the line break becomes CR LF, 4 in all; decoding turns CR LF back into
    // one break.
    EXPECT_EQ(GbkText::encode(u"你\n").size(), 4);
    EXPECT_EQ(GbkText::decode(GbkText::encode(u"你好\nab")), QStringLiteral("你好\nab"));
    EXPECT_TRUE(GbkText::isBlank(u" \t\n\r"));
    EXPECT_FALSE(GbkText::isBlank(u" 。"));
}

TEST(GbkText, EveryBmpCharacterCountsAsManyBytesAsItsOwnEncoding)
{
    QStringEncoder enc("GB18030");
    int mismatches = 0;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates are no characters on their own and have no encoding to compare with.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QChar ch(static_cast<char16_t>(c));
        const QStringView one(&ch, 1);
        const QByteArray encoded = enc.encode(one);
        // GBK's two-byte characters count two, everything else beyond ASCII four.
        const qint64 expected = encoded.size() == 2 ? 2 : 4;
        // Each mismatch is counted, but only the first five are printed, so a broken table does
        // not flood the log.
        if (GbkText::bytesOf(one) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << unsigned(c) << ": " << GbkText::bytesOf(one) << " not " << expected;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(GbkText::bytesOf(u"\xDC00"), 4) << "a lone low surrogate counts like a whole pair";
}

TEST(UiThreadInvoker, RunsOnTheContextThreadAndRefusesAfterClose)
{
    QObject context;
    UiThreadInvoker invoker(&context);
    QThread *ranOn = nullptr;
    bool result = false;
    std::thread worker([&] { result = invoker.run([&] { ranOn = QThread::currentThread(); }); });
    // The context lives on this thread, so the call can only run while this thread delivers
    // events. Joining the worker first would deadlock, each waiting for the other. The result is
    // read after the join because the worker stores it once run() has returned.
    ASSERT_TRUE(test::waitUntil([&] { return ranOn != nullptr; }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, context.thread());

    invoker.close();
    bool ran = false;
    std::thread late([&] { result = invoker.run([&] { ran = true; }); });
    late.join(); // returns although this thread delivers no events
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
}
