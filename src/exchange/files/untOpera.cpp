#include "exchange/files/untOpera.h"

#include "base/Error.h"
#include "base/NestingLimit.h"
#include "base/Text.h"
#include "exchange/files/HotlistReader.h"
#include "exchange/files/KeptItems.h"
#include "platform/Files.h"
#include "store/DocumentWalk.h"

#include <algorithm>

namespace quillary {

namespace {

constexpr std::string_view kFormat = "hotlist";
constexpr std::string_view kHeader = "Opera Hotlist version 2.0\r\n"
                                     "Options: encoding = utf8, version=3\r\n"
                                     "\r\n";

void AppendLine(std::string& out, std::string_view a, std::string_view b = {}) {
  out.append(a).append(b).append("\r\n");
}

void AppendField(std::string& out, std::string_view key, std::string_view value) {
  out.append("\t\t").append(key).append("=").append(value).append("\r\n");
}

// Every line break of a description as the browser writes it, the two bytes 2 2.
std::string EncodedDescription(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      value.append("\x02\x02");
    } else {
      value.push_back(text[i]);
    }
  }
  return value;
}

// An address on one line; tabs and the rest stay as the browser wrote them.
std::string WithoutLineBreaks(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char c : url)
    if (c != '\r' && c != '\n')
      out.push_back(c);
  return out;
}

// The field key of an attribute the browser gave an element ("ON-PERSONALBAR" is "ON PERSONALBAR").
std::string KeyOf(std::string_view attribute) {
  std::string key(attribute);
  std::replace(key.begin(), key.end(), '-', ' ');
  return key;
}

// Whether the document has an attribute of its own standing for the field, which is then
// written from that one.
bool StandsFor(Node element, std::string_view key, bool item, bool bookmark) {
  if (key == "ID" || key == "UNIQUEID")
    return true;
  if (!item)
    return false;
  if (key == "NAME")
    return true;
  if (key == "URL")
    return bookmark;
  if (key == "CREATED")
    return element.attribute(kAddedAttribute);
  if (key == "DESCRIPTION")
    return element.attribute(kDescriptionAttribute);
  if (key == "SHORT NAME")
    return element.attribute(kKeywordAttribute);
  return false;
}

// Names and addresses are written as UTF-8 whatever the collection holds, each on one line: a
// line break would end the field and start another entry.
class Writer {
public:
  Writer(std::string& out, bool ownFields) : out_(out), ownFields_(ownFields) {}

  void EnterFolder(Node folder, std::size_t) {
    Others(folder);
    AppendLine(out_, "#FOLDER");
    Fields(folder, true, false);
    AppendLine(out_, "");
  }
  void LeaveFolder(Node folder, std::size_t) {
    files::ForOthersAtEnd(folder, [&](Node other) { Other(other); });
    AppendLine(out_, "-");
    AppendLine(out_, "");
  }
  void Bookmark(Node bookmark, std::size_t) {
    Others(bookmark);
    AppendLine(out_, "#URL");
    Fields(bookmark, true, true);
    AppendLine(out_, "");
  }

  void Others(Node node) {
    files::ForOthersBefore(node, [&](Node other) { Other(other); });
  }

  void Other(Node element) {
    const std::string_view name = element.name();
    if (name == files::kSeparatorElement) {
      AppendLine(out_, "#SEPERATOR");
      Fields(element, false, false);
      AppendLine(out_, "");
    } else if (name == files::kTrashElement && ownFields_ && !inTrash_) {
      // The deleted items go back where they were, and nowhere else.
      AppendLine(out_, "#FOLDER");
      Fields(element, true, false);
      AppendLine(out_, "");
      inTrash_ = true;
      if (Node first = element.first_child()) {
        WalkSiblings(first, *this);
        files::ForOthersAtEnd(element, [&](Node other) { Other(other); });
      }
      inTrash_ = false;
      AppendLine(out_, "-");
      AppendLine(out_, "");
    } else if (name == files::kHotlistEntryElement && ownFields_) {
      AppendLine(out_, "#", OnOneLine(AttributeText(element, "kind")));
      std::string_view lines = AttributeText(element, "lines");
      while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        AppendLine(out_, "\t", OnOneLine(lines.substr(0, end)));
        lines.remove_prefix(std::min(end + 1, lines.size()));
      }
      AppendLine(out_, "");
    }
  }

private:
  std::string_view Utf8(const char* text) { return AsUtf8(text, repaired_); }

  // ID first, then the name and the address, the element's other fields in its order, and its
  // UNIQUEID last; an element the browser never saw gets ID 0 and a new UNIQUEID.
  void Fields(Node element, bool item, bool bookmark) {
    const bool own = ownFields_;
    const auto ownField = [&](const char* name) -> const char* {
      const pugi::xml_attribute attribute = element.attribute(name);
      return own && attribute ? attribute.value() : nullptr;
    };
    const char* id = ownField("ID");
    AppendField(out_, "ID", id ? OnOneLine(Utf8(id)) : "0");
    if (item)
      AppendField(out_, "NAME", OnOneLine(Utf8(AttributeText(element, "name"))));
    if (bookmark)
      AppendField(out_, "URL", WithoutLineBreaks(Utf8(AttributeText(element, "url"))));
    bool trashMarked = false;
    for (const pugi::xml_attribute attribute : element.attributes()) {
      const std::string_view name = attribute.name();
      if (!item) {
        // A separator has nothing but its own fields.
      } else if (name == kAddedAttribute) {
        if (const auto seconds = GetTime(element, kAddedAttribute))
          AppendField(out_, "CREATED", std::to_string(*seconds));
        continue;
      } else if (name == kDescriptionAttribute) {
        AppendField(out_, "DESCRIPTION", EncodedDescription(Utf8(attribute.value())));
        continue;
      } else if (name == kKeywordAttribute) {
        AppendField(out_, "SHORT NAME", OnOneLine(Utf8(attribute.value())));
        continue;
      }
      if (!own || name.empty() || name[0] < 'A' || name[0] > 'Z')
        continue;
      const std::string key = KeyOf(name);
      if (StandsFor(element, key, item, bookmark))
        continue;
      AppendField(out_, key, OnOneLine(Utf8(attribute.value())));
      trashMarked = trashMarked || key == "TRASH FOLDER";
    }
    if (std::string_view(element.name()) == files::kTrashElement && !trashMarked)
      AppendField(out_, "TRASH FOLDER", "YES");
    const char* uniqueId = ownField("UNIQUEID");
    AppendField(out_, "UNIQUEID", uniqueId ? OnOneLine(Utf8(uniqueId)) : TOperaOjb::NewUniqueId());
  }

  std::string& out_;
  bool ownFields_;
  bool inTrash_ = false;
  std::string repaired_;
};

} // namespace

std::string TOperaOjb::NewUniqueId() {
  std::string id = NewGid();
  id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
  return id;
}

void TOperaOjb::ReadLevel(std::string_view text, Node parent) {
  files::HotlistReader(parent).Read(text);
}

std::unique_ptr<BookmarkDocument> TOperaOjb::ImportBookmarks() {
  auto document = std::make_unique<BookmarkDocument>();
  SetUpBookmarkDocument(*document, "utf-8", NewUniqueId());
  std::string bytes;
  bytes = platform::ReadFileChecked(SourcePath);
  // A hotlist in an old 8-bit code page, or one with a stray byte, is read with those bytes as
  // Windows-1252 characters instead of giving nothing at all.
  if (!IsWellFormedUtf8(bytes))
    bytes = RepairedUtf8(bytes);
  ReplaceZeroBytes(bytes);
  try {
    ReadLevel(bytes, Root(*document));
  } catch (const NestingError&) {
    throw NestedTooDeep("The file \"" + SourcePath + "\"");
  }
  files::MarkFormat(*document, kFormat);
  return document;
}

void TOperaOjb::WriteEntries(Node node, std::string& out, bool ownFields) {
  if (!node)
    return;
  Writer writer(out, ownFields);
  WalkSiblings(node, writer);
  files::ForOthersAtEnd(node.parent(), [&](Node other) { writer.Other(other); });
}

void TOperaOjb::ExportBookmarks(const BookmarkDocument& document) {
  const Node root = Root(document);
  // Without a collection there is nothing to write, and the user's hotlist stays as it is.
  if (!root)
    throw Error("There are no bookmarks to export.");
  std::string out(kHeader);
  WriteEntries(root.first_child(), out, files::IsOfFormat(document, kFormat));
  out.append("\r\n");
  platform::WriteFileChecked(SourcePath, out);
}

} // namespace quillary
