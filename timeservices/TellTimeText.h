#pragma once
// The texts of the hourly announcement and of the status-bar clock.

#include <QDateTime>
#include <QString>

namespace velmora {

// The phrase for a table time "hh:nn": "现在是北京时间08:00正", "现在是北京时间08:30",
// "现在是北京时间 零点正", "现在是北京时间 零点30"; empty for any other time of the hour after midnight
// (only the chime sounds then).
QString tellTimePhrase(const QString &hhmm);

// The time of day as the desktop's long time format shows it in this program: 24-hour, no leading
// zero for the hour.
inline const QString kLongTimeFormat = QStringLiteral("H:mm:ss");

// Status panel 1: "2024-05-06 星期一 9:05:07".
QString statusClockText(const QDateTime &now, const QString &longTimeFormat = kLongTimeFormat);

} // namespace velmora
