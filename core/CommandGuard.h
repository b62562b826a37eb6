#pragma once
// A failure of the platform (settings file, database) that a command does not handle ends only
// that command: the application's standard error box shows it and the program goes on.

#include <functional>

class QString;

namespace velmora {

// Runs command; a std::exception escaping it (or anything else thrown) is shown in the standard
// error box. True when the command ran to its end. Every command, timer and start step of every
// subsystem runs through this one guard.
bool runCommand(const std::function<void()> &command);

// The command wrapped in runCommand, for connecting to a control.
inline std::function<void()> guarded(std::function<void()> command)
{
    return [command = std::move(command)] { runCommand(command); };
}

// The application's standard error box: the error icon, the application's title, the text.
void showStandardError(const QString &text);

} // namespace velmora
