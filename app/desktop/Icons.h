#pragma once
// The program's own icons from the Qt resources (resources/icons).

#include <QIcon>

namespace velmora {

// name: the file name without ".svg", e.g. "play".
QIcon toolIcon(const QString &name);
QIcon programIcon();

} // namespace velmora
