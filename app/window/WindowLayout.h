#pragma once
// The controls of the main window, named as the program's description names them (each widget's
// objectName is the same name). The builders below create them and lay them out; the window and
// the subsystems' wiring code reach them through this struct.

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace velmora {

class AnnouncementLabel;
class DraftGrid;

struct WindowLayout {
    // Top
    QFrame *Panel1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *SB_new = nullptr, *SB_open = nullptr, *SB_save = nullptr, *SB_outwav = nullptr,
                *SB_outwav2 = nullptr, *SB_jexu = nullptr, *SB_play = nullptr, *SB_stop = nullptr,
                *SB_repeat1 = nullptr, *SB_repeat = nullptr, *SB_top = nullptr, *SB_bott = nullptr,
                *sb_delay = nullptr, *SB_time = nullptr, *SB_schedule = nullptr, *SB_panel = nullptr,
                *SB_close = nullptr, *SB_pause = nullptr;
    QList<QToolButton *> toolButtons; // left to right

    // Main menu
    QMenuBar *MainMenu1 = nullptr;
    QMenu *F1 = nullptr, *E1 = nullptr, *S1 = nullptr, *H1 = nullptr;
    QAction *N35 = nullptr, *N11 = nullptr, *N12 = nullptr, *N21 = nullptr, *WAV1 = nullptr,
            *N14 = nullptr, *Book1 = nullptr, *C1 = nullptr;
    QAction *CCtrlC2 = nullptr, *VCtrlV3 = nullptr, *XCtrlX1 = nullptr, *ZCtrlZ1 = nullptr, *A1 = nullptr,
            *B1 = nullptr;
    QAction *N23 = nullptr, *N25 = nullptr, *N27 = nullptr, *N28 = nullptr, *N29 = nullptr, *N40 = nullptr;
    QAction *N32 = nullptr, *N31 = nullptr, *N44 = nullptr;
    // "朗读(&R)": every reading command with its key
    QMenu *R1 = nullptr;
    QAction *R_play = nullptr, *R_top = nullptr, *R_bookmark = nullptr, *R_line = nullptr,
            *R_selection = nullptr, *R_cycleRange = nullptr, *R_cycleAll = nullptr, *R_mark = nullptr,
            *R_stop = nullptr;
    QAction *R_pause = nullptr, *R_previous = nullptr, *R_next = nullptr; // while reading

    // Editor context menu
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr, *L1 = nullptr, *N2 = nullptr, *N36 = nullptr, *N22 = nullptr, *N3 = nullptr,
            *N41 = nullptr;
    QAction *Npause = nullptr, *Nprevious = nullptr, *Nnext = nullptr; // 暂停/继续, the chunk before, after
    QAction *HCtrlH1 = nullptr, *VCtrlV1 = nullptr, *XCtrlX2 = nullptr, *DCtrlD1 = nullptr,
            *ZCtrlZ2 = nullptr, *N10 = nullptr;
    QAction *Y1 = nullptr, *N46 = nullptr;
    QMenu *N45 = nullptr; // "插入朗读角色"
    QList<QAction *> Nreader; // Nreader1 .. Nreader6

    // Other context menus: history, draft grid, tray, music list
    QMenu *PopupMenu2 = nullptr;
    QAction *O1 = nullptr, *D2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *N42 = nullptr, *N43 = nullptr;
    QMenu *PopupMenu4 = nullptr;
    QAction *N5 = nullptr, *N18 = nullptr, *N7 = nullptr;
    QMenu *PopupMenu5 = nullptr;
    QAction *N47 = nullptr, *N48 = nullptr;

    // Right panel
    QFrame *Panel2 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QComboBox *flatComboBox1 = nullptr;
    QSlider *TrackBar2 = nullptr, *TrackBar1 = nullptr;
    QLabel *StaticText6 = nullptr, *StaticText9 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *bj_play = nullptr, *bj_stop = nullptr, *bj_next = nullptr, *bj_prev = nullptr,
                *bj_ok = nullptr;
    QSpinBox *bj_v = nullptr, *bj_v1 = nullptr;
    QComboBox *ComBox1 = nullptr;
    QLabel *bj_playtime = nullptr;
    QListWidget *BJListBox1 = nullptr;
    // The find-and-replace strip: title bar with two pictures, and its body.
    QFrame *Panel5 = nullptr, *Panel6 = nullptr, *Panel7 = nullptr;
    QToolButton *Image1 = nullptr, *Image2 = nullptr;

    // Centre
    QFrame *Panel3 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    DraftGrid *SGrid1 = nullptr;
    QFrame *Panel9 = nullptr;
    QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr;
    QPushButton *btn_ok = nullptr;
    QCheckBox *chk_showgrid = nullptr;
    QToolButton *SpeedButton1 = nullptr;

    // Bottom
    QStatusBar *StatusBar1 = nullptr;
    QList<QLabel *> statusPanels; // 0 .. 3
    AnnouncementLabel *StatusReading = nullptr; // the reading's start, passes and end, told to screen readers

    // Not shown, used from code
    QPlainTextEdit *Memo2 = nullptr, *Memo_yyk = nullptr;
    QComboBox *comb_temp = nullptr, *ComboBox1 = nullptr;
    QListWidget *BJ_DirectoryListBox = nullptr;
    QCheckBox *Chk_prompt = nullptr;
    QPushButton *conv_yy = nullptr;

    // Timers of the window that its wiring starts and stops
    QTimer *readcycled = nullptr;
};

// The builders, in the order the window calls them.
void buildMenus(QMainWindow *window, WindowLayout &c);
QWidget *buildToolBar(QWidget *parent, WindowLayout &c);
QWidget *buildRightPanel(QWidget *parent, WindowLayout &c);
QWidget *buildCentre(QWidget *parent, WindowLayout &c);
void buildStatusBar(QMainWindow *window, WindowLayout &c);
void buildHiddenControls(QWidget *window, WindowLayout &c);
// The keys between the window's areas and to its menus (F10, Shift+F10, F6).
void wireWindowKeys(QMainWindow *window, WindowLayout &c);

// "clMoneyGreen", the colour of the window's panels.
void paintPanel(QWidget *panel);

} // namespace velmora
