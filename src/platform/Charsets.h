#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the charsets of old files and UTF-8, by the system's converters. Charsets
// go by their usual names: "UTF-7", "UTF-16", "WINDOWS-1252", "MACINTOSH", "KOI8-R", ...
namespace quillary::platform {

// The bytes converted from one charset to the other; none when the input is not well-formed in
// its charset or holds a character the other cannot take. Raises Error when the system knows
// either charset not.
std::optional<std::string> Convert(std::string_view bytes, const std::string& from,
                                   const std::string& to);

// The UTF-8 text of bytes in the charset, every byte the charset does not map (and a sequence
// cut off at the end) read as U+FFFD; none when the system does not know the charset.
std::optional<std::string> DecodeToUtf8(std::string_view bytes, const std::string& charset);

} // namespace quillary::platform
