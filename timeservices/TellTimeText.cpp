/*
 * Builds the spoken phrase for an announcement time and the date, weekday and time line of the
 * status bar, both from their arguments alone.
 */
#include "timeservices/TellTimeText.h"

namespace velmora {

QString tellTimePhrase(const QString &hhmm)
{
    const QString lead = QStringLiteral("现在是北京时间");
    // Seconds are dropped: "08:30:00" becomes "08:30".
    const QString t = hhmm.left(5);
    // Outside the midnight hour, minutes only decide the ending, so "08:15" gets a phrase too.
    if (t.left(2) != QStringLiteral("00"))
        return t.mid(3, 2) == QStringLiteral("00") ? lead + t + QStringLiteral("正") : lead + t;
    if (t == QStringLiteral("00:00"))
        return lead + QStringLiteral(" 零点正");
    if (t == QStringLiteral("00:30"))
        return lead + QStringLiteral(" 零点30");
    return {};
}

QString statusClockText(const QDateTime &now, const QString &longTimeFormat)
{
    // By Qt's day number modulo 7, so that Sunday (7) comes first.
    static const char *const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const QDate date = now.date();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + QString::fromUtf8(names[date.dayOfWeek() % 7])
        + QLatin1Char(' ') + now.time().toString(longTimeFormat);
}

} // namespace velmora
