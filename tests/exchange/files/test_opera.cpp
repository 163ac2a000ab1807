/*
 * Checks the hotlist reader and writer end to end. Test text is written into a temporary .adr
 * file, imported through TOperaOjb into a BookmarkDocument, and flattened by Tree or Outline into
 * one string per case. Export tests run under a simulated platform whose queued GUID bytes make
 * the UNIQUEID values predictable. They then compare the written file byte for byte, or entry by
 * entry through Entries and ExpectSameEntry, which parse a hotlist without using the reader.
 * Sample tests depend on files found through QUILLARY_REQUIRE_SAMPLE. The slow-input tests drive
 * HotlistReader directly and use LinesRead to bound its work.
 */
#include "base/Error.h"
#include "base/NestingLimit.h"
#include "base/Text.h"
#include "exchange/files/HotlistReader.h"
#include "exchange/files/untOpera.h"
#include "platform/SimulatedPlatform.h"
#include "store/untUtil.h"
#include "support/DocumentBuilder.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <random>
#include <regex>

using namespace quillary;
using test::Outline;

namespace {

// Every imported text is prefixed with this header, and every export starts with it byte for byte;
// one export test pins its size at 66 bytes, which is 27 for the first line and 39 for the second
// with its blank line.
constexpr std::string_view kHeader = "Opera Hotlist version 2.0\r\n"
                                     "Options: encoding = utf8, version=3\r\n\r\n";

// Totals filled in by Count, which only adds to them, so each tree needs a fresh instance.
struct Counts {
  int folders = 0;
  int bookmarks = 0;
};

// Walks depth first and shares one Counts, so a folder's nested folders and bookmarks add to the
// same totals; for F[a<1>,G[b<2>]] the result is 2 folders and 2 bookmarks. A child that is
// neither a folder nor a bookmark is not counted and not descended into.
void Count(Node parent, Counts& counts) {
  for (Node child = parent.first_child(); child; child = child.next_sibling()) {
    if (IsFolder(child)) {
      ++counts.folders;
      Count(child, counts);
    } else if (IsBookmark(child)) {
      ++counts.bookmarks;
    }
  }
}

// A new TOperaOjb for each call, so no reader state carries over from one import to the next;
// errors reach the caller as the import's own exceptions.
std::unique_ptr<BookmarkDocument> ImportFile(const std::string& path) {
  TOperaOjb opera;
  opera.SourcePath = path;
  return opera.ImportBookmarks();
}

// The bytes go to disk unchanged, so line ends and invalid UTF-8 reach the reader exactly as the
// test wrote them; the returned document is used after the temporary directory's scope has ended.
std::unique_ptr<BookmarkDocument> ImportText(std::string_view bytes) {
  test::TempDir dir;
  test::WriteFile(dir / "bookmarks.adr", bytes);
  return ImportFile(dir / "bookmarks.adr");
}

// Same as ImportTree, but flattened with Outline instead of Tree.
std::string ImportOutline(std::string_view body) {
  return Outline(Root(*ImportText(std::string(kHeader) + std::string(body))));
}

// Blocks in the form the export writes them, with one TAB before each field line.
std::string Folder(std::string_view name, std::string_view content, std::string_view extra = "") {
  // The ID is always 1; extra lands after NAME and before the blank line that ends the field
  // block, then content follows and a "-" line closes the folder. Folder("E", "") gives
  // "#FOLDER\r\n\tID=1\r\n\tNAME=E\r\n\r\n-\r\n\r\n".
  return "#FOLDER\r\n\tID=1\r\n\tNAME=" + std::string(name) + "\r\n" + std::string(extra) + "\r\n" +
         std::string(content) + "-\r\n\r\n";
}
// Every bookmark also carries ID=2 and CREATED=1, so the cases show that fields beyond NAME and
// URL do not disturb the tree.
std::string Url(std::string_view name, std::string_view url) {
  return "#URL\r\n\tID=2\r\n\tNAME=" + std::string(name) + "\r\n\tURL=" + std::string(url) +
         "\r\n\tCREATED=1\r\n\r\n";
}

// The whole tree below parent, including what the merge passes over: name[...] for a folder,
// name<url> for a bookmark, "|" for a separator, trash{...} for the trash and #KIND for any
// other entry.
std::string Tree(Node parent) {
  std::string out;
  for (Node child : parent.children()) {
    // Commas go only between siblings, so an empty folder prints as "F[]" and an empty root as an
    // empty string.
    if (!out.empty())
      out += ",";
    // The element-name checks come before IsFolder, so separators, the trash and other entries get
    // their own notation whatever IsFolder says of them.
    const std::string_view name = child.name();
    if (name == "separator")
      out += "|";
    else if (name == "trash")
      out += "trash{" + Tree(child) + "}";
    else if (name == "hotlist-entry")
      out += "#" + GetAttribute(child, "kind");
    else if (IsFolder(child))
      out += GetAttribute(child, "name") + "[" + Tree(child) + "]";
    else
      out += GetAttribute(child, "name") + "<" + GetAttribute(child, "url") + ">";
  }
  return out;
}

std::string ImportTree(std::string_view body) {
  return Tree(Root(*ImportText(std::string(kHeader) + std::string(body))));
}

// what becomes the test's name, body is the file text after kHeader, and tree is the expected Tree
// string of the imported root.
struct OutlineCase {
  const char* what;
  std::string body;
  const char* tree;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OutlineCase& c, std::ostream* out) {
  *out << '"' << c.what << '"';
}

// Each case names itself through what, so its bytes never appear in test listings.
class HotlistReading : public testing::TestWithParam<OutlineCase> {};

// Imports kHeader plus the case body and compares the whole tree, including what the merge would
// pass over.
TEST_P(HotlistReading, GivesTheTree) {
  EXPECT_EQ(ImportTree(GetParam().body), GetParam().tree);
}

// The field line that marks a folder as the trash; it is given as Folder's extra, so it lands
// among that folder's fields.
const std::string kTrash = "\tTRASH FOLDER=YES\r\n";

// In the trash case, the folder T inside the trash also carries the trash mark, yet it comes out
// as an ordinary T[] inside G; only the top one becomes trash{...}. Both #SEPERATOR and #SEPARATOR
// become "|", and #DELETED keeps its place. In the spaces case, leading blanks before a field are
// dropped but "URL=x " keeps its trailing space, giving x<x >. A folder whose "-" never comes
// still holds what follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotlistReading,
    testing::Values(
        OutlineCase{"HeaderOnly", "", ""},
        OutlineCase{"FoldersAndBookmarksInFileOrder",
                    Url("u1", "a") + Folder("A", Folder("B", Url("b1", "u1")) + Url("x", "ux") +
                                                     Folder("C", Url("c1", "u2"))),
                    "u1<a>,A[B[b1<u1>],x<ux>,C[c1<u2>]]"},
        OutlineCase{"TrashIsKeptAsideWithWhatItHolds",
                    Folder("F", "") +
                        Folder("Trash",
                               Folder("G", Url("g", "1") + Folder("T", "", kTrash)) + Url("d", "2"),
                               kTrash) +
                        Folder("H", "") + Url("t", "3"),
                    "F[],trash{G[g<1>,T[]],d<2>},H[],t<3>"},
        OutlineCase{"EmptyFolder", Folder("E", ""), "E[]"},
        // Every entry is an item of its own, however like another it is.
        OutlineCase{"IdenticalFoldersAllStay",
                    Folder("A", Url("a", "1")) + Folder("A", Url("a", "1")) +
                        Folder("B", Folder("A", Url("a", "1"))),
                    "A[a<1>],A[a<1>],B[A[a<1>]]"},
        OutlineCase{"SeparatorsAndOtherEntriesKeepTheirPlace",
                    "#SEPERATOR\r\n\tID=4\r\n\r\n#DELETED\r\n\tPARTNERID=x\r\n\r\n" +
                        Url("a", "x") + "#SEPARATOR\r\n\r\n",
                    "|,#DELETED,a<x>,|"},
        // A field is its key's line: no key is looked for inside another field's value.
        OutlineCase{"KeysInsideValuesAreText",
                    "#URL\r\n\tNAME=see URL=x\r\n\tDISPLAY URL=d\r\n\tURL=y\r\n\tNAME=z\r\n\r\n",
                    "see URL=x<y>"},
        OutlineCase{"LastFieldOfAnEntryEndsAtItsLine",
                    "#URL\r\n\tNAME=a\r\n\tURL=x\r\n\r\n#URL\r\n\tNAME=b\r\n\tURL=y\r\n\r\n",
                    "a<x>,b<y>"},
        OutlineCase{"LastLineOfTheFileWithoutLineEnd", "#URL\r\n\tNAME=a\r\n\tURL=x", "a<x>"},
        // Fields only count inside their own entry.
        OutlineCase{"BookmarkWithoutNameKeepsTheNextOne",
                    "#URL\r\n\tURL=x\r\n\r\n\tNAME=stray\r\n#URL\r\n\tNAME=b\r\n\tURL=y\r\n\r\n",
                    "<x>,b<y>"},
        OutlineCase{"BookmarkWithoutUrl", "#URL\r\n\tNAME=a\r\n\r\n" + Url("b", "y"), "a<>,b<y>"},
        OutlineCase{"FolderWithoutName", "#FOLDER\r\n\tID=3\r\n\r\n" + Url("a", "x") + "-\r\n",
                    "[a<x>]"},
        OutlineCase{"StrayClosingLinesCloseNothing", "-\r\n\r\n" + Url("a", "x") + "-\r\n", "a<x>"},
        // Line ends and indentation as real hotlists have them.
        OutlineCase{
            "LfLineEnds",
            "#FOLDER\n\tNAME=F\n\n#URL\n\tNAME=a\n\tURL=x\n\n-\n\n#URL\n\tNAME=b\n\tURL=y\n",
            "F[a<x>],b<y>"},
        OutlineCase{"CrLineEnds", "#FOLDER\r\tNAME=F\r\r#URL\r\tNAME=a\r\tURL=x\r\r-\r", "F[a<x>]"},
        OutlineCase{"SpacesBeforeFieldsAndBlankSeparators",
                    "#FOLDER   \n        NAME=F\n    \n#URL\n  \t NAME=a\n        URL=x \n\t\n-\n"
                    "#URL\n        NAME=b\n        URL=y\n",
                    "F[a<x >],b<y>"},
        OutlineCase{"ClosingLineNeverComes", "#FOLDER\r\n\tNAME=A\r\n\r\n" + Url("a", "x"),
                    "A[a<x>]"}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return info.param.what; });

// What the merge sees of a hotlist: the trash and what it holds are not among it.
TEST(HotlistImport, DeletedItemsDoNotReachTheCollection) {
  // The trash holds a second F; the expected outline shows it neither appears nor merges into the
  // live F.
  auto imported = ImportText(std::string(kHeader) + Folder("F", Url("f", "1")) +
                             Folder("Trash", Folder("F", Url("d", "2")) + Url("e", "3"), kTrash) +
                             Url("t", "4"));
  auto collection = NewBookmarkDocument();
  // Merges the imported hotlist into an empty collection, so the collection shows only what the
  // merge takes from a hotlist.
  TUtil().MergeDocuments(*collection, *imported);
  EXPECT_EQ(Outline(Root(*collection)), "F[f<1>],t<4>");
}

// Every field of an entry stays with its element: the ones the document has words for under
// those, the others under their keys.
TEST(HotlistImport, KeepsEveryFieldOfAnEntry) {
  // The expected string pins the mapping and order. NAME, URL, CREATED and SHORT NAME become name,
  // url, added and keyword, and each \x02\x02 pair in DESCRIPTION becomes a line break. ON
  // PERSONALBAR keeps its key with a hyphen for the space, and other uppercase keys stay as they
  // are. The lowercase "weird key" is dropped, and the second DESCRIPTION does not replace the
  // first.
  auto document = ImportText(std::string(kHeader) +
                             "#URL\r\n\tID=34\r\n\tNAME=n\r\n\tURL=u\r\n\tCREATED=1347802762\r\n"
                             "\tVISITED=1347802800\r\n\tDESCRIPTION=one\x02\x02two\r\n"
                             "\tSHORT NAME=kw\r\n\tON PERSONALBAR=YES\r\n\tPERSONALBAR_POS=2\r\n"
                             "\tICONFILE=x.ico\r\n\tPARTNERID=opera-x\r\n\tUNIQUEID=7495BC59\r\n"
                             "\tweird key=dropped\r\n\tDESCRIPTION=second\r\n\r\n"
                             "#FOLDER\r\n\tNAME=F\r\n\tCREATED=not a time\r\n\tEXPANDED=YES\r\n");
  const Node bookmark = Root(*document).first_child();
  std::string attributes;
  // gid is left out of the comparison; its form is checked in the next test.
  for (const pugi::xml_attribute attribute : bookmark.attributes())
    if (std::string_view(attribute.name()) != "gid")
      attributes += std::string(attribute.name()) + "=" + attribute.value() + ";";
  EXPECT_EQ(attributes, "name=n;url=u;ID=34;added=1347802762;VISITED=1347802800;"
                        "description=one\ntwo;keyword=kw;ON-PERSONALBAR=YES;PERSONALBAR_POS=2;"
                        "ICONFILE=x.ico;PARTNERID=opera-x;UNIQUEID=7495BC59;");
  const Node folder = bookmark.next_sibling();
  // A CREATED value that is not a number stays under its own key instead of becoming added.
  EXPECT_EQ(GetAttribute(folder, "CREATED"), "not a time");
  EXPECT_FALSE(folder.attribute("added"));
  EXPECT_EQ(GetAttribute(folder, "EXPANDED"), "YES");
}

TEST(HotlistImport, EveryGidHas32DigitsWithoutHyphens) {
  auto document = ImportText(std::string(kHeader) + Folder("F", Url("a", "x")) + Url("b", "y"));
  // The root's gid comes first, then every descendant's in document order: F, a, b, which makes
  // four in all.
  std::vector<std::string> gids{GetAttribute(Root(*document), "gid")};
  for (const pugi::xpath_node& hit : Root(*document).select_nodes(".//*"))
    gids.push_back(GetAttribute(hit.node(), "gid"));
  ASSERT_EQ(gids.size(), 4u);
  for (const std::string& gid : gids)
    EXPECT_TRUE(std::regex_match(gid, std::regex("[0-9A-F]{32}"))) << gid;
  // Index 1 is the folder F and index 2 its bookmark a, so two different elements must not share a
  // gid.
  EXPECT_NE(gids[1], gids[2]);
}

TEST(HotlistImport, MissingFileFailsWithThePathAndTheReason) {
  test::TempDir dir;
  const std::string path = dir / "none.adr";
  try {
    ImportFile(path);
    FAIL() << "no error";
  } catch (const Error& error) {
    // The message quotes the path, then appends the system's reason for the missing file.
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + path + "\". " + test::MissingFileReason());
  }
  // An empty path fails with the same exception type.
  EXPECT_THROW(ImportFile(""), Error);
}

// Bytes that are not UTF-8 are read as Windows-1252 characters; the rest of the file stays.
TEST(HotlistImport, BytesThatAreNotUtf8AreReadAsWindows1252) {
  struct Case {
    std::string bytes;
    std::string name;
  };
  // The bytes go in the first name after "caf", and a valid UTF-8 name follows in the next
  // bookmark. This shows that one bad run is read byte by byte into characters and does not spill
  // into the next entry. In the "\x80\x81" case, the second byte gives U+FFFD.
  for (const Case& c :
       {Case{"\xE9t\xE9", "été"}, Case{"\xC0\xAF", "À¯"}, Case{"\x80\x81", "€\uFFFD"},
        Case{"\xE2\x82", "â‚"}, Case{"\xED\xA0\x80", "í\u00A0€"}}) {
    SCOPED_TRACE(c.bytes);
    auto document = ImportText(std::string(kHeader) + Url("caf" + c.bytes, "x") + Url("Ünï", "y"));
    EXPECT_EQ(Outline(Root(*document)), "caf" + c.name + "<x>,Ünï<y>");
  }
  // Valid UTF-8, including a four-byte character, passes through unchanged.
  EXPECT_EQ(ImportOutline(Url("Ünï €𝄞", "x")), "Ünï €𝄞<x>");
}

// Random cuts and damage must always end with a document, whatever the rest of the file.
TEST(HotlistImport, DamagedFilesAlwaysEnd) {
  QUILLARY_REQUIRE_SAMPLE(path, "opera/opera-config__bookmarks.adr");
  const std::string whole = test::ReadFile(path);
  // A fixed seed makes the same 200 cuts and damage repeat on every run, so a failure can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // The cut length is below the file's size, so every round drops at least the last byte; a zero
    // cut leaves no header at all.
    std::string bytes = whole.substr(0, random() % whole.size());
    // Rounds cycle through 0 to 3 damaged bytes, each replaced by one of five characters that end
    // lines, open entries, close folders or indent fields.
    for (int damage = round % 4; damage > 0 && !bytes.empty(); --damage)
      bytes[random() % bytes.size()] = "\r\n\t-#"[random() % 5];
    auto document = ImportText(bytes);
    ASSERT_TRUE(Root(*document)) << "cut at " << bytes.size();
  }
  // 5000 folders that are never closed, each nesting inside the one before; the import must still
  // finish with content under the root.
  const std::string nested = std::string(kHeader) + [] {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
      deep += "#FOLDER\r\n\tNAME=n\r\n\r\n";
    return deep;
  }();
  EXPECT_TRUE(Root(*ImportText(nested)).first_child());
}

// The expected folder and bookmark totals for one sample file.
struct SampleCase {
  const char* file;
  int folders;
  int bookmarks;
};

class HotlistSample : public testing::TestWithParam<SampleCase> {};

// Counted in the files line by line, independently of the reader: "#FOLDER" and "#URL" entries
// outside the trash folders (those with "TRASH FOLDER=YES"), which hold 8, 62 and 13 of them.
TEST_P(HotlistSample, ImportsEveryFolderAndBookmark) {
  // Count only looks at folders and bookmarks, so these totals match the line counts in the
  // comment above.
  QUILLARY_REQUIRE_SAMPLE(path, std::string("opera/") + GetParam().file);
  Counts counts;
  Count(Root(*ImportFile(path)), counts);
  EXPECT_EQ(counts.folders, GetParam().folders);
  EXPECT_EQ(counts.bookmarks, GetParam().bookmarks);
}

INSTANTIATE_TEST_SUITE_P(Samples, HotlistSample,
                         testing::Values(SampleCase{"Bookmarks-Parser__opera-1150-unix.adr", 1, 19},
                                         SampleCase{"Bookmarks-Parser__opera-1150.adr", 1, 19},
                                         SampleCase{"Bookmarks-Parser__opera6.adr", 1, 9},
                                         SampleCase{"Bookmarks-Parser__rt75463.adr", 0, 1},
                                         SampleCase{"Fenimorkin-tmp__bookmarks.adr", 5, 282},
                                         SampleCase{"OpenMandrivaAssociation-opera__bookmarks.adr",
                                                    3, 29},
                                         SampleCase{"dhcmrlchtdj-dotfiles__bookmarks.adr", 4, 21},
                                         SampleCase{"matik06-opera__bookmarks.adr", 34, 95},
                                         SampleCase{"opera-config__bookmarks.adr", 26, 344},
                                         SampleCase{"operau__bookmarks.adr", 29, 829}),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           std::string name;
                           // The test name is the file name up to its first dot, with each
                           // character that is not a letter or digit turned into '_'; "a-b.c.adr"
                           // becomes "a_b". Test names must not contain other characters.
                           for (const char* c = info.param.file; *c && *c != '.'; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(HotlistSamples, NamesAndAddressesAreWhole) {
  QUILLARY_REQUIRE_SAMPLE(crlf, "opera/Bookmarks-Parser__opera-1150.adr");
  QUILLARY_REQUIRE_SAMPLE(lf, "opera/Bookmarks-Parser__opera-1150-unix.adr");
  QUILLARY_REQUIRE_SAMPLE(spaces, "opera/Bookmarks-Parser__rt75463.adr");
  QUILLARY_REQUIRE_SAMPLE(mixed, "opera/OpenMandrivaAssociation-opera__bookmarks.adr");
  // The CRLF and LF copies of one file must give identical trees, and no '\r' may survive into any
  // name or URL.
  const std::string tree = Tree(Root(*ImportFile(crlf)));
  EXPECT_EQ(Tree(Root(*ImportFile(lf))), tree);
  EXPECT_EQ(tree.find('\r'), std::string::npos);
  EXPECT_NE(tree.find("Download.com<http://redir.opera.com/bookmarks/download>"),
            std::string::npos);
  // This file yields exactly one bookmark, with its name and URL whole.
  EXPECT_EQ(Tree(Root(*ImportFile(spaces))),
            "Python<http://www.edgewall.org/python-sidebar/html/toc-tutorial.html>");
  auto mixedDocument = ImportFile(mixed);
  // The first child here is a folder whose three bookmark names contain spaces, and all of them
  // must come out intact.
  Node first = Root(*mixedDocument).first_child();
  EXPECT_EQ(Tree(first), "OpenMandriva Web Site<https://www.openmandriva.org>,OpenMandriva "
                         "Forums<https://forums.openmandriva.org>,OpenMandriva "
                         "Wiki<http://wiki.openmandriva.org>");
}

// Members are built in order, so scoped installs simulated after it exists and is destroyed before
// it; every export in these tests runs under the simulated platform.
class HotlistExport : public testing::Test {
protected:
  std::string Path() const { return dir / "bookmarks.adr"; }
  // A new writer for each export; it writes to Path, replacing whatever is there.
  void Export(BookmarkDocument& document) {
    TOperaOjb opera;
    opera.SourcePath = Path();
    opera.ExportBookmarks(document);
  }
  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
};

// The export writes its field lines with two tabs and ID=0, closes the folder with "-" after its
// content and ends the file with one more "\r\n". An element that is neither a folder, a bookmark
// nor a separator is left out.
TEST_F(HotlistExport, WritesTheHeaderAndTheBlocksByteForByte) {
  auto document = NewBookmarkDocument();
  Node folder = AppendElement(Root(*document), "folder");
  SetAttribute(folder, "name", "F");
  Node bookmark = AppendElement(folder, "url");
  SetAttribute(bookmark, "name", "b");
  SetAttribute(bookmark, "url", "u");
  AppendElement(Root(*document), "note"); // neither folder, bookmark nor separator: nothing
  // The GUIDs are used in document order, the folder's first. Each one is written as 32 uppercase
  // hex digits, with its unset bytes as zeros: {0xAB, 0xCD} gives ABCD followed by 28 zeros.
  simulated.queuedGuids = {platform::GuidBytes{0xAB, 0xCD}, platform::GuidBytes{0x12, 0x34}};
  Export(*document);
  EXPECT_EQ(test::ReadFile(Path()),
            std::string(kHeader) + "#FOLDER\r\n\t\tID=0\r\n\t\tNAME=F\r\n\t\tUNIQUEID=ABCD" +
                std::string(28, '0') +
                "\r\n\r\n"
                "#URL\r\n\t\tID=0\r\n\t\tNAME=b\r\n\t\tURL=u\r\n\t\tUNIQUEID=1234" +
                std::string(28, '0') + "\r\n\r\n-\r\n\r\n\r\n");
  EXPECT_EQ(kHeader.size(), 66u);
}

TEST_F(HotlistExport, ReplacesTheWholeFileAndAnEmptyRootGivesTheHeader) {
  // The old content is longer than the new output, so any leftover tail would show in the
  // comparison.
  test::WriteFile(Path(), "old content that is longer than what comes");
  auto document = NewBookmarkDocument();
  Export(*document);
  // A root with no children still gives the header, followed by the file's final "\r\n".
  EXPECT_EQ(test::ReadFile(Path()), std::string(kHeader) + "\r\n");
}

TEST_F(HotlistExport, FailuresNameTheFileAndLeaveItAlone) {
  auto document = NewBookmarkDocument();
  TOperaOjb opera;
  opera.SourcePath = dir / "missing/bookmarks.adr";
  try {
    opera.ExportBookmarks(*document);
    FAIL() << "no error";
  } catch (const Error& error) {
    // Only the prefix is compared, because the system's reason after it can vary.
    EXPECT_EQ(
        std::string(error.what()).rfind("Cannot create file \"" + opera.SourcePath + "\". ", 0), 0u)
        << error.what();
  }
  test::WriteFile(Path(), "kept");
  // A default-constructed document, not set up like those from NewBookmarkDocument, also makes the
  // export throw.
  BookmarkDocument empty;
  EXPECT_THROW(Export(empty), Error);
  // After that failure, the file already at Path keeps its content.
  EXPECT_EQ(test::ReadFile(Path()), "kept");
}

TEST_F(HotlistExport, WritesUtf8UpToTheNestingLimitAndRefusesDeeper) {
  // Builds depth nested folders with one bookmark in the innermost. The bookmark's name holds a
  // byte that is not UTF-8 and a line break followed by "#URL", and its URL ends in a line break.
  auto nested = [](std::size_t depth) {
    auto document = NewBookmarkDocument();
    Node parent = Root(*document);
    for (std::size_t i = 0; i < depth; ++i)
      parent = AppendElement(parent, "folder");
    Node bookmark = AppendElement(parent, "url");
    SetAttribute(bookmark, "name", "caf\xE9\r\n#URL");
    SetAttribute(bookmark, "url", "u\n");
    return document;
  };
  Export(*nested(kMaxFolderDepth - 1));
  const std::string file = test::ReadFile(Path());
  EXPECT_TRUE(IsWellFormedUtf8(file));
  // The byte becomes é, "\r\n" becomes one space and the URL's trailing line break is dropped, so
  // no value can start a new line or entry.
  EXPECT_NE(file.find("NAME=café #URL\r\n\t\tURL=u\r\n"), std::string::npos);
  // Only closing lines contain '-', since the header, the hex UNIQUEIDs and the values have none,
  // so this counts the folders written.
  EXPECT_EQ(std::count(file.begin(), file.end(), '-'), kMaxFolderDepth - 1);

  // One folder more is refused with NestingError, and the previous file stays byte for byte.
  EXPECT_THROW(Export(*nested(kMaxFolderDepth)), NestingError);
  EXPECT_EQ(test::ReadFile(Path()), file);
}

// Names with Cyrillic and Japanese text, characters special in XML and URLs, an empty name,
// surrounding spaces and an empty URL must all survive the round trip unchanged.
TEST_F(HotlistExport, ReadsBackWhatItWrote) {
  auto document = NewBookmarkDocument();
  Node root = Root(*document);
  auto folder = [](Node parent, const char* name) {
    Node element = AppendElement(parent, "folder");
    SetAttribute(element, "name", name);
    return element;
  };
  auto bookmark = [](Node parent, const char* name, const char* url) {
    Node element = AppendElement(parent, "url");
    SetAttribute(element, "name", name);
    SetAttribute(element, "url", url);
  };
  Node news = folder(root, "Новости");
  folder(folder(news, "Deep"), "Empty");
  bookmark(news, "Ünï & <x>", "http://example.com/?a=1&b=2#top");
  folder(root, "");
  bookmark(root, "  spaced  ", "");
  bookmark(root, "日本", "ftp://x/y");
  Export(*document);
  auto back = ImportFile(Path());
  // root is still valid here because document is alive, so its outline is taken after the export.
  EXPECT_EQ(Outline(Root(*back)), Outline(root));
}

// A collection's dates, description and keyword go where a hotlist has places for them; what
// another browser gave an element stays out of a hotlist.
TEST_F(HotlistExport, WritesDatesDescriptionsKeywordsAndSeparators) {
  // The expected file shows where each attribute goes. added becomes CREATED, and modified is not
  // written. The separator becomes a #SEPERATOR entry with its own ID and UNIQUEID. Both "\r\n"
  // and "\n" in a description become \x02\x02, and the keyword becomes SHORT NAME. The ICON
  // attribute is not written.
  auto document = NewBookmarkDocument();
  Node folder = AppendElement(Root(*document), "folder");
  SetAttribute(folder, "name", "F");
  SetTime(folder, kAddedAttribute, 1000);
  SetTime(folder, kModifiedAttribute, 2000); // no place for it
  AppendElement(folder, "separator");
  Node bookmark = AppendElement(Root(*document), "url");
  SetAttribute(bookmark, "name", "b");
  SetAttribute(bookmark, "url", "u");
  SetAttribute(bookmark, kDescriptionAttribute, "one\r\ntwo\nthree");
  SetAttribute(bookmark, kKeywordAttribute, "k");
  SetAttribute(bookmark, "ICON", "data:,x");
  simulated.queuedGuids = {platform::GuidBytes{1}, platform::GuidBytes{2}, platform::GuidBytes{3}};
  Export(*document);
  // GuidBytes{1} gives "01" followed by 30 zeros, making 32 hex digits.
  const std::string id = std::string(30, '0');
  EXPECT_EQ(test::ReadFile(Path()), std::string(kHeader) +
                                        "#FOLDER\r\n\t\tID=0\r\n\t\tNAME=F\r\n\t\tCREATED=1000\r\n"
                                        "\t\tUNIQUEID=01" +
                                        id +
                                        "\r\n\r\n"
                                        "#SEPERATOR\r\n\t\tID=0\r\n\t\tUNIQUEID=02" +
                                        id +
                                        "\r\n\r\n-\r\n\r\n"
                                        "#URL\r\n\t\tID=0\r\n\t\tNAME=b\r\n\t\tURL=u\r\n"
                                        "\t\tDESCRIPTION=one\x02\x02two\x02\x02three\r\n"
                                        "\t\tSHORT NAME=k\r\n\t\tUNIQUEID=03" +
                                        id + "\r\n\r\n\r\n");
}

// The entries of a hotlist as the browser sees them, independently of the reader: each its
// keyword line and its field lines, sorted and trimmed; "-" for a closing line. The header is
// left out.
std::vector<std::string> Entries(std::string_view file) {
  std::vector<std::string> entries;
  std::string keyword;
  std::vector<std::string> fields;
  // Fields are sorted before joining, so field order in the file does not affect comparisons; a
  // flush without a keyword does nothing. For "#URL\n NAME=a\n ID=2\n\n-\n", Entries gives
  // "#URL\nID=2\nNAME=a" and "-".
  const auto flush = [&] {
    if (keyword.empty())
      return;
    std::sort(fields.begin(), fields.end());
    std::string entry = keyword;
    for (const std::string& field : fields)
      entry += "\n" + field;
    entries.push_back(entry);
    keyword.clear();
    fields.clear();
  };
  bool started = false;
  std::size_t begin = 0;
  // The condition uses <= so that a last line with no line end is still read; at end of file, end
  // equals size, and begin moves past it.
  while (begin <= file.size()) {
    std::size_t end = file.find_first_of("\r\n", begin);
    if (end == std::string_view::npos)
      end = file.size();
    std::string_view line = file.substr(begin, end - begin);
    // "\r\n" counts as one line end; a lone "\r" or "\n" counts as one too.
    begin = end + (file.substr(end, 2) == "\r\n" ? 2 : 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    // Nothing counts until the first line starting with '#', which skips the header lines.
    started = started || (!line.empty() && line.front() == '#');
    if (!started)
      continue;
    // A blank line, a new keyword or a closing line ends the current entry; after a blank line,
    // keyword is empty, so stray field lines before the next '#' are dropped.
    if (line.empty() || line.front() == '#' || line == "-")
      flush();
    if (!line.empty() && line.front() == '#')
      keyword = line;
    else if (line == "-")
      entries.push_back("-");
    else if (!line.empty() && !keyword.empty())
      fields.emplace_back(line);
  }
  flush();
  return entries;
}

// The written entry holds every field of the file's entry and nothing more, but what the writer
// gives an entry that had none: an ID, a UNIQUEID, an empty NAME and URL.
void ExpectSameEntry(const std::string& written, const std::string& original) {
  // A written line counts as added by the writer only when it starts with one of these keys and
  // the original entry has no such field. For NAME= and URL=, the value must also be empty. An ID=
  // or UNIQUEID= line with any value counts.
  const auto added = [&](const std::string& line) {
    for (const char* key : {"ID=", "UNIQUEID=", "NAME=", "URL="}) {
      const std::string field(key);
      // Every field follows the keyword line, so searching for "\n" plus the key finds it wherever
      // it is.
      if (line.rfind(field, 0) == 0 && original.find("\n" + field) == std::string::npos &&
          (line.size() == field.size() || field == "ID=" || field == "UNIQUEID="))
        return true;
    }
    return false;
  };
  std::string kept;
  std::size_t begin = 0;
  while (begin < written.size()) {
    // find returns npos on the last line, and min turns that into the end of the string.
    const std::size_t end = std::min(written.find('\n', begin), written.size());
    const std::string line = written.substr(begin, end - begin);
    begin = end + 1;
    if (!added(line))
      kept += (kept.empty() ? "" : "\n") + line;
  }
  // Both entries were sorted by Entries, and dropping lines keeps that order, so the remaining
  // lines compare in sequence. For the inner bookmark of kFullHotlist, the written ID=0 and
  // UNIQUEID lines are dropped and the rest must match exactly.
  EXPECT_EQ(kept, original);
}

// An entry without its UNIQUEID, which a new entry gets at random.
std::string WithoutUniqueId(const std::string& entry) {
  // Removes the UNIQUEID line up to the next line break, or to the end:
  // "#URL\nID=0\nUNIQUEID=X\nURL=u" becomes "#URL\nID=0\nURL=u".
  const std::size_t at = entry.find("\nUNIQUEID=");
  if (at == std::string::npos)
    return entry;
  const std::size_t end = entry.find('\n', at + 1);
  return entry.substr(0, at) + (end == std::string::npos ? "" : entry.substr(end));
}

// Entries finds 11 entries in this file. It includes two folders named Docs with the same ID, a
// bookmark without ID or UNIQUEID, and a trash folder with DELETABLE=NO holding a bookmark. It
// ends with a #DELETED entry that repeats PARTNERID.
const std::string kFullHotlist =
    std::string(kHeader) + "#URL\r\n\tID=1\r\n\tNAME=first\r\n\tURL=http://a/\r\n"
                           "\tCREATED=1300000000\r\n\tDESCRIPTION=one\x02\x02two\r\n"
                           "\tSHORT NAME=a\r\n\tON PERSONALBAR=YES\r\n\tPERSONALBAR_POS=0\r\n"
                           "\tUNIQUEID=AAAA\r\n\r\n"
                           "#SEPERATOR\r\n\tID=2\r\n\tUNIQUEID=BBBB\r\n\r\n"
                           "#FOLDER\r\n\tID=3\r\n\tNAME=Docs\r\n\tEXPANDED=YES\r\n"
                           "\tUNIQUEID=CCCC\r\n\r\n"
                           "#URL\r\n\tNAME=inner\r\n\tURL=http://b/\r\n\tICONFILE=b.ico\r\n\r\n"
                           "-\r\n\r\n"
                           "#FOLDER\r\n\tID=3\r\n\tNAME=Docs\r\n\tUNIQUEID=DDDD\r\n\r\n-\r\n\r\n"
                           "#FOLDER\r\n\tID=4\r\n\tNAME=Trash\r\n\tUNIQUEID=EEEE\r\n"
                           "\tTRASH FOLDER=YES\r\n\tDELETABLE=NO\r\n\r\n"
                           "#URL\r\n\tID=5\r\n\tNAME=gone\r\n\tURL=http://c/\r\n\r\n-\r\n\r\n"
                           "#DELETED\r\n\tPARTNERID=opera-x\r\n\tPARTNERID=opera-y\r\n\r\n";

TEST_F(HotlistExport, WritesBackEverythingAHotlistHeld) {
  test::WriteFile(Path(), kFullHotlist);
  const std::vector<std::string> original = Entries(kFullHotlist);
  // Checks that Entries itself parsed the file as expected before anything is compared.
  ASSERT_EQ(original.size(), 11u);
  Export(*ImportFile(Path()));
  const std::vector<std::string> written = Entries(test::ReadFile(Path()));
  ASSERT_EQ(written.size(), original.size());
  for (std::size_t i = 0; i < original.size(); ++i)
    ExpectSameEntry(written[i], original[i]);
}

// A merged export adds what the hotlist lacked at the end of each folder, and the deleted
// bookmarks stay in the trash, not among the live ones.
TEST_F(HotlistExport, MergedExportAddsOnlyWhatWasMissing) {
  test::WriteFile(Path(), kFullHotlist);
  auto collection = NewBookmarkDocument();
  Node docs = test::AddFolder(Root(*collection), "Docs");
  test::AddBookmark(docs, "inner", "http://b/");
  SetTime(test::AddBookmark(docs, "new", "http://n/"), kAddedAttribute, 1400000000);
  test::AddBookmark(Root(*collection), "gone", "http://c/");
  auto merged = ImportFile(Path());
  // Here the collection is merged into the imported hotlist, the opposite direction from the first
  // merge test.
  TUtil().MergeDocuments(*merged, *collection);
  Export(*merged);
  std::vector<std::string> written = Entries(test::ReadFile(Path()));
  std::vector<std::string> original = Entries(kFullHotlist);
  ASSERT_EQ(written.size(), original.size() + 2);
  // Entries 0 to 3 are first, the separator, the first Docs and inner, so the new bookmark sits at
  // index 4, just before Docs' closing line. It has ID=0, and its added time is written as
  // CREATED.
  EXPECT_EQ(WithoutUniqueId(written[4]), "#URL\nCREATED=1400000000\nID=0\nNAME=new\nURL=http://n/");
  // gone sits only in the hotlist's trash, so the merge adds it at the end of the root, after
  // #DELETED.
  EXPECT_EQ(WithoutUniqueId(written.back()), "#URL\nID=0\nNAME=gone\nURL=http://c/");
  written.erase(written.begin() + 4);
  written.pop_back();
  for (std::size_t i = 0; i < original.size(); ++i)
    ExpectSameEntry(written[i], original[i]);
}

// Real hotlists come back entry for entry, also after a merged export that adds bookmarks.
TEST_P(HotlistSample, ComesBackWholeFromAMergedExport) {
  QUILLARY_REQUIRE_SAMPLE(path, std::string("opera/") + GetParam().file);
  test::TempDir dir;
  const std::string copy = dir / "bookmarks.adr";
  const std::string before = test::ReadFile(path);
  test::WriteFile(copy, before);
  auto collection = NewBookmarkDocument();
  // Twenty bookmarks that share a name but have different URLs, so none of them can match another.
  for (int i = 0; i < 20; ++i)
    test::AddBookmark(Root(*collection), "new",
                      ("http://new.example/" + std::to_string(i)).c_str());
  TOperaOjb reader;
  reader.SourcePath = copy;
  auto merged = reader.ImportBookmarks();
  TUtil().MergeDocuments(*merged, *collection);
  TOperaOjb writer;
  writer.SourcePath = copy;
  writer.ExportBookmarks(*merged);
  std::vector<std::string> written = Entries(test::ReadFile(copy));
  // The original is repaired to UTF-8 first, because the export writes UTF-8 and the samples may
  // not be.
  const std::vector<std::string> original = Entries(RepairedUtf8(before));
  // Folders the file left open are closed before the new bookmarks at the end.
  const auto unclosed = static_cast<std::size_t>(
      std::count_if(original.begin(), original.end(),
                    [](const std::string& entry) { return entry.rfind("#FOLDER", 0) == 0; }) -
      std::count(original.begin(), original.end(), "-"));
  // For a file with 3 #FOLDER entries and 2 "-" lines, unclosed is 1, so the written file has one
  // "-" and then the 20 new bookmarks after the original entries.
  ASSERT_EQ(written.size(), original.size() + unclosed + 20);
  for (std::size_t i = 0; i < unclosed; ++i)
    EXPECT_EQ(written[original.size() + i], "-");
  for (std::size_t i = 0; i < 20; ++i)
    EXPECT_NE(written[original.size() + unclosed + i].find("\nNAME=new\n"), std::string::npos);
  // With the appended tail cut off, what remains lines up entry for entry with the original.
  written.resize(original.size());
  for (std::size_t i = 0; i < original.size(); ++i) {
    SCOPED_TRACE(original[i]);
    ExpectSameEntry(written[i], original[i]);
  }
}

// Inputs that once took time or memory beyond all proportion, each read with work bounded by its
// size: the reader reads every line once.
TEST(HotlistSlowInputs, DeepNestingStopsAtTheLimitWithItsError) {
  // depth folders that are never closed, three lines each, so each adds one nesting level.
  const auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
      text += "#FOLDER\n\tNAME=n\n\n";
    return text;
  };
  BookmarkDocument deepest;
  SetUpBookmarkDocument(deepest, "utf-8", "R");
  files::HotlistReader fits(Root(deepest));
  fits.Read(nested(kMaxFolderDepth));
  EXPECT_EQ(NestingDepth(Root(deepest)), kMaxFolderDepth);
  // Exactly kMaxFolderDepth levels fit, and each line is read once.
  EXPECT_EQ(fits.LinesRead(), 3 * kMaxFolderDepth);

  BookmarkDocument document;
  SetUpBookmarkDocument(document, "utf-8", "R");
  files::HotlistReader reader(Root(document));
  EXPECT_THROW(reader.Read(nested(60000)), NestingError);
  // Reading stops within one folder past the limit, not after all 60000.
  EXPECT_LE(reader.LinesRead(), 3 * (kMaxFolderDepth + 1));

  test::TempDir dir;
  test::WriteFile(dir / "deep.adr", nested(60000));
  // Through ImportFile, the error message also names the file and states the limit.
  EXPECT_THAT([&] { ImportFile(dir / "deep.adr"); },
              testing::ThrowsMessage<NestingError>(
                  testing::HasSubstr("deep.adr\" is nested deeper than 10,000 folders.")));
}

TEST(HotlistSlowInputs, CopiesOfFoldersAreReadOnceEach) {
  // kCopies folders with one bookmark each, then all of them again inside All: 2 * kCopies + 1
  // folders and 2 * kCopies bookmarks, since identical folders are all kept.
  constexpr int kCopies = 8000;
  std::string copies;
  for (int i = 0; i < kCopies; ++i)
    copies += Folder("X" + std::to_string(i), Url("x", "u"));
  const std::string text = copies + Folder("All", copies);
  BookmarkDocument document;
  SetUpBookmarkDocument(document, "utf-8", "R");
  files::HotlistReader reader(Root(document));
  reader.Read(text);
  // Each line of the text is read once, so the work grows with the text's size and not with how
  // many copies it holds.
  EXPECT_EQ(reader.LinesRead(),
            static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  Counts counts;
  Count(Root(document), counts);
  EXPECT_EQ(counts.folders, 2 * kCopies + 1);
  EXPECT_EQ(counts.bookmarks, 2 * kCopies);
}

} // namespace
