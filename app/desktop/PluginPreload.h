#pragma once
// Qt loads some of its plugins on the main thread in the middle of building the window: every
// image-format plugin the first time an image is read without a named format (the menu bar's
// own icons do that), the icon engine of the tool icons, the database driver. The program has
// those files loaded on a thread of its own as its first act, while the application object waits
// for the display and the session bus; Qt's own loading then finds them already in memory.
// Nothing is run from them here: Qt still makes and uses each plugin as always.

namespace velmora {

// Loads them and returns; for a thread of its own. Keeps them loaded, as Qt keeps its plugins.
void preloadPlugins();

} // namespace velmora
