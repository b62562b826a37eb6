// Stop during a sound-file export, without the window: the reading commands' Stop (F11, the tool
// button and the scheduled stop all run it) reaches the export through the exports' activity and
// cancels it, instead of taking the voice from under it; the export ends as cancelled and leaves
// none of its new files, whether it speaks here or in worker processes.
#include "ReadingRig.h"

#include "reading/export/SoundExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

using namespace velmora;
using namespace velmora::test;

TEST(StopDuringAnExport, CancelsTheExportAndLeavesTheVoiceToIt)
{
    // A worker that says nothing until it is ended, once it has marked that it runs.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString ready = bin.filePath(QStringLiteral("ready"));
    ASSERT_TRUE(QDir().mkpath(ready));
    const QString worker = bin.filePath(QStringLiteral("worker"));
    {
        QFile f(worker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + ready.toUtf8() + "'/$$\nsleep 60\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const struct {
        const char *how;
        int jobs;
        QString worker;
    } cases[] = {{"spoken here", 1, QString()}, {"spoken in workers", 2, worker}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        ReadingRig rig(QStringLiteral("你好。"));
        rig.voice.setHold(true); // the line being spoken into the file lasts until it is cut
        SoundExport exporter(rig.voice, &rig.state.readingLock);
        std::atomic<int> outcome{-1};
        QObject::connect(
            &exporter, &SoundExport::finished, &exporter,
            [&outcome](int o, const QString &, const QString &) { outcome = o; }, Qt::DirectConnection);
        QObject::connect(&rig.exports, &ExportActivity::cancelRequested, &exporter, [&exporter] { exporter.cancel(); },
                         Qt::DirectConnection);

        ExportRequest request;
        request.text = QStringLiteral("今天天气很好。我们去公园散步吧！");
        request.stem = out.filePath(QStringLiteral("book"));
        request.jobs = c.jobs;
        request.worker = c.worker;
        rig.exports.begin();
        ASSERT_TRUE(exporter.start(request));
        ASSERT_TRUE(waitUntil([&] {
            return c.jobs == 1 ? rig.voice.isSpeaking() : !QDir(ready).entryList(QDir::Files).isEmpty();
        })) << "the export never got under way";

        rig.commands->SB_stopClick();
        ASSERT_TRUE(waitUntil([&] { return outcome.load() >= 0; }, 10000)) << "Stop did not end the export";
        exporter.wait();
        EXPECT_EQ(outcome.load(), SoundExport::Cancelled);
        EXPECT_EQ(rig.voice.reconnectCount(), 0) << "Stop took the voice from under the export";
        EXPECT_TRUE(rig.controls.buttonsEnabled);
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        rig.exports.end();
    }
}
