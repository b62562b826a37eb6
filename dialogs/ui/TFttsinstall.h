#pragma once
// "使用须知": tells that the program speaks with the speech engine's installed voices, shows for
// the six voices Chinese texts use whether each is there, plays a listening sample of each and
// links to the engine's voice documentation and the program's page. A new dialog per opening, shown
// non-modally and closed by its "关闭" button or Escape; it is freed when closed.

#include "core/IniFile.h"
#include "dialogs/VoiceGuide.h"

#include <QList>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora {

class DesktopOpener;

class TFttsinstall final : public QDialog {
    Q_OBJECT
public:
    // offered: the speech layer's voices.
    TFttsinstall(const QList<VoiceInfo> &offered, AudioLibrary &audio, DesktopOpener &opener, IniFile settingsFile,
                 QWidget *parent = nullptr);
    ~TFttsinstall() override;

    QList<QLabel *> statusLabels;   // "是" / "否", one per row
    QList<QPushButton *> listenButtons; // "试听"
    QCheckBox *CheckBox5 = nullptr;
    QPushButton *sb_stop = nullptr;
    QPushButton *btn_close = nullptr; // "关闭", which Escape presses
    QLabel *Label1 = nullptr, *Label6 = nullptr;

    SamplePlayer &player() { return m_player; }

public Q_SLOTS:
    void listenClick(int row);
    void sb_stopClick();
    void Label1Click();
    void Label6Click();
    void done(int result) override; // the close button and Escape

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What every way of closing does: the sample stops, the box's state is kept.
    void finish();

    SamplePlayer m_player;
    DesktopOpener &m_opener;
    IniFile m_settingsFile;
};

} // namespace velmora
