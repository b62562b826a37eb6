/*
 * Carries stored settings to the editor, the reading controls and the role menu items, holding
 * font size, rate and volume within bounds on the way. The functions keep no state of their own;
 * each works on the objects passed in.
 */
#include "app/ui/StartupSteps.h"

#include "app/ui/views/ReadingView.h"
#include "reading/engine/ReadingService.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>

namespace velmora {

namespace {

QColor toQColor(quint32 color) { return QColor(colorRed(color), colorGreen(color), colorBlue(color)); }

} // namespace

void applyEditorSettings(QPlainTextEdit *memo, const StartupSettings &s)
{
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, toQColor(s.memoColor));
    palette.setColor(QPalette::Text, toQColor(s.fontColor));
    memo->setPalette(palette);
    QFont font = memo->font();
    // QFont takes only point sizes above zero, so a stored 0 or -3 becomes 1.
    font.setPointSize(std::max(1, s.fontSize));
    // With no stored name the family the editor already has stays.
    if (!s.fontName.isEmpty())
        font.setFamily(s.fontName);
    font.setBold(s.fontStyle.testFlag(FontStyle::Bold));
    font.setItalic(s.fontStyle.testFlag(FontStyle::Italic));
    font.setUnderline(s.fontStyle.testFlag(FontStyle::Underline));
    font.setStrikeOut(s.fontStyle.testFlag(FontStyle::StrikeOut));
    memo->setFont(font);
}

void applyStartupReading(ReadingService &reading, const ReadingView &view, const StartupSettings &s)
{
    // Whether or not it changed, the voice takes the stored rate.
    reading.setRate(std::clamp(s.rate, kRateMin, kRateMax));
    // The volume reaches the voice only when it differs from the design position.
    reading.setVolume(std::clamp(s.volume, kVolumeMin, kVolumeMax));
    view.SpinEdit1->setValue(s.readTimes);
    view.SpinEdit2->setValue(s.intervalTime);
}

void setRoleCaptions(const QList<QAction *> &roles, const QStringList &captions)
{
    // Stops at the shorter list: with six items and four captions the last two items keep their
    // text.
    for (int i = 0; i < roles.size() && i < captions.size(); ++i)
        roles.at(i)->setText(captions.at(i));
}

} // namespace velmora
