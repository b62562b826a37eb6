#pragma once
// What the start does to move settings onto the main window's controls, each on the controls of
// one subsystem.

#include "core/Settings.h"

#include <QList>
#include <QStringList>

class QAction;
class QPlainTextEdit;

namespace velmora {

class ReadingService;
struct ReadingView;

// The editor's colours and font.
void applyEditorSettings(QPlainTextEdit *memo, const StartupSettings &settings);

// The reading's part: the rate (which the voice takes also when it is the default), the volume
// and the cycle defaults.
void applyStartupReading(ReadingService &reading, const ReadingView &view, const StartupSettings &settings);

// The role menu items "[角色&1]..." with their bindings (six captions).
void setRoleCaptions(const QList<QAction *> &roles, const QStringList &captions);

} // namespace velmora
