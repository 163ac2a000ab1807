// quillary-cli on Windows as a user meets it: Firefox installed (its uninstall entry in the
// registry, its profile in the roaming application-data folder), detection names the places
// database, and an import reads every bookmark in it.
#include "exchange/db/PlacesSchemas.h"
#include "exchange/db/sqlite3d.h"
#include "platform/BrowserProbe.h"
#include "platform/WindowsText.h"
#include "support/TestSupport.h"
#include "support/WindowsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace quillary;

namespace {

// Splits on newlines and drops one trailing carriage return from each line, so CRLF output from
// the program compares equal to plain strings; a last line without a newline is still kept, and
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A places database as the browser leaves it: bookmarks in the menu, in a folder of it and on
// the toolbar.
constexpr const char* kBookmarks = R"sql(
INSERT INTO moz_places(id, url, title, guid) VALUES
  (1, 'https://one.example/', 'One', 'place0000001'),
  (2, 'https://zürich.example/書籤', 'Zürich', 'place0000002'),
  (3, 'https://three.example/?a=1&b=2', 'Three', 'place0000003'),
  (4, 'https://four.example/', 'Four', 'place0000004');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (10, 1, 1, 2, 0, 'One', 'bookmark0001'),
  (11, 2, NULL, 2, 1, 'Reisen ✓', 'folder000001'),
  (12, 1, 2, 11, 0, 'Zürich 書籤', 'bookmark0002'),
  (13, 1, 3, 11, 1, 'Three', 'bookmark0003'),
  (14, 1, 4, 3, 0, 'Four on the toolbar', 'bookmark0004');
)sql";

TEST(WindowsCli, DetectNamesThePlacesDatabaseAndImportReadsEveryBookmark) {
  // Its third argument, 153.0.1, is the version expected as the last field of the detect line
  // below.
  test::ScopedUninstallEntries entries;
  entries.Add("Mozilla Firefox 153.0.1 (x64 en-US)", "Mozilla Firefox (x64 en-US)", "153.0.1");
  const std::string roaming = platform::SystemBrowserProbe().RoamingAppDataFolder();
  test::ScopedFolder profile(roaming + "\\Mozilla\\Firefox\\Profiles\\q1w2e3r4.default-release");
  const std::string places = profile.Path() + "\\places.sqlite";
  {
    sqlite3d::Connection db(places, sqlite3d::OpenMode::ReadWriteCreate);
    db.Execute(test::CurrentPlacesSchema);
    db.Execute(kBookmarks);
  }
  test::TempDir dir;
  // Arguments outside the ANSI code page arrive whole.
  const std::string store = dir / "Sammlung ✓ 書籤.qlf";
  const std::vector<std::string> files = {"--settings", dir / "sysinit.ini", "--store", store};
  // Arguments are taken by value, so prepending the settings and store options changes only this
  // copy; every run then shares one settings file and one store.
  auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), files.begin(), files.end());
    return test::RunProgram(QUILLARY_CLI, arguments);
  };

  test::ProgramResult detected = run({"detect"});
  ASSERT_EQ(detected.status, 0) << detected.err;
  // Each detected source is one line: kind, database path and version, separated by tabs.
  EXPECT_THAT(Lines(detected.out), testing::Contains("firefox3\t" + places + "\t153.0.1"));

  test::ProgramResult imported = run({"import", "firefox3"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The store's name as found on disk must equal the widened UTF-8 name, so no character was
  // replaced on the way through the command line.
  EXPECT_EQ(test::NameOnDisk(store), platform::Widen("Sammlung ✓ 書籤.qlf"));
  test::ProgramResult listed = run({"list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> bookmarks;
  // Lines holding a tab are taken as bookmarks, title then URL; leading spaces are cut so the
  // depth a bookmark is indented to does not matter.
  for (const std::string& line : Lines(listed.out))
    if (line.find('\t') != std::string::npos)
      bookmarks.push_back(line.substr(line.find_first_not_of(' ')));
  EXPECT_THAT(bookmarks,
              testing::UnorderedElementsAre("One\thttps://one.example/",
                                            "Zürich 書籤\thttps://zürich.example/書籤",
                                            "Three\thttps://three.example/?a=1&b=2",
                                            "Four on the toolbar\thttps://four.example/"));
  // The folder is checked apart, by its name followed by a slash.
  EXPECT_THAT(Lines(listed.out), testing::Contains(testing::HasSubstr("Reisen ✓/")));
}

} // namespace
