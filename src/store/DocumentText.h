#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The stored text form of a document, and the bytes of one read back as UTF-8.
namespace quillary {

// Lines deeper than this many levels are indented no further: indenting every line by its
// depth makes a deeply nested collection grow with the square of its depth.
inline constexpr std::size_t kMaxIndentLevels = 64;

// The document as the library writes it with two spaces of indentation per level, except that
// indentation stops at kMaxIndentLevels, line ends are CR LF, and the declaration names the
// encoding of the bytes written, UTF-8, whatever the document was read from. The tree read back
// from the text is the same.
std::string DocumentText(const pugi::xml_document& document);

// The bytes in UTF-8 when their XML declaration names an 8-bit encoding that the XML library
// does not decode itself (such as "windows-1252"), so that a file written in its declared
// encoding reads right; none when the bytes need no such decoding or the system does not know
// the encoding. A byte the encoding cannot map becomes U+FFFD.
std::optional<std::string> Utf8FromDeclaredEncoding(std::string_view bytes);

} // namespace quillary
