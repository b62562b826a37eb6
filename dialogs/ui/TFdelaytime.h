#pragma once
// "系统设置": five pages of the settings that are not on the main window (pause symbols and the
// delay of "※", export format, hot keys, announcement marks, reader roles), each saved by its own
// button, and the hidden mirror of the announcement table. A dialog shown non-modally, closed by
// its "关闭" button or Escape; nothing is saved on closing, and showing it again reloads the pages
// from "setinfo.ini".

#include "dialogs/SystemSettingsCommands.h"

#include <QList>
#include <QStringList>
#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace velmora {

class AnnouncementTableModel;
class PauseTableModel;
class TFaddbiaodian;

struct DelayTimeControls {
    QTabWidget *PageControl1 = nullptr;
    // 1 "停顿及延时设置"
    QTableView *DBGridEh2 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr, *D1 = nullptr;
    QSpinBox *S_delay2 = nullptr;
    QCheckBox *chkMarkWords = nullptr; // "朗读时标出正在读的词"
    QCheckBox *chkAnnounceWords = nullptr; // "把正在读的词告诉读屏软件"
    QPushButton *BitBtn4 = nullptr;
    // 2 "导出音频格式"
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *chkExportPlain = nullptr; // "导出时不应用朗读标记（按原文读出）"
    QPushButton *BitBtn2 = nullptr; // "使用默认值"
    QPushButton *BitBtn1 = nullptr;
    // 3 "快捷键设置"
    QCheckBox *chkf5 = nullptr, *chkf7 = nullptr, *chkf9 = nullptr, *chkf11 = nullptr, *chkf12 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    // 4 "整点报时"
    QTableView *DBGridEh1 = nullptr;
    QTableWidget *sgrid3 = nullptr; // hidden
    QPushButton *BitBtn5 = nullptr;
    // 5 "朗读角色设置"
    QList<QComboBox *> comb_reader; // comb_reader1 .. comb_reader6
    QPushButton *BitBtn6 = nullptr;
    // Below the pages: closes the dialog, as Escape does
    QPushButton *btn_close = nullptr;
};

class TFdelaytime final : public QDialog {
    Q_OBJECT
public:
    // roleEntries: the voice list's entries at this moment, which the six role lists keep.
    // engine: what the pages hand to the running program; its refillAnnouncements is called after
    // the dialog's own mirror was refilled.
    TFdelaytime(PauseTableModel &pauses, AnnouncementTableModel &announcements, const QStringList &roleEntries,
                IniFile settingsFile, SettingsEngine engine, QWidget *parent = nullptr);
    ~TFdelaytime() override;

    DelayTimeControls &ui() { return m_ui; }
    TFaddbiaodian &addSymbolWindow() { return *m_add; }
    // The mirror's cells, row by row (see announcementMirror).
    QList<QStringList> mirrorCells() const;

    // Shows the dialog (again) in front, non-modally.
    void open() override;

public Q_SLOTS:
    void FormShow();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void N1Click();
    void D1Click();
    // Refills the mirror from the table (creation, BitBtn5).
    void fillAnnouncementMirror();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();

    DelayTimeControls m_ui;
    PauseTableModel &m_pauses;
    AnnouncementTableModel &m_announcements;
    std::unique_ptr<SystemSettingsCommands> m_commands;
    std::function<void()> m_outerRefill;
    TFaddbiaodian *m_add = nullptr;
};

// The pages' builders (DelayTimePages.cpp), in page order.
QWidget *buildPausePage(QWidget *parent, DelayTimeControls &c);
QWidget *buildExportPage(QWidget *parent, DelayTimeControls &c);
QWidget *buildHotKeyPage(QWidget *parent, DelayTimeControls &c);
QWidget *buildAnnouncementPage(QWidget *parent, DelayTimeControls &c);
QWidget *buildRolePage(QWidget *parent, DelayTimeControls &c, const QStringList &roleEntries);

} // namespace velmora
