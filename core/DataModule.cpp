#include "core/DataModule.h"

#include "core/Clock.h"
#include "core/FunctionUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace velmora {

namespace {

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
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(header.size()) == header;
}

QVariant nullableText(const QString &text)
{
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Sortable as text, so "order by opendate desc" is newest first.
QString storedDate(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

class Statement {
public:
    Statement(const QSqlDatabase &db, const char *sql)
        : m_query(db)
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(QString::fromLatin1(sql)))
            fail();
    }
    Statement &bind(const QVariant &value)
    {
        m_query.addBindValue(value);
        return *this;
    }
    QSqlQuery &run()
    {
        if (!m_query.exec())
            fail();
        return m_query;
    }
    int rowsAffected() { return m_query.numRowsAffected(); }

private:
    [[noreturn]] void fail() { throw DatabaseError(m_query.lastError().text()); }
    QSqlQuery m_query;
};

DraftRecord draftOf(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    DraftRecord d;
    d.id = q.value(r.indexOf(QStringLiteral("id"))).toInt();
    d.name = q.value(r.indexOf(QStringLiteral("name"))).toString();
    d.orderNo = q.value(r.indexOf(QStringLiteral("orderno"))).toInt();
    const QVariant memory = q.value(r.indexOf(QStringLiteral("memory")));
    d.memory = memory.isNull() ? QString() : memory.toString();
    return d;
}

QList<DraftRecord> draftsOf(QSqlQuery &q)
{
    QList<DraftRecord> list;
    while (q.next())
        list.append(draftOf(q));
    return list;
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
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        return false;
    for (const char *check : kLayoutChecks) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(check)))
            return false;
    }
    return true;
}

QSqlDatabase TDM::database() const { return QSqlDatabase::database(m_connectionName, false); }

Clock &TDM::clock() const { return m_options.clock ? *m_options.clock : systemClock(); }

QStringList TDM::historyFileNames() const
{
    Statement s(database(), HistoryQuery);
    QSqlQuery &q = s.run();
    const int field = q.record().indexOf(QStringLiteral("filename"));
    QStringList names;
    while (q.next())
        names.append(q.value(field).toString());
    return names;
}

void TDM::recordHistory(const QString &fileName)
{
    if (refreshHistory(fileName))
        return;
    Statement(database(), "insert into history (filename, opendate) values (?, ?)")
        .bind(fileName)
        .bind(storedDate(clock().now()))
        .run();
}

bool TDM::refreshHistory(const QString &fileName)
{
    // The first row of that name, as locating it in the dataset would find.
    Statement s(database(),
                "update history set opendate = ? where rowid = "
                "(select rowid from history where filename = ? order by rowid limit 1)");
    s.bind(storedDate(clock().now())).bind(fileName).run();
    return s.rowsAffected() > 0;
}

bool TDM::deleteHistory(const QString &fileName)
{
    Statement s(database(),
                "delete from history where rowid = "
                "(select rowid from history where filename = ? order by rowid limit 1)");
    s.bind(fileName).run();
    return s.rowsAffected() > 0;
}

QList<DelayTimeRecord> TDM::delayTimes() const
{
    // The dataset's statement with the rowid added; the rows come in the same order.
    Statement s(database(), "select rowid, * from delaytime");
    QSqlQuery &q = s.run();
    const QSqlRecord r = q.record();
    const int rowId = 0;
    const int name = r.indexOf(QStringLiteral("name"));
    const int descript = r.indexOf(QStringLiteral("descript"));
    const int delay = r.indexOf(QStringLiteral("delaytime"));
    const int canDelete = r.indexOf(QStringLiteral("candelete"));
    QList<DelayTimeRecord> list;
    while (q.next()) {
        list.append({q.value(rowId).toLongLong(), q.value(name).toString(), q.value(descript).toString(),
                     q.value(delay).toInt(), q.value(canDelete).toBool()});
    }
    return list;
}

qint64 TDM::appendDelayTime(const DelayTimeRecord &record)
{
    Statement s(database(), "insert into delaytime (name, descript, delaytime, candelete) values (?, ?, ?, ?)");
    QSqlQuery &q = s.bind(record.name).bind(record.descript).bind(record.delayTime).bind(record.canDelete).run();
    return q.lastInsertId().toLongLong();
}

bool TDM::updateDelayTime(const DelayTimeRecord &record)
{
    Statement s(database(), "update delaytime set name = ?, descript = ?, delaytime = ?, candelete = ? where rowid = ?");
    s.bind(record.name).bind(record.descript).bind(record.delayTime).bind(record.canDelete).bind(record.rowId).run();
    return s.rowsAffected() > 0;
}

bool TDM::deleteDelayTime(qint64 rowId)
{
    Statement s(database(), "delete from delaytime where rowid = ?");
    s.bind(rowId).run();
    return s.rowsAffected() > 0;
}

QList<TellTimeRecord> TDM::tellTimes() const
{
    Statement s(database(), TellTimeQuery);
    QSqlQuery &q = s.run();
    const QSqlRecord r = q.record();
    const int id = r.indexOf(QStringLiteral("id"));
    const int stime = r.indexOf(QStringLiteral("stime"));
    const int text = r.indexOf(QStringLiteral("text"));
    const int vocarn = r.indexOf(QStringLiteral("vocarn"));
    const int isPlay = r.indexOf(QStringLiteral("isplay"));
    QList<TellTimeRecord> list;
    while (q.next()) {
        const QVariant v = q.value(vocarn);
        list.append({q.value(id).toInt(), q.value(stime).toString(), q.value(text).toString(),
                     v.isNull() ? QString() : v.toString(), q.value(isPlay).toBool()});
    }
    return list;
}

bool TDM::setTellTimePlay(int id, bool isPlay)
{
    Statement s(database(), "update telltime set isplay = ? where id = ?");
    s.bind(isPlay).bind(id).run();
    return s.rowsAffected() > 0;
}

QList<DraftRecord> TDM::drafts() const
{
    // The table's own order is that of its key (id is the rowid).
    Statement s(database(), "select * from draft order by rowid");
    return draftsOf(s.run());
}

QList<DraftRecord> TDM::draftsByOrder() const
{
    Statement s(database(), DraftByOrderQuery);
    return draftsOf(s.run());
}

std::optional<DraftRecord> TDM::draft(int id) const
{
    Statement s(database(), "select * from draft where id = ?");
    QSqlQuery &q = s.bind(id).run();
    if (!q.next())
        return std::nullopt;
    return draftOf(q);
}

int TDM::addDraft(const DraftRecord &record)
{
    Statement s(database(), "insert into draft (name, orderno, memory) values (?, ?, ?)");
    QSqlQuery &q = s.bind(record.name).bind(record.orderNo).bind(nullableText(record.memory)).run();
    const int id = q.lastInsertId().toInt();
    Q_EMIT draftsChanged();
    return id;
}

bool TDM::updateDraft(const DraftRecord &record)
{
    Statement s(database(), "update draft set name = ?, orderno = ?, memory = ? where id = ?");
    s.bind(record.name).bind(record.orderNo).bind(nullableText(record.memory)).bind(record.id).run();
    const bool changed = s.rowsAffected() > 0;
    if (changed)
        Q_EMIT draftsChanged();
    return changed;
}

bool TDM::deleteDraft(int id)
{
    Statement s(database(), "delete from draft where id = ?");
    s.bind(id).run();
    const bool changed = s.rowsAffected() > 0;
    if (changed)
        Q_EMIT draftsChanged();
    return changed;
}

} // namespace velmora
