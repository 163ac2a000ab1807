/*
 * Checks reading and writing a Favorites folder, a directory tree of .url shortcut files, through
 * TIEObj. Import points a TIEObj at a path and returns the document ImportBookmarks builds, and
 * most tests compare that document's Outline. There a bookmark shows as name<address> and a folder
 * as name[children], with siblings joined by commas. The FavoritesExport fixture builds a fresh
 * document, exports it into a temporary Favorites directory, and then inspects the files or
 * imports them back. Tests that need symbolic links, named pipes or byte file names are left out
 * on Windows.
 */
#include "base/Error.h"
#include "base/Text.h"
#include "exchange/files/untIE.h"
#include "support/DocumentBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quillary;
using test::AddBookmark;
using test::AddFolder;
using test::Outline;
namespace fs = std::filesystem;

namespace {

// Recurses into every folder. Children that are neither folders nor bookmarks, such as separators,
// are skipped and not counted.
void Count(Node parent, int& folders, int& bookmarks) {
  for (Node child = parent.first_child(); child; child = child.next_sibling()) {
    if (IsFolder(child)) {
      ++folders;
      Count(child, folders, bookmarks);
    } else if (IsBookmark(child)) {
      ++bookmarks;
    }
  }
}

// The caller owns the returned document, so it outlives the local importer.
std::unique_ptr<BookmarkDocument> Import(const std::string& path) {
  TIEObj ie;
  ie.SourcePath = path;
  return ie.ImportBookmarks();
}

// Writes the same one-section, CRLF-terminated form that export is expected to produce for an
// ASCII name and address.
void Shortcut(const std::string& path, std::string_view url) {
  test::WriteFile(path, "[InternetShortcut]\r\nURL=" + std::string(url) + "\r\n");
}

TEST(FavoritesImport, ReadsDirectoriesAndShortcutsInNameOrder) {
  test::TempDir dir;
  test::MakeDirs(dir / "Work");
  Shortcut(dir / "Work/News.url", "x");
  Shortcut(dir / "Site.URL", "upper-case extension");
  for (const char* dotted : {"Web 2.0", "node.js", "St. Louis", "v1.2.3", "folder.url"})
    test::MakeDirs(dir / dotted);
  Shortcut(dir / "v1.2.3/inner.Url", "in a directory with dots");
  test::WriteFile(dir / "README", "a file without extension");
  test::WriteFile(dir / "NoKey.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
  test::WriteFile(dir / "Frames.url", "[DEFAULT]\nBASEURL=b\n[DOC_x]\nURL=frame\n"
                                      "[InternetShortcut]\nURL=  real  \n");
  Shortcut(dir / "Ends with dot..url", "d");
  Shortcut(dir / "notes.txt", "ignored");
  Shortcut(dir / "Long.url", std::string(3000, 'a'));
  test::MakeDirs(dir / "$Recycle.Bin");
  Shortcut(dir / "$Recycle.Bin/deleted.url", "deleted");
  auto document = Import(dir.Path());
  // Siblings are sorted by the bytes of their names, capitals before lower case. Files lose a
  // final .url in any letter case and keep the rest of the name, dots included, while directories
  // keep their whole names. README, notes.txt and $Recycle.Bin are left out. A shortcut without
  // URL gets an empty address, Frames takes only its InternetShortcut section with the spaces
  // trimmed, and a 3000-byte address is cut to 2047 bytes.
  EXPECT_EQ(Outline(Root(*document)),
            "Ends with dot.<d>,Frames<real>,Long<" + std::string(2047, 'a') +
                ">,NoKey<>,Site<upper-case extension>,St. Louis[],Web 2.0[],Work[News<x>],"
                "folder.url[],node.js[],v1.2.3[inner<in a directory with dots>]");
  const Node bookmark = Root(*document).first_child();
  EXPECT_EQ(std::string(bookmark.first_attribute().name()), "name");
  EXPECT_EQ(std::string(bookmark.last_attribute().name()), "gid");
  // The bookmark's attributes begin with name and end with gid, a 36-character value.
  EXPECT_EQ(GetAttribute(bookmark, "gid").size(), 36u);
}

TEST(FavoritesImport, NoDirectoryGivesTheRootOnly) {
  test::TempDir dir;
  test::WriteFile(dir / "file", "x");
  test::MakeDirs(dir / "empty");
  // An empty path, a missing one, a regular file and an empty directory each give a root named
  // "bookmarks" with no children.
  for (const std::string& path : {std::string(), dir / "missing", dir / "file", dir / "empty"}) {
    SCOPED_TRACE(path);
    auto document = Import(path);
    ASSERT_TRUE(Root(*document));
    EXPECT_EQ(GetAttribute(Root(*document), "name"), "bookmarks");
    EXPECT_FALSE(Root(*document).first_child());
  }
}

// Links made the POSIX way.
#ifndef _WIN32
// Each directory is read once, where the walk first meets it; a link out of the Favorites is an
// empty folder.
TEST(FavoritesImport, LinksStayInsideAndEachDirectoryIsReadOnce) {
  test::TempDir dir;
  const std::string favorites = dir / "Favorites";
  test::MakeDirs(favorites + "/A/B");
  test::MakeDirs(favorites + "/C");
  Shortcut(favorites + "/C/c.url", "c");
  test::MakeDirs(dir / "Outside");
  Shortcut(dir / "Outside/o.url", "outside");
  fs::create_directory_symlink("..", favorites + "/A/B/up");
  fs::create_directory_symlink(favorites, favorites + "/A/B/top");
  fs::create_directory_symlink(".", favorites + "/A/self");
  fs::create_directory_symlink("../C", favorites + "/A/toC");
  fs::create_directory_symlink("../Outside", favorites + "/out");
  fs::create_directory_symlink("/", favorites + "/root");
  fs::create_directory_symlink(favorites + "/C/../../Outside", favorites + "/sneaky");
  // A sorts first and is walked first, so A/toC is where C is first met and carries c.url, while C
  // itself stays empty. B/top, B/up and A/self lead back to directories already met, and out, root
  // and sneaky resolve outside the Favorites, so each of these is an empty folder.
  EXPECT_EQ(Outline(Root(*Import(favorites))),
            "A[B[top[],up[]],self[],toC[c<c>]],C[],out[],root[],sneaky[]");
}

// Two links per level to the next level would make 3^levels paths if every path were walked.
TEST(FavoritesImport, LinksToOneDirectoryCostOneWalk) {
  test::TempDir dir;
  constexpr int kLevels = 10;
  std::string level = dir.Path();
  for (int i = 0; i < kLevels; ++i) {
    test::MakeDirs(level + "/next");
    fs::create_directory_symlink("next", level + "/a");
    fs::create_directory_symlink(level + "/next", level + "/b");
    level += "/next";
  }
  Shortcut(level + "/bottom.url", "b");
  int folders = 0, bookmarks = 0;
  Count(Root(*Import(dir.Path())), folders, bookmarks);
  // Each level holds a, b and next, all the same directory. All three count as folders, but only
  // a, met first, is walked, giving 3 × 10 = 30 folders and the one bookmark at the bottom.
  EXPECT_EQ(folders, 3 * kLevels);
  EXPECT_EQ(bookmarks, 1);
}
#endif

// Named pipes and devices are POSIX's.
#ifndef _WIN32
// Only regular files of at most a megabyte are shortcuts: nothing waits on a pipe or reads a
// device without end.
TEST(FavoritesImport, OnlyRegularFilesAreRead) {
  test::TempDir dir;
  test::PipeWithWriter pipe(dir / "pipe.url", "[InternetShortcut]\r\nURL=from the pipe\r\n");
  fs::create_symlink("/dev/zero", dir / "zero.url");
  fs::create_symlink("missing.url", dir / "dangling.url");
  fs::create_symlink("loop.url", dir / "loop.url");
  test::WriteFile(dir / "large.url",
                  "[InternetShortcut]\r\nURL=large\r\n" + std::string(1 << 20, ';'));
  Shortcut(dir / "real.url", "r");
  // The pipe, the link to a device, the dangling link, the self-looping link and the file over a
  // megabyte give no bookmark; only real.url does.
  EXPECT_EQ(Outline(Root(*Import(dir.Path()))), "real<r>");
  // The same in place of the Favorites folder itself: the root alone.
  for (const char* name : {"pipe.url", "zero.url"})
    EXPECT_EQ(Outline(Root(*Import(dir / name))), "") << name;
}
#endif

struct AddressCase {
  const char* name;
  const char* text;
  const char* url;
};

// Windows keeps a non-ASCII address in UTF-7 in a section of its own beside the 8-bit one.
TEST(FavoritesImport, TheUnicodeAddressWins) {
  // The W section's address is used whenever it decodes to something non-empty, whichever section
  // comes first. A broken or empty one falls back to the 8-bit URL, and no 8-bit URL is needed
  // when the W section is present.
  const AddressCase cases[] = {
      {"8-bit only", "[InternetShortcut]\r\nURL=http://a/\r\n", "http://a/"},
      {"UTF-7 beside the 8-bit address",
       "[InternetShortcut]\r\nURL=http://\xF2\xE5/\r\n[InternetShortcut.A]\r\nURL=http://\xF2\xE5/"
       "\r\n[InternetShortcut.W]\r\nURL=http://+BEIENQQ/BDsEPgRABDAEQQRHBDUEQg-.+BEAERA-/+ACU-D1"
       "\r\n",
       "http://теплорасчет.рф/%D1"},
      {"UTF-7 section first", "[InternetShortcut.W]\nURL=+AOk-\n[InternetShortcut]\nURL=e\n", "é"},
      {"broken UTF-7 falls back",
       "[InternetShortcut]\nURL=http://\xE9/\n[InternetShortcut.W]\nURL=+2AA-x\n", "http://é/"},
      {"empty UTF-7 falls back", "[InternetShortcut]\nURL=x\n[InternetShortcut.W]\nURL=\n", "x"},
      {"UTF-7 without 8-bit address", "[InternetShortcut.W]\nURL=http://+ZeVnLA-/\n",
       "http://日本/"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteFile(dir / "s.url", c.text);
    // Each case writes the single shortcut s.url, so the outline is that one bookmark.
    EXPECT_EQ(Outline(Root(*Import(dir.Path()))), std::string("s<") + c.url + ">");
  }
}

TEST(FavoritesSamples, SmallFavoritesFolder) {
  QUILLARY_REQUIRE_SAMPLE(path, "ie-url/ICS3U__Favorites");
  auto document = Import(path);
  int folders = 0, bookmarks = 0;
  Count(Root(*document), folders, bookmarks);
  // Links and Microsoft Websites; the recycle bin is not read. "WEB-SLIC.URL" is the short name
  // of "Web Slice Gallery.url" and holds the same address.
  EXPECT_EQ(folders, 2);
  EXPECT_EQ(bookmarks, 45);
  const std::string outline = Outline(Root(*document));
  EXPECT_EQ(outline.find("RECYCLE"), std::string::npos);
  EXPECT_NE(outline.find("WEB-SLIC<http://go.microsoft.com/fwlink/?LinkId=121315>"),
            std::string::npos);
  EXPECT_NE(outline.find("Web Slice Gallery<http://go.microsoft.com/fwlink/?LinkId=121315>"),
            std::string::npos);
  EXPECT_EQ(outline.rfind("Bing<", 0), 0u);
  // A shortcut without an address keeps its name and gets an empty address.
  EXPECT_NE(outline.find("Suggested Sites (23)<>"), std::string::npos);
  EXPECT_NE(outline.find("IE Add-on site<http://"), std::string::npos);
}

TEST(FavoritesSamples, LargeCyrillicTree) {
  QUILLARY_REQUIRE_SAMPLE(path, "ie-url/Favorites__tree");
  auto document = Import(path);
  int folders = 0, bookmarks = 0;
  Count(Root(*document), folders, bookmarks);
  EXPECT_EQ(folders, 96);
  EXPECT_EQ(bookmarks, 528);
  const std::string outline = Outline(Root(*document));
  EXPECT_NE(outline.find("Графика["), std::string::npos);
  EXPECT_NE(outline.find("Моторезина 15070 R17 MICHELIN ANAKEE 3<http"), std::string::npos);
  EXPECT_NE(outline.find("Часть 1. Введение.<>"), std::string::npos);
  // The shortcuts with a Unicode address.
  for (const char* bookmark :
       {"ТеплоРасчет.РФ<http://теплорасчет.рф/>", "Моторезина.РФ<http://моторезина.рф/>",
        "<http://нашаоснастка.рф/frezernaja-osnastka/cangovyj-patron-pod-konus-morze-mtb-er.html>",
        "<http://схема-авто.рф/%D1%84%D0%B8",
        "<http://bikepost.ru/blog/17415/гибдд-о-междурядье.html>"})
    EXPECT_NE(outline.find(bookmark), std::string::npos) << bookmark;
  // A second import of the same tree must give the identical outline.
  EXPECT_EQ(Outline(Root(*Import(path))), outline);
}

TEST(FileSafeName, RemovesTheEightCharactersOnly) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"a/b?", "ab"},
               {R"(\/*?"<>|)", ""},
               {"C:  .. name. ", "C:  .. name. "},
               {"Ünï*code|", "Ünïcode"},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TIEObj::FileSafeName(c.in), c.out);
  }
}

class FavoritesExport : public testing::Test {
protected:
  // Exports the whole document into the Favorites directory that SetUp created, and any Error it
  // throws reaches the test.
  void Export() {
    TIEObj ie;
    ie.SourcePath = dir / "Favorites";
    ie.ExportBookmarks(*document);
  }
  std::string Fav(std::string_view name) const { return dir / ("Favorites/" + std::string(name)); }
  test::TempDir dir;
  std::unique_ptr<BookmarkDocument> document = NewBookmarkDocument();
  // Members are built in declaration order, so root must stay declared after document, which it is
  // taken from.
  Node root = Root(*document);
  void SetUp() override { test::MakeDirs(dir / "Favorites"); }
};

TEST_F(FavoritesExport, WritesShortcutsAndFolders) {
  AddBookmark(root, "a/b?", "u");
  Node twice = AddFolder(root, "Twice");
  AddBookmark(twice, "one", "1");
  AddBookmark(AddFolder(root, "Twice"), "two", "2");
  AddFolder(root, "Empty");
  Node unnamed = AddFolder(root, "?/");
  AddBookmark(unnamed, "in parent", "p");
  AddBookmark(root, "*", "nameless");
  AppendElement(root, "separator");
  Export();
  EXPECT_EQ(test::ReadFile(Fav("ab.url")), "[InternetShortcut]\r\nURL=u\r\n");
  EXPECT_TRUE(fs::exists(Fav("Twice/one.url")));
  EXPECT_TRUE(fs::exists(Fav("Twice/two.url")));
  EXPECT_TRUE(fs::is_empty(Fav("Empty")));
  EXPECT_TRUE(fs::exists(Fav("in parent.url")));
  EXPECT_EQ(test::ReadFile(Fav(".url")), "[InternetShortcut]\r\nURL=nameless\r\n");
  // The mapping works like this. "a/b?" becomes ab.url, the two Twice folders share one directory,
  // "?/" loses its whole name so its bookmark goes into the parent, "*" gives .url, and the
  // separator writes nothing. That leaves five entries: ab.url, Twice, Empty, in parent.url and
  // .url.
  EXPECT_EQ(std::distance(fs::directory_iterator(Fav("")), fs::directory_iterator()), 5);
}

// A title longer than a file name may be is cut between characters, not failing the export.
TEST_F(FavoritesExport, LongTitlesAreShortenedToFileNames) {
  std::string title;
  for (int i = 0; i < 100; ++i)
    title += "Ч"; // 200 bytes
  title += " and some more text";
  Node folder = AddFolder(root, (title + title).c_str());
  AddBookmark(folder, (title + title).c_str(), "u");
  Export();
  auto names = [](const std::string& path) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(test::FsPath(path)))
      found.push_back(test::Utf8Path(entry.path().filename()));
    return found;
  };
  const std::vector<std::string> folders = names(Fav(""));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_LE(folders[0].size(), 255u);
  // The folder name must be a byte prefix of the 438-byte doubled title and at most 255 bytes
  // long. The shortcut name must also fit in 255 bytes, keep .url and stay well-formed UTF-8.
  EXPECT_EQ(folders[0], (title + title).substr(0, folders[0].size()));
  const std::vector<std::string> files = names(Fav(folders[0]));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_LE(files[0].size(), 255u);
  EXPECT_TRUE(files[0].ends_with(".url"));
  EXPECT_TRUE(IsWellFormedUtf8(files[0]));
}

// Names that are not UTF-8 exist only where names are bytes; Windows keeps UTF-16.
#ifndef _WIN32
// Shortcuts and folder names in an 8-bit code page come in as Windows-1252 text.
TEST(FavoritesImport, BytesThatAreNotUtf8AreReadAsWindows1252) {
  test::TempDir dir;
  test::MakeDirs(dir / "Caf\xE9");
  Shortcut(dir / "Caf\xE9/Men\xFC.url", "http://example.com/\xE9");
  EXPECT_EQ(Outline(Root(*Import(dir.Path()))), "Café[Menü<http://example.com/é>]");
}
#endif

TEST_F(FavoritesExport, AddressesLoseTheirLineBreaks) {
  AddBookmark(root, "broken", "http://x/\r\n[InternetShortcut]\r\nURL=other");
  Export();
  // CR and LF are dropped, so the address stays on one line and cannot start a section of its own.
  EXPECT_EQ(test::ReadFile(Fav("broken.url")),
            "[InternetShortcut]\r\nURL=http://x/[InternetShortcut]URL=other\r\n");
}

// Windows reads the 8-bit section in its own code page, so a name or address that is not ASCII
// gets the Unicode section too.
TEST_F(FavoritesExport, WritesTheUnicodeAddressWhereTextIsNotAscii) {
  AddBookmark(root, "ТеплоРасчет.РФ", "http://теплорасчет.рф/");
  AddBookmark(root, "Café", "http://cafe/");
  AddBookmark(root, "Plain", "http://plain/");
  Export();
  // Windows's own encoder ends every base64 run with "-"; elsewhere the run ends at the ".".
#ifdef _WIN32
  const char* utf7 = "URL=http://+BEIENQQ/BDsEPgRABDAEQQRHBDUEQg-.+BEAERA-/\r\n";
#else
  const char* utf7 = "URL=http://+BEIENQQ/BDsEPgRABDAEQQRHBDUEQg.+BEAERA-/\r\n";
#endif
  EXPECT_EQ(
      test::ReadFile(Fav("ТеплоРасчет.РФ.url")),
      std::string("[InternetShortcut]\r\nURL=http://теплорасчет.рф/\r\n[InternetShortcut.W]\r\n") +
          utf7);
  // Café's address is ASCII but its name is not, so it still gets the W section, holding the same
  // plain address.
  EXPECT_EQ(test::ReadFile(Fav("Café.url")),
            "[InternetShortcut]\r\nURL=http://cafe/\r\n[InternetShortcut.W]\r\n"
            "URL=http://cafe/\r\n");
  // With an all-ASCII name and address, only the 8-bit section is written.
  EXPECT_EQ(test::ReadFile(Fav("Plain.url")), "[InternetShortcut]\r\nURL=http://plain/\r\n");
  // Reading back takes the address from the W section and lists the names in byte order.
  EXPECT_EQ(Outline(Root(*Import(Fav("")))),
            "Café<http://cafe/>,Plain<http://plain/>,ТеплоРасчет.РФ<http://теплорасчет.рф/>");
}

TEST_F(FavoritesExport, LeavesExistingShortcutsAsTheyAre) {
  test::WriteFile(Fav("Site.url"), "[InternetShortcut]\nURL=old\nIconIndex=1\n");
  AddBookmark(root, "Site", "new");
  Export();
  // An existing shortcut of the same name is not overwritten, even for a different address, and
  // its extra keys stay.
  EXPECT_EQ(test::ReadFile(Fav("Site.url")), "[InternetShortcut]\nURL=old\nIconIndex=1\n");
}

TEST_F(FavoritesExport, DotFoldersStayInsideTheFavorites) {
  for (const char* name : {".", "..", "/..", "..|"})
    AddBookmark(AddFolder(root, name), name, "x");
  Node deep = AddFolder(root, "Deep");
  AddBookmark(AddFolder(deep, ".."), "inDeep", "y");
  // The names ".", "..", "/.." and "..|" all come out as "." or "..", so the bookmark named "."
  // becomes ..url and the one named ".." becomes ...url, both directly in Favorites. A folder
  // named "." or ".." adds no directory level, so inDeep lands in Deep, and the temporary
  // directory holds nothing but Favorites.
  Export();
  EXPECT_TRUE(fs::exists(Fav("..url")));
  EXPECT_TRUE(fs::exists(Fav("...url")));
  EXPECT_TRUE(fs::exists(Fav("Deep/inDeep.url")));
  EXPECT_FALSE(fs::exists(dir / "...url"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(FavoritesExport, AShortcutThatCannotBeWrittenStopsTheExport) {
  test::WriteFile(Fav("Blocked"), "a file where the folder should go");
  AddBookmark(root, "first", "1");
  AddBookmark(AddFolder(root, "Blocked"), "inside", "2");
  AddBookmark(root, "after", "3");
  try {
    Export();
    FAIL() << "no error";
  } catch (const Error& error) {
    // Writing stops at the first failure, in document order. first.url was written before the
    // blocked folder and after.url never is, and the Error names the shortcut path that failed.
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + Fav("Blocked/inside.url"));
  }
  EXPECT_TRUE(fs::exists(Fav("first.url")));
  EXPECT_FALSE(fs::exists(Fav("after.url")));
}

TEST_F(FavoritesExport, AnEmptyPathWritesNothingAnywhere) {
  AddBookmark(root, "quillary-stray-shortcut", "x");
  TIEObj ie;
  // A TIEObj without a SourcePath refuses to export a document with content, and nothing is
  // written at the filesystem root. A default-constructed document exports without error.
  EXPECT_THROW(ie.ExportBookmarks(*document), Error);
  EXPECT_FALSE(fs::exists("/quillary-stray-shortcut.url"));
  BookmarkDocument empty;
  EXPECT_NO_THROW(ie.ExportBookmarks(empty));
}

TEST_F(FavoritesExport, ReadsBackWhatItWrote) {
  Node news = AddFolder(root, "Новости");
  AddFolder(AddFolder(news, "Deep"), "Empty");
  AddBookmark(news, "Zebra", "");
  AddBookmark(news, "Ünï & co", "http://example.com/?a=1&b=2#top");
  AddBookmark(root, "日本", "ftp://x/y");
  Export();
  // An empty address, empty nested folders, an ampersand and fragment in an address, and non-ASCII
  // names all survive the round trip. The second export meets its own files and leaves them as
  // they are, so the outline is unchanged.
  EXPECT_EQ(Outline(Root(*Import(Fav("")))), Outline(root));
  Export();
  EXPECT_EQ(Outline(Root(*Import(Fav("")))), Outline(root));
}

} // namespace
