// The persistence part of start-up with an empty history and 1,000 drafts: open the data module,
// read the history, the drafts in grid order and every start-up setting, and build the voice
// lists. The whole start-up to a usable window has a bar of 1 s; the window's part is measured
// with the window.
#include "core/DataModule.h"
#include "documents/drafts/DraftStore.h"
#include "documents/files/HistoryStore.h"
#include "core/Settings.h"
#include "reading/voices/VoiceList.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder()
    {
        qputenv("VELMORA_HOME", QFile::encodeName(dir.path()));
        const QString db = dir.path() + QStringLiteral("/draft.dat");
        if (!QFile::copy(QStringLiteral(VELMORA_DRAFT_DB_PATH), db))
            qFatal("the build makes draft.dat");
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TDM dm;
        if (!dm.open())
            qFatal("cannot open the copy of draft.dat");
        QSqlDatabase conn = dm.database();
        conn.transaction();
        const QString body = QStringLiteral("尊敬的各位顾客，欢迎光临本店。今天的特价商品有：").repeated(8);
        for (int i = 0; i < 1000; ++i)
            DraftStore(dm).addDraft({0, QStringLiteral("稿件 %1").arg(i), i % 37, body});
        conn.commit();
        Settings settings;
        readStartupSettings(settings); // a file as a second start finds it
    }
    ~ProgramFolder() { qunsetenv("VELMORA_HOME"); }
};

QStringList espeakLikeVoices()
{
    QStringList voices{QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese (Cantonese)")};
    for (int i = 0; i < 129; ++i)
        voices.append(QStringLiteral("Language %1 (Variant)").arg(i));
    return voices;
}

void BM_StartupPersistence(benchmark::State &state)
{
    ProgramFolder folder;
    const QStringList voices = espeakLikeVoices();
    for (auto _ : state) {
        TDM dm;
        if (!dm.open())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(HistoryStore(dm).historyFileNames());
        benchmark::DoNotOptimize(DraftStore(dm).draftsByOrder());
        Settings settings;
        benchmark::DoNotOptimize(readStartupSettings(settings));
        benchmark::DoNotOptimize(buildVoiceLists(voices));
    }
    state.counters["bar_ms"] = 1000;
}
BENCHMARK(BM_StartupPersistence)->Unit(benchmark::kMillisecond);

} // namespace
