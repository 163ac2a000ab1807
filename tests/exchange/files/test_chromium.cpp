/*
 * Tests for reading and writing the browser's JSON bookmarks file and for the exchanger that wraps
 * it. Files are read into a BookmarkDocument and turned into indented text by Outline, so one
 * string comparison checks names, addresses, nesting, order and added times. Exports are checked
 * on the raw bytes: ValueOf scans the JSON text for string values, which shows that existing bytes
 * stay unchanged, that new guids and ids are well formed and that the stored checksum matches the
 * recipe. The fixture at the end runs the exchanger against a temporary profile folder and a
 * simulated platform, which supplies the host name and live process ids.
 */
#include "base/Error.h"
#include "exchange/files/ChromiumFile.h"
#include "exchange/files/Md5.h"
#include "exchange/files/untChromium.h"
#include "platform/SimulatedPlatform.h"
#include "store/DocumentWalk.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <tuple>

using namespace quillary;
using testing::HasSubstr;

namespace {

// Microseconds since 1601 of 2026-12-13 12:00:00 UTC.
constexpr std::int64_t kNow = (1797163200 + 11644473600LL) * 1000000;

// Folders as "name/" and bookmarks as "name url", indented two spaces a level, with the added
// time where there is one.
std::string Outline(const BookmarkDocument& document) {
  std::string text;
  // The walk starts at the root folder at depth 0, which is skipped. A node at depth 1 gets no
  // indent and one at depth 3 gets four spaces.
  WalkFoldersAndBookmarks(Root(document), [&](Node node, std::size_t depth) {
    if (depth == 0)
      return;
    text += std::string(2 * (depth - 1), ' ') + AttributeText(node, "name");
    text += IsFolder(node) ? "/" : std::string(" ") + AttributeText(node, "url");
    // A time is printed only when GetTime returns one, in seconds since 1970. Nodes written at
    // kNow show @1797163200, the first term of kNow.
    if (auto added = GetTime(node, kAddedAttribute))
      text += " @" + std::to_string(*added);
    text += "\n";
  });
  return text;
}

std::unique_ptr<BookmarkDocument> Read(const std::string& bytes) {
  // "The file" is the name that read errors quote; ImportRefusesWhatIsNotABookmarksFile expects it
  // at the start of its first message.
  return chromium::ReadBookmarks(bytes, "The file");
}

// A collection from XML below the root.
BookmarkDocument Collection(const std::string& inner) {
  BookmarkDocument document;
  // The root carries gid 'R', and the XML given becomes its children.
  Parse(document, "<folder name='bookmarks' gid='R'>" + inner + "</folder>");
  return document;
}

// The text of the first string value of key from offset on, and the offset after it.
std::pair<std::string, std::size_t> ValueOf(const std::string& bytes, const std::string& key,
                                            std::size_t from = 0) {
  // Only the exact spacing `"key": "` matches, so keys written with other spacing, or with values
  // that are not strings, are not found.
  const std::string opening = "\"" + key + "\": \"";
  const std::size_t begin = bytes.find(opening, from);
  // An npos offset means the key was not found; the guid loop in the export test stops on it.
  if (begin == std::string::npos)
    return {{}, std::string::npos};
  const std::size_t start = begin + opening.size();
  const std::size_t end = bytes.find('"', start);
  // The returned offset is the closing quote, so a search that resumes from it finds only later
  // keys.
  return {bytes.substr(start, end - start), end};
}

std::string StoredChecksum(const std::string& bytes) {
  return ValueOf(bytes, "checksum").first;
}

// Lower-case hex in the layout of a random (version 4) GUID.
bool IsLowerCaseV4Guid(const std::string& guid) {
  // Index 14 holds the version digit and index 19 the variant, one of 8, 9, a or b. In
  // "c2e01f63-d688-40c1-8a21-91687a42e0b3" they are '4' and '8'.
  if (guid.size() != 36 || guid[14] != '4' ||
      std::string("89ab").find(guid[19]) == std::string::npos)
    return false;
  for (std::size_t i = 0; i < guid.size(); ++i) {
    // Hyphens must be at 8, 13, 18 and 23, and every other character must be a lower-case hex
    // digit, so upper-case hex fails.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = guid[i];
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

TEST(Md5, DigestsOfTheRfcVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (const auto& [input, digest] : vectors) {
    Md5 md5;
    // Fed in two pieces, as the checksum feeds it.
    const std::string_view text(input);
    // The split is at size/2, so "abc" is fed as "a" then "bc" and "" as two empty pieces. Add
    // must therefore carry its state from one call to the next.
    md5.Add(text.substr(0, text.size() / 2));
    md5.Add(text.substr(text.size() / 2));
    EXPECT_EQ(md5.HexDigest(), digest) << input;
  }
}

// A file the real browser wrote: the recipe gives its checksum, and it imports whole with the
// roots as the browser names them, in its order, with its dates.
TEST(ChromiumFile, BrowserWrittenFileImportsWholeAndItsChecksumFollowsTheRecipe) {
  const std::string made = test::ReadFile(test::DataPath("chromium/made.Bookmarks"));
  // The checksum computed by the recipe must equal the one the browser stored, and must also equal
  // a fixed value, so a change to the recipe fails even if both sides change the same way.
  EXPECT_EQ(chromium::ChecksumOf(made), StoredChecksum(made));
  EXPECT_EQ(chromium::ChecksumOf(made), "e008cefcd9fe6c61577707d250ffd9a9");
  auto document = Read(made);
  EXPECT_EQ(Outline(*document), "Bookmarks bar/ @1655526400\n"
                                "  News/ @1797149640\n"
                                "    BBC \xE2\x80\x93 Home https://www.bbc.co.uk/ @1797149640\n"
                                "    Emoji \xF0\x9F\x98\x80 <b> http://example.com/ @1797149640\n"
                                "  Top https://top.example/ @1797149640\n"
                                "Other bookmarks/ @1655526400\n"
                                "  Empty/ @1797149640\n"
                                "  O https://o.example/ @1797149640\n"
                                "Mobile bookmarks/ @1655526400\n"
                                "  M https://m.example/ @1797149640\n");
  for (auto found : Root(*document).select_nodes("//*"))
    EXPECT_EQ(GetAttribute(found.node(), "gid").size(), 36u);
}

TEST(ChromiumFile, ExtraRootsUnknownTypesAndEmptyRoots) {
  const std::string file = R"({"roots": {
    "bookmark_bar": {"children": [], "name": "Barre"},
    "custom_root": {
      "speedDial": {"children": [{"type": "url", "name": "D", "url": "https://d/"}],
                    "name": "Speed Dial", "type": "folder"},
      "trash": {"children": []},
      "unsorted": {"children": [{"type": "url", "name": "U", "url": "https://u/"}]}},
    "other": {"children": [
      {"type": "separator", "name": "S"},
      {"type": "url", "name": "no address"},
      {"type": "folder", "name": "no children"},
      {"type": "folder", "name": "F", "children": [
        {"type": "future", "name": "X", "children": [{"type": "url", "name": "in X", "url": "x"}]},
        {"name": "no type", "url": "https://n/"},
        {"type": "url", "name": "kept", "url": "https://k/", "date_added": "0"}]}],
      "name": "Other"},
    "synced": {"children": [{"type": "url", "name": "M", "url": "https://m/"}]},
    "pinned": {"children": [{"type": "url", "name": "P", "url": "https://p/"}]}},
  "version": 1})";
  // Absent from the outline are the empty bookmark bar, the separator, the url without an address,
  // the folder without a children key, the folder of unknown type together with its child, the
  // node without a type and the empty trash. The three known roots take the browser's names and
  // come first in a fixed order; the other roots follow in file order. A root without a name shows
  // its key, and a date_added of "0" shows no time.
  EXPECT_EQ(Outline(*Read(file)), "Other bookmarks/\n"
                                  "  F/\n"
                                  "    kept https://k/\n"
                                  "Mobile bookmarks/\n"
                                  "  M https://m/\n"
                                  "custom_root/\n"
                                  "  Speed Dial/\n"
                                  "    D https://d/\n"
                                  "  unsorted/\n"
                                  "    U https://u/\n"
                                  "pinned/\n"
                                  "  P https://p/\n");
}

TEST(ChromiumFile, ImportRefusesWhatIsNotABookmarksFile) {
  EXPECT_THAT([] { Read("{\"roots\": {"); },
              testing::ThrowsMessage<Error>(HasSubstr("The file is not a bookmarks file")));
  EXPECT_THAT([] { Read("{\"version\": 1}"); },
              testing::ThrowsMessage<Error>(HasSubstr("it has no roots")));
  // Five thousand nested arrays trip the depth limit before any check of the structure.
  EXPECT_THAT([] { Read(std::string(5000, '[') + std::string(5000, ']')); },
              testing::ThrowsMessage<Error>(HasSubstr("nested more than")));
}

// New nodes: the next free ids, lower-case version 4 guids, the time given, and the checksum
// over the tree as it is now. What the file held stays byte for byte, unknown keys, numbers as
// written and escapes included; a second export gives the same bytes back.
TEST(ChromiumFile, ExportAddsWhatIsMissingAndKeepsEverythingElse) {
  // The highest id in this file is 42 (synced), so new ids start at 43. The checksum "0123" is
  // wrong on purpose, so a stale checksum must be replaced.
  const std::string before = R"({
   "checksum": "0123",
   "roots": {
      "bookmark_bar": {
         "children": [ {
            "date_added": "13441623240562160",
            "guid": "c2e01f63-d688-40c1-8a21-91687a42e0b3",
            "id": "7",
            "meta_info": { "power_bookmark_meta": "", "weight": 1.50e0 },
            "name": "Kept \u003Cb>",
            "type": "url",
            "url": "https://kept.example/"
         } ],
         "guid": "0bc5d13f-2cba-5d74-951f-3f233fe6c908",
         "id": "1",
         "name": "Bookmarks bar",
         "type": "folder"
      },
      "custom_root": { "trash": { "children": [  ], "x": [1, 2.0] } },
      "other": { "children": [  ], "id": "2", "name": "Other bookmarks", "type": "folder" },
      "synced": { "children": [], "id": "42", "name": "Mobile bookmarks", "type": "folder" }
   },
   "sync_metadata": "CgQIAhAB",
   "version": 1
}
)";
  const BookmarkDocument collection =
      Collection("<folder name='Bookmarks bar'><url name='Kept' url='https://kept.example/'/>"
                 "<folder name='New'><url name='n' url='https://n/'/>"
                 "<url name='twice' url='https://n/'/></folder></folder>"
                 "<url name='loose' url='https://loose/'/>"
                 "<folder name='Mobile bookmarks'><url name='m' url='https://m/'/></folder>");
  const std::string after = chromium::WriteBookmarks(before, collection, "Chromium", kNow);

  // What the file held is still there as it was written, in its order.
  std::size_t at = 0;
  for (std::string_view kept : {R"("bookmark_bar": {
         "children": [ {
            "date_added": "13441623240562160",)",
                                R"("meta_info": { "power_bookmark_meta": "", "weight": 1.50e0 },
            "name": "Kept \u003Cb>",)",
                                R"("custom_root": { "trash": { "children": [  ], "x": [1, 2.0] } },
      "other": { "children": [ )",
                                R"(], "id": "2", "name": "Other bookmarks", "type": "folder" },)",
                                R"("sync_metadata": "CgQIAhAB",
   "version": 1
}
)"}) {
    // Each search starts where the last fragment was found, so the fragments must also keep their
    // order. The "other" children list is split in two because "loose" is inserted between its
    // brackets.
    at = after.find(kept, at);
    ASSERT_NE(at, std::string::npos) << kept;
  }
  EXPECT_EQ(StoredChecksum(after), chromium::ChecksumOf(after));
  EXPECT_NE(StoredChecksum(after), "0123");
  // Kept keeps the file's escaped name and its date: 13441623240562160 microseconds, less the 1601
  // offset, gives @1797149640.
  EXPECT_EQ(Outline(*Read(after)), "Bookmarks bar/\n"
                                   "  Kept <b> https://kept.example/ @1797149640\n"
                                   "  New/ @1797163200\n"
                                   "    n https://n/ @1797163200\n"
                                   "Other bookmarks/\n"
                                   "  loose https://loose/ @1797163200\n"
                                   "Mobile bookmarks/\n"
                                   "  m https://m/ @1797163200\n");
  // Ids from 43 on, past the highest the file used, in the collection's order.
  std::vector<std::string> ids;
  // Existing guids appear in the old text and are skipped. For each new guid, the id read after it
  // belongs to the same node.
  for (auto [guid, at] = ValueOf(after, "guid"); at != std::string::npos;
       std::tie(guid, at) = ValueOf(after, "guid", at)) {
    if (before.find(guid) != std::string::npos)
      continue;
    EXPECT_TRUE(IsLowerCaseV4Guid(guid)) << guid;
    ids.push_back(ValueOf(after, "id", at).first);
  }
  std::ranges::sort(ids); // a folder's children come before its own id in the text
  EXPECT_EQ(ids, (std::vector<std::string>{"43", "44", "45", "46"}));
  // A second export finds nothing missing, so the later time has no effect and the bytes come back
  // unchanged.
  EXPECT_EQ(chromium::WriteBookmarks(after, collection, "Chromium", kNow + 1), after);
}

TEST(ChromiumFile, NewFileHoldsTheThreeRootsAndTakesTheCollection) {
  // The new file's roots have no children, so the outline is empty. The test still checks the raw
  // text for all three root keys.
  const std::string empty = chromium::NewBookmarksFile(kNow);
  EXPECT_EQ(Outline(*Read(empty)), "");
  for (const char* root : {"bookmark_bar", "other", "synced"})
    EXPECT_THAT(empty, HasSubstr(std::string("\"") + root + "\": {"));
  const std::string written = chromium::WriteBookmarks(
      empty, Collection("<folder name='A'><folder name='B'/></folder>"), "Chromium", kNow);
  // Folder A sits at the collection's top level, so it lands in Other bookmarks. The root itself
  // carries the new file's time kNow.
  EXPECT_EQ(Outline(*Read(written)),
            "Other bookmarks/ @1797163200\n  A/ @1797163200\n    B/ @1797163200\n");
  EXPECT_EQ(StoredChecksum(written), chromium::ChecksumOf(written));
}

TEST(ChromiumFile, AddressesInTheFormTheBrowserKeeps) {
  // Scheme and host are lower-cased and ports 443 and 21 dropped, while case is kept in the user,
  // path, query and fragment. The set of characters percent-encoded differs by part: the path
  // encodes ` { } | ^, the query leaves them but encodes ', and the fragment encodes ` but not {
  // }.
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP://Example.COM", "http://example.com/"},
      {"https://Example.com:443?q=A#B", "https://example.com/?q=A#B"},
      {"http://User:Pw@Host.example:8080/Path/A", "http://User:Pw@host.example:8080/Path/A"},
      {"ftp://files.example:21", "ftp://files.example/"},
      {"JavaScript:alert('Hi')", "javascript:alert('Hi')"},
      {"file:///home/Me/x.html", "file:///home/Me/x.html"},
      // What the browser made of these, as it loaded them.
      {"https://B\xC3\xBC"
       "cher.example/stra\xC3\x9F"
       "e",
       "https://xn--bcher-kva.example/stra%C3%9Fe"},
      {"https://a.example/\xC3\xBC x?\xC3\xBC x#\xC3\xBC x",
       "https://a.example/%C3%BC%20x?%C3%BC%20x#%C3%BC%20x"},
      {"https://a.example/a\"b<c>d`e{f}g|h^i",
       "https://a.example/a%22b%3Cc%3Ed%60e%7Bf%7Dg%7Ch%5Ei"},
      {"https://a.example/?q=a\"b<c>d`e{f}g|h^i'j",
       "https://a.example/?q=a%22b%3Cc%3Ed`e{f}g|h^i%27j"},
      {"https://a.example/#a\"b<c>d`e{f}g", "https://a.example/#a%22b%3Cc%3Ed%60e{f}g"},
      {"http://a.example\\b\\c", "http://a.example/b/c"},
      {"https://already.example/%C3%BC?a=%20", "https://already.example/%C3%BC?a=%20"},
      {"not a url", "not a url"},
      {"", ""},
  };
  for (const auto& [given, kept] : cases)
    EXPECT_EQ(chromium::BrowserUrlForm(given), kept) << given;
}

// Once the browser has saved the file, its addresses are in its own form; the collection's
// still match them and nothing is added twice.
TEST(ChromiumFile, AddressesMatchWhateverFormTheBrowserSavedThemIn) {
  const BookmarkDocument collection =
      Collection("<url name='a' url='HTTP://Example.COM'/><url name='b' url='https://b.example'/>");
  const std::string first =
      chromium::WriteBookmarks(chromium::NewBookmarksFile(kNow), collection, "Chromium", kNow);
  // The first export writes the address in the browser's form, not as the collection gave it.
  EXPECT_THAT(first, HasSubstr("\"url\": \"http://example.com/\""));
  // The second export compares addresses in that form, finds both bookmarks present and so changes
  // no byte.
  EXPECT_EQ(chromium::WriteBookmarks(first, collection, "Chromium", kNow), first);
}

// The browser reads a root without its list of children; an export gives it one.
TEST(ChromiumFile, RootWithoutChildrenGetsThem) {
  const BookmarkDocument collection =
      Collection("<folder name='Mobile bookmarks'><url name='m' url='https://m/'/></folder>");
  // The two cases are a synced root with no keys and one with only an id; either way the export
  // must add a children list before it writes "m".
  for (const char* synced : {"{}", "{ \"id\": \"3\" }"}) {
    const std::string file = std::string(R"({"roots": {"bookmark_bar": {"children": []},
        "other": {"children": []}, "synced": )") +
                             synced + "}, \"version\": 1}";
    EXPECT_EQ(Outline(*Read(chromium::WriteBookmarks(file, collection, "Vivaldi", kNow))),
              "Mobile bookmarks/\n  m https://m/ @1797163200\n")
        << synced;
  }
}

// The browser empties a file it cannot read; such a file is not written into.
TEST(ChromiumFile, FilesTheBrowserWouldEmptyAreRefused) {
  const std::string roots = R"("bookmark_bar": {"children": []}, "other": {"children": []})";
  // A trailing comma counts as not JSON. The version must be the number 1, so the string "1" is
  // refused, and roots given as an array count as no roots.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not JSON"},
      {"{\"roots\": {" + roots + ", \"synced\": {}},}", "not JSON"},
      {"{\"roots\": {" + roots + ", \"synced\": {}}, \"version\": 2}", "version is not 1"},
      {"{\"roots\": {" + roots + ", \"synced\": {}}, \"version\": \"1\"}", "version is not 1"},
      {"{\"roots\": {" + roots + "}, \"version\": 1}", "lacks the root \"synced\""},
      {"{\"roots\": [], \"version\": 1}", "no roots"},
  };
  const BookmarkDocument collection = Collection("<url name='a' url='https://a/'/>");
  for (const auto& [file, reason] : cases) {
    // The browser's name passed to WriteBookmarks appears in the message together with the case's
    // reason.
    EXPECT_THAT([&] { chromium::WriteBookmarks(file, collection, "Brave", kNow); },
                testing::ThrowsMessage<Error>(
                    AllOf(HasSubstr("not one Brave would read"), HasSubstr(reason))))
        << file;
  }
}

// The browser reads 98 levels of folders and empties a file with more.
TEST(ChromiumFile, CollectionsDeeperThanTheBrowserReadsAreRefused) {
  // The lambda builds the given number of nested folders below Bookmarks bar, so
  // nested(kMaxBrowserLevels) must pass and nested(99) must fail.
  auto nested = [](std::size_t levels) {
    std::string xml;
    for (std::size_t i = 0; i < levels; ++i)
      xml += "<folder name='f'>";
    for (std::size_t i = 0; i < levels; ++i)
      xml += "</folder>";
    return Collection("<folder name='Bookmarks bar'>" + xml + "</folder>");
  };
  const std::string empty = chromium::NewBookmarksFile(kNow);
  EXPECT_NO_THROW(
      chromium::WriteBookmarks(empty, nested(chromium::kMaxBrowserLevels), "Edge", kNow));
  EXPECT_THAT([&] { chromium::WriteBookmarks(empty, nested(99), "Edge", kNow); },
              testing::ThrowsMessage<Error>(HasSubstr("too deep for Edge")));
}

class ChromiumExchanger : public testing::Test {
protected:
  // All members are built before this body runs, so dir already exists when the profile folder is
  // made.
  ChromiumExchanger() {
    test::MakeDirs(dir / "user-data/Default");
    exchanger.SourcePath = dir / "user-data/Default/Bookmarks";
  }
  void Lock(const std::string& target) {
    // The link's target holds the lock text, host name and process id joined by a hyphen, as in
    // "desk-1-4242".
    std::filesystem::create_symlink(target, dir / "user-data/SingletonLock");
  }

  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  // scoped is declared after simulated, so it is constructed from an object that already exists.
  platform::ScopedPlatform scoped{simulated};
  TChromiumOjb exchanger{"Google Chrome"};
  BookmarkDocument collection = Collection("<url name='a' url='https://a/'/>");
};

TEST_F(ChromiumExchanger, MissingFileIsCreatedAndAFileWithNothingMissingIsNotTouched) {
  // A new profile has no file until it holds a bookmark: it imports as empty.
  EXPECT_FALSE(Root(*exchanger.ImportBookmarks()).first_child());
  exchanger.ExportBookmarks(collection);
  EXPECT_THAT(Outline(*exchanger.ImportBookmarks()), HasSubstr("\n  a https://a/ @"));
  const auto written = std::filesystem::last_write_time(exchanger.SourcePath);
  // The file's time is set back an hour so that any rewrite by the next export would show in the
  // comparison.
  std::filesystem::last_write_time(exchanger.SourcePath, written - std::chrono::hours(1));
  exchanger.ExportBookmarks(collection);
  // Nothing in the collection is missing from the file, so the export leaves it alone and the old
  // time stays.
  EXPECT_EQ(std::filesystem::last_write_time(exchanger.SourcePath),
            written - std::chrono::hours(1));
}

// The lock is a symbolic link where the browser runs on POSIX; Windows browsers hold a file.
#ifndef _WIN32
TEST_F(ChromiumExchanger, ExportWaitsForTheBrowserToCloseImportDoesNot) {
  test::WriteFile(exchanger.SourcePath, chromium::NewBookmarksFile(kNow));
  const std::string before = test::ReadFile(exchanger.SourcePath);
  simulated.hostName = "desk-1";
  simulated.livePids = {4242};
  // Host "desk-1" and pid 4242 are both live on the simulated platform, so this lock counts as
  // held.
  Lock("desk-1-4242");
  EXPECT_THAT([&] { exchanger.ExportBookmarks(collection); },
              testing::ThrowsMessage<Error>(testing::StrEq("Please close Google Chrome first.")));
  // The refused export must leave the file's bytes exactly as they were.
  EXPECT_EQ(test::ReadFile(exchanger.SourcePath), before);
  EXPECT_NO_THROW(exchanger.ImportBookmarks());
  // A lock left by a process that is gone, or by another machine, holds nothing back.
  for (const char* stale : {"desk-1-4243", "laptop-4242", "desk-1-x"}) {
    std::filesystem::remove(dir / "user-data/SingletonLock");
    Lock(stale);
    EXPECT_NO_THROW(exchanger.ExportBookmarks(collection)) << stale;
  }
}
#else
TEST_F(ChromiumExchanger, ExportWaitsForTheBrowserToCloseImportDoesNot) {
  test::WriteFile(exchanger.SourcePath, chromium::NewBookmarksFile(kNow));
  const std::string before = test::ReadFile(exchanger.SourcePath);
  const std::wstring lockfile = std::filesystem::path(dir / "user-data/lockfile").wstring();
  // As the running browser holds it: open for writing, shared for reading only.
  HANDLE held = ::CreateFileW(lockfile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THAT([&] { exchanger.ExportBookmarks(collection); },
              testing::ThrowsMessage<Error>(testing::StrEq("Please close Google Chrome first.")));
  EXPECT_EQ(test::ReadFile(exchanger.SourcePath), before);
  EXPECT_NO_THROW(exchanger.ImportBookmarks());
  ::CloseHandle(held);
  // A lockfile nobody holds, left by a browser that did not end cleanly, holds nothing back.
  test::WriteFile(dir / "user-data/lockfile", "");
  EXPECT_NO_THROW(exchanger.ExportBookmarks(collection));
}
#endif

TEST_F(ChromiumExchanger, ALocationWithoutItsProfileFolderFails) {
  // The profile folder Gone does not exist. This fails, whereas a missing file in an existing
  // folder imports as empty.
  exchanger.SourcePath = dir / "user-data/Gone/Bookmarks";
  EXPECT_THAT([&] { exchanger.ImportBookmarks(); },
              testing::ThrowsMessage<Error>(testing::StartsWith("Cannot open file")));
  EXPECT_THAT([&] { exchanger.ExportBookmarks(collection); },
              testing::ThrowsMessage<Error>(testing::StartsWith("Cannot create file")));
}

TEST_F(ChromiumExchanger, RefusedFileStaysAsItWas) {
  // These roots lack synced, so the file is refused and must keep its bytes.
  test::WriteFile(exchanger.SourcePath, "{\"roots\": {}}");
  EXPECT_THROW(exchanger.ExportBookmarks(collection), Error);
  EXPECT_EQ(test::ReadFile(exchanger.SourcePath), "{\"roots\": {}}");
}

} // namespace
