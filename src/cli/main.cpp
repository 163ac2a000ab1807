// quillary-cli: the core of Quillary without a window, for scripts, servers and tests.
#include "base/Version.h"
#include "cli/Commands.h"
#include "platform/Console.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Errors are one line on standard error.
std::string OneLine(std::string text) {
  // Each CR and LF becomes a space, so a message that spans several lines stays on one line of
  // standard error.
  for (char& c : text)
    if (c == '\n' || c == '\r')
      c = ' ';
  return text;
}

} // namespace

int main(int argc, char** argv) {
  using namespace quillary::cli;
  try {
    // The arguments come back as strings; pointers into them rebuild the argv that ParseOptions
    // takes.
    std::vector<std::string> arguments = quillary::platform::StartConsoleProgram(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size());
    // The vector is not resized after this loop, so each data() pointer stays valid while options
    // are parsed.
    for (std::string& argument : arguments)
      pointers.push_back(argument.data());
    Options options = ParseOptions(static_cast<int>(pointers.size()), pointers.data());
    // --help wins over --version, and both end the run before any command runs.
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    if (options.version) {
      std::cout << "quillary-cli " << quillary::kVersion << " (Build " << quillary::kBuild << ")\n";
      return 0;
    }
    return RunCommand(options, std::cout, std::cerr);
  } catch (const UsageError& error) {
    std::cerr << "quillary-cli: " << OneLine(error.what()) << "\n"
              << "Try 'quillary-cli --help'.\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << OneLine(error.what()) << '\n';
    return 1;
  }
}
