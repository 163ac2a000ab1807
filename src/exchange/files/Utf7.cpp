/*
 * Converts text between UTF-7 and UTF-8 in both directions, passing each call to the platform's
 * charset conversion.
 */
#include "exchange/files/Utf7.h"

#include "platform/Charsets.h"

namespace quillary {

std::optional<std::string> Utf8FromUtf7(std::string_view utf7) {
  return platform::Convert(utf7, "UTF-7", "UTF-8");
}

std::optional<std::string> Utf7FromUtf8(std::string_view utf8) {
  return platform::Convert(utf8, "UTF-8", "UTF-7");
}

} // namespace quillary
