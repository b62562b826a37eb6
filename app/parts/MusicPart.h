#pragma once
// The background music in the program: the music group with its list, buttons and two volumes, its
// two timers, and its ducking under a reading.

#include "app/parts/AppPart.h"
#include "app/ui/views/MusicGroupView.h"

#include <QMetaObject>

#include <memory>

class QTimer;

namespace velmora {

class MusicPlayer;
class MusicWindowView;
class ReadingService;

class MusicPart final : public AppPart {
public:
    MusicPart(AppContext &context, const MusicGroupView &view, ReadingService &reading);
    ~MusicPart() override;

    void applySettings(AppContext &context) override;
    void shutdown() override;
    void exitSettings(ExitSettings &settings) override;

    // bj_ok: the music folder.
    void bj_okClick();

    MusicPlayer &player() { return *m_music; }

private:
    AppContext &m_context;
    MusicGroupView m_controls;
    std::unique_ptr<MusicWindowView> m_view;
    std::unique_ptr<MusicPlayer> m_music;
    QTimer *m_positionTimer = nullptr, *m_rampTimer = nullptr; // bj_timer1, bj_timer2
    QMetaObject::Connection m_ducking;
    QMetaObject::Connection m_pauseDucking; // the reading service outlives this part
};

} // namespace velmora
