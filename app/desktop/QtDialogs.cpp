/*
 * Runs Qt's dialogs over the active window and translates between the caller's 1-based filter
 * index and the filter text Qt works with: preselected() turns the index into text before a file
 * dialog opens, filterPosition() turns the chosen text back afterwards. Indexes and check-box
 * states are written back only once a file was chosen, so a cancelled dialog leaves the caller's
 * values untouched. A cancelled file or folder dialog gives an empty string, a cancelled font or
 * colour dialog no value.
 */
#include "app/desktop/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>

namespace velmora {

// Compares whole filter texts; of two equal filters the first counts. For "A(*.a);;B(*.b)" and
// "B(*.b)" indexOf() gives 1, so the result is 2.
int filterPosition(const QString &filter, const QString &chosen)
{
    const QStringList filters = filter.split(QStringLiteral(";;"));
    const qsizetype at = filters.indexOf(chosen);
    return at < 0 ? 1 : int(at) + 1;
}

namespace {

// The reverse of filterPosition(): index 2 of "A(*.a);;B(*.b)" gives "B(*.b)". A null pointer, 0
// or an index past the end falls back to the first filter.
QString preselected(const QString &filter, const int *filterIndex)
{
    const QStringList filters = filter.split(QStringLiteral(";;"));
    if (!filterIndex || *filterIndex < 1 || *filterIndex > filters.size())
        return filters.value(0);
    return filters.at(*filterIndex - 1);
}

} // namespace

QString QtFileDialogs::getOpenFileName(const QString &title, const QString &dir, const QString &filter,
                                       int *filterIndex)
{
    QString selected = preselected(filter, filterIndex);
    const QString name = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, dir, filter, &selected);
    if (filterIndex && !name.isEmpty())
        *filterIndex = filterPosition(filter, selected);
    return name;
}

QString QtFileDialogs::getSaveFileName(const QString &title, const QString &dir, const QString &filter,
                                       int *filterIndex, bool confirmOverwrite)
{
    QString selected = preselected(filter, filterIndex);
    // Qt asks before overwriting by default, so the option is set only to turn that off.
    const QFileDialog::Options options = confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, dir, filter, &selected,
                                                      options);
    if (filterIndex && !name.isEmpty())
        *filterIndex = filterPosition(filter, selected);
    return name;
}

QString QtFileDialogs::getSaveFileNameWithOption(const QString &title, const QString &dir, const QString &filter,
                                                 int *filterIndex, bool confirmOverwrite,
                                                 const QString &optionCaption, bool *checked)
{
    // The empty second caption keeps the second box from being made, so its null state pointer is
    // never read.
    return getSaveFileNameWithOptions(title, dir, filter, filterIndex, confirmOverwrite, optionCaption, checked,
                                      QString(), nullptr);
}

QString QtFileDialogs::getSaveFileNameWithOptions(const QString &title, const QString &dir, const QString &filter,
                                                  int *filterIndex, bool confirmOverwrite,
                                                  const QString &optionCaption, bool *checked,
                                                  const QString &secondCaption, bool *secondChecked)
{
    // The toolkit's own dialog: a desktop's native one takes no widgets of ours.
    QFileDialog dialog(QApplication::activeWindow(), title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    dialog.selectNameFilter(preselected(filter, filterIndex));
    // The dialog owns both boxes, so they live until this function returns and can still be read
    // after exec().
    auto *box = new QCheckBox(optionCaption, &dialog);
    box->setObjectName(QStringLiteral("saveOption"));
    box->setAccessibleName(optionCaption);
    box->setChecked(checked && *checked);
    QCheckBox *second = nullptr;
    if (!secondCaption.isEmpty()) {
        second = new QCheckBox(secondCaption, &dialog);
        second->setObjectName(QStringLiteral("saveOption2"));
        second->setAccessibleName(secondCaption);
        second->setChecked(secondChecked && *secondChecked);
    }
    for (QCheckBox *b : {box, second}) {
        if (!b)
            continue;
        // rowCount() is one past the last row, so each box gets a new row across all columns; the
        // second lands below the first because the count has grown by then.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(b, grid->rowCount(), 0, 1, grid->columnCount());
        else if (dialog.layout())
            dialog.layout()->addWidget(b);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString name = dialog.selectedFiles().constFirst();
    if (filterIndex)
        *filterIndex = filterPosition(filter, dialog.selectedNameFilter());
    if (checked)
        *checked = box->isChecked();
    if (second && secondChecked)
        *secondChecked = second->isChecked();
    return name;
}

QString QtFileDialogs::getExistingDirectory(const QString &title, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, dir);
}

std::optional<QFont> QtFontColorDialogs::getFont(const QFont &initial, const QString &title)
{
    bool ok = false;
    // On cancel Qt hands back the initial font, so only ok tells a choice from a cancel.
    const QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow(), title);
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> QtFontColorDialogs::getColor(const QColor &initial, const QString &title)
{
    const QColor color = QColorDialog::getColor(initial, QApplication::activeWindow(), title);
    // QColorDialog reports a cancel as an invalid colour.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

} // namespace velmora
