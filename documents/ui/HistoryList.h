#pragma once
// The history list's look: a long path is shortened in the middle of its folders so that the file
// name always shows, and the whole path is the entry's hint. The entries' texts stay the stored
// names; only the painting shortens them.

#include <QString>
#include <QStringList>

class QFontMetrics;
class QListWidget;

namespace velmora {

// path as it fits in width pixels: whole when it fits; else its folders cut in the middle ("…")
// before the whole file name; a file name that alone is too wide is cut in its middle.
QString elidedHistoryEntry(const QFontMetrics &metrics, const QString &path, int width);

// Sets up list (once) to paint its entries shortened like that, without a horizontal scroll bar.
void showHistoryElided(QListWidget *list);
// Replaces the entries by fileNames, each with its full path as its hint.
void fillHistoryList(QListWidget *list, const QStringList &fileNames);

} // namespace velmora
