#pragma once
// The rate window: picks the number of a rate tag. Created once and shown modally by the insert
// command; it keeps its slider value and its position from one use to the next.

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace velmora {

class TFinsertrate final : public QDialog {
    Q_OBJECT
public:
    explicit TFinsertrate(QWidget *parent = nullptr);

    // Shows the window modally (centred on the screen the first time); true when closed with OK.
    bool run();
    // The slider's value, -10 .. 15.
    int rate() const;

private:
    void TrackBar2Change(int value);

    QLabel *m_caption;
    QSlider *m_slider;
    QLabel *m_value;
    QPushButton *m_ok;
    bool m_placed = false;
};

} // namespace velmora
