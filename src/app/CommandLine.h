// The command-line options, in one table.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/WinApp.h"

namespace app {

struct CommandLine {
    StartupOptions options;
    bool demo = false;
};

// Parses the arguments; returns -1 to go on, or the exit status (0 after
// --help or --version, 2 after a mistake, with the message printed).
int ParseArguments(const std::vector<std::string>& args, CommandLine& out);
// The usage text.
std::string Usage();

}  // namespace app
