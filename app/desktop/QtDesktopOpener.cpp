/*
 * Passes the URL to Qt and returns Qt's own success flag.
 */
#include "app/desktop/QtDesktopOpener.h"

#include <QDesktopServices>

namespace velmora {

bool QtDesktopOpener::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

} // namespace velmora
