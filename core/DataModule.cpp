#include "core/DataModule.h"

#include "core/Clock.h"
#include "core/FunctionUnit.h"
#include "core/RegularFileRead.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace velmora {

namespace {

// Qt keeps connections in a registry by name, and adding a name twice replaces the first, so each
// TDM needs its own number.
std::atomic<int> g_connectionCounter{0};

// Checks that the datasets and every field the program uses are there.
constexpr const char *kLayoutChecks[] = {
    "select filename, opendate from history limit 0",
    "select name, descript, delaytime, candelete from delaytime limit 0",
    "select id, stime, text, vocarn, isplay from telltime limit 0",
    "select id, name, orderno, memory from draft limit 0",
};

bool looksLikeSqlite(const QString &path)
{
    static const QByteArray header("SQLite format 3\0", 16);
    const RegularFileRead head = readRegularFileHead(path, header.size());
    if (!head.ok() || head.bytes != header)
        return false;
    // SQLite opens the files beside the database itself and waits on a FIFO there for good (a
    // "-journal" is looked into at the first read): only regular ones, or none, are let through.
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        if (!isRegularFileOrMissing(path + QLatin1StringView(companion)))
            return false;
    }
    return true;
}

} // namespace

DatabaseError::DatabaseError(const QString &text)
    : std::runtime_error(text.toUtf8().toStdString())
{
}

TDM::TDM(QObject *parent)
    : TDM(DataModuleOptions{}, parent)
{
}

TDM::TDM(DataModuleOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_connectionName(QStringLiteral("velmora-draft-%1").arg(g_connectionCounter.fetch_add(1)))
{
    setObjectName(QStringLiteral("DM"));
    if (m_options.path.isEmpty())
        m_options.path = AppDir() + QStringLiteral("draft.dat");
}

TDM::~TDM()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            // removeDatabase needs every handle to the connection gone, so db lives in an inner
            // block; false keeps this lookup from opening it.
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TDM::open()
{
    if (m_open)
        return true;
    m_open = connect();
    if (!m_open) {
        if (QSqlDatabase::contains(m_connectionName)) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_connectionName);
        }
        ShowWarning(QStringLiteral("数据连接失败!"));
    }
    return m_open;
}

bool TDM::connect()
{
    // SQLite would silently make an empty database of a missing path, or of a stray file once
    // something is written; only the delivered file is accepted.
    if (!looksLikeSqlite(m_options.path))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw: never create the file, even if it vanished since the check above.
    QUrl url = QUrl::fromLocalFile(QFileInfo(m_options.path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    // Full encoding keeps characters such as # or ? in a folder name from being read as parts of
    // the URI.
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        return false;
    // limit 0 returns no rows, yet a missing table or column still makes the statement fail.
    for (const char *check : kLayoutChecks) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(check)))
            return false;
    }
    return true;
}

QSqlDatabase TDM::database() const { return QSqlDatabase::database(m_connectionName, false); }

Clock &TDM::clock() const { return m_options.clock ? *m_options.clock : systemClock(); }

QString storedDate(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QVariant nullableText(const QString &text)
{
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

SqlStatement::SqlStatement(const QSqlDatabase &db, const char *sql)
    : m_query(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(QString::fromLatin1(sql)))
        fail();
}

SqlStatement &SqlStatement::bind(const QVariant &value)
{
    m_query.addBindValue(value);
    return *this;
}

// The returned query is a member, so the reference holds only while this SqlStatement lives.
QSqlQuery &SqlStatement::run()
{
    if (!m_query.exec())
        fail();
    return m_query;
}

void SqlStatement::fail() { throw DatabaseError(m_query.lastError().text()); }

} // namespace velmora
