/*
 * Builds, reads and edits the pugixml tree of a bookmark collection: a root "folder" element
 * holding folders ("folder") and bookmarks ("url"). Attribute helpers store text without NUL
 * characters and times as decimal seconds. Element helpers append, insert and remove children.
 * Parse and Serialise move the tree to and from bytes, and Parse leaves the document empty
 * whenever it fails.
 */
#include "store/BookmarkDocument.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "store/DocumentText.h"
#include "store/DocumentWalk.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace quillary {

std::string NewGid() {
  static constexpr char digits[] = "0123456789ABCDEF";
  const platform::GuidBytes bytes = platform::Current().GetGuids().NewGuid();
  std::string gid;
  gid.reserve(36);
  // For 16 bytes this gives 32 upper-case hex digits, with dashes before bytes 4, 6, 8 and 10 in
  // the 8-4-4-4-12 pattern. The bytes are written in the order they are given.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      gid.push_back('-');
    gid.push_back(digits[bytes[i] >> 4]);
    gid.push_back(digits[bytes[i] & 0x0F]);
  }
  return gid;
}

void SetUpBookmarkDocument(BookmarkDocument& document, std::string_view encoding,
                           const std::string& rootGid) {
  if (document.document_element())
    throw Error("The document already has a root element.");
  // The declaration is prepended so that it comes before anything the document already holds.
  Node declaration = document.prepend_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value(std::string(encoding).c_str());
  Node root = document.append_child("folder");
  SetAttribute(root, "name", "bookmarks");
  SetAttribute(root, "gid", rootGid);
}

std::unique_ptr<BookmarkDocument> NewBookmarkDocument(std::string_view encoding) {
  auto document = std::make_unique<BookmarkDocument>();
  SetUpBookmarkDocument(*document, encoding, NewGid());
  return document;
}

Node Root(const BookmarkDocument& document) {
  return document.document_element();
}

ElementKind KindOf(Node node) {
  if (node.type() != pugi::node_element)
    return ElementKind::Other;
  const char* name = node.name();
  // Matches "Folder" or "URL" in any ASCII case, whereas IsExactFolder and IsExactBookmark accept
  // the lower-case names only.
  if (EqualsIgnoringAsciiCase(name, "folder"))
    return ElementKind::Folder;
  if (EqualsIgnoringAsciiCase(name, "url"))
    return ElementKind::Bookmark;
  return ElementKind::Other;
}

bool IsExactFolder(Node node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), "folder") == 0;
}

bool IsExactBookmark(Node node) {
  return node.type() == pugi::node_element && std::strcmp(node.name(), "url") == 0;
}

std::string GetAttribute(Node node, const char* name) {
  return AttributeText(node, name);
}

const char* AttributeText(Node node, const char* name) {
  // A missing attribute gives "", never a null pointer.
  return node.attribute(name).as_string("");
}

void SetAttribute(Node node, const char* name, std::string_view value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute)
    attribute = node.append_attribute(name);
  // XML attribute values cannot hold NUL, so any are dropped: "a\0b" is stored as "ab".
  if (value.find('\0') == std::string_view::npos) {
    attribute.set_value(value.data(), value.size());
    return;
  }
  std::string text(value);
  std::erase(text, '\0');
  attribute.set_value(text.data(), text.size());
}

std::optional<std::int64_t> GetTime(Node node, const char* name) {
  const std::string_view text = AttributeText(node, name);
  std::int64_t seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  // Only a whole decimal integer counts: "42" gives 42 and "-5" gives -5, while "", "12x", " 5"
  // and "+5" give none.
  if (text.empty() || error != std::errc() || stop != end)
    return std::nullopt;
  return seconds;
}

void SetTime(Node node, const char* name, std::int64_t seconds) {
  SetAttribute(node, name, std::to_string(seconds));
}

void CopyCarriedAttributes(Node source, Node target) {
  for (const char* name : kCarriedAttributes)
    if (const pugi::xml_attribute attribute = source.attribute(name))
      SetAttribute(target, name, attribute.as_string(""));
}

Node AppendElement(Node parent, const char* tag) {
  return parent.append_child(tag);
}

Node InsertElementAt(Node parent, const char* tag, std::size_t index) {
  Node before = parent.first_child();
  // Counts every child node, not only elements, so comments and text shift the position; an index
  // at or past the end appends.
  for (std::size_t i = 0; before && i < index; ++i)
    before = before.next_sibling();
  return before ? parent.insert_child_before(tag, before) : parent.append_child(tag);
}

void RemoveElement(Node element) {
  element.parent().remove_child(element);
}

// The deepest level WalkTree reports for any folder or bookmark below the node; 0 when there is
// none.
std::size_t NestingDepth(Node node) {
  struct Deepest {
    std::size_t depth = 0;
    void EnterFolder(Node, std::size_t level) { depth = std::max(depth, level); }
    void Bookmark(Node, std::size_t level) { depth = std::max(depth, level); }
  } deepest;
  WalkTree(node, deepest);
  return deepest.depth;
}

void CheckNestingDepth(const BookmarkDocument& document, std::string_view subject) {
  // A document without a root passes the check.
  try {
    // The walk itself refuses what lies too deep.
    if (Node root = Root(document))
      WalkTree(root, [] {});
  } catch (const NestingError&) {
    throw NestedTooDeep(subject);
  }
}

std::string Serialise(const BookmarkDocument& document) {
  if (!document.document_element())
    throw Error("The document has no root element.");
  return DocumentText(document);
}

void Parse(BookmarkDocument& document, std::string_view bytes) {
  // The document is reset first and again on each failure, so it is empty whenever Parse throws.
  document.reset();
  const XmlInput input = ReadableXml(bytes);
  // When ReadableXml had to decode the bytes, the decoded text is parsed instead, with
  // input.encoding telling pugixml what it holds.
  if (input.decoded)
    bytes = *input.decoded;
  pugi::xml_parse_result result = document.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration, input.encoding);
  if (!result) {
    document.reset();
    throw Error(std::string(result.description()) + " at offset " + std::to_string(result.offset));
  }
  size_t elements = 0;
  // Only element children are counted, so a declaration, comments or processing instructions at
  // top level are allowed.
  for (Node child : document.children())
    if (child.type() == pugi::node_element)
      ++elements;
  if (elements != 1) {
    document.reset();
    throw Error(elements == 0 ? "No document element found"
                              : "More than one document element found");
  }
}

} // namespace quillary
