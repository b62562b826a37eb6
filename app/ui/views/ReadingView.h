#pragma once
// The main window's controls of the reading: its tool buttons and menu items, the voice list, the
// rate and volume sliders with their figures, the cycle's option bar, the role menu items, and the
// hidden lists and command it uses. Handed to the reading's part only.

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace velmora {

struct ReadingView {
    QToolButton *SB_play = nullptr, *SB_jexu = nullptr, *SB_stop = nullptr, *SB_repeat1 = nullptr,
                *SB_repeat = nullptr;
    QAction *N1 = nullptr, *L1 = nullptr, *N2 = nullptr, *N36 = nullptr, *N22 = nullptr, *N3 = nullptr,
            *N41 = nullptr;
    QList<QAction *> Nreader; // the role items, whose captions show the bindings
    QComboBox *flatComboBox1 = nullptr; // the voice list as shown
    QComboBox *comb_temp = nullptr;     // hidden: the voices' descriptions
    QSlider *TrackBar2 = nullptr, *TrackBar1 = nullptr; // rate, volume
    QLabel *StaticText6 = nullptr, *StaticText9 = nullptr;
    QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr; // cycle count, interval
    QPushButton *btn_ok = nullptr;                      // "设为默认"
    QPlainTextEdit *Memo_yyk = nullptr;                 // hidden: the friendly-name table
    QPushButton *conv_yy = nullptr;                     // hidden: "Yue"
    QTimer *readcycled = nullptr;
    QToolButton *SB_pause = nullptr;                    // "暂停/继续"
    QAction *Npause = nullptr, *Nprevious = nullptr, *Nnext = nullptr;
    QAction *R_pause = nullptr, *R_previous = nullptr, *R_next = nullptr; // the same in the 朗读 menu
};

} // namespace velmora
