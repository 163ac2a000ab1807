#include "exchange/files/untFirefox2.h"

#include "base/Error.h"
#include "base/NestingLimit.h"
#include "base/Text.h"
#include "exchange/files/HtmlCharacterReferences.h"
#include "exchange/files/KeptItems.h"
#include "exchange/files/LegacyCharsets.h"
#include "exchange/files/NetscapeReader.h"
#include "platform/Files.h"
#include "store/DocumentWalk.h"

#include <string_view>

namespace quillary {

namespace {

constexpr std::string_view kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
    "<!-- This is an automatically generated file.\r\n"
    "It will be read and overwritten.\r\n"
    "DO NOT EDIT! -->\r\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
    "<TITLE>Bookmarks</TITLE>\r\n"
    "<H1 LAST_MODIFIED=\"1228094300\">Bookmarks</H1>\r\n"
    "<DL><p>\r\n"
    "<DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\" ID=\"\"></H3><DL><p></DL><p>";
static_assert(kHeader.size() == 352);

constexpr std::string_view kFormat = "netscape";

// The text the importer works on: UTF-8 as it stands, else decoded from the page's charset,
// wrapped so that the tokenizer always tokenizes.
std::string ImportText(std::string bytes) {
  if (!IsWellFormedUtf8(bytes))
    bytes = html::DecodeLegacyText(bytes);
  ReplaceZeroBytes(bytes);
  std::string text;
  text.reserve(bytes.size() + 13);
  text += "<body>";
  text += bytes;
  text += "</body>";
  return text;
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  std::string repaired;
  html::AppendEscapedMarkup(out, AsUtf8(value, repaired));
  out += '"';
}

// Whether the document has an attribute of its own standing for the file's attribute, which is
// then written from that one.
bool StandsFor(Node element, std::string_view fileName, bool bookmark) {
  if (fileName == "ADD_DATE")
    return element.attribute(kAddedAttribute);
  if (fileName == "LAST_MODIFIED")
    return element.attribute(kModifiedAttribute);
  if (bookmark && fileName == "SHORTCUTURL")
    return element.attribute(kKeywordAttribute);
  return bookmark && fileName == "HREF";
}

// The element's attributes in the file's words and in the element's order, each after a blank:
// its dates, its keyword, the toolbar mark and, where the document was read from such a file,
// every attribute the browser gave it. Returns whether an "ID" was among them.
bool AppendAttributes(Node element, bool bookmark, bool ownAttributes, std::string& out) {
  bool hasId = false;
  for (const pugi::xml_attribute attribute : element.attributes()) {
    const std::string_view name = attribute.name();
    if (name == kAddedAttribute || name == kModifiedAttribute) {
      if (const auto seconds = GetTime(element, attribute.name()))
        AppendAttribute(out, name == kAddedAttribute ? "ADD_DATE" : "LAST_MODIFIED",
                        std::to_string(*seconds));
    } else if (name == kKeywordAttribute) {
      if (bookmark)
        AppendAttribute(out, "SHORTCUTURL", attribute.value());
    } else if (name == "PERSONAL_TOOLBAR_FOLDER" && !bookmark) {
      AppendAttribute(out, name, "true");
    } else if (ownAttributes && !name.empty() && name[0] >= 'A' && name[0] <= 'Z' &&
               !StandsFor(element, name, bookmark)) {
      // The browser's own attributes are kept in upper case; the document's are lower case.
      AppendAttribute(out, name, attribute.value());
      hasId = hasId || name == "ID";
    }
  }
  return hasId;
}

void AppendDescription(Node element, std::string& out) {
  if (const pugi::xml_attribute description = element.attribute(kDescriptionAttribute)) {
    out += "<DD>";
    std::string repaired;
    html::AppendEscapedMarkup(out, AsUtf8(description.value(), repaired));
    out += "\r\n";
  }
}

void AppendFolderStart(Node folder, bool ownAttributes, std::string& out) {
  out += "<DT><H3";
  const std::size_t attributesAt = out.size();
  if (!AppendAttributes(folder, false, ownAttributes, out)) {
    // Two blanks before the "ID" of a folder without attributes, as the format always had.
    if (out.size() == attributesAt)
      out += ' ';
    out += " ID=\"\"";
  }
  out += ">";
  std::string repaired;
  html::AppendEscapedMarkup(out, AsUtf8(AttributeText(folder, "name"), repaired));
  out += "</H3>\r\n";
  AppendDescription(folder, out);
  out += "<DL><p>\r\n";
}

void AppendBookmark(Node bookmark, bool ownAttributes, std::string& out) {
  out += "<DT><A HREF=\"";
  std::string repaired;
  html::AppendEscapedMarkup(out, AsUtf8(AttributeText(bookmark, "url"), repaired));
  out += '"';
  if (!AppendAttributes(bookmark, true, ownAttributes, out))
    out += " ID=\"\"";
  out += ">";
  html::AppendEscapedMarkup(out, AsUtf8(AttributeText(bookmark, "name"), repaired));
  out += "</A>\r\n";
  AppendDescription(bookmark, out);
}

void AppendOther(Node element, std::string& out) {
  if (std::string_view(element.name()) == files::kSeparatorElement)
    out += "<HR>\r\n";
}

constexpr std::string_view kListEnd = "</DL><p>\r\n";

} // namespace

const std::string& TFirefox2Ojb::Header() {
  static const std::string header(kHeader);
  return header;
}

std::size_t TFirefox2Ojb::ReadItems(const THTMLParser& parser, std::size_t start, Node parent) {
  return files::NetscapeReader(parser).Read(start, parent);
}

std::unique_ptr<BookmarkDocument> TFirefox2Ojb::ImportBookmarks() {
  std::string bytes;
  bytes = platform::ReadFileChecked(SourcePath);
  auto document = NewBookmarkDocument("utf-8");
  THTMLParser parser;
  parser.Source = ImportText(std::move(bytes));
  parser.Parse();
  try {
    ReadItems(parser, 0, Root(*document));
  } catch (const NestingError&) {
    throw NestedTooDeep("The file \"" + SourcePath + "\"");
  }
  files::MarkFormat(*document, kFormat);
  return document;
}

void TFirefox2Ojb::WriteSiblings(Node node, std::string& out, bool ownAttributes) {
  // Separators and the like are passed over by the walk; each is written before the next folder
  // or bookmark, or before the end of its list.
  struct Writer {
    std::string& out;
    bool ownAttributes;
    void Others(Node node) {
      files::ForOthersBefore(node, [&](Node other) { AppendOther(other, out); });
    }
    void EnterFolder(Node folder, std::size_t) {
      Others(folder);
      AppendFolderStart(folder, ownAttributes, out);
    }
    void LeaveFolder(Node folder, std::size_t) {
      files::ForOthersAtEnd(folder, [&](Node other) { AppendOther(other, out); });
      out += kListEnd;
    }
    void Bookmark(Node bookmark, std::size_t) {
      Others(bookmark);
      AppendBookmark(bookmark, ownAttributes, out);
    }
  };
  if (!node)
    return;
  WalkSiblings(node, Writer{out, ownAttributes});
  files::ForOthersAtEnd(node.parent(), [&](Node other) { AppendOther(other, out); });
}

void TFirefox2Ojb::ExportBookmarks(const BookmarkDocument& document) {
  const Node root = Root(document);
  // Writing nothing over the browser's file would lose its bookmarks; refuse instead.
  if (!root)
    throw Error("The document has no root element.");
  std::string out(kHeader);
  WriteSiblings(root.first_child(), out, files::IsOfFormat(document, kFormat));
  out += kListEnd;
  out += "\r\n";
  platform::WriteFileChecked(SourcePath, out);
}

} // namespace quillary
