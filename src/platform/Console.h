#pragma once

#include <string>
#include <vector>

namespace quillary::platform {

// Prepares a console program and returns its arguments, the program's name first, as UTF-8. On
// Windows they come from the wide command line, so that a name outside the ANSI code page
// arrives whole, and the console shows the UTF-8 the program prints.
std::vector<std::string> StartConsoleProgram(int argc, char** argv);

} // namespace quillary::platform
