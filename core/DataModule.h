#pragma once
// The data module: the one connection to "draft.dat" (SQLite). The file is delivered with the
// program and never created here. Each subsystem reaches its own tables through a small store of
// its own (history and drafts, the pause table, the announcement times) built on this connection.
// Everything runs on the user-interface thread.

#include <QList>
#include <QObject>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace velmora {

class Clock;

// A statement that failed after the connection was made; what() holds the driver's text. The
// command that met it ends and the application's standard error box shows it.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &text);
    QString message() const { return QString::fromUtf8(what()); }
};

struct DataModuleOptions {
    // Empty: AppDir() + "draft.dat".
    QString path;
    // The installation's database password, kept with the value of the delivered file so that
    // the installation's configuration stays complete. SQLite files carry no password: it is not
    // used to open the file.
    QString databasePassword = QStringLiteral("284062");
    // The clock for history dates; nullptr: systemClock().
    Clock *clock = nullptr;
};

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    explicit TDM(DataModuleOptions options, QObject *parent = nullptr);
    // Models built on the connection must be gone before the data module.
    ~TDM() override;

    // Connects and checks the datasets. On failure (file missing, unreadable, not an SQLite
    // database, tables missing) shows the warning "数据连接失败!" once and returns false; the
    // caller then ends the program. The file is never created.
    bool open();
    bool isOpen() const { return m_open; }

    QString path() const { return m_options.path; }
    QString databasePassword() const { return m_options.databasePassword; }
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;

    // For the stores: the clock of stored dates.
    Clock &clock() const;

private:
    bool connect();

    DataModuleOptions m_options;
    QString m_connectionName;
    bool m_open = false;
};

// One prepared statement with bound parameters; a failure throws DatabaseError. Values from
// outside always travel as bound parameters, never inside the statement's text.
class SqlStatement {
public:
    SqlStatement(const QSqlDatabase &db, const char *sql);
    SqlStatement &bind(const QVariant &value);
    QSqlQuery &run();
    int rowsAffected() { return m_query.numRowsAffected(); }

private:
    [[noreturn]] void fail();
    QSqlQuery m_query;
};

// Dates as the tables store them: sortable as text, so "order by opendate desc" is newest first.
QString storedDate(const QDateTime &t);
// A null string stored as SQL NULL.
QVariant nullableText(const QString &text);

} // namespace velmora
