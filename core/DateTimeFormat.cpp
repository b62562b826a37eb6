/*
 * Expands a format string from left to right in one pass, writing date or time parts for the
 * tokens and copying the rest. At each position longer tokens are tested before their prefixes,
 * and the only format state carried along is whether the last token was an hour, which decides
 * what mm means. dateFormatString supplies the numbered formats that formatDateTime can expand.
 */
#include "core/DateTimeFormat.h"

#include <QStringView>

namespace velmora {

namespace {

const char16_t *const kMonthNames[12] = {
    u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
    u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月",
};
// Indexed by Qt's dayOfWeek() - 1: Monday first.
const char16_t *const kLongDayNames[7] = {
    u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日",
};
const char16_t *const kShortDayNames[7] = {
    u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日",
};

// An invalid moment has month and weekday 0; it gives empty names rather than a wild index.
QString monthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kMonthNames[month - 1]) : QString();
}

QString dayName(const char16_t *const (&names)[7], int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(names[dayOfWeek - 1]) : QString();
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// mid clips at the end of the format, so a token longer than what is left simply fails to match.
bool startsWithAt(QStringView format, qsizetype pos, QStringView token)
{
    return format.mid(pos).startsWith(token);
}

} // namespace

QString formatDateTime(const QDateTime &moment, const QString &format)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    const QStringView f(format);
    QString out;
    out.reserve(format.size() * 2);
    // Whether the last token was an hour; separators and literals in between do not reset it.
    bool afterHour = false;

    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = f.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? f.size() : close;
            // Two quotes in a row enclose nothing and write nothing, so a quote mark itself cannot
            // come from the format.
            out += f.mid(i + 1, end - i - 1);
            i = close < 0 ? f.size() : close + 1;
        } else if (startsWithAt(f, i, u"yyyy")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            afterHour = false;
            i += 4;
        } else if (startsWithAt(f, i, u"mmmm")) {
            // Were mm tested first, mmmm in April would give 0404 instead of 四月. Three m's do give
            // 04m.
            out += monthName(date.month());
            afterHour = false;
            i += 4;
        } else if (startsWithAt(f, i, u"mm")) {
            // In "yyyy-mm-dd hh:mm" the first mm is the month; hh sets the flag, the colon leaves
            // it, and the second mm is the minute. The flag then drops, so a further mm is the
            // month again.
            out += twoDigits(afterHour ? time.minute() : date.month());
            afterHour = false;
            i += 2;
        } else if (startsWithAt(f, i, u"dddd")) {
            out += dayName(kLongDayNames, date.dayOfWeek());
            afterHour = false;
            i += 4;
        } else if (startsWithAt(f, i, u"ddd")) {
            out += dayName(kShortDayNames, date.dayOfWeek());
            afterHour = false;
            i += 3;
        } else if (startsWithAt(f, i, u"dd")) {
            out += twoDigits(date.day());
            afterHour = false;
            i += 2;
        } else if (startsWithAt(f, i, u"hh")) {
            out += twoDigits(time.hour());
            afterHour = true;
            i += 2;
        } else if (c == QLatin1Char('H')) {
            // One H uses up one character, so HH at nine o'clock writes 99.
            out += QString::number(time.hour());
            afterHour = true;
            i += 1;
        } else if (startsWithAt(f, i, u"ss")) {
            out += twoDigits(time.second());
            afterHour = false;
            i += 2;
        } else if (c == QLatin1Char('t')) {
            // t writes its own minutes, so the flag is cleared and an mm after it means the month.
            out += QString::number(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
            afterHour = false;
            i += 1;
        } else {
            // Copy a surrogate pair as one piece so that no half character is ever produced.
            const qsizetype len = (c.isHighSurrogate() && i + 1 < f.size() && f.at(i + 1).isLowSurrogate()) ? 2 : 1;
            out += f.mid(i, len);
            i += len;
        }
    }
    return out;
}

// In format 2 mm follows H and is the minute, so five past nine and three seconds gives 9:05:03;
// in format 4 no hour comes before mm, so it is the month.
QString dateFormatString(int n)
{
    switch (n) {
    case 1: return QStringLiteral("yyyy-mm-dd");
    case 2: return QStringLiteral("H:mm:ss");
    case 3: return QStringLiteral("t");
    case 4: return QStringLiteral("mm月dd日");
    case 5: return QStringLiteral("yyyy-mm-dd hh:mm");
    case 6: return QStringLiteral("ddd");
    case 7: return QStringLiteral("mmmm");
    case 8: return QStringLiteral("yyyy'年'mm月dd日 dddd");
    default: return QString();
    }
}

} // namespace velmora
