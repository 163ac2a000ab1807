/*
 * Tests the property-list bookmark exchanger TSafariOjb. ImportBookmarks reads the file at
 * SourcePath into a BookmarkDocument, and ExportBookmarks merges a document's folders and
 * bookmarks into that same file and rewrites it. Helpers build XML lists (Leaf, List, TopLevel)
 * and binary lists (BinaryPlist, BinaryArray, BinaryAscii). Describe flattens an imported tree
 * into a compact string that the tests compare against. The plain namespace redoes the export
 * merge as direct scans, and a randomized test checks that the exporter writes the same XML once
 * UUIDs are masked. Other tests bound the work through EntriesLookedAt, and check that failures
 * leave the file byte for byte, the nesting limit and text encodings.
 */
#include "base/Error.h"
#include "exchange/db/untSafari.h"
#include "support/DocumentBuilder.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>
#include <sstream>

using namespace quillary;

namespace {

// A folder as "name{...}", a bookmark as "name<url>", siblings separated by blanks.
std::string Describe(Node parent) {
  std::string text;
  for (Node child : parent.children()) {
    if (!text.empty())
      text += " ";
    // Folders recurse, so nesting shows as nested braces. Anything else is read for name and url,
    // and a missing attribute gives an empty part such as "<>".
    if (IsFolder(child))
      text += GetAttribute(child, "name") + "{" + Describe(child) + "}";
    else
      text += GetAttribute(child, "name") + "<" + GetAttribute(child, "url") + ">";
  }
  return text;
}

std::string Plist(std::string_view topDictBody) {
  // The body is spliced in unchanged and must supply the top dictionary's keys and values. Lines
  // end in "\n" here, which lets the export tests tell input apart from what the exporter writes.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n" +
         std::string(topDictBody) + "</dict>\n</plist>\n";
}

// Old-shape dictionaries, as earlier Safari versions wrote them.
std::string Leaf(std::string_view title, std::string_view url) {
  // The address is written twice: under the empty key inside URIDictionary and under URLString.
  // Text goes in raw, so callers pass XML that is already escaped, such as "&amp;".
  return "<dict><key>URIDictionary</key><dict><key></key><string>" + std::string(url) +
         "</string><key>title</key><string>" + std::string(title) +
         "</string></dict><key>URLString</key><string>" + std::string(url) +
         "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>\n";
}

std::string List(std::string_view title, std::string_view children) {
  // Children comes before Title here, the old order. The current order, with Title first, is built
  // inline by the tests that need it.
  return "<dict><key>Children</key><array>" + std::string(children) +
         "</array><key>Title</key><string>" + std::string(title) +
         "</string><key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict>\n";
}

// A top dictionary without a title: its children go straight under the root.
std::string TopLevel(std::string_view children) {
  // The version string follows the array. With no Title key at all, the importer puts the children
  // directly under the root.
  return Plist("<key>Children</key><array>" + std::string(children) +
               "</array><key>WebBookmarkGroupVersionString</key><string>1.0</string>\n");
}

// Each test gets a fresh temporary directory, and the file inside it is always named
// Bookmarks.plist, which some error messages are expected to contain.
class SafariTest : public testing::Test {
protected:
  // Overwrites the fixture's file, then imports it.
  std::unique_ptr<BookmarkDocument> ImportText(std::string_view text) {
    test::WriteFile(path, text);
    return ImportFile(path);
  }
  // A new exchanger is used for each call, so no state carries from one import or export to the
  // next. Tests that read EntriesLookedAt keep their own object instead.
  std::unique_ptr<BookmarkDocument> ImportFile(const std::string& file) {
    TSafariOjb safari;
    safari.SourcePath = file;
    return safari.ImportBookmarks();
  }
  std::string ImportedTree(std::string_view text) { return Describe(Root(*ImportText(text))); }
  // SourcePath is both read for merging and rewritten with the result.
  void Export(BookmarkDocument& collection, const std::string& file) {
    TSafariOjb safari;
    safari.SourcePath = file;
    safari.ExportBookmarks(collection);
  }

  // Must stay declared before path, because members are initialized in declaration order and path
  // is built from dir.
  test::TempDir dir;
  std::string path = dir / "Bookmarks.plist";
};

// A named XML input and the Describe text its import must give.
struct ImportCase {
  const char* name;
  std::string plist;
  const char* tree;
};

TEST_F(SafariTest, ImportReadsEachShape) {
  // The cases pin rules that only show in their traces. With a Children array and then an Extra
  // array before Title, the folder holds Extra's B, not Children's A. An empty key placed after
  // "title" leaves the address empty ("A<>") even though URLString is present. URLString is used
  // only when the inner dictionary has no empty key at all, as in "address only under URLString".
  const ImportCase cases[] = {
      {"top dictionary with an empty title is one folder holding everything",
       Plist("<key>Children</key><array>" + Leaf("A", "http://a/") +
             "</array><key>Title</key><string></string>\n"),
       "{A<http://a/>}"},
      {"group version string without a title: children under the root",
       TopLevel(Leaf("A", "http://a/") + List("F", Leaf("B", "http://b/"))),
       "A<http://a/> F{B<http://b/>}"},
      {"group version string after a title does not matter",
       Plist("<key>Children</key><array>" + Leaf("A", "http://a/") +
             "</array><key>Title</key><string>T</string>"
             "<key>WebBookmarkGroupVersionString</key><string>1.0</string>\n"),
       "T{A<http://a/>}"},
      {"folder without Children, non-dictionaries and unknown dictionaries are ignored",
       TopLevel("<dict><key>Title</key><string>History</string><key>WebBookmarkType</key>"
                "<string>WebBookmarkTypeProxy</string></dict><string>x</string><integer>1"
                "</integer><dict><key>Other</key><array>" +
                Leaf("Lost", "http://lost/") + "</array></dict>" + Leaf("A", "http://a/")),
       "A<http://a/>"},
      {"folder whose title is not a string adds nothing",
       TopLevel("<dict><key>Children</key><array>" + Leaf("A", "http://a/") +
                "</array><key>Title</key><integer>5</integer></dict>"),
       ""},
      {"the last array before the title holds the contents",
       TopLevel("<dict><key>Children</key><array>" + Leaf("A", "http://a/") +
                "</array><key>Extra</key><array>" + Leaf("B", "http://b/") +
                "</array><key>Title</key><string>F</string></dict>"),
       "F{B<http://b/>}"},
      {"bookmark without a title entry adds nothing",
       TopLevel("<dict><key>URIDictionary</key><dict><key></key><string>http://a/</string>"
                "</dict></dict>"),
       ""},
      {"the empty key gives the address, not URLString",
       TopLevel("<dict><key>URIDictionary</key><dict><key></key><string>http://inner/</string>"
                "<key>title</key><string>A</string></dict><key>URLString</key>"
                "<string>http://outer/</string></dict>"),
       "A<http://inner/>"},
      {"an empty key after the title leaves the address empty",
       TopLevel("<dict><key>URIDictionary</key><dict><key>title</key><string>A</string>"
                "<key></key><string>http://late/</string></dict><key>URLString</key>"
                "<string>http://outer/</string></dict>"),
       "A<>"},
      {"Generation first, then the first dictionary after it",
       TopLevel("<dict><key>Generation</key><integer>2</integer><key>URIDictionary</key><dict>"
                "<key></key><string>http://g/</string><key>title</key><string>G</string></dict>"
                "</dict>"),
       "G<http://g/>"},
      {"title that is not a string gives an empty name",
       TopLevel("<dict><key>URIDictionary</key><dict><key></key><string>http://a/</string>"
                "<key>title</key><integer>1</integer></dict></dict>"),
       "<http://a/>"},
      {"address only under URLString is taken from there",
       TopLevel("<dict><key>URIDictionary</key><dict><key>title</key><string>A</string></dict>"
                "<key>URLString</key><string>http://only/</string></dict>"),
       "A<http://only/>"},
      {"current leaf with other keys before URIDictionary",
       TopLevel("<dict><key>ReadingListNonSync</key><dict><key>neverFetchMetadata</key><false/>"
                "</dict><key>URIDictionary</key><dict><key>title</key><string>P</string></dict>"
                "<key>URLString</key><string>https://p/</string><key>WebBookmarkType</key>"
                "<string>WebBookmarkTypeLeaf</string></dict>"),
       "P<https://p/>"},
      {"current folder with Children after other keys",
       TopLevel("<dict><key>ShouldOmitFromUI</key><true/><key>Title</key><string>R</string>"
                "<key>Children</key><array>" +
                Leaf("A", "http://a/") + "</array></dict>"),
       "R{A<http://a/>}"},
      {"names and addresses decoded from UTF-8 and character references",
       TopLevel(Leaf("Caf\xC3\xA9 &amp; &lt;b&gt;", "http://x/?a=1&amp;b=2") +
                "<dict><key>URIDictionary</key><dict><key></key><string><![CDATA[http://c/]]>"
                "</string><key>title</key><string>  </string></dict></dict>"),
       "Caf\xC3\xA9 & <b><http://x/?a=1&b=2>   <http://c/>"},
  };
  // SCOPED_TRACE adds the case's name to any failure inside this iteration.
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImportedTree(c.plist), c.tree);
  }
}

TEST_F(SafariTest, ImportBuildsTheDocumentLikeEveryExchanger) {
  // The import is nested once, so root, folder and bookmark can be reached with first_child alone.
  auto document = ImportText(TopLevel(List("F", Leaf("A", "http://a/"))));
  Node root = Root(*document);
  // Whatever the file holds, the root is a "folder" element named "bookmarks".
  EXPECT_STREQ(root.name(), "folder");
  EXPECT_EQ(GetAttribute(root, "name"), "bookmarks");
  // Upper-case hexadecimal in 8-4-4-4-12 groups. The whole attribute must match, because
  // regex_match is used.
  const std::regex gid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  Node folder = root.first_child();
  Node url = folder.first_child();
  std::vector<std::string> folderAttributes, urlAttributes;
  for (auto attribute : folder.attributes())
    folderAttributes.push_back(attribute.name());
  for (auto attribute : url.attributes())
    urlAttributes.push_back(attribute.name());
  // Attribute order is checked as well as presence: name, then url for bookmarks, then gid.
  EXPECT_EQ(folderAttributes, (std::vector<std::string>{"name", "gid"}));
  EXPECT_EQ(urlAttributes, (std::vector<std::string>{"name", "url", "gid"}));
  EXPECT_TRUE(std::regex_match(GetAttribute(folder, "gid"), gid));
  EXPECT_TRUE(std::regex_match(GetAttribute(url, "gid"), gid));
  // Each node gets its own gid, not one shared value per import.
  EXPECT_NE(GetAttribute(folder, "gid"), GetAttribute(url, "gid"));
}

TEST_F(SafariTest, ImportsTheOldFormatFixture) {
  // The fixture holds two top folders, the second of them empty, and a name whose UTF-8 survives
  // the import.
  auto document = ImportFile(test::DataPath("plist/old-format.plist"));
  EXPECT_EQ(Describe(Root(*document)),
            "BookmarksBar{Apple<http://www.apple.com/> "
            "News{Caf\xC3\xA9 & Co<http://www.example.com/caf%C3%A9>}} BookmarksMenu{}");
}

TEST_F(SafariTest, ImportsTheRealSampleWithItsAddresses) {
  // Binds sample to the path of that sample file for the rest of the test.
  QUILLARY_REQUIRE_SAMPLE(sample, "plist/safari-bookmarks-cli__Bookmarks.xml");
  auto document = ImportFile(sample);
  // The outer braces come from the top dictionary's own title, which makes the whole import one
  // folder with an empty name.
  EXPECT_EQ(Describe(Root(*document)),
            "{BookmarksBar{Safari Bookmarks CLI<https://github.com/evilmarty/safari-bookmarks-cli> "
            "Python<https://www.python.org> Safari<http://apple.com/safari>} "
            "com.apple.ReadingList{Linux From Scratch<https://linuxfromscratch.org/lfs/view/"
            "development/> Creating Generative SVG Grids<https://frontend.horse/articles/"
            "generative-grids/>}}");
}

// A collection built in code: folders and bookmarks under the root.
class Collection {
public:
  // Builds documents in code for export. Each instance owns its own document.
  Collection() : document_(NewBookmarkDocument()) {}
  // The tag parameter lets tests make elements tagged "Folder" or "URL", which the export ignores
  // (see ExportFindsDuplicatesOnlyAmongTheTargetsChildren).
  Node Folder(Node parent, const char* name, const char* tag = "folder") {
    return test::AddFolder(parent, name, tag);
  }
  Node Url(Node parent, const char* name, const char* url, const char* tag = "url") {
    return test::AddBookmark(parent, name, url, tag);
  }
  // Qualified because the member Root hides the free function of the same name.
  Node Root() const { return quillary::Root(*document_); }
  BookmarkDocument& Document() { return *document_; }

private:
  std::unique_ptr<BookmarkDocument> document_;
};

// The children of a written dictionary as "key:text" or "element:text" (an array as "array").
std::string Shape(Node dict) {
  // For a dictionary holding a Title key and the string News this gives "key:Title string:News".
  // Arrays and dictionaries show only their element name, so nested content never appears. An
  // empty string element gives "string:".
  std::string shape;
  for (Node child : dict.children()) {
    shape += shape.empty() ? "" : " ";
    shape += child.name();
    if (std::string(child.name()) != "array" && std::string(child.name()) != "dict")
      shape += std::string(":") + child.text().get();
  }
  return shape;
}

TEST_F(SafariTest, ExportAppendsTheSpecifiedShapesAndReadsBack) {
  // The file starts with one bookmark, so the export must append after it and not replace it.
  test::WriteFile(path, TopLevel(Leaf("Existing", "http://e/")));
  Collection c;
  Node folder = c.Folder(c.Root(), "News");
  c.Url(folder, "Caf\xC3\xA9 & <Co>", "http://n/?a=1&b=2");
  // A bookmark with an empty name and address is still written and read back as "<>".
  c.Url(c.Root(), "", "");
  Export(c.Document(), path);

  const std::string text = test::ReadFile(path);
  // The exporter ends lines with CRLF, unlike the "\n" that Plist writes.
  EXPECT_TRUE(text.ends_with("</plist>\r\n")) << text;
  EXPECT_NE(text.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
            std::string::npos);
  pugi::xml_document written;
  ASSERT_TRUE(written.load_string(text.c_str()));
  // dicts[0] is the existing bookmark. The new folder and the empty bookmark follow in collection
  // order.
  Node array = written.child("plist").child("dict").child("array");
  std::vector<Node> dicts(array.children("dict").begin(), array.children("dict").end());
  ASSERT_EQ(dicts.size(), 3u);
  // Anchored at the end, so it matches only the UUID value that closes the dictionary.
  const std::regex uuid(" string:[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
  EXPECT_TRUE(std::regex_search(Shape(dicts[1]), uuid));
  // New lists are written as Children, Title, WebBookmarkType, then WebBookmarkUUID, which is the
  // last key.
  EXPECT_EQ(std::regex_replace(Shape(dicts[1]), uuid, ""),
            "key:Children array key:Title string:News key:WebBookmarkType "
            "string:WebBookmarkTypeList key:WebBookmarkUUID");
  // The empty address is written as an empty string element ("string:") rather than being left
  // out.
  EXPECT_EQ(std::regex_replace(Shape(dicts[2]), uuid, ""),
            "key:URIDictionary dict key:URLString string: key:WebBookmarkType "
            "string:WebBookmarkTypeLeaf key:WebBookmarkUUID");
  Node bookmark = dicts[1].child("array").child("dict");
  // The empty key comes first in URIDictionary and title second. The ampersand and angle brackets
  // come back as plain characters once parsed.
  EXPECT_EQ(Shape(bookmark.child("dict")),
            "key: string:http://n/?a=1&b=2 key:title string:Caf\xC3\xA9 & <Co>");
  EXPECT_EQ(bookmark.child("string").text().get(), std::string("http://n/?a=1&b=2"));

  // The existing bookmark stays first, and the empty bookmark comes back as "<>".
  EXPECT_EQ(Describe(Root(*ImportFile(path))),
            "Existing<http://e/> News{Caf\xC3\xA9 & <Co><http://n/?a=1&b=2>} <>");
}

TEST_F(SafariTest, ExportingTwiceAddsNothing) {
  // Starts from the old-format fixture, which already has BookmarksBar holding Apple's address and
  // News.
  test::WriteFile(path, test::ReadFile(test::DataPath("plist/old-format.plist")));
  Collection c;
  Node bar = c.Folder(c.Root(), "BookmarksBar");
  // Its address is already a bookmark in BookmarksBar, so the export adds nothing for it.
  c.Url(bar, "Apple again", "http://www.apple.com/"); // already in that folder
  Node news = c.Folder(bar, "News");
  c.Url(news, "New", "http://new/");
  // No folder named Fresh exists, so a new list is appended at the end of the top array.
  c.Url(c.Folder(c.Root(), "Fresh"), "F", "http://f/");
  Export(c.Document(), path);
  const std::string once = test::ReadFile(path);
  // The second export finds every folder and address already present. The file stays identical,
  // including the UUIDs written the first time.
  Export(c.Document(), path);
  EXPECT_EQ(test::ReadFile(path), once);
  EXPECT_EQ(
      Describe(Root(*ImportFile(path))),
      "BookmarksBar{Apple<http://www.apple.com/> News{Caf\xC3\xA9 & Co<http://www.example.com/"
      "caf%C3%A9> New<http://new/>}} BookmarksMenu{} Fresh{F<http://f/>}");
}

TEST_F(SafariTest, ExportIntoTheRealSampleTwiceAddsNothing) {
  QUILLARY_REQUIRE_SAMPLE(sample, "plist/safari-bookmarks-cli__Bookmarks.xml");
  test::WriteFile(path, test::ReadFile(sample));
  // The top dictionary's own title makes the import one folder; what it holds is the top array.
  auto imported = ImportFile(sample);
  Collection collection;
  // Copying the folder's children, not the folder itself, makes the collection's top level match
  // the file's top array.
  for (Node child : Root(*imported).first_child().children())
    collection.Root().append_copy(child);
  // Every folder and address already exists, so the merge should add no entries.
  Export(collection.Document(), path); // everything is there already
  const std::string once = test::ReadFile(path);
  Export(collection.Document(), path);
  EXPECT_EQ(test::ReadFile(path), once);
  EXPECT_EQ(Describe(Root(*ImportFile(path))), Describe(Root(*imported)));
  // Nothing of the file was lost on the way: the same tree with every key and value.
  pugi::xml_document before, after;
  ASSERT_TRUE(before.load_file(sample.c_str()));
  ASSERT_TRUE(after.load_file(path.c_str()));
  // pugixml's default parsing drops whitespace-only text, and format_raw adds none, so indentation
  // and line endings do not count in this comparison.
  std::ostringstream a, b;
  before.save(a, "", pugi::format_raw);
  after.save(b, "", pugi::format_raw);
  EXPECT_EQ(b.str(), a.str());
}

TEST_F(SafariTest, ExportFindsDuplicatesOnlyAmongTheTargetsChildren) {
  test::WriteFile(path, TopLevel(List("Same", Leaf("Early", "http://early/")) +
                                 List("Same", Leaf("Late", "http://late/")) +
                                 List("Other", Leaf("X", "http://x/"))));
  Collection c;
  // Duplicates are looked for only among the target's own children, so this bookmark is added at
  // the top even though Other holds it.
  c.Url(c.Root(), "X at the top", "http://x/"); // only in another folder: added
  c.Url(c.Folder(c.Root(), "Same"), "Into the later", "http://late/");
  Node twice = c.Folder(c.Root(), "Twice");
  c.Url(twice, "First", "http://dup/");
  // Same address in the same target as First, so it is skipped.
  c.Url(twice, "Second", "http://dup/");
  // A second Twice folder in the collection resolves to the list just created for the first one,
  // so both folders' bookmarks end up in one folder.
  c.Url(c.Folder(c.Root(), "Twice"), "From the second", "http://second/");
  // The tags "Folder" and "URL" are not exact matches, so neither this folder nor the bookmark on
  // the next lines is written.
  Node skipped = c.Folder(c.Root(), "Caps", "Folder");
  c.Url(skipped, "Inside", "http://inside/");
  c.Url(c.Root(), "Upper", "http://upper/", "URL");
  Export(c.Document(), path);
  EXPECT_EQ(Describe(Root(*ImportFile(path))),
            "Same{Early<http://early/>} Same{Late<http://late/>} Other{X<http://x/>} "
            "X at the top<http://x/> Twice{First<http://dup/> From the second<http://second/>}");
}

TEST_F(SafariTest, ExportOfAnEmptyCollectionStillRewritesTheFile) {
  const std::string original = TopLevel("");
  test::WriteFile(path, original);
  Collection c;
  Export(c.Document(), path);
  const std::string text = test::ReadFile(path);
  // Even with nothing to add, the file is written again in the exporter's layout, so it differs
  // from the input.
  EXPECT_NE(text, original); // rewritten in our layout
  EXPECT_TRUE(text.ends_with("</plist>\r\n"));
  EXPECT_EQ(ImportedTree(text), "");
}

TEST_F(SafariTest, ExportKeepsWhitespaceValuesAndWritesAProxyTitleNextToIt) {
  // The first dictionary is a proxy with a title and no Children. The second is a folder titled
  // with a single blank whose array holds only whitespace.
  test::WriteFile(path, TopLevel("<dict><key>Title</key><string>History</string></dict>"
                                 "<dict><key>Children</key><array>\n  </array><key>Title</key>"
                                 "<string> </string></dict>"));
  Collection c;
  c.Url(c.Folder(c.Root(), "History"), "H", "http://h/"); // the proxy has no list to write into
  // A title consisting only of a blank is matched as it stands, so this bookmark goes into the
  // existing folder.
  c.Url(c.Folder(c.Root(), " "), "Blank", "http://blank/");
  Export(c.Document(), path);
  // The blank folder keeps its place, the proxy is not imported, and History is a new list
  // appended after it.
  EXPECT_EQ(Describe(Root(*ImportFile(path))), " {Blank<http://blank/>} History{H<http://h/>}");
}

// The lookups as plain scans over the target's children, the way the index must answer them.
namespace plain {

// True only for a "key" element whose whole text equals text. A null node fails the name test.
bool IsKey(Node node, const char* text) {
  return std::string(node.name()) == "key" && std::string(node.text().get()) == text;
}

// Returns the element right after the first matching key, or a null node when the key is missing.
Node ValueOf(Node dict, const char* key) {
  for (Node child : dict.children())
    if (IsKey(child, key))
      return child.next_sibling();
  return {};
}

bool IsBookmarkDict(Node dict) {
  // A dictionary whose first child is URIDictionary or Generation counts as a bookmark. Otherwise
  // it counts only if it does not open with Children and its WebBookmarkType value is
  // WebBookmarkTypeLeaf.
  Node first = dict.first_child();
  return IsKey(first, "URIDictionary") || IsKey(first, "Generation") ||
         (!IsKey(first, "Children") &&
          std::string(ValueOf(dict, "WebBookmarkType").text().get()) == "WebBookmarkTypeLeaf");
}

// With empty text the element stays empty, so an empty key or address is written as an element
// with no text.
Node Append(Node dict, const char* name, const std::string& text) {
  Node element = dict.append_child(name);
  if (!text.empty())
    element.text().set(text.c_str());
  return element;
}

Node Folder(Node folder, Node target) {
  // The folder dictionaries are scanned and the last one whose Title string equals the name and
  // has an array wins. If none does, a new list dictionary is appended and its array is returned.
  const std::string name = GetAttribute(folder, "name");
  Node result;
  for (Node dict : target.children("dict")) {
    if (IsBookmarkDict(dict))
      continue;
    // By default this is the first array child. When Children is not the first child and its value
    // is an array, that value is used instead.
    Node array = dict.child("array");
    if (!IsKey(dict.first_child(), "Children") &&
        ValueOf(dict, "Children").name() == std::string("array"))
      array = ValueOf(dict, "Children");
    for (Node child : dict.children())
      if (IsKey(child, "Title") && std::string(child.next_sibling().name()) == "string" &&
          child.next_sibling().text().get() == name && array)
        result = array; // the last match wins
  }
  if (result)
    return result;
  // Key order matches what the exporter writes for new lists, with a fresh gid as the UUID.
  Node dict = target.append_child("dict");
  Append(dict, "key", "Children");
  result = dict.append_child("array");
  Append(dict, "key", "Title");
  Append(dict, "string", name);
  Append(dict, "key", "WebBookmarkType");
  Append(dict, "string", "WebBookmarkTypeList");
  Append(dict, "key", "WebBookmarkUUID");
  Append(dict, "string", NewGid());
  return result;
}

void Bookmark(Node bookmark, Node target) {
  // Dictionaries opening with Children, or not counted as bookmarks, are skipped. Any URLString
  // value equal to the address means the bookmark already exists, and nothing is appended.
  const std::string url = GetAttribute(bookmark, "url");
  for (Node dict : target.children("dict")) {
    if (IsKey(dict.first_child(), "Children") || !IsBookmarkDict(dict))
      continue;
    for (Node child : dict.children())
      if (IsKey(child, "URLString") && child.next_sibling() &&
          child.next_sibling().text().get() == url)
        return;
  }
  // The address is written twice, under the inner empty key and under URLString, and the name is
  // written under "title".
  Node dict = target.append_child("dict");
  Append(dict, "key", "URIDictionary");
  Node inner = dict.append_child("dict");
  Append(inner, "key", "");
  Append(inner, "string", url);
  Append(inner, "key", "title");
  Append(inner, "string", GetAttribute(bookmark, "name"));
  Append(dict, "key", "URLString");
  Append(dict, "string", url);
  Append(dict, "key", "WebBookmarkType");
  Append(dict, "string", "WebBookmarkTypeLeaf");
  Append(dict, "key", "WebBookmarkUUID");
  Append(dict, "string", NewGid());
}

void Level(Node first, Node target) {
  // Folder is called even for an empty folder, so an empty folder still gets a list. Only
  // exact-tag folders and bookmarks are handled, and anything else is skipped.
  for (Node node = first; node; node = node.next_sibling()) {
    if (IsExactFolder(node)) {
      Node array = Folder(node, target);
      if (node.first_child())
        Level(node.first_child(), array);
    } else if (IsExactBookmark(node)) {
      Bookmark(node, target);
    }
  }
}

} // namespace plain

// Small random trees over few names and addresses, so that titles and addresses repeat.
class RandomTrees {
public:
  // The same seed always gives the same draws, so a failing seed can be replayed alone.
  explicit RandomTrees(unsigned seed) : random_(seed) {}

  // The top-level entries are nested at most three lists deep.
  std::string Plist() { return TopLevel(Entries(3)); }

  void Fill(Collection& collection, Node parent, int depth) {
    // Between zero and four entries per level. A folder is drawn one time in three while depth
    // remains.
    const int count = Pick(5);
    for (int i = 0; i < count; ++i) {
      // Pick(8) is nonzero seven times in eight, so about one folder in eight gets the tag
      // "Folder", which the export skips together with its contents.
      if (depth > 0 && Pick(3) == 0)
        Fill(collection, collection.Folder(parent, Name(), Pick(8) ? "folder" : "Folder"),
             depth - 1);
      else
        collection.Url(parent, Name(), Address());
    }
  }

private:
  // Returns a value in [0, n). The modulo makes the spread only close to even.
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  const char* Name() {
    // Three names and four addresses, one of them empty, make repeated titles and addresses
    // common, so the duplicate rules are exercised.
    static const char* names[] = {"A", "B", "C"};
    return names[Pick(3)];
  }
  const char* Address() {
    static const char* urls[] = {"http://1/", "http://2/", "http://3/", ""};
    return urls[Pick(4)];
  }
  std::string Entries(int depth) {
    std::string entries;
    const int count = Pick(5);
    for (int i = 0; i < count; ++i) {
      // At depth zero only the two bookmark shapes are drawn, so the recursion ends there.
      switch (depth > 0 ? Pick(5) : Pick(2)) {
      case 0:
        entries += Leaf(Name(), Address());
        break;
      case 1: // the current shape, other keys first
        entries += std::string("<dict><key>ReadingListNonSync</key><dict/><key>URIDictionary</key>"
                               "<dict><key>title</key><string>") +
                   Name() + "</string></dict><key>URLString</key><string>" + Address() +
                   "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string>"
                   "</dict>";
        break;
      case 2:
        entries += List(Name(), Entries(depth - 1));
        break;
      case 3: // a current folder, Children after its title
        entries += std::string("<dict><key>Title</key><string>") + Name() +
                   "</string><key>Children</key><array>" + Entries(depth - 1) + "</array></dict>";
        break;
      // Case 4: a titled dictionary with no Children, which the export cannot write into.
      default: // a proxy without a list
        entries += std::string("<dict><key>Title</key><string>") + Name() + "</string></dict>";
      }
    }
    return entries;
  }

  // Mersenne twister state, advanced by every Pick.
  std::mt19937 random_;
};

std::string WithoutUuids(const pugi::xml_document& document) {
  // No declaration and no indentation, so the comparison covers only elements and text.
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  // Both sides create new UUIDs through NewGid, so the UUIDs are masked before comparing.
  static const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  return std::regex_replace(out.str(), uuid, "UUID");
}

TEST_F(SafariTest, IndexedLookupsGiveWhatThePlainScansGive) {
  // 300 seeds, each with its own random file and collection.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomTrees trees(seed);
    // The file is generated once and fed to both sides, so any difference comes from the merge and
    // not from the random draws.
    const std::string file = trees.Plist();
    Collection collection;
    trees.Fill(collection, collection.Root(), 3);

    pugi::xml_document expected;
    ASSERT_TRUE(expected.load_string(file.c_str()));
    // The expected result applies the plain scans to a parsed copy of the same file's top array.
    plain::Level(collection.Root().first_child(),
                 expected.child("plist").child("dict").child("array"));

    test::WriteFile(path, file);
    Export(collection.Document(), path);
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(path.c_str()));
    // ASSERT stops at the first differing seed, and SCOPED_TRACE reports which seed it was.
    ASSERT_EQ(WithoutUuids(written), WithoutUuids(expected));
  }
}

// A binary property list of the given objects (their encoded bytes), the first one on top.
std::string BinaryPlist(const std::vector<std::string>& objects, unsigned refSize = 2) {
  // The header is followed by the objects in order, and each object's byte offset is recorded for
  // the offset table.
  std::string bytes = "bplist00";
  std::vector<uint64_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(bytes.size());
    bytes += object;
  }
  const uint64_t table = bytes.size();
  // Writes the low size bytes of value, most significant byte first.
  auto bigEndian = [&](uint64_t value, unsigned size) {
    for (unsigned i = size; i-- > 0;)
      bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  // Offsets are four bytes each, which the trailer declares next.
  for (uint64_t offset : offsets)
    bigEndian(offset, 4);
  // The 32-byte trailer: six zero bytes, the offset size 4, the reference size, then the object
  // count, top object 0 and table offset as eight-byte values. Objects of 3 and 2 bytes sit at
  // offsets 8 and 11, with the table at 13.
  bytes.append(6, '\0');
  bytes.push_back(4);
  bytes.push_back(static_cast<char>(refSize));
  bigEndian(objects.size(), 8);
  bigEndian(0, 8);
  bigEndian(table, 8);
  return bytes;
}

// An array object of the given references, written with refSize bytes each.
std::string BinaryArray(const std::vector<uint64_t>& refs, unsigned refSize = 2) {
  std::string object;
  // Under 15 references, the count fits in the marker's low four bits: {1} with refSize 2 gives A1
  // 00 01.
  if (refs.size() < 15) {
    object.push_back(static_cast<char>(0xA0 | refs.size()));
  } else {
    object += "\xAF\x12"; // the count as a four-byte integer
    for (unsigned i = 4; i-- > 0;)
      object.push_back(static_cast<char>(refs.size() >> (8 * i) & 0xFF));
  }
  // Each reference is written big-endian in refSize bytes. It must fit, because higher bits are
  // dropped.
  for (uint64_t ref : refs)
    for (unsigned i = refSize; i-- > 0;)
      object.push_back(static_cast<char>(ref >> (8 * i) & 0xFF));
  return object;
}

struct MalformedCase {
  // Each case names its fault. The message is part of the text expected from both import and
  // export.
  const char* name;
  std::string bytes;
  const char* message; // part of the error text
  // When false, import accepts the file and gives an empty tree, while export still throws.
  bool importFails;
};

std::vector<MalformedCase> MalformedCases() {
  // The array cases in this list hold references to each other: in "holds itself" object 0 refers
  // to object 1 and object 1 back to object 0.
  std::vector<MalformedCase> cases = {
      {"not XML", "this is not < xml", "is not well-formed XML", true},
      {"truncated", TopLevel(Leaf("A", "http://a/")).substr(0, 300), "is not well-formed XML",
       true},
      {"a key without a value",
       TopLevel("<dict><key>Children</key><key>Title</key><string>E</string></dict>"),
       "is not well-formed XML", true},
      {"entities declared in the document type",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><plist><dict><key>Children</key><array/><key>Title"
       "</key><string>&b;</string></dict></plist>",
       "is not well-formed XML", true},
      {"binary property list cut short", std::string("bplist00\xD6\x01\x02", 11),
       "binary property list", true},
      {"binary list that holds itself", BinaryPlist({BinaryArray({1}), BinaryArray({0})}),
       "is not a well-formed binary property list", true},
      {"no plist element", "<?xml version=\"1.0\"?>\n<dict><key>Children</key><array/></dict>\n",
       "no plist element", true},
      {"no top dictionary", "<plist version=\"1.0\"><array/></plist>", "no top dictionary", false},
      {"no array in the top dictionary",
       "<plist version=\"1.0\"><dict><key>Title</key><string>T</string></dict></plist>",
       "no bookmark list", false},
  };
  // A "Children" key split by thousands of elements, before thousands of lists.
  std::string split = "<dict><key>Chil";
  // The key's text is split by 20,000 empty elements, and 20,000 empty arrays follow it.
  for (int i = 0; i < 20000; ++i)
    split += "<b/>";
  split += "dren</key>";
  for (int i = 0; i < 20000; ++i)
    split += "<array/>";
  cases.push_back(
      {"a key split by elements", TopLevel(split + "</dict>"), "is not well-formed XML", true});
  // Each level holds the next one twice: 2^40 entries once expanded.
  std::vector<std::string> shared;
  // 41 objects: 40 arrays and a final string. Two-byte references are enough for every object
  // count built here.
  for (uint64_t level = 0; level < 40; ++level)
    shared.push_back(BinaryArray({level + 1, level + 1}));
  shared.push_back("\x51x");
  cases.push_back({"binary lists that share lists", BinaryPlist(shared),
                   "refers to the same entries too often", true});
  std::vector<std::string> deep;
  // 30,000 arrays each holding the next, well past the 10,000 limit.
  for (uint64_t level = 0; level < 30000; ++level)
    deep.push_back(BinaryArray({level + 1}));
  deep.push_back("\x51x");
  cases.push_back({"binary lists nested 30,000 deep", BinaryPlist(deep),
                   "is nested deeper than 10,000 folders", true});
  // Within the limit, but so many entries so deep that reading them would take minutes.
  std::vector<std::string> deepAndWide;
  // 15,000 levels stay within the nesting limit, and then one array repeats a reference to the
  // final string 200,000 times.
  for (uint64_t level = 0; level < 15000; ++level)
    deepAndWide.push_back(BinaryArray({level + 1}));
  deepAndWide.push_back(BinaryArray(std::vector<uint64_t>(200000, 15001)));
  deepAndWide.push_back("\x51x");
  cases.push_back({"binary lists deep and wide", BinaryPlist(deepAndWide),
                   "holds too many entries nested too deeply", true});
  return cases;
}

TEST_F(SafariTest, MalformedFilesFailClearlyAndStayByteForByte) {
  for (const MalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the directory check at the end still expects exactly
    // one entry.
    test::WriteFile(path, c.bytes);
    Collection collection;
    // One bookmark gives the export something to add, so it must actually try to merge.
    collection.Url(collection.Root(), "A", "http://a/");
    EXPECT_THAT([&] { Export(collection.Document(), path); },
                testing::ThrowsMessage<Error>(
                    testing::AllOf(testing::HasSubstr(c.message), testing::HasSubstr(path))));
    // A failed export leaves the file exactly as it was.
    EXPECT_EQ(test::ReadFile(path), c.bytes);
    if (c.importFails)
      EXPECT_THAT([&] { ImportFile(path); },
                  testing::ThrowsMessage<Error>(testing::HasSubstr(c.message)));
    else
      EXPECT_EQ(Describe(Root(*ImportFile(path))), "");
  }
  // Only Bookmarks.plist may remain, so no failed export leaves a temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "a temporary file was left behind";
}

// An ASCII string of the binary form, as an object.
std::string BinaryAscii(std::string_view text) {
  // The length goes in the marker's low four bits, so only text shorter than 15 bytes fits.
  return static_cast<char>(0x50 | text.size()) + std::string(text);
}

// A binary file that only damage makes: text that is not UTF-8 where the format holds ASCII.
// Such text reads as Windows-1252, as every stray byte does, and is written back so; a key that
// the library could not write readably leaves the file as it was, with one clear error.
TEST_F(SafariTest, DamagedTextInTheBinaryFormReadsAsWindows1252) {
  // References are one byte wide here. The title holds two bytes that are not UTF-8.
  const auto file = [](std::string_view extraKey) {
    // {Children: [{Children: [], Title: <title>, <extra>: "x"}], Title: ""}
    return BinaryPlist({"\xD2\x01\x03\x02\x04", BinaryAscii("Children"), BinaryArray({5}, 1),
                        BinaryAscii("Title"), BinaryAscii(""), "\xD3\x01\x03\x08\x06\x07\x09",
                        "\xA0", BinaryAscii("caf\xE9 \x80"), BinaryAscii(extraKey),
                        BinaryAscii("x")},
                       1);
  };
  test::WriteFile(path, file("Extra"));
  // The stray bytes come back as their Windows-1252 characters, encoded as UTF-8.
  EXPECT_EQ(Describe(Root(*ImportFile(path))), "{caf\xC3\xA9 \xE2\x82\xAC{}}");
  Collection collection;
  // The name matches the decoded title, so the new bookmark merges into that existing folder.
  Node folder = collection.Folder(collection.Root(), "caf\xC3\xA9 \xE2\x82\xAC");
  collection.Url(folder, "New", "http://new/");
  Export(collection.Document(), path);
  // The file stays in binary form after export.
  EXPECT_TRUE(test::ReadFile(path).starts_with("bplist00"));
  EXPECT_EQ(Describe(Root(*ImportFile(path))), "{caf\xC3\xA9 \xE2\x82\xAC{New<http://new/>}}");

  // The same file with a different stray byte in the extra key.
  const std::string damagedKey = file("\x81mage");
  test::WriteFile(path, damagedKey);
  EXPECT_EQ(Describe(Root(*ImportFile(path))), "{caf\xC3\xA9 \xE2\x82\xAC{}}");
  // Import still works, but writing back fails with this message, and the file keeps its bytes.
  EXPECT_THAT([&] { Export(collection.Document(), path); },
              testing::ThrowsMessage<Error>(testing::HasSubstr("could not be written")));
  EXPECT_EQ(test::ReadFile(path), damagedKey);
}

// Hostile files that are still property lists: read, and written back, with work that follows
// their size.
TEST_F(SafariTest, AMillionSiblingsAndA50MegabyteLineAreReadAndWritten) {
  std::string siblings;
  // A million empty dictionaries, which hold neither a bookmark nor a folder, come before the one
  // real bookmark.
  for (int i = 0; i < 1'000'000; ++i)
    siblings += "<dict/>";
  // A 50,000,000-byte name on a single line.
  const std::string line(50'000'000, 'n');
  struct Case {
    const char* name;
    std::string plist;
    std::string tree;
  };
  const Case cases[] = {
      {"a million siblings", TopLevel(siblings + Leaf("A", "http://a/")), "A<http://a/>"},
      {"a 50 MB line", TopLevel(Leaf(line, "http://a/")), line + "<http://a/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, c.plist);
    TSafariOjb safari;
    safari.SourcePath = path;
    auto document = safari.ImportBookmarks();
    EXPECT_EQ(Describe(Root(*document)), c.tree);
    // The bound is about one per entry plus a small margin.
    EXPECT_LE(safari.EntriesLookedAt(), 1'000'100u);
    safari.ExportBookmarks(*document);
    // Checked again on the same object after the export.
    EXPECT_LE(safari.EntriesLookedAt(), 1'000'100u);
    // The export writes the imported document into its own file, and the tree is unchanged.
    EXPECT_EQ(Describe(Root(*ImportFile(path))), c.tree);
  }
}

// Named pipes and devices are POSIX's.
#ifndef _WIN32
// A pipe or a device in place of the file fails at once, and nothing is written.
TEST_F(SafariTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  // A named pipe with a writer, created at that path.
  test::PipeWithWriter pipe(dir / "pipe.plist", TopLevel(Leaf("A", "http://a/")));
  // A symlink to a device, so the path does not point to a regular file.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.plist");
  Collection collection;
  collection.Url(collection.Root(), "A", "http://a/");
  for (const std::string& file : {dir / "pipe.plist", dir / "zero.plist"}) {
    SCOPED_TRACE(file);
    const auto notRegular = testing::ThrowsMessage<Error>(testing::HasSubstr("not a regular file"));
    // Both directions must refuse without reading, which would block on the pipe or never end on
    // the device.
    EXPECT_THAT([&] { ImportFile(file); }, notRegular);
    EXPECT_THAT([&] { Export(collection.Document(), file); }, notRegular);
  }
  // Neither path was replaced by a written file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.plist"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "zero.plist"));
}
#endif

// Safari itself writes the binary form; the file keeps it.
TEST_F(SafariTest, TheRealBinarySampleImportsWholeAndStaysBinary) {
  QUILLARY_REQUIRE_SAMPLE(sample, "plist/safari-bookmarks-cli__Bookmarks.bin");
  auto imported = ImportFile(sample);
  EXPECT_EQ(Describe(Root(*imported)),
            "{BookmarksBar{Safari Bookmarks CLI<https://github.com/evilmarty/safari-bookmarks-cli> "
            "Python<https://www.python.org> Safari<http://apple.com/safari>} BookmarksMenu{} "
            "com.apple.ReadingList{Linux From Scratch<https://linuxfromscratch.org/lfs/view/"
            "development/> Creating Generative SVG Grids<https://frontend.horse/articles/"
            "generative-grids/>}}");
  test::WriteFile(path, test::ReadFile(sample));
  Collection collection;
  // Copies the single top folder's children, so only Added is new to the file.
  for (Node child : Root(*imported).first_child().children())
    collection.Root().append_copy(child);
  Node added = collection.Folder(collection.Root(), "Added");
  collection.Url(added, "New", "http://new/");
  Export(collection.Document(), path);
  const std::string once = test::ReadFile(path);
  // Binary in, binary out.
  EXPECT_TRUE(once.starts_with("bplist00"));
  Export(collection.Document(), path);
  // The second export adds nothing and writes the same bytes.
  EXPECT_EQ(test::ReadFile(path), once);
  EXPECT_EQ(Describe(Root(*ImportFile(path))),
            Describe(Root(*imported)).substr(0, Describe(Root(*imported)).size() - 1) +
                " Added{New<http://new/>}}");
}

TEST_F(SafariTest, MissingFileRaisesTheFileErrorAndCreatesNothing) {
  Collection c;
  // Both directions must report the missing file with this prefix.
  const auto cannotOpen =
      ::testing::ThrowsMessage<Error>(::testing::StartsWith("Cannot open file"));
  EXPECT_THAT([&] { ImportFile(path); }, cannotOpen);
  EXPECT_THAT([&] { Export(c.Document(), path); }, cannotOpen);
  // A failed export must not create the file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Folders nested n deep, each holding the next and the innermost one bookmark, n + 1 levels
// below the root.
std::string NestedFolders(int n) {
  std::string deep;
  // Each level is an old-shape list titled F. For n = 2 the root holds F, which holds F, which
  // holds bookmark A, and DepthOf gives 2.
  for (int i = 0; i < n; ++i)
    deep += "<dict><key>Children</key><array>";
  deep += Leaf("A", "http://a/");
  for (int i = 0; i < n; ++i)
    deep += "</array><key>Title</key><string>F</string></dict>";
  return TopLevel(deep);
}

std::size_t DepthOf(Node root) {
  std::size_t depth = 0;
  // Follows first children while they are folders, so the bookmark at the bottom does not count.
  for (Node node = root.first_child(); node && IsFolder(node); node = node.first_child())
    ++depth;
  return depth;
}

TEST_F(SafariTest, NestingBeyondTheLimitIsRefusedInBothForms) {
  // All three depths must fail with the same message, including 200,000 levels.
  for (int depth : {10000, 20000, 200000}) {
    SCOPED_TRACE(depth);
    EXPECT_THAT([&] { ImportText(NestedFolders(depth)); },
                testing::ThrowsMessage<Error>(
                    testing::HasSubstr("Bookmarks.plist is nested deeper than 10,000 folders.")));
  }
  // 9,999 folders, the deepest nesting accepted, one level short of the refused 10,000.
  auto document = ImportText(NestedFolders(9999));
  EXPECT_EQ(DepthOf(Root(*document)), 9999u);
  // The collection as deep as the limit, written into both forms and read back.
  for (const std::string& empty :
       {TopLevel(""), BinaryPlist({"\xD2\x01\x02\x03\x04",
                                   "\x58"
                                   "Children",
                                   "\x5F\x10\x1DWebBookmarkGroupVersionString", "\xA0",
                                   "\x53"
                                   "1.0"},
                                  1)}) {
    // The first eight bytes tell the binary header apart from the XML declaration.
    SCOPED_TRACE(empty.substr(0, 8));
    test::WriteFile(path, empty);
    Export(*document, path);
    // Each file keeps its own format.
    EXPECT_EQ(test::ReadFile(path).starts_with("bplist00"), empty.starts_with("bplist00"));
    EXPECT_LT(test::ReadFile(path).size(), 10'000'000u); // indentation stops growing
    EXPECT_EQ(DepthOf(Root(*ImportFile(path))), 9999u);
  }
}

// Every rule looks at each entry a bounded number of times, however wide a dictionary or list.
TEST_F(SafariTest, WorkGrowsWithTheFileNotFaster) {
  constexpr int kWide = 20000;
  std::string wide = "<dict><key>Children</key><array>";
  // 20,000 bookmarks in the array, then 20,000 unrelated keys before the folder's title.
  for (int i = 0; i < kWide; ++i)
    wide += Leaf("B" + std::to_string(i), "http://b/" + std::to_string(i));
  wide += "</array>";
  for (int i = 0; i < kWide; ++i)
    wide += "<key>Other" + std::to_string(i) + "</key><string>x</string>";
  wide += "<key>Title</key><string>Wide</string></dict>";
  test::WriteFile(path, TopLevel(wide));
  // Each leaf counts as one entry and each other key as two (key and value), plus a few for the
  // folder and top level.
  const std::size_t entries = 3 * kWide + 4; // keys and items of the file, roughly
  TSafariOjb safari;
  safari.SourcePath = path;
  auto document = safari.ImportBookmarks();
  EXPECT_TRUE(Describe(Root(*document)).starts_with("Wide{B0<http://b/0> B1<http://b/1> "))
      << Describe(Root(*document)).substr(0, 100);
  // A bound of four looks per entry. A rule that rescanned the wide dictionary for each entry
  // would far exceed it.
  EXPECT_LE(safari.EntriesLookedAt(), 4 * entries);
  Collection c;
  Node folder = c.Folder(c.Root(), "Wide");
  // Every second address already exists, so the merge adds nothing but must look each one up.
  for (int i = 0; i < kWide; i += 2)
    c.Url(folder, "again", ("http://b/" + std::to_string(i)).c_str());
  safari.ExportBookmarks(c.Document());
  // Checked on the same object after the export as well.
  EXPECT_LE(safari.EntriesLookedAt(), 4 * entries);
}

// A folder whose "Children" key comes first and thousands of lists after it, the shape that took
// quadratic time when the key was looked at again for every list: each list is looked at a
// bounded number of times, and the last one before the title holds the folder's entries.
TEST_F(SafariTest, AFolderOfManyListsIsReadInOnePass) {
  constexpr int kLists = 50000;
  // A Children key with an empty array, then 50,000 keyed arrays. Only the last array holds a
  // bookmark.
  std::string folder = "<dict><key>Children</key><array/>";
  for (int i = 0; i < kLists; ++i)
    folder += "<key>L" + std::to_string(i) + "</key><array>" +
              (i == kLists - 1 ? Leaf("Last", "http://last/") : "") + "</array>";
  folder += "<key>Title</key><string>F</string></dict>";
  test::WriteFile(path, TopLevel(folder));
  TSafariOjb safari;
  safari.SourcePath = path;
  // The last array before Title holds the folder's entries, not the empty one under Children.
  EXPECT_EQ(Describe(Root(*safari.ImportBookmarks())), "F{Last<http://last/>}");
  EXPECT_LE(safari.EntriesLookedAt(), 3u * kLists);
}

// A line break in a name or address reads back as the one written.
TEST_F(SafariTest, LineBreaksInValuesSurviveTheRoundTrip) {
  // The file is written as given, with a raw CRLF inside the name.
  test::WriteFile(path, TopLevel(Leaf("two\r\nlines", "http://a/")));
  // XML line-end handling reads the raw CRLF as a single LF.
  EXPECT_EQ(ImportedTree(test::ReadFile(path)), "two\nlines<http://a/>");
  Collection c;
  // A lone CR, a lone LF and a CRLF, each of which must read back unchanged.
  c.Url(c.Root(), "cr\rlf\ncrlf\r\nend", "http://b/");
  Export(c.Document(), path);
  // The exported CR and CRLF come back unchanged, unlike the raw CRLF read from the input file.
  EXPECT_EQ(Describe(Root(*ImportFile(path))),
            "two\nlines<http://a/> cr\rlf\ncrlf\r\nend<http://b/>");
}

TEST_F(SafariTest, TextIsReadAsUtf8WhateverTheDeclarationSays) {
  std::string text = TopLevel(Leaf("Caf\xC3\xA9", "http://a/"));
  // The declaration now names another encoding, but the bytes stay UTF-8.
  text.replace(text.find("UTF-8"), 5, "ISO-8859-1");
  EXPECT_EQ(ImportedTree(text), "Caf\xC3\xA9<http://a/>");
  Collection c;
  c.Url(c.Root(),
        "\xC3\x9C"
        "ber",
        "http://b/");
  Export(c.Document(), path);
  const std::string written = test::ReadFile(path);
  // The exporter declares UTF-8 whatever the input declared.
  EXPECT_NE(written.find("encoding=\"UTF-8\""), std::string::npos);
  // The non-ASCII name's UTF-8 bytes appear in the file as they are.
  EXPECT_NE(written.find("\xC3\x9C"
                         "ber"),
            std::string::npos);
}

} // namespace
