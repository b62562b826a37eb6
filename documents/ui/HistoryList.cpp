#include "documents/ui/HistoryList.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velmora {

namespace {

const QString kEllipsis = QStringLiteral("…");

class ElidedPathDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The style adds its margins around the text: leave them room.
        const int room = option->rect.width() - 2 * (option->fontMetrics.horizontalAdvance(QLatin1Char(' ')) + 2);
        option->text = elidedHistoryEntry(option->fontMetrics, option->text, room);
        option->textElideMode = Qt::ElideNone;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // As wide as the list, never wider: the painting shortens the text instead of a scroll bar.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent()))
            size.setWidth(std::min(size.width(), view->viewport()->width()));
        return size;
    }
};

} // namespace

QString elidedHistoryEntry(const QFontMetrics &metrics, const QString &path, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash); // with its leading '/'
    const QString folder = slash < 0 ? QString() : path.left(slash);
    const int nameWidth = metrics.horizontalAdvance(name);
    const int folderRoom = width - nameWidth;
    if (!folder.isEmpty() && folderRoom >= metrics.horizontalAdvance(kEllipsis)) {
        const QString shortFolder = metrics.elidedText(folder, Qt::ElideMiddle, folderRoom);
        return (shortFolder.isEmpty() ? kEllipsis : shortFolder) + name;
    }
    // The name alone is too wide: the folders become "…", and the name is cut in its middle, which
    // keeps its beginning and its suffix.
    const QString head = folder.isEmpty() ? QString() : kEllipsis;
    return head + metrics.elidedText(name, Qt::ElideMiddle, std::max(0, width - metrics.horizontalAdvance(head)));
}

void showHistoryElided(QListWidget *list)
{
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setItemDelegate(new ElidedPathDelegate(list));
}

void fillHistoryList(QListWidget *list, const QStringList &fileNames)
{
    list->clear();
    for (const QString &name : fileNames) {
        auto *item = new QListWidgetItem(name, list);
        item->setToolTip(name);
    }
}

} // namespace velmora
