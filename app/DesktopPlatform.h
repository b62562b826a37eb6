#pragma once
// The real platform services: PulseAudio, espeak-ng, the login manager's power-off, X11 key grabs,
// the notification area, the session's end, the office converter, Qt's boxes and dialogs, the
// desktop's opener and the system clock.

#include "app/AppPlatform.h"

#include <memory>

namespace velmora {

class QtDesktopOpener;
class QtFileDialogs;
class QtFontColorDialogs;
class QtMessageBoxes;

class DesktopPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform();

    const AppPlatform &services() const { return m_services; }

private:
    std::unique_ptr<QtMessageBoxes> m_boxes;
    std::unique_ptr<QtFileDialogs> m_fileDialogs;
    std::unique_ptr<QtFontColorDialogs> m_fontColorDialogs;
    std::unique_ptr<QtDesktopOpener> m_opener;
    AppPlatform m_services;
};

} // namespace velmora
