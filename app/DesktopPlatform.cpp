/*
 * Fills one AppPlatform with the desktop's services in two ways: factories that build a new object
 * per call and give it to the caller, and plain pointers to objects kept elsewhere. Copying the
 * struct copies those pointers, so the DesktopPlatform must outlive every user of its services.
 */
#include "app/DesktopPlatform.h"

#include "app/desktop/DesktopSessionEnd.h"
#include "app/desktop/Icons.h"
#include "app/desktop/QtDesktopOpener.h"
#include "app/desktop/QtDialogs.h"
#include "app/desktop/QtMessageBoxes.h"
#include "app/desktop/QtTrayIcon.h"
#include "app/desktop/X11GlobalHotKeys.h"
#include "audio/PulseAudioLibrary.h"
#include "core/Clock.h"
#include "documents/files/WordConverter.h"
#include "reading/speech/EspeakVoice.h"
#include "timeservices/LogindPowerControl.h"

namespace velmora {

DesktopPlatform::DesktopPlatform()
    : m_boxes(std::make_unique<QtMessageBoxes>())
    , m_fileDialogs(std::make_unique<QtFileDialogs>())
    , m_fontColorDialogs(std::make_unique<QtFontColorDialogs>())
    , m_opener(std::make_unique<QtDesktopOpener>())
{
    m_services.makeAudio = [] {
        auto audio = std::make_unique<PulseAudioLibrary>();
        // The sound server is reached while the window is built; the start-up's init finds it.
        audio->connectAhead();
        return audio;
    };
    m_services.makeVoice = [](AudioLibrary &audio) { return std::make_unique<EspeakVoice>(audio); };
    m_services.makePowerControl = [] { return std::make_unique<LogindPowerControl>(); };
    m_services.makeHotKeys = [] { return std::make_unique<X11GlobalHotKeys>(); };
    m_services.makeTray = [](QMenu *menu) { return std::make_unique<QtTrayIcon>(programIcon(), menu); };
    m_services.makeSessionEnd = [] { return std::make_unique<DesktopSessionEnd>(); };
    m_services.makeWordConverter = [] { return std::make_unique<WordConverter>(); };
    // Borrowed pointers: the unique_ptr members keep the ownership of these four.
    m_services.boxes = m_boxes.get();
    m_services.fileDialogs = m_fileDialogs.get();
    m_services.fontColorDialogs = m_fontColorDialogs.get();
    m_services.opener = m_opener.get();
    // The quit field stays empty, so AppController::quit() falls back to the application's own
    // quit.
    m_services.clock = &systemClock();
}

// Defaulted here because the header only forward-declares the Qt classes, and unique_ptr needs the
// complete types to delete them.
DesktopPlatform::~DesktopPlatform() = default;

} // namespace velmora
