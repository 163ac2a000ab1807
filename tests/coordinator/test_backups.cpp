// Copies of browser files before an export changes them, with the real exchangers on real files.
#include "base/Error.h"
#include "coordinator/BackupFolder.h"
#include "coordinator/untEI.h"
#include "exchange/db/PlacesSchemas.h"
#include "exchange/db/sqlite3d.h"
#include "exchange/files/ChromiumFile.h"
#include "platform/Files.h"
#include "platform/SimulatedPlatform.h"
#include "settings/untConfig.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillary;
using testing::HasSubstr;

namespace {

// Whether the name is <kind>-<YYYYMMDD-HHMMSS>-<file name>.
bool IsCopyName(const std::string& name, const std::string& kind, const std::string& file) {
  // The 15 characters between prefix and suffix are the stamp: 8 digits, a dash, 6 digits. For
  // kind "netscape" and file "bookmarks.html" the name must be 9 + 15 + 15 = 39 characters long,
  // so a name with a counter such as ".2" after its stamp is rejected by length alone.
  const std::string prefix = kind + "-";
  const std::string suffix = "-" + file;
  if (name.size() != prefix.size() + 15 + suffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(suffix))
    return false;
  for (std::size_t i = 0; i < 15; ++i) {
    const char c = name[prefix.size() + i];
    // Position 8 of the stamp must be the dash; every other position must be a digit.
    if (i == 8 ? c != '-' : c < '0' || c > '9')
      return false;
  }
  return true;
}

TEST(BackupFolderNames, DatedNamesNeverReplaceOneAnotherAndOnlyTheNewestStay) {
  test::TempDir dir;
  std::time_t now = 1'800'000'000;
  // The clock is a lambda reading now by reference, so the test moves time by changing now.
  const BackupFolder folder(dir / "backups", [&] { return now; });
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) {
    const BackupFolder::Copy copy = folder.NewCopy("netscape", "bookmarks.html");
    test::WriteFile(copy.path, std::to_string(i));
    made.push_back(FileNameOf(copy.path));
  }
  const std::string stamp = TimeStamp(now);
  // Three copies within one second share a stamp and are told apart by a counter after it,
  // starting at .2, instead of replacing the first.
  EXPECT_EQ(made, (std::vector<std::string>{"netscape-" + stamp + "-bookmarks.html",
                                            "netscape-" + stamp + ".2-bookmarks.html",
                                            "netscape-" + stamp + ".3-bookmarks.html"}));
  // One second later the fourth copy gets a new stamp and no counter; it holds "3".
  now += 1;
  test::WriteFile(folder.NewCopy("netscape", "bookmarks.html").path, "3");
  // Neighbours that only look alike are someone else's.
  for (const char* other :
       {"opera-20990101-000000-bookmarks.html", "netscape-20990101-000000-bookmarks.html.bak",
        "netscape-x-bookmarks.html"})
    test::WriteFile(dir / ("backups/" + std::string(other)), "other");

  // Of the four copies, holding "0" to "3", the two newest stay: the .3 copy and the one from the
  // later second. The lookalikes do not match kind and file name, so they are neither counted nor
  // removed.
  folder.KeepNewest("netscape", "bookmarks.html", 2);
  std::vector<std::string> left;
  // Copies lists oldest first, so the contents come out as "2" then "3".
  for (const BackupFolder::Copy& copy : folder.Copies("netscape", "bookmarks.html"))
    left.push_back(test::ReadFile(copy.path));
  EXPECT_EQ(left, (std::vector<std::string>{"2", "3"}));
  // Five entries: the two copies kept and the three lookalikes.
  EXPECT_EQ(platform::FolderEntryNames(dir / "backups").size(), 5u);
}

// Each test exports one collection, a root folder holding folder Work with one bookmark. The
// simulated platform points local application data into the temp folder, so copies land under
// data/Quillary/backups there; scoped is declared after simulated, so it is built after it and
// destroyed before it.
class ExportBackup : public testing::Test {
protected:
  void SetUp() override {
    simulated.localAppData = dir / "data";
    Parse(collection, "<folder name='bookmarks' gid='R'><folder name='Work' gid='W'>"
                      "<url name='Wiki' url='http://wiki.example/' gid='U'/></folder></folder>");
  }

  TEI MakeTei() const { return TEI(dir / "sysinit.ini"); }
  std::string Backups() const { return dir / "data/Quillary/backups"; }
  // An absent backups folder gives no names, so a test can tell that neither copy nor folder was
  // made; names are sorted so the first is fixed.
  std::vector<std::string> Copies() const {
    if (!platform::DirectoryExists(Backups()))
      return {};
    std::vector<std::string> names = platform::FolderEntryNames(Backups());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Adds to folder Work, the root's first child, with a fresh gid, so the next export changes the
  // file.
  void AddBookmark(const std::string& url) {
    Node bookmark = AppendElement(Root(collection).first_child(), "url");
    SetAttribute(bookmark, "url", url);
    SetAttribute(bookmark, "gid", NewGid());
  }

  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
  BookmarkDocument collection;
};

TEST_F(ExportBackup, AFileIsCopiedBeforeItChangesAndOnlyWhenItChanges) {
  const std::string target = dir / "bookmarks.html";
  const std::string before = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                             "<DT><A HREF=\"http://old.example/\">Old</A>\n</DL><p>\n";
  test::WriteFile(target, before);
  // ExportSources returns the paths of the copies it made, one here.
  const std::vector<std::string> said =
      MakeTei().ExportSources({{SourceKind::Netscape, target}}, collection, true);
  ASSERT_EQ(Copies().size(), 1u);
  EXPECT_TRUE(IsCopyName(Copies()[0], "netscape", "bookmarks.html")) << Copies()[0];
  EXPECT_EQ(test::ReadFile(Backups() + "/" + Copies()[0]), before);
  EXPECT_NE(test::ReadFile(target), before);
  // The returned path ends with the copy's name and still reads as the file did before the export.
  ASSERT_THAT(said, testing::ElementsAre(testing::EndsWith(Copies()[0])));
  EXPECT_EQ(test::ReadFile(said[0]), before);

  // The same export again changes nothing, and leaves no copy of its own.
  EXPECT_THAT(MakeTei().ExportSources({{SourceKind::Netscape, target}}, collection, true),
              testing::IsEmpty());
  EXPECT_EQ(Copies().size(), 1u);

  // Every change keeps a copy, the newest ten.
  for (int i = 0; i < 12; ++i) {
    AddBookmark("http://new" + std::to_string(i) + ".example/");
    MakeTei().ExportSources({{SourceKind::Netscape, target}}, collection, false);
  }
  // Thirteen copies exist in all: the first above and one per round, since the repeated export
  // made none. The copy in round i holds the file as the round before wrote it, new0 up to
  // new(i-1); keeping ten drops the first copy and those of rounds 0 and 1, so the oldest left
  // holds new0 and new1 but not new2, and the newest holds new10 but not new11.
  const std::vector<BackupFolder::Copy> kept =
      BackupFolder(Backups()).Copies("netscape", "bookmarks.html");
  ASSERT_EQ(kept.size(), 10u);
  EXPECT_EQ(Copies().size(), 10u);
  EXPECT_THAT(test::ReadFile(kept.back().path), HasSubstr("new10.example"));
  EXPECT_THAT(test::ReadFile(kept.back().path), testing::Not(HasSubstr("new11.example")));
  EXPECT_THAT(test::ReadFile(kept.front().path), HasSubstr("new1.example"));
  EXPECT_THAT(test::ReadFile(kept.front().path), testing::Not(HasSubstr("new2.example")));
}

TEST_F(ExportBackup, AChromiumBookmarksFileIsCopiedToo) {
  platform::CreateFolders(dir / "vivaldi/Default");
  const std::string target = dir / "vivaldi/Default/Bookmarks";
  const std::string before = chromium::NewBookmarksFile(chromium::BrowserTimeNow());
  test::WriteFile(target, before);
  MakeTei().ExportSources({{SourceKind::Vivaldi, target}}, collection, false);
  ASSERT_EQ(Copies().size(), 1u);
  // The copy's name joins the kind's name and the browser file's own name, Bookmarks.
  EXPECT_TRUE(IsCopyName(Copies()[0], "vivaldi", "Bookmarks")) << Copies()[0];
  EXPECT_EQ(test::ReadFile(Backups() + "/" + Copies()[0]), before);
}

// The favorites folder only gains files, and new.adr and out.qlf did not exist, so none of them
// needs a copy and the backups folder is not even made.
TEST_F(ExportBackup, TargetsThatOnlyGainFilesOrAreNewNeedNoCopy) {
  platform::CreateFolder(dir / "Favorites");
  MakeTei().ExportSources({{SourceKind::InternetExplorer, dir / "Favorites"},
                           {SourceKind::Opera, dir / "new.adr"},
                           {SourceKind::BackupFile, dir / "out.qlf"}},
                          collection, false);
  EXPECT_TRUE(platform::FileExists(dir / "Favorites/Work/Wiki.url"));
  EXPECT_TRUE(platform::FileExists(dir / "new.adr"));
  EXPECT_TRUE(Copies().empty());
}

TEST_F(ExportBackup, APlacesDatabaseIsCopiedWholeWithItsLog) {
  const std::string places = dir / "places.sqlite";
  {
    sqlite3d::Connection db(places, sqlite3d::OpenMode::ReadWriteCreate);
    // WAL mode is stored in the database file, so the connection opened below also writes to the
    // log.
    db.Execute("PRAGMA journal_mode = WAL");
    db.Execute(test::CurrentPlacesSchema);
  }
  // The browser's last commits still wait in the log while it runs.
  sqlite3d::Connection browser(places);
  // With automatic checkpoints off, the inserted row stays only in the log while this connection
  // is open.
  browser.Execute("PRAGMA wal_autocheckpoint = 0; INSERT INTO moz_places(url, title, guid, "
                  "url_hash) VALUES ('http://kept.example/', 'kept', 'aaaaaaaaaaaa', 1)");
  MakeTei().ExportSources({{SourceKind::Firefox3, places}}, collection, false);
  // The browser connection closes only after the export, so the copy had to be made while the row
  // was still in the log.
  browser.Close();
  ASSERT_EQ(Copies().size(), 1u);
  // Looked at in a copy of its own: opening it would put a log beside it.
  test::WriteFile(dir / "check.sqlite", test::ReadFile(Backups() + "/" + Copies()[0]));
  {
    sqlite3d::Connection copy(dir / "check.sqlite", sqlite3d::OpenMode::ReadOnly);
    sqlite3d::Statement count(copy, "SELECT count(*) FROM moz_places WHERE url = :url");
    // kept is in the copy, so the log was copied along; wiki is not, so the copy was taken before
    // the export wrote.
    const std::pair<const char*, int> expected[] = {{"http://kept.example/", 1},
                                                    {"http://wiki.example/", 0}};
    for (const auto& [url, rows] : expected) {
      // The statement is reset before each new binding so it can be stepped again.
      count.Reset();
      count.Bind(":url", std::string_view(url));
      ASSERT_TRUE(count.Step());
      EXPECT_EQ(count.ColumnInt64(0), rows) << url;
    }
  }

  // Everything is there already: no copy.
  MakeTei().ExportSources({{SourceKind::Firefox3, places}}, collection, false);
  EXPECT_EQ(Copies().size(), 1u) << testing::PrintToString(Copies());
}

TEST_F(ExportBackup, WithoutACopyNothingIsExported) {
  const std::string netscape = dir / "bookmarks.html";
  const std::string opera = dir / "bookmarks.adr";
  test::WriteFile(netscape, "<DL><p>\n</DL><p>\n");
  test::WriteFile(opera, "Opera Hotlist version 2.0\n");
  // The backups folder cannot be made: a file stands where it belongs.
  platform::CreateFolders(dir / "data/Quillary");
  test::WriteFile(Backups(), "in the way");
  // The error names the opera file, the first target, and both files stay as they were, the
  // netscape one too, though it came later in the list.
  EXPECT_THAT(
      [&] {
        MakeTei().ExportSources({{SourceKind::Opera, opera}, {SourceKind::Netscape, netscape}},
                                collection, false);
      },
      testing::ThrowsMessage<Error>(AllOf(HasSubstr(opera), HasSubstr("so nothing was exported"))));
  EXPECT_EQ(test::ReadFile(netscape), "<DL><p>\n</DL><p>\n");
  EXPECT_EQ(test::ReadFile(opera), "Opera Hotlist version 2.0\n");
}

} // namespace
