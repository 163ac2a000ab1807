// The Unicode rules through the system: IdnToAscii, NormalizeString and LCMapStringEx. Its
// lower case is a little short of full case folding ("ß" stays), which names rarely need.
#include "platform/Unicode.h"

#include "base/Text.h"

#include <windows.h>

#include <winnls.h>

namespace quillary::platform {

namespace {

// MB_ERR_INVALID_CHARS makes the size call return 0 on an ill-formed byte, so such input gives an
// empty string rather than U+FFFD. The public functions below check well-formedness first.
std::wstring Wide(std::string_view text) {
  if (text.empty())
    return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty())
    return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

// The fallback of both public functions whenever the text is not well-formed or a system call
// fails.
std::string LoweredAscii(std::string_view text) {
  std::string lowered(text);
  LowerAsciiInPlace(lowered);
  return lowered;
}

} // namespace

std::optional<std::string> HostToAscii(std::string_view host) {
  // Empty or ill-formed input gives none, as does any failure of either IdnToAscii call.
  if (!IsWellFormedUtf8(host) || host.empty())
    return std::nullopt;
  const std::wstring wide = Wide(host);
  // The first call, with a null buffer, gives the length to allocate; the second fills that
  // buffer.
  const int size = ::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  if (size <= 0)
    return std::nullopt;
  std::wstring ascii(static_cast<std::size_t>(size), L'\0');
  if (::IdnToAscii(0, wide.data(), static_cast<int>(wide.size()), ascii.data(), size) <= 0)
    return std::nullopt;
  // IdnToAscii keeps ASCII labels as they are; the mapping lowers only the others.
  return LoweredAscii(Narrow(ascii));
}

// Folds by NFC composition followed by invariant-locale lower case, so "é" written as one code
// point or as "e" plus a combining accent folds to the same bytes. On ill-formed input or any
// failed call it falls back to lowering ASCII letters only.
std::string FoldCase(std::string_view text) {
  if (!IsWellFormedUtf8(text) || text.empty())
    return LoweredAscii(text);
  const std::wstring wide = Wide(text);
  int size =
      ::NormalizeString(NormalizationC, wide.data(), static_cast<int>(wide.size()), nullptr, 0);
  if (size <= 0)
    return LoweredAscii(text);
  std::wstring composed(static_cast<std::size_t>(size), L'\0');
  size = ::NormalizeString(NormalizationC, wide.data(), static_cast<int>(wide.size()),
                           composed.data(), size);
  if (size <= 0)
    return LoweredAscii(text);
  composed.resize(static_cast<std::size_t>(size));
  const int lowerSize = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, composed.data(),
                                        size, nullptr, 0, nullptr, nullptr, 0);
  if (lowerSize <= 0)
    return LoweredAscii(text);
  std::wstring lowered(static_cast<std::size_t>(lowerSize), L'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, composed.data(), size, lowered.data(),
                  lowerSize, nullptr, nullptr, 0);
  return Narrow(lowered);
}

} // namespace quillary::platform
