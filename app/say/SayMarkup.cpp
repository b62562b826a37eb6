/*
 * Gathers what the reading markup of an export needs into one ExportMarkup: pause records from an
 * SQLite file, the delay, date format and role voices from Settings, and the voice and rate the
 * caller passes in. programMarkup() reads all of it at the call, so the clock time and the voice
 * list are a snapshot. The database helper reports no error: whatever stops it reading leaves the
 * list empty.
 */
#include "app/say/SayMarkup.h"

#include "core/Clock.h"
#include "core/Settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFileInfo>
#include <QUuid>

namespace velmora::say {

namespace {

// "select * from delaytime" in its order, read from a connection of its own that only reads.
QList<DelayRecord> pauseRecords(const QString &path)
{
    QList<DelayRecord> records;
    if (!QFileInfo(path).isFile())
        return records;
    // Connection names are shared by the whole process, and adding one under a name in use
    // replaces the earlier connection; a fresh UUID keeps calls apart.
    const QString name = QStringLiteral("say-markup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // This block ends the lives of db and query before removeDatabase(), which must not run
        // while a connection object or query still uses the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select name, descript, delaytime, candelete from delaytime"))) {
                while (query.next())
                    records.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(),
                                    query.value(3).toInt() != 0});
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return records;
}

} // namespace

ExportMarkup programMarkup(const QList<VoiceInfo> &voices, int voiceIndex, int rate, const QString &databasePath)
{
    const Settings settings;
    ExportMarkup markup;
    markup.values.pauses = PauseTable::fromRecords(pauseRecords(databasePath));
    markup.values.delaySymbolMs = settings.delay2();
    markup.values.dateFormat = settings.datetimeType();
    // Roles count from 1 and the array from 0, so role 1 goes into roleVoices[0].
    for (int role = 1; role <= int(markup.values.roleVoices.size()); ++role)
        markup.values.roleVoices[size_t(role - 1)] = settings.reader(role);
    markup.tools.formatDate = TextTools::standard().formatDate;
    markup.now = systemClock().now();
    // value() gives a default VoiceInfo for an index outside the list, so the name is then empty.
    markup.voiceName = voices.value(voiceIndex).description;
    markup.voiceIndex = voiceIndex;
    markup.rate = rate;
    // Holds its own copy of the list, so it stays usable after the caller's voices are gone. The
    // first match wins.
    markup.indexOf = [voices](const QString &description) {
        for (qsizetype i = 0; i < voices.size(); ++i) {
            if (voices[i].description.compare(description, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    return markup;
}

} // namespace velmora::say
