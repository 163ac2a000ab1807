/*
 * Converts text between UTF-8 and UTF-16 at the Windows API edge, turns paths that are too long
 * into the long form, and renders system error codes as text. Each conversion calls the system
 * twice: first with no buffer to learn the size, then into a buffer of exactly that size.
 */
#include "platform/WindowsText.h"

#include <windows.h>

namespace quillary::platform {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty())
    return {};
  const int length = static_cast<int>(utf8.size());
  // The input length is given explicitly, so the count returned has no terminator in it and the
  // string needs no trimming.
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring out(static_cast<size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, out.data(), wide);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty())
    return {};
  const int length = static_cast<int>(utf16.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring WidePath(std::string_view utf8) {
  std::wstring path = Widen(utf8);
  // CreateDirectory's limit is the lowest: room for an 8.3 name below the folder.
  constexpr size_t kClassicLimit = MAX_PATH - 12;
  // MAX_PATH - 12 is 248, so a path of up to 247 UTF-16 units passes through unchanged, as does
  // one already in the long form.
  if (path.size() < kClassicLimit || path.starts_with(L"\\\\?\\"))
    return path;
  // The long form takes the path as it stands: it must be whole and use backslashes only.
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size)
    return path;
  full.resize(length);
  // "\\server\share\x" becomes "\\?\UNC\server\share\x" and "C:\x" becomes "\\?\C:\x". A full path
  // of any other shape is returned as widened.
  if (full.starts_with(L"\\\\"))
    return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':')
    return L"\\\\?\\" + full;
  return path;
}

std::string WindowsErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? Narrow(std::wstring_view(buffer, length)) : std::string();
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  // When the system has no text for the code, the result is "Error " and the number, for example
  // "Error 5".
  return text.empty() ? "Error " + std::to_string(code) : text;
}

} // namespace quillary::platform
