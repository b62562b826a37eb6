#pragma once
// The program's windows one after another, as a user opens them: the main window (with the find
// strip closed and open), each page of the settings dialog, the voice guide, the recorder, the
// audiobook dialog and a message box. Used by the check that no caption is cut off and by the
// screenshot tool.

#include "app/AppController.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora::test {

// A program started on the sound and speech doubles, with the real boxes and dialogs.
std::unique_ptr<AppController> startProgramForTour();

// Calls visit(name, window) for every window of the tour while it is on the screen. name is a
// file-name-like label ("main", "settings-1", "voice-guide", "recorder", "book", "message-box").
void tourWindows(AppController &program, const std::function<void(const QString &, QWidget *)> &visit);

// Widgets of window whose caption is cut: shown narrower or lower than their text needs. One
// line per fault, "objectName (class) "caption": 60x20 < 72x22".
QStringList cutCaptions(QWidget *window);

} // namespace velmora::test
