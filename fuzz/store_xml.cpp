// The store's XML text: what is written reads back as the same document and is written again
// byte for byte; within the indentation cap it is the XML library's own indented text.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "store/DocumentText.h"

#include <cstring>
#include <optional>
#include <sstream>

using namespace quillary;

namespace {

std::string LibraryText(const BookmarkDocument& document) {
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string text;
  for (char c : out.str())
    c == '\n' ? text.append("\r\n") : text.append(1, c);
  return text;
}

std::size_t Depth(const BookmarkDocument& document) {
  std::size_t deepest = 0;
  fuzz::ForEachNode(document, [&](Node, std::size_t depth) { deepest = std::max(deepest, depth); });
  return deepest;
}

// The library's text of the document with every declaration naming UTF-8, as the store writes;
// none when a declaration holds a ">" or a text a carriage return, which the store escapes and
// the library does not.
std::optional<std::string> LibraryTextInUtf8(const BookmarkDocument& document) {
  BookmarkDocument copy;
  copy.reset(document);
  bool escaped = false;
  fuzz::ForEachNode(copy, [&](Node node, std::size_t) {
    if (node.type() == pugi::node_declaration)
      for (pugi::xml_attribute attribute : node.attributes()) {
        if (std::strcmp(attribute.name(), "encoding") == 0)
          attribute.set_value("UTF-8");
        escaped = escaped || std::strchr(attribute.value(), '>');
      }
    if (node.type() == pugi::node_pcdata)
      escaped = escaped || std::strchr(node.value(), '\r');
  });
  if (escaped)
    return std::nullopt;
  return LibraryText(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BookmarkDocument document;
  try {
    Parse(document, fuzz::BytesOf(data, size));
  } catch (const Error&) {
    fuzz::Check(!Root(document), "a failed parse leaves the document empty");
    return 0;
  }
  const std::string text = Serialise(document);
  BookmarkDocument back;
  try {
    Parse(back, text);
  } catch (const Error& error) {
    fuzz::Fail("the text written reads back", text, error.what());
  }
  fuzz::CheckEqual(fuzz::XmlTree(document), fuzz::XmlTree(back),
                   "the text reads back as the same document");
  fuzz::CheckEqual(text, Serialise(back), "the text read back is written the same");
  if (const auto library = LibraryTextInUtf8(document);
      library && Depth(document) <= kMaxIndentLevels + 1)
    fuzz::CheckEqual(*library, text, "within the cap the text is the library's");
  return 0;
}
