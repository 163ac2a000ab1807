/*
 * Turns a console program's arguments into UTF-8. On Windows it switches console output to UTF-8
 * and splits the wide command line again; elsewhere it copies argv as it is.
 */
#include "platform/Console.h"

#ifdef _WIN32
#include "platform/WindowsText.h"

#include <windows.h>

#include <shellapi.h>
#endif

namespace quillary::platform {

#ifdef _WIN32

std::vector<std::string> StartConsoleProgram(int argc, char** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // When the wide command line cannot be split, the narrow argv is returned unchanged.
  if (!wide)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i)
    arguments.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

#else

std::vector<std::string> StartConsoleProgram(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

#endif

} // namespace quillary::platform
