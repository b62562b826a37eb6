/*
 * Opens the recorder window on a tool button's click and gives it two ways back into the program:
 * starting a reading and starting the background music. The window is made once and then kept, so
 * later clicks only bring the same one forward.
 */
#include "app/parts/RecorderPart.h"

#include "app/ui/MainWindow.h"
#include "audio/music/MusicPlayer.h"
#include "audio/ui/TFrecunit1.h"
#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingService.h"

#include <QToolButton>

namespace velmora {

RecorderPart::RecorderPart(AppContext &context, const RecorderView &view, ReadingService &reading, MusicPlayer &music)
    : m_context(context)
    , m_reading(reading)
    , m_music(music)
{
    QObject::connect(view.SB_outwav2, &QToolButton::clicked, context.window.widget(),
                     guarded([this] { SB_outwav2Click(); }));
}

RecorderPart::~RecorderPart() = default;

void RecorderPart::shutdown()
{
    // Empty when the window was never opened; then there is nothing to end.
    if (m_recorder)
        m_recorder->shutdown();
}

void RecorderPart::SB_outwav2Click()
{
    // Made on its first opening, with the sound layer started: it lists the inputs there are then.
    if (!m_recorder && m_context.audioStarted) {
        RecorderHooks hooks;
        // The window calls this later, outside the guarded click that made it, so the command gets
        // a guard of its own.
        hooks.readFromStart = [this] { runCommand([this] { m_reading.commands().SB_jexuClick(); }); };
        hooks.playMusic = [this] { m_music.play(); };
        m_recorder = std::make_unique<TFrecunit1>(m_context.audio, AppDir() + QStringLiteral("Temp.wav"),
                                                  m_context.fileDialogs, m_context.opener, std::move(hooks),
                                                  m_context.window.widget());
    }
    // Without a started sound layer the click ends here, and the next click tries again.
    if (!m_recorder)
        return;
    m_recorder->show();
    m_recorder->raise();
    m_recorder->activateWindow();
}

} // namespace velmora
