#include "store/BookmarkDocument.h"
#include "store/DocumentText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace quillary;

namespace {

// The library's own indented text with CR LF line ends: what the store wrote before the cap.
std::string LibraryText(const BookmarkDocument& document) {
  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string text;
  for (char c : out.str())
    c == '\n' ? text.append("\r\n") : text.append(1, c);
  return text;
}

// The tree without any layout: equal for documents that read the same.
std::string Tree(const BookmarkDocument& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

BookmarkDocument& Load(BookmarkDocument& document, const std::string& xml) {
  EXPECT_TRUE(document.load_string(xml.c_str(), pugi::parse_full)) << xml;
  return document;
}

// Every kind of node the library reads, text mixed with elements, and every byte value in an
// attribute: the text is the library's, byte for byte.
TEST(DocumentText, IsTheLibrarysIndentedTextWithinTheCap) {
  const std::string shapes[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\n<!DOCTYPE folder [<!ENTITY "
      "e 'x'>]>\n<!--before--><folder name=\"a&amp;b &lt;c> &quot;d&quot; 'e'\" gid=\"G\">"
      "<url name=\"&#9;&#10;&#13;&#1;&#31;\" url=\"u\"/><folder><folder/></folder>text<b>bold</b>"
      "tail<![CDATA[ <raw> ]]><?pi  value ?><!-- inside --><c>t<d/>u<e/></c><f/>\nline\n</folder>"
      "<!--after-->",
      "<folder>only text &amp; &lt;markup&gt;</folder>",
      "<folder><a><b><c>deep</c></b></a><x/></folder>",
  };
  for (const std::string& shape : shapes) {
    BookmarkDocument document;
    Load(document, shape);
    EXPECT_EQ(DocumentText(document), LibraryText(document)) << shape;
  }
  BookmarkDocument document;
  Node root = Load(document, "<folder/>").document_element();
  std::string everyByte;
  for (int c = 1; c < 256; ++c)
    everyByte.push_back(static_cast<char>(c));
  SetAttribute(AppendElement(root, "url"), "name", everyByte);
  EXPECT_EQ(DocumentText(document), LibraryText(document));
}

// A collection nested 300 deep: lines stop moving right at the cap, the text grows with the
// number of lines only, and it reads back as the same tree.
TEST(DocumentText, IndentationStopsAtTheCapAndTheTreeStaysTheSame) {
  constexpr std::size_t kDepth = 300;
  BookmarkDocument document;
  Node folder = Load(document, "<folder name=\"bookmarks\"/>").document_element();
  for (std::size_t i = 0; i < kDepth; ++i) {
    SetAttribute(AppendElement(folder, "url"), "name", "u");
    folder = AppendElement(folder, "folder");
    AppendElement(folder, "folder").append_child(pugi::node_pcdata).set_value("text\nline");
  }
  const std::string text = DocumentText(document);
  std::size_t widest = 0;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2, ++lines)
    widest = std::max(widest, text.find_first_not_of(' ', at) - at);
  EXPECT_EQ(widest, 2 * kMaxIndentLevels);
  EXPECT_LT(text.size(), lines * (2 * kMaxIndentLevels + 40));
  EXPECT_NE(text.find(std::string(2 * kMaxIndentLevels, ' ') + "</folder>"), std::string::npos);
  BookmarkDocument back;
  Parse(back, text);
  EXPECT_EQ(Tree(back), Tree(document));
}

// Declarations the library reads but would not write back readably, or that only look as if
// they named an encoding: each reads back as itself.
TEST(DocumentText, EveryDeclarationReadsBackAsItself) {
  const char* shapes[] = {
      "<?xml version=\"1.0\" standalone=\"a&#63;&#62;b\"?><folder name=\"\xE2\x82\xAC\"/>",
      "<?xml version=\"1.0\" versionencoding=\"windows-1252\"?><folder name=\"\xE2\x82\xAC\"/>",
      "<?xml version=\"1.0\" asciiencoding=\"ISO-8859-1\"?><folder name=\"\xE2\x82\xAC\"/>",
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    BookmarkDocument document;
    Parse(document, shape);
    EXPECT_EQ(GetAttribute(Root(document), "name"), "\xE2\x82\xAC");
    const std::string text = DocumentText(document);
    BookmarkDocument back;
    ASSERT_NO_THROW(Parse(back, text)) << text;
    EXPECT_EQ(Tree(back), Tree(document));
    EXPECT_EQ(DocumentText(back), text);
  }
}

// A carriage return in text, alone or before a line feed, is not a line end to the reader.
TEST(DocumentText, TextKeepsItsCarriageReturns) {
  for (const char* value : {"a\rb", "a\r\nb", "a\n\rb", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(value));
    BookmarkDocument document;
    document.append_child("folder").append_child(pugi::node_pcdata).set_value(value);
    BookmarkDocument back;
    Parse(back, DocumentText(document));
    EXPECT_EQ(std::string(back.first_child().text().get()), value);
  }
}

} // namespace
