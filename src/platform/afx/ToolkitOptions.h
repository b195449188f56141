// The toolkit's own command-line options, which the program lets through to
// it: a table of their names, in the toolkit's spellings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace afx {

// How many arguments from args[i] on make one of the toolkit's options
// (1: the option alone, or with its value after '='; 2: with its value as
// the next argument); 0 when args[i] is none of them, -1 when it is one
// whose value is missing.
int ToolkitOptionLength(const std::vector<std::string>& args, std::size_t i);
// The value the toolkit arguments give the option (the last one given), or
// empty.
std::string ToolkitOptionValue(const std::vector<std::string>& toolkitArgs, const char* name);
// The options in one line, for --help: "-style NAME, -platform NAME, ...".
std::string ToolkitOptionsLine();

}  // namespace afx
