#pragma once

#include <string>
#include <string_view>

// Text crosses the Windows API as UTF-16; inside the program it stays UTF-8. These convert at
// that edge only, so that a name outside the ANSI code page is never lost.
namespace quillary::platform {

// A byte that is not well-formed UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// A path for the file API: UTF-16, and in the long form ("\\?\C:\...") when it is longer than
// the classic limit of 260 characters, which only that form lifts.
std::wstring WidePath(std::string_view utf8);

// The system's text for an error code, without its trailing line break.
std::string WindowsErrorText(unsigned long code);

} // namespace quillary::platform
