// Names outside the ANSI code page, in the file names and in the bookmarks, through an export and
// an import of every kind of file a run writes on Windows.
#include "coordinator/untEI.h"
#include "exchange/db/PlacesSchemas.h"
#include "exchange/db/sqlite3d.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/WindowsText.h"
#include "support/DocumentBuilder.h"
#include "support/TestSupport.h"
#include "support/WindowsTestSupport.h"

#include <gtest/gtest.h>

using namespace quillary;

namespace {

// The folder name, title and address mix several scripts and a check mark, which no single ANSI
// code page holds. If any step of the round trip converts them through a narrow code page, the
// lookup after the import finds nothing.
const std::string kFolder = "Ωμέγα 書籤";
const std::string kTitle = "Zürich ✓ Ελληνικά";
const std::string kUrl = "https://zürich.example/書籤?q=✓";

// One file kind per instance. The lambda given to INSTANTIATE_TEST_SUITE_P turns `name` into the
// gtest case name, so each name must be a valid, unique identifier.
struct KindCase {
  const char* name;
  SourceKind kind;
  std::string file;   // below the test's own folder, whose name is not ASCII either
  std::string before; // the file's content before the export; empty: no file
};

// Only the SourceKind::Safari case uses non-empty `before` content. It is a property list whose
// Children array is empty, so the export starts from an existing, empty list.
const std::string kSafariList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Children</key>"
    "<array/><key>WebBookmarkGroupVersionString</key><string>1.0</string></dict></plist>\n";

class WindowsNames : public testing::TestWithParam<KindCase> {
protected:
  // Every instance starts from the same collection: a root folder with gid R, holding one folder
  // named kFolder, which holds one bookmark.
  WindowsNames() {
    Parse(collection, "<folder name='bookmarks' gid='R'/>");
    Node folder = test::AddFolder(Root(collection), kFolder.c_str());
    test::AddBookmark(folder, kTitle.c_str(), kUrl.c_str());
  }
  test::TempDir dir;
  // `base` is initialised after `dir` because members are built in declaration order. Its own name
  // is not ASCII, so every path the test builds passes through a non-ASCII folder.
  std::string base = dir / "Профиль ✓";
  BookmarkDocument collection;
};

TEST_P(WindowsNames, ExportThenImportKeepsEveryName) {
  const KindCase& c = GetParam();
  test::MakeDirs(base);
  // The favorites kind is a directory, so it is created up front. The SQLite kind gets an empty
  // database with the current places schema. The other kinds get a file only when `before` is
  // non-empty.
  const std::string path = base + "\\" + c.file;
  if (c.kind == SourceKind::InternetExplorer)
    test::MakeDirs(path);
  else if (c.kind == SourceKind::Firefox3)
    sqlite3d::Connection(path, sqlite3d::OpenMode::ReadWriteCreate)
        .Execute(test::CurrentPlacesSchema);
  else if (!c.before.empty())
    test::WriteFile(path, c.before);

  // The settings and store files both live in the temporary folder, so the run does not touch the
  // user's own files.
  TEI tei(dir / "sysinit.ini", dir / "store.qlf");
  tei.ExportSources({{c.kind, path}}, collection, false);
  ASSERT_TRUE(platform::PathExists(path));
  // The name the file system stored is compared in its wide form, so a character replaced on the
  // way to disk fails the test, even though some file still exists at the path.
  EXPECT_EQ(test::NameOnDisk(path), platform::Widen(c.file));

  BookmarkDocument imported;
  tei.ImportSources({{c.kind, path}}, imported);
  // The XPath is built by concatenation, which works only while neither name contains an
  // apostrophe.
  const pugi::xpath_node bookmark = imported.select_node(
      ("//folder[@name='" + kFolder + "']/url[@name='" + kTitle + "']").c_str());
  // On a miss, the outline of the imported tree is printed, showing what came back instead.
  ASSERT_TRUE(bookmark) << test::Outline(Root(imported));
  EXPECT_EQ(bookmark.node().attribute("url").value(), kUrl);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFileKind, WindowsNames,
    testing::Values(KindCase{"Favorites", SourceKind::InternetExplorer, "Favoriten ✓", ""},
                    KindCase{"Firefox2", SourceKind::Firefox2, "書籤 ✓.html", ""},
                    KindCase{"Firefox3", SourceKind::Firefox3, "places ✓.sqlite", ""},
                    KindCase{"Opera", SourceKind::Opera, "opera ✓.adr", ""},
                    KindCase{"Safari", SourceKind::Safari, "Bookmarks ✓.plist", kSafariList},
                    KindCase{"Backup", SourceKind::BackupFile, "Sicherung ✓.qlf", ""}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// The shortcut files carry the names, so the names are what the file system holds.
TEST(WindowsFavorites, FolderAndShortcutNamesAreTheTitles) {
  // Both checks compare the stored UTF-16 names, so a lossy conversion of either name fails the
  // test. The folder and the `.url` file must appear under exactly the folder name and the
  // bookmark title.
  test::TempDir dir;
  const std::string favorites = dir / "Favorites";
  test::MakeDirs(favorites);
  BookmarkDocument collection;
  Parse(collection, "<folder name='bookmarks' gid='R'/>");
  test::AddBookmark(test::AddFolder(Root(collection), kFolder.c_str()), kTitle.c_str(),
                    kUrl.c_str());
  TEI(dir / "sysinit.ini", dir / "store.qlf")
      .ExportSources({{SourceKind::InternetExplorer, favorites}}, collection, false);
  EXPECT_EQ(test::NameOnDisk(favorites + "\\" + kFolder), platform::Widen(kFolder));
  EXPECT_EQ(test::NameOnDisk(favorites + "\\" + kFolder + "\\" + kTitle + ".url"),
            platform::Widen(kTitle + ".url"));
}

// The store path is the local application data folder plus Quillary\pwbookmarks.qlf. The second
// check shows that the Quillary folder exists once the path has been asked for.
TEST(WindowsStore, TheStoreFileLivesInTheLocalApplicationDataFolder) {
  const std::string local = platform::System().GetFolders().LocalAppDataFolder();
  const std::string expected = local + "\\Quillary\\pwbookmarks.qlf";
  EXPECT_EQ(TEI().GetStorePath(), expected);
  EXPECT_TRUE(platform::DirectoryExists(local + "\\Quillary"));
}

} // namespace
