/*
 * Loads the word table and the polyphone model once, normally on a background thread, and builds
 * from them and the user's list the reader that callers share. preload() starts the load; reader()
 * starts it if need be, then waits for the result, which travels in a shared future guarded by
 * m_mutex. Problems take their own path through report() under m_reportMutex, because load() can
 * run while m_mutex is held.
 */
#include "reading/readings/MandarinReadings.h"

#include "core/FunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace velmora::readings {

namespace {

// The tables are delivered with the program (beside the executable, or in the installed data
// folder); a program folder of its own may carry others.
QString delivered(const char *fileName)
{
    const QString name = QLatin1StringView(fileName);
    const QString own = AppDir() + name;
    if (QFileInfo::exists(own))
        return own;
    return deliveredFile(name);
}

} // namespace

MandarinReadings::MandarinReadings(QString tablePath, QString userListPath, QString modelPath, QString checkedListPath)
    : m_tablePath(std::move(tablePath)), m_modelPath(std::move(modelPath)), m_checkedListPath(std::move(checkedListPath)),
      m_userList(std::move(userListPath))
{
}

MandarinReadings::~MandarinReadings()
{
    shutdown();
}

MandarinReadings &MandarinReadings::shared()
{
    static MandarinReadings readings(delivered(kTableFileName), AppDir() + QLatin1StringView(kUserListFileName),
                                     delivered(kModelFileName), TempDir() + QLatin1StringView(kCheckedListFileName));
    return readings;
}

MandarinReadings::Loaded MandarinReadings::load()
{
    Loaded loaded;
    QString error;
    loaded.table = WordTable::load(m_tablePath, &error, m_checkedListPath);
    // A failed table leaves a null pointer and a message, and the load goes on: the reader still
    // works with the user's words and the model.
    if (!loaded.table)
        loaded.error = QStringLiteral("%1：%2").arg(m_tablePath, error);
    if (!m_modelPath.isEmpty()) {
        loaded.model = PolyphoneModel::load(m_modelPath, &error, m_checkedListPath);
        if (!loaded.model)
            loaded.error += (loaded.error.isEmpty() ? QString() : QStringLiteral("；"))
                + QStringLiteral("%1：%2").arg(m_modelPath, error);
    }
    if (!loaded.error.isEmpty())
        report(QStringLiteral("读音表无法使用（%1），朗读时只用语音引擎自己的读音。").arg(loaded.error));
    m_userList.current(); // read at start, so that its problems are known early
    return loaded;
}

void MandarinReadings::preload()
{
    std::lock_guard lock(m_mutex);
    // A valid future means a load was started, even one that failed, so a failed load is not tried
    // again.
    if (m_table.valid())
        return;
    // After shutdown() nobody waits for a thread any more, so the load runs here on the caller's,
    // with m_mutex held: load() must not lock it.
    if (m_shutDown) {
        std::promise<Loaded> done;
        done.set_value(load());
        m_table = done.get_future().share();
        return;
    }
    m_table = std::async(std::launch::async, [this] {
                  // Behind the program's own start-up when they share a processor: the table is
                  // wanted only once the user reads, the window at once.
                  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
                  return load();
              }).share();
}

void MandarinReadings::checkUserList() { m_userList.current(); }

void MandarinReadings::shutdown()
{
    std::shared_future<Loaded> table;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        table = m_table;
    }
    // A table still being read must be finished with before its owner goes.
    if (table.valid())
        table.wait();
}

void MandarinReadings::report(const QString &message)
{
    std::function<void(const QString &)> reporter;
    {
        std::lock_guard lock(m_reportMutex);
        if (!m_reporter) {
            // One message is kept: a later one replaces it until a reporter is set.
            m_pendingReport = message;
            return;
        }
        reporter = m_reporter;
    }
    // Called outside the lock, so that a reporter may itself call setProblemReporter().
    reporter(message);
}

std::shared_ptr<const MandarinReader> MandarinReadings::reader()
{
    preload();
    std::shared_future<Loaded> table;
    {
        std::lock_guard lock(m_mutex);
        table = m_table;
    }
    const Loaded &loaded = table.get();
    std::shared_ptr<const PronunciationList> user = m_userList.current();
    std::lock_guard lock(m_mutex);
    // Lists are compared by address. The reader keeps its list alive, so a new list cannot turn up
    // at the old address; callers holding the former reader keep it.
    if (!m_reader || m_reader->userList() != user.get())
        m_reader = std::make_shared<MandarinReader>(loaded.table, std::move(user), loaded.model);
    return m_reader;
}

QString MandarinReadings::tableError() const
{
    std::lock_guard lock(m_mutex);
    // A wait of zero seconds only asks for the state, so this never blocks on a load; empty also
    // means not started or still loading.
    if (!m_table.valid() || m_table.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return {};
    return m_table.get().error;
}

void MandarinReadings::setProblemReporter(std::function<void(const QString &)> reporter)
{
    m_userList.setReporter(reporter);
    QString pending;
    {
        std::lock_guard lock(m_reportMutex);
        m_reporter = reporter;
        // Taken under the lock that stores the reporter, so a waiting message is delivered once; a
        // null reporter leaves it waiting.
        if (m_reporter)
            pending = std::exchange(m_pendingReport, QString());
    }
    if (!pending.isEmpty())
        reporter(pending);
}

} // namespace velmora::readings
