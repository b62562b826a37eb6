/*
 * Looks up a main window's controls once, by object name and class, and keeps the pointers in
 * public members for a test to use. The constructor hands the names one by one to find(), which
 * searches the window's whole object tree. A name or class that does not fit the window leaves a
 * null pointer and raises no error, so a renamed control shows up only when a test uses it. The
 * window's object tree keeps the ownership.
 */
#pragma once
// The main window's controls as a test finds them: by their object names, as a user's assistive
// tool would, without the window handing out its layout.

#include <QList>
#include <QMainWindow>
#include <QString>

#include <string>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include "documents/drafts/ui/DraftGrid.h"
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace velmora::test {

// Holds plain pointers into the window, so an instance must not be used once the window or the
// control in question is gone. A copy points at the same controls.
struct WindowControls {
    // Takes a snapshot: the window must have made and named its controls before this runs. One
    // added or replaced later is not picked up; a new instance is needed to see it.
    explicit WindowControls(QMainWindow &window)
    {
        // findChild also accepts subclasses. A QLabel or a QPlainTextEdit is a QFrame too, so this
        // would find either under that name, while asking for a narrower class than the window
        // made gives null.
        Panel1 = find<QFrame>(window, "Panel1");
        ToolBar1 = find<QToolBar>(window, "ToolBar1");
        SB_new = find<QToolButton>(window, "SB_new");
        SB_open = find<QToolButton>(window, "SB_open");
        SB_save = find<QToolButton>(window, "SB_save");
        SB_outwav = find<QToolButton>(window, "SB_outwav");
        SB_outwav2 = find<QToolButton>(window, "SB_outwav2");
        SB_jexu = find<QToolButton>(window, "SB_jexu");
        SB_play = find<QToolButton>(window, "SB_play");
        SB_stop = find<QToolButton>(window, "SB_stop");
        SB_pause = find<QToolButton>(window, "SB_pause");
        SB_repeat1 = find<QToolButton>(window, "SB_repeat1");
        SB_repeat = find<QToolButton>(window, "SB_repeat");
        SB_top = find<QToolButton>(window, "SB_top");
        SB_bott = find<QToolButton>(window, "SB_bott");
        sb_delay = find<QToolButton>(window, "sb_delay");
        SB_time = find<QToolButton>(window, "SB_time");
        SB_schedule = find<QToolButton>(window, "SB_schedule");
        SB_panel = find<QToolButton>(window, "SB_panel");
        SB_close = find<QToolButton>(window, "SB_close");
        // Looked up by name and not through QMainWindow::menuBar(), which creates an empty bar
        // when the window has none. Here a missing bar stays visible as null; the same goes for
        // StatusBar1 and statusBar().
        MainMenu1 = find<QMenuBar>(window, "MainMenu1");
        // A QMenu and the QAction that opens it are two objects, each with an object name of its
        // own. This finds the menu itself; its entry in the bar is reached through menuAction().
        F1 = find<QMenu>(window, "F1");
        E1 = find<QMenu>(window, "E1");
        S1 = find<QMenu>(window, "S1");
        H1 = find<QMenu>(window, "H1");
        // An action is found only when the window or something below it is its parent. Adding an
        // existing action to a menu or toolbar does not make it a child of that widget.
        N35 = find<QAction>(window, "N35");
        N11 = find<QAction>(window, "N11");
        N12 = find<QAction>(window, "N12");
        N21 = find<QAction>(window, "N21");
        WAV1 = find<QAction>(window, "WAV1");
        N14 = find<QAction>(window, "N14");
        C1 = find<QAction>(window, "C1");
        CCtrlC2 = find<QAction>(window, "CCtrlC2");
        VCtrlV3 = find<QAction>(window, "VCtrlV3");
        XCtrlX1 = find<QAction>(window, "XCtrlX1");
        ZCtrlZ1 = find<QAction>(window, "ZCtrlZ1");
        A1 = find<QAction>(window, "A1");
        B1 = find<QAction>(window, "B1");
        N23 = find<QAction>(window, "N23");
        N25 = find<QAction>(window, "N25");
        N27 = find<QAction>(window, "N27");
        N28 = find<QAction>(window, "N28");
        N29 = find<QAction>(window, "N29");
        N40 = find<QAction>(window, "N40");
        N32 = find<QAction>(window, "N32");
        N31 = find<QAction>(window, "N31");
        N44 = find<QAction>(window, "N44");
        PopupMenu1 = find<QMenu>(window, "PopupMenu1");
        N1 = find<QAction>(window, "N1");
        L1 = find<QAction>(window, "L1");
        N2 = find<QAction>(window, "N2");
        N36 = find<QAction>(window, "N36");
        N22 = find<QAction>(window, "N22");
        N3 = find<QAction>(window, "N3");
        N41 = find<QAction>(window, "N41");
        HCtrlH1 = find<QAction>(window, "HCtrlH1");
        VCtrlV1 = find<QAction>(window, "VCtrlV1");
        XCtrlX2 = find<QAction>(window, "XCtrlX2");
        DCtrlD1 = find<QAction>(window, "DCtrlD1");
        ZCtrlZ2 = find<QAction>(window, "ZCtrlZ2");
        N10 = find<QAction>(window, "N10");
        Y1 = find<QAction>(window, "Y1");
        N46 = find<QAction>(window, "N46");
        N45 = find<QMenu>(window, "N45");
        PopupMenu2 = find<QMenu>(window, "PopupMenu2");
        O1 = find<QAction>(window, "O1");
        D2 = find<QAction>(window, "D2");
        PopupMenu3 = find<QMenu>(window, "PopupMenu3");
        N42 = find<QAction>(window, "N42");
        N43 = find<QAction>(window, "N43");
        PopupMenu4 = find<QMenu>(window, "PopupMenu4");
        N5 = find<QAction>(window, "N5");
        N18 = find<QAction>(window, "N18");
        N7 = find<QAction>(window, "N7");
        PopupMenu5 = find<QMenu>(window, "PopupMenu5");
        N47 = find<QAction>(window, "N47");
        N48 = find<QAction>(window, "N48");
        Panel2 = find<QFrame>(window, "Panel2");
        GroupBox1 = find<QGroupBox>(window, "GroupBox1");
        GroupBox2 = find<QGroupBox>(window, "GroupBox2");
        GroupBox3 = find<QGroupBox>(window, "GroupBox3");
        // Goes with comb_temp below: VoiceLists keeps the shown entries for this box and the raw
        // ones for that box in the same order, so an index means the same voice in both.
        flatComboBox1 = find<QComboBox>(window, "flatComboBox1");
        TrackBar2 = find<QSlider>(window, "TrackBar2");
        TrackBar1 = find<QSlider>(window, "TrackBar1");
        StaticText6 = find<QLabel>(window, "StaticText6");
        StaticText9 = find<QLabel>(window, "StaticText9");
        ListBox1 = find<QListWidget>(window, "ListBox1");
        bj_play = find<QPushButton>(window, "bj_play");
        bj_stop = find<QPushButton>(window, "bj_stop");
        bj_next = find<QPushButton>(window, "bj_next");
        bj_prev = find<QPushButton>(window, "bj_prev");
        bj_ok = find<QPushButton>(window, "bj_ok");
        bj_v = find<QSpinBox>(window, "bj_v");
        bj_v1 = find<QSpinBox>(window, "bj_v1");
        ComBox1 = find<QComboBox>(window, "ComBox1");
        bj_playtime = find<QLabel>(window, "bj_playtime");
        BJListBox1 = find<QListWidget>(window, "BJListBox1");
        Panel5 = find<QFrame>(window, "Panel5");
        Panel6 = find<QFrame>(window, "Panel6");
        Panel7 = find<QFrame>(window, "Panel7");
        Image1 = find<QToolButton>(window, "Image1");
        Image2 = find<QToolButton>(window, "Image2");
        Panel3 = find<QFrame>(window, "Panel3");
        Splitter1 = find<QSplitter>(window, "Splitter1");
        Memo1 = find<QPlainTextEdit>(window, "Memo1");
        // DraftGrid is the program's own class, and its header is included because findChild needs
        // the complete type for the meta-object; a forward declaration would not do.
        SGrid1 = find<DraftGrid>(window, "SGrid1");
        Panel9 = find<QFrame>(window, "Panel9");
        SpinEdit1 = find<QSpinBox>(window, "SpinEdit1");
        SpinEdit2 = find<QSpinBox>(window, "SpinEdit2");
        btn_ok = find<QPushButton>(window, "btn_ok");
        chk_showgrid = find<QCheckBox>(window, "chk_showgrid");
        SpeedButton1 = find<QToolButton>(window, "SpeedButton1");
        StatusBar1 = find<QStatusBar>(window, "StatusBar1");
        Memo2 = find<QPlainTextEdit>(window, "Memo2");
        Memo_yyk = find<QPlainTextEdit>(window, "Memo_yyk");
        comb_temp = find<QComboBox>(window, "comb_temp");
        ComboBox1 = find<QComboBox>(window, "ComboBox1");
        BJ_DirectoryListBox = find<QListWidget>(window, "BJ_DirectoryListBox");
        Chk_prompt = find<QCheckBox>(window, "Chk_prompt");
        conv_yy = find<QPushButton>(window, "conv_yy");
        // A timer is no widget, but findChild searches QObjects of every kind, so a test can reach
        // it as long as it is a named descendant of the window.
        readcycled = find<QTimer>(window, "readcycled");
        // Stops at the first number without an action, so no count is written here. With Nreader1
        // to Nreader6 present, the lookup for Nreader7 gives null and the list has six entries;
        // without Nreader4 it would end at three, even if 5 and 6 exist. The temporary string
        // lives until find() has returned, which is long enough because find() copies the name.
        for (int i = 1; QAction *role = find<QAction>(window, ("Nreader" + std::to_string(i)).c_str()); ++i)
            Nreader.append(role);
    }

    // Null until the constructor body assigns it, and null afterwards when the lookup found
    // nothing. A new control needs both a member here and a lookup above; with the member alone it
    // stays null.
    QFrame *Panel1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *SB_new = nullptr;
    QToolButton *SB_open = nullptr;
    QToolButton *SB_save = nullptr;
    QToolButton *SB_outwav = nullptr;
    QToolButton *SB_outwav2 = nullptr;
    QToolButton *SB_jexu = nullptr;
    QToolButton *SB_play = nullptr;
    QToolButton *SB_stop = nullptr;
    QToolButton *SB_pause = nullptr;
    QToolButton *SB_repeat1 = nullptr;
    QToolButton *SB_repeat = nullptr;
    QToolButton *SB_top = nullptr;
    QToolButton *SB_bott = nullptr;
    QToolButton *sb_delay = nullptr;
    QToolButton *SB_time = nullptr;
    QToolButton *SB_schedule = nullptr;
    QToolButton *SB_panel = nullptr;
    QToolButton *SB_close = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *F1 = nullptr;
    QMenu *E1 = nullptr;
    QMenu *S1 = nullptr;
    QMenu *H1 = nullptr;
    QAction *N35 = nullptr;
    QAction *N11 = nullptr;
    QAction *N12 = nullptr;
    QAction *N21 = nullptr;
    QAction *WAV1 = nullptr;
    QAction *N14 = nullptr;
    QAction *C1 = nullptr;
    QAction *CCtrlC2 = nullptr;
    QAction *VCtrlV3 = nullptr;
    QAction *XCtrlX1 = nullptr;
    QAction *ZCtrlZ1 = nullptr;
    QAction *A1 = nullptr;
    QAction *B1 = nullptr;
    QAction *N23 = nullptr;
    QAction *N25 = nullptr;
    QAction *N27 = nullptr;
    QAction *N28 = nullptr;
    QAction *N29 = nullptr;
    QAction *N40 = nullptr;
    QAction *N32 = nullptr;
    QAction *N31 = nullptr;
    QAction *N44 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *L1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N36 = nullptr;
    QAction *N22 = nullptr;
    QAction *N3 = nullptr;
    QAction *N41 = nullptr;
    QAction *HCtrlH1 = nullptr;
    QAction *VCtrlV1 = nullptr;
    QAction *XCtrlX2 = nullptr;
    QAction *DCtrlD1 = nullptr;
    QAction *ZCtrlZ2 = nullptr;
    QAction *N10 = nullptr;
    QAction *Y1 = nullptr;
    QAction *N46 = nullptr;
    QMenu *N45 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *O1 = nullptr;
    QAction *D2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *N42 = nullptr;
    QAction *N43 = nullptr;
    QMenu *PopupMenu4 = nullptr;
    QAction *N5 = nullptr;
    QAction *N18 = nullptr;
    QAction *N7 = nullptr;
    QMenu *PopupMenu5 = nullptr;
    QAction *N47 = nullptr;
    QAction *N48 = nullptr;
    QFrame *Panel2 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QComboBox *flatComboBox1 = nullptr;
    QSlider *TrackBar2 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *StaticText6 = nullptr;
    QLabel *StaticText9 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *bj_play = nullptr;
    QPushButton *bj_stop = nullptr;
    QPushButton *bj_next = nullptr;
    QPushButton *bj_prev = nullptr;
    QPushButton *bj_ok = nullptr;
    QSpinBox *bj_v = nullptr;
    QSpinBox *bj_v1 = nullptr;
    QComboBox *ComBox1 = nullptr;
    QLabel *bj_playtime = nullptr;
    QListWidget *BJListBox1 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *Panel6 = nullptr;
    QFrame *Panel7 = nullptr;
    QToolButton *Image1 = nullptr;
    QToolButton *Image2 = nullptr;
    QFrame *Panel3 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    DraftGrid *SGrid1 = nullptr;
    QFrame *Panel9 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QSpinBox *SpinEdit2 = nullptr;
    QPushButton *btn_ok = nullptr;
    QCheckBox *chk_showgrid = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QPlainTextEdit *Memo_yyk = nullptr;
    QComboBox *comb_temp = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QListWidget *BJ_DirectoryListBox = nullptr;
    QCheckBox *Chk_prompt = nullptr;
    QPushButton *conv_yy = nullptr;
    QTimer *readcycled = nullptr;
    // Counted from 0 while the names count from 1: at(0) is Nreader1 and at(5) is Nreader6. An
    // absent action shortens the list instead of leaving a null in it, so check the size before
    // using an index.
    QList<QAction *> Nreader; // Nreader1 .. Nreader6

private:
    template <class T>
    static T *find(QMainWindow &window, const char *name)
    {
        // Searches children of children too, so a control inside a panel is found as well as one
        // directly under the window. Only one match comes back, so a name should be unique within
        // its class in the whole window.
        return window.findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace velmora::test
