#include "core/DateTimeFormat.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
const QDateTime kMonday(QDate(2014, 4, 7), QTime(9, 5, 3));
}

TEST(DateTimeFormat, TheEightFormats)
{
    struct Case {
        int number;
        const char16_t *format;
        const char16_t *expected;
    } cases[] = {
        {1, u"yyyy-mm-dd", u"2014-04-07"},
        {2, u"H:mm:ss", u"9:05:03"},
        {3, u"t", u"9:05"},
        {4, u"mm月dd日", u"04月07日"},
        {5, u"yyyy-mm-dd hh:mm", u"2014-04-07 09:05"},
        {6, u"ddd", u"周一"},
        {7, u"mmmm", u"四月"},
        {8, u"yyyy'年'mm月dd日 dddd", u"2014年04月07日 星期一"},
    };
    for (const Case &c : cases) {
        const QString format = dateFormatString(c.number);
        EXPECT_EQ(format, QString::fromUtf16(c.format)) << c.number;
        EXPECT_EQ(formatDateTime(kMonday, format), QString::fromUtf16(c.expected)) << c.number;
    }
}

TEST(DateTimeFormat, NumbersWithoutAFormat)
{
    for (int n : {0, -1, 9, 100})
        EXPECT_TRUE(dateFormatString(n).isEmpty()) << n;
}

TEST(DateTimeFormat, TokenRules)
{
    const QDateTime evening(QDate(2014, 12, 28), QTime(21, 7, 0)); // a Sunday
    struct Case {
        const QDateTime &moment;
        const char16_t *format;
        const char16_t *expected;
    } cases[] = {
        // mm is the minute only right after an hour token, whatever stands between.
        {kMonday, u"hh 'at' mm", u"09 at 05"},
        {kMonday, u"H时mm分", u"9时05分"},
        {kMonday, u"hh:ss:mm", u"09:03:04"},
        {kMonday, u"mm hh", u"04 09"},
        {kMonday, u"hh mmmm mm", u"09 四月 04"},
        // Quoted text is copied without quotes, letters in it untouched; an open quote runs on.
        {kMonday, u"'yyyy mm' yyyy", u"yyyy mm 2014"},
        {kMonday, u"dd'x", u"07x"},
        {kMonday, u"''", u""},
        // Everything that is not a token is copied, double-byte and astral characters whole.
        {kMonday, u"m mmm ddddd 𠀋", u"m 04m 星期一d 𠀋"},
        {evening, u"H t dddd ddd mmmm", u"21 21:07 星期日 周日 十二月"},
        {evening, u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDateTime(c.moment, QString::fromUtf16(c.format)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.format).toStdString();
}

TEST(DateTimeFormat, InvalidMomentDoesNotCrash)
{
    EXPECT_EQ(formatDateTime(QDateTime(), QStringLiteral("mmmm|dddd|ddd")), QStringLiteral("||"));
}
