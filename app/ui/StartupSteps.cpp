#include "app/ui/StartupSteps.h"

#include "app/ui/Tf_vocarn.h"
#include "documents/ui/HistoryList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace velmora {

namespace {

QColor toQColor(quint32 color) { return QColor(colorRed(color), colorGreen(color), colorBlue(color)); }

} // namespace

void applyStartupSettings(Tf_vocarn &window, const StartupSettings &s)
{
    VocarnControls &c = window.ui();
    c.Chk_prompt->setChecked(s.promptTone);

    QPalette palette = c.Memo1->palette();
    palette.setColor(QPalette::Base, toQColor(s.memoColor));
    palette.setColor(QPalette::Text, toQColor(s.fontColor));
    c.Memo1->setPalette(palette);
    QFont font = c.Memo1->font();
    font.setPointSize(std::max(1, s.fontSize));
    if (!s.fontName.isEmpty())
        font.setFamily(s.fontName);

    c.SGrid1->setVisible(s.showGrid);
    c.chk_showgrid->setChecked(s.showGrid);

    font.setBold(s.fontStyle.testFlag(FontStyle::Bold));
    font.setItalic(s.fontStyle.testFlag(FontStyle::Italic));
    font.setUnderline(s.fontStyle.testFlag(FontStyle::Underline));
    font.setStrikeOut(s.fontStyle.testFlag(FontStyle::StrikeOut));
    c.Memo1->setFont(font);

    c.TrackBar2->setValue(std::clamp(s.rate, kRateMin, kRateMax));
    // Whether or not the position changed, the voice takes the stored rate.
    window.TrackBar2Change();
    // The volume handler runs only when the position moves off the design position.
    c.TrackBar1->setValue(std::clamp(s.volume, kVolumeMin, kVolumeMax));

    c.ComboBox1->setCurrentIndex(s.yinping >= 0 && s.yinping < c.ComboBox1->count() ? s.yinping : -1);
    c.SpinEdit1->setValue(s.readTimes);
    c.SpinEdit2->setValue(s.intervalTime);
    c.ComBox1->setCurrentIndex(s.playMode >= 0 && s.playMode < c.ComBox1->count() ? s.playMode : -1);

    c.bj_v->setValue(std::clamp(s.defaultVolume, 0, 100));
    c.bj_v1->setValue(std::clamp(s.defaultVolume1, 0, 100));
}

void fillVoiceLists(VocarnControls &c, const QStringList &raw, const QStringList &shown, int selected)
{
    c.comb_temp->clear();
    c.flatComboBox1->clear();
    c.comb_temp->addItems(raw);
    c.flatComboBox1->addItems(shown);
    c.flatComboBox1->setCurrentIndex(selected);
    c.comb_temp->setCurrentIndex(selected);
}

void fillHistory(VocarnControls &c, const QStringList &fileNames)
{
    fillHistoryList(c.ListBox1, fileNames);
}

void setRoleCaptions(VocarnControls &c, const QStringList &captions)
{
    for (int i = 0; i < c.Nreader.size() && i < captions.size(); ++i)
        c.Nreader.at(i)->setText(captions.at(i));
}

ExitSettings exitSettingsOf(const VocarnControls &c)
{
    ExitSettings e;
    e.vocarn = c.flatComboBox1->currentIndex();
    e.rate = c.TrackBar2->value();
    e.volume = c.TrackBar1->value();
    e.promptTone = c.Chk_prompt->isChecked();
    e.defaultVolume = c.bj_v->value();
    e.defaultVolume1 = c.bj_v1->value();
    e.playMode = c.ComBox1->currentIndex();
    return e;
}

} // namespace velmora
