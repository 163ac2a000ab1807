// The Unicode rules through libidn2 (IDNA 2008 with the UTS #46 mapping) and libunistring.
#include "platform/Unicode.h"

#include "base/Text.h"

#include <idn2.h>
#include <unicase.h>
#include <uninorm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quillary::platform {

namespace {

bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::optional<std::string> HostToAscii(std::string_view host) {
  if (!IsWellFormedUtf8(host) || host.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string input(host);
  char* output = nullptr;
  // Non-transitional processing keeps "ß" and "ς" as the registries now do; NFC first so that
  // a decomposed accent names the same host.
  if (idn2_to_ascii_8z(input.c_str(), &output, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK) {
    idn2_free(output);
    return std::nullopt;
  }
  std::string ascii(output);
  idn2_free(output);
  return ascii;
}

std::string FoldCase(std::string_view text) {
  if (IsAscii(text) || !IsWellFormedUtf8(text)) {
    std::string lowered(text);
    LowerAsciiInPlace(lowered);
    return lowered;
  }
  std::size_t length = 0;
  std::unique_ptr<uint8_t, decltype(&std::free)> folded(
      u8_casefold(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, UNINORM_NFC,
                  nullptr, &length),
      &std::free);
  if (!folded) {
    std::string lowered(text);
    LowerAsciiInPlace(lowered);
    return lowered;
  }
  return std::string(reinterpret_cast<const char*>(folded.get()), length);
}

} // namespace quillary::platform
