// The environment the program changes for itself and the toolkit, and the
// one the programs it starts get instead: the one it was started with. And
// the toolkit's messages that say nothing the user can act on.
#pragma once

#include <string>
#include <vector>

namespace win {

// Without a session bus (no address set and no $XDG_RUNTIME_DIR/bus), points
// the bus address at nothing, before the toolkit starts: asking for the bus
// would otherwise start one with dbus-launch that outlives the program.
void GuardSessionBus();

// The environment for a program we start, as "NAME=value" texts.
std::vector<std::string> LaunchEnvironment();

// A toolkit message that is no news for the user: a missing runtime folder
// (the toolkit falls back to a folder of its own), a tray signal that the
// platform plugin does not have.
bool IsToolkitNoise(const std::string& text);

}  // namespace win
