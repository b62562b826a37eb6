#include "reading/readings/MandarinReadings.h"

#include "core/FunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

namespace velmora::readings {

namespace {

// The table is delivered with the program (beside the executable, or in the installed data
// folder); a program folder of its own may carry another.
QString tablePath()
{
    const QString name = QLatin1StringView(MandarinReadings::kTableFileName);
    const QString own = AppDir() + name;
    if (QFileInfo::exists(own))
        return own;
    return deliveredFile(name);
}

} // namespace

MandarinReadings::MandarinReadings(QString tablePath, QString userListPath)
    : m_tablePath(std::move(tablePath)), m_userList(std::move(userListPath))
{
}

MandarinReadings::~MandarinReadings()
{
    // A table still being read must be finished with before its owner goes.
    std::lock_guard lock(m_mutex);
    if (m_table.valid())
        m_table.wait();
}

MandarinReadings &MandarinReadings::shared()
{
    static MandarinReadings readings(tablePath(),
                                     AppDir() + QLatin1StringView(kUserListFileName));
    return readings;
}

void MandarinReadings::preload()
{
    std::lock_guard lock(m_mutex);
    if (m_table.valid())
        return;
    m_table = std::async(std::launch::async, [this, path = m_tablePath] {
                  // Behind the program's own start-up when they share a processor: the table is
                  // wanted only once the user reads, the window at once.
                  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
                  Loaded loaded;
                  loaded.table = WordTable::load(path, &loaded.error);
                  if (!loaded.table)
                      loaded.error = QStringLiteral("%1: %2").arg(path, loaded.error);
                  m_userList.current(); // read at start, so that its problems are known early
                  return loaded;
              }).share();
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
    if (!m_reader || m_reader->userList() != user.get())
        m_reader = std::make_shared<MandarinReader>(loaded.table, std::move(user));
    return m_reader;
}

QString MandarinReadings::tableError() const
{
    std::lock_guard lock(m_mutex);
    if (!m_table.valid() || m_table.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return {};
    return m_table.get().error;
}

void MandarinReadings::setProblemReporter(std::function<void(const QString &)> reporter)
{
    m_userList.setReporter(std::move(reporter));
}

} // namespace velmora::readings
