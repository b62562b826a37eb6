#include "app/ui/MusicWindowView.h"

#include "app/ui/MainWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace velmora {

namespace {
constexpr int kPathPanel = 3;
constexpr int kNoteMs = 10000;
} // namespace

MusicWindowView::MusicWindowView(MainWindow &window, const MusicGroupView &controls, QTimer *positionTimer,
                                 QTimer *rampTimer)
    : m_window(window)
    , m_controls(controls)
    , m_positionTimer(positionTimer)
    , m_rampTimer(rampTimer)
{
}

void MusicWindowView::setFiles(const QStringList &names)
{
    QListWidget *list = m_controls.BJListBox1;
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(names);
}

int MusicWindowView::selectedEntry() const
{
    const QListWidget *list = m_controls.BJListBox1;
    // An item can be current without being selected, so both are asked; an empty list, or a
    // current item that is not selected, gives -1.
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

void MusicWindowView::selectEntry(int index)
{
    // The player runs the list's change itself where it should; the signal would run it twice.
    QListWidget *list = m_controls.BJListBox1;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(index);
}

void MusicWindowView::showPosition(const QString &text) { m_controls.bj_playtime->setText(text); }

void MusicWindowView::showPath(const QString &path) { m_window.setStatusText(kPathPanel, path); }

void MusicWindowView::setPositionTimer(bool on)
{
    // The interval is whatever the timer already has; starting a timer that is running begins its
    // interval afresh.
    if (on)
        m_positionTimer->start();
    else
        m_positionTimer->stop();
}

void MusicWindowView::setRampTimer(bool on)
{
    if (on)
        m_rampTimer->start();
    else
        m_rampTimer->stop();
}

void MusicWindowView::setMusicVolumeField(int value)
{
    const QSignalBlocker quiet(m_controls.bj_v);
    // A spin box clamps a value outside its range, and with the signal blocked nobody hears of the
    // difference.
    m_controls.bj_v->setValue(value);
}

void MusicWindowView::setReadingVolumeField(int value)
{
    const QSignalBlocker quiet(m_controls.bj_v1);
    m_controls.bj_v1->setValue(value);
}

// Over the panels for a while; the path of the file playing is there again afterwards.
void MusicWindowView::showNote(const QString &text) { m_window.showNote(text, kNoteMs); }

} // namespace velmora
