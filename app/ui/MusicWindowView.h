#pragma once
// The music group of the main window as the music player sees it.

#include "app/ui/views/MusicGroupView.h"
#include "audio/music/MusicPlayer.h"

class QTimer;

namespace velmora {

class MainWindow;

class MusicWindowView final : public MusicView {
public:
    MusicWindowView(MainWindow &window, const MusicGroupView &controls, QTimer *positionTimer, QTimer *rampTimer);

    void setFiles(const QStringList &names) override;
    int selectedEntry() const override;
    void selectEntry(int index) override;
    void showPosition(const QString &text) override;
    void showPath(const QString &path) override;
    void setPositionTimer(bool on) override;
    void setRampTimer(bool on) override;
    void setMusicVolumeField(int value) override;
    void setReadingVolumeField(int value) override;
    void showNote(const QString &text) override;

private:
    MainWindow &m_window;
    // Held by value: the caller's struct may go, but the widgets it points to must stay.
    MusicGroupView m_controls;
    QTimer *m_positionTimer;
    QTimer *m_rampTimer;
};

} // namespace velmora
