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

// How the XML library is to read the bytes. UTF-16 and UTF-32 it tells by their byte order mark
// or their zero bytes, and a UTF-8 byte order mark means UTF-8. Otherwise the declaration's
// "encoding" attribute decides (the library's own look at the declaration would also take an
// attribute whose name merely ends so): Latin-1 and UTF-8 the library reads; bytes in another
// 8-bit encoding the system knows (such as "windows-1252") come decoded into UTF-8, a byte the
// encoding cannot map as U+FFFD; anything else is read as UTF-8.
struct XmlInput {
  pugi::xml_encoding encoding;
  std::optional<std::string> decoded; // the bytes to read instead, in UTF-8
};
XmlInput ReadableXml(std::string_view bytes);

} // namespace quillary
