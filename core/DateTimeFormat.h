#pragma once
// The date-time formatting behind the "%Date%" placeholder and the date window. Names of months
// and weekdays are the Chinese (PRC) ones whatever the system locale, so that what is read aloud
// does not depend on how the desktop happens to be configured.

#include <QDateTime>
#include <QString>

namespace velmora {

// Formats moment by these tokens (matched longest first, letter case as written):
//   yyyy  year, four digits           mmmm  full month name (四月)
//   mm    month, two digits, or the minute when the last token before it was H or hh
//   dd    day of the month, two digits
//   ddd   short weekday name (周一)   dddd  full weekday name (星期一)
//   H     hour 0..23, no leading zero hh    hour 00..23
//   ss    second, two digits          t     short time, 24-hour "H:mm"
// Text in single quotes is copied without the quotes (an unclosed quote runs to the end); every
// other character is copied as it stands.
QString formatDateTime(const QDateTime &moment, const QString &format);

// The format string of date format number n (1..8); empty for any other number.
QString dateFormatString(int n);

// True for the numbers that have a format.
constexpr bool isDateFormatNumber(int n) { return n >= 1 && n <= 8; }

} // namespace velmora
