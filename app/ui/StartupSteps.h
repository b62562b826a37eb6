#pragma once
// The start-up and exit steps that move values between the main window's controls and the
// settings, the database and the voice lists.

#include "core/Settings.h"

#include <QStringList>

namespace velmora {

struct VocarnControls;
class Tf_vocarn;

class ReadingService;

// The controls' part of applying the settings at start, in the order of the keys: prompt tone,
// editor colours and font, the draft grid, the cycle defaults, the export format, the play order,
// and last the two music volumes.
void applyStartupSettings(Tf_vocarn &window, const StartupSettings &settings);

// The reading's part: the rate (which the voice takes also when it is the default) and the volume.
void applyStartupReading(ReadingService &reading, const StartupSettings &settings);

void fillHistory(VocarnControls &c, const QStringList &fileNames);

// The role menu items "[角色&1]..." with their bindings (six captions).
void setRoleCaptions(VocarnControls &c, const QStringList &captions);

// What the exit command writes, from the reading service and the controls.
ExitSettings exitSettingsOf(const ReadingService &reading, const VocarnControls &c);

} // namespace velmora
