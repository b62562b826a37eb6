#pragma once
// The data module: the one connection to "draft.dat" (SQLite) and the typed operations on its
// tables history, delaytime, telltime and draft. The file is delivered with the program and never
// created here. Everything runs on the user-interface thread.

#include <QList>
#include <QObject>
#include <QSqlDatabase>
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

struct DelayTimeRecord {
    qint64 rowId = -1; // the table has no key of its own; rows are told apart by SQLite's rowid
    QString name;
    QString descript;
    int delayTime = 0; // milliseconds
    bool canDelete = true;
};

struct TellTimeRecord {
    int id = 0;
    QString stime; // "hh:nn:ss"
    QString text;
    QString vocarn; // null when the row holds none
    bool isPlay = false;
};

struct DraftRecord {
    int id = 0;
    QString name;
    int orderNo = 0;
    QString memory; // a null QString stands for a null body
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
    // The datasets' statements. Window code may run them (or build models) on connectionName().
    static constexpr const char *HistoryQuery = "select * from history where filename<>'' order by opendate desc";
    static constexpr const char *DelayTimeQuery = "select * from delaytime";
    static constexpr const char *TellTimeQuery = "select * from telltime order by stime";
    static constexpr const char *DraftTable = "draft"; // Q_draft: the table in its own order
    // Q_draft1; drafts of equal orderno keep the order in which they were added.
    static constexpr const char *DraftByOrderQuery = "select * from draft order by orderno  ASC, id ASC";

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

    // history. File names as stored, newest first, rows with an empty or null name left out.
    QStringList historyFileNames() const;
    // Opening a file: refresh the date of the row with exactly this name, or add one.
    void recordHistory(const QString &fileName);
    // Reopening from the history list: refresh the date only; false when no row has the name.
    bool refreshHistory(const QString &fileName);
    // Removes the row with exactly this name; false when there is none.
    bool deleteHistory(const QString &fileName);

    // delaytime, in the order of the dataset's statement.
    QList<DelayTimeRecord> delayTimes() const;
    // Returns the new row's rowId.
    qint64 appendDelayTime(const DelayTimeRecord &record);
    // By record.rowId; false when there is no such row.
    bool updateDelayTime(const DelayTimeRecord &record);
    bool deleteDelayTime(qint64 rowId);

    // telltime, by stime.
    QList<TellTimeRecord> tellTimes() const;
    bool setTellTimePlay(int id, bool isPlay);

    // draft: in the table's own order, and in the order of the main window's grid.
    QList<DraftRecord> drafts() const;
    QList<DraftRecord> draftsByOrder() const;
    std::optional<DraftRecord> draft(int id) const;
    // Returns the new draft's id (record.id is ignored).
    int addDraft(const DraftRecord &record);
    // By record.id; false when there is no such draft.
    bool updateDraft(const DraftRecord &record);
    bool deleteDraft(int id);

Q_SIGNALS:
    // Every change made to the drafts through this module.
    void draftsChanged();

private:
    bool connect();
    Clock &clock() const;

    DataModuleOptions m_options;
    QString m_connectionName;
    bool m_open = false;
};

} // namespace velmora
