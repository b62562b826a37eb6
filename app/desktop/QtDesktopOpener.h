#pragma once
// Opens files and pages with the desktop's default handler.

#include "core/DesktopServices.h"

namespace velmora {

class QtDesktopOpener final : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace velmora
