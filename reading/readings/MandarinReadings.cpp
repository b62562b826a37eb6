#include "reading/readings/MandarinReadings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora::readings {

namespace {

QString executableFolder();

// The same folder as the rest of the program's files: VELMORA_HOME when set, else the executable's.
QString programFolder()
{
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return executableFolder();
}

QString executableFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// The table is delivered beside the executable; a program folder of its own may carry another.
QString tablePath()
{
    const QString own = QDir(programFolder()).filePath(QLatin1StringView(MandarinReadings::kTableFileName));
    if (QFileInfo::exists(own))
        return own;
    return QDir(executableFolder()).filePath(QLatin1StringView(MandarinReadings::kTableFileName));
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
                                     QDir(programFolder()).filePath(QLatin1StringView(kUserListFileName)));
    return readings;
}

void MandarinReadings::preload()
{
    std::lock_guard lock(m_mutex);
    if (m_table.valid())
        return;
    m_table = std::async(std::launch::async, [this, path = m_tablePath] {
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
