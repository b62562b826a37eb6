// The history list shortens long paths in the middle of their folders, so that the file name
// shows; the entries keep the stored names, and each has its whole path as its hint.

#include "documents/ui/HistoryList.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString kLong = QStringLiteral("/home/user/文档/二〇二六年/十二月/电台/早间新闻/稿件/第三周/星期一/早间新闻稿.txt");

} // namespace

TEST(HistoryList, ALongPathKeepsItsFileNameAndFitsItsWidth)
{
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int fullWidth = metrics.horizontalAdvance(kLong);
    for (const int width : {fullWidth + 10, fullWidth - 1, 300, 160, 120}) {
        SCOPED_TRACE(width);
        const QString shown = elidedHistoryEntry(metrics, kLong, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/早间新闻稿.txt"))) << shown.toStdString();
        EXPECT_TRUE(width >= fullWidth ? shown == kLong : shown.contains(QStringLiteral("…")));
        if (width < fullWidth) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("/"))) << shown.toStdString(); // the folders' start
        }
    }
    // Narrower than the name itself: the name is cut in its middle and keeps its suffix.
    const QString tight = elidedHistoryEntry(metrics, kLong, metrics.horizontalAdvance(QStringLiteral("早间新闻稿.txt")));
    EXPECT_TRUE(tight.startsWith(QStringLiteral("…"))) << tight.toStdString();
    EXPECT_TRUE(tight.endsWith(QStringLiteral("txt"))) << tight.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(tight), metrics.horizontalAdvance(QStringLiteral("早间新闻稿.txt")));
}

TEST(HistoryList, EntriesKeepTheStoredNameAndShowItWholeAsTheirHint)
{
    QListWidget list;
    list.resize(166, 120);
    showHistoryElided(&list);
    const QString shortName = QStringLiteral("/tmp/a.txt");
    fillHistoryList(&list, {kLong, shortName});
    list.show();

    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), kLong);
    EXPECT_EQ(list.item(0)->toolTip(), kLong);
    EXPECT_EQ(list.item(1)->text(), shortName);
    EXPECT_EQ(list.item(1)->toolTip(), shortName);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // What is painted: the entry's rectangle within the list, its text shortened to fit with the
    // file name at its end.
    const QModelIndex first = list.model()->index(0, 0);
    const QRect rect = list.visualRect(first);
    EXPECT_LE(rect.width(), list.viewport()->width());
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = rect;
    option.font = list.font();
    option.fontMetrics = QFontMetrics(list.font());
    QStyleOptionViewItem painted = option;
    // initStyleOption is where the delegate shortens the text.
    auto *styled = qobject_cast<QStyledItemDelegate *>(list.itemDelegate());
    ASSERT_NE(styled, nullptr);
    struct Open : QStyledItemDelegate {
        static void init(QStyledItemDelegate *d, QStyleOptionViewItem *o, const QModelIndex &i)
        {
            (d->*(&Open::initStyleOption))(o, i);
        }
    };
    Open::init(styled, &painted, first);
    EXPECT_NE(painted.text, kLong);
    EXPECT_TRUE(painted.text.endsWith(QStringLiteral("/早间新闻稿.txt"))) << painted.text.toStdString();
    EXPECT_LT(painted.fontMetrics.horizontalAdvance(painted.text), rect.width());
}
