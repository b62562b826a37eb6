#pragma once
// The main window's background-music group: the list, its menu, the buttons, the two volumes, the
// play order and the position figure. Handed to the music part only.

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace velmora {

struct MusicGroupView {
    QListWidget *BJListBox1 = nullptr;
    QAction *N47 = nullptr, *N48 = nullptr;
    QPushButton *bj_play = nullptr, *bj_stop = nullptr, *bj_next = nullptr, *bj_prev = nullptr, *bj_ok = nullptr;
    QSpinBox *bj_v = nullptr, *bj_v1 = nullptr; // music volume, music volume while reading
    QComboBox *ComBox1 = nullptr;               // play order
    QLabel *bj_playtime = nullptr;
};

} // namespace velmora
