// Browser detection on Windows, against the system's own registry and shell folders: the
// uninstall entries are the test's own, written where installers write them.
#include "ini/IniFile.h"
#include "platform/BrowserProbe.h"
#include "platform/Platform.h"
#include "settings/untSysConfig.h"
#include "support/TestSupport.h"
#include "support/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace quillary;

namespace {

struct Entry {
  std::string displayName;
  std::string version;
  REGSAM view = KEY_WOW64_64KEY;
};

struct DetectionCase {
  const char* name;
  std::vector<Entry> entries;        // listed by the registry in this order
  std::vector<std::string> profiles; // folders below the roaming folder, the file in them too
  std::map<std::string, std::string> stored; // in the settings file before detection
  bool force;
  std::map<std::string, std::string> expected; // "~" stands for the roaming folder
};

const std::string kFirefox = "Mozilla\\Firefox\\Profiles\\abc.default";
const std::string kSeaMonkey = "Mozilla\\Profiles\\default\\xyz.slt\\bookmarks.html";
const std::string kNetscape = "Netscape\\NSB\\Profiles\\nsb.default\\bookmarks.html";

class WindowsDetection : public testing::TestWithParam<DetectionCase> {
protected:
  std::string Roaming() const { return platform::SystemBrowserProbe().RoamingAppDataFolder(); }
  std::string Value(const std::string& key) const {
    return ini::ReadValue(settings, "browser", key);
  }
  test::TempDir dir;
  std::string settings = dir / "sysinit.ini";
};

TEST_P(WindowsDetection, FindsWhatTheRegistryAndTheRoamingFolderHold) {
  const DetectionCase& c = GetParam();
  test::ScopedUninstallEntries entries;
  for (size_t i = 0; i < c.entries.size(); ++i)
    entries.Add("QuillaryTest " + std::to_string(i), c.entries[i].displayName, c.entries[i].version,
                c.entries[i].view);
  std::vector<std::unique_ptr<test::ScopedFolder>> folders;
  for (const std::string& profile : c.profiles) {
    const std::string path = Roaming() + "\\" + profile;
    if (path.ends_with(".html")) {
      folders.push_back(std::make_unique<test::ScopedFolder>(path.substr(0, path.rfind('\\'))));
      test::WriteFile(path, "<!DOCTYPE NETSCAPE-Bookmark-file-1>");
    } else {
      folders.push_back(std::make_unique<test::ScopedFolder>(path));
    }
  }
  for (const auto& [key, value] : c.stored)
    ini::WriteValue(settings, "browser", key, value);

  TSysConfig sys(platform::SystemBrowserProbe(), settings);
  sys.ForceWrite = c.force;
  sys.DetectBrowsers();

  for (const auto& [key, value] : c.expected) {
    std::string expected = value;
    if (expected.starts_with("~"))
      expected = Roaming() + expected.substr(1);
    EXPECT_EQ(Value(key), expected) << key;
  }
}

const std::string kPlaces = "~\\" + kFirefox + "\\places.sqlite";

INSTANTIATE_TEST_SUITE_P(
    RealRegistry, WindowsDetection,
    testing::Values(
        DetectionCase{"TwoFirefoxVersionsFirstRun",
                      {{"Mozilla Firefox (3.0.5)", "3.0.5"}, {"Mozilla Firefox (3.6)", "3.6"}},
                      {kFirefox},
                      {},
                      false,
                      {{"firefox3", kPlaces}, {"firefox3ver", "3.0.5"}}},
        DetectionCase{"TwoFirefoxVersionsForcedTheSecondStays",
                      {{"Mozilla Firefox (3.0.5)", "3.0.5"}, {"Mozilla Firefox (3.6)", "3.6"}},
                      {kFirefox},
                      {{"firefox3", "D:\\mine\\places.sqlite"}, {"firefox3ver", "3.0.5"}},
                      true,
                      {{"firefox3", kPlaces}, {"firefox3ver", "3.6"}}},
        DetectionCase{"CurrentFirefoxOfThe32BitViewCounts",
                      {{"Mozilla Firefox (x86 en-US)", "153.0.1", KEY_WOW64_32KEY}},
                      {kFirefox},
                      {},
                      false,
                      {{"firefox3", kPlaces}, {"firefox3ver", "153.0.1"}}},
        DetectionCase{"Firefox2AloneWritesAndClearsNothing",
                      {{"Mozilla Firefox (2.0.0.20)", "2.0.0.20"}},
                      {kFirefox},
                      {{"firefox3", "D:\\mine\\places.sqlite"}},
                      false,
                      {{"firefox3", "D:\\mine\\places.sqlite"}, {"firefox3ver", ""}}},
        DetectionCase{"NoFirefoxEntryClearsAPathSetByHand",
                      {},
                      {kFirefox},
                      {{"firefox3", "D:\\mine\\places.sqlite"}, {"firefox3ver", "3.6"}},
                      false,
                      {{"firefox3", ""}, {"firefox3ver", ""}}},
        DetectionCase{"FirefoxWithoutAProfileClearsThePath",
                      {{"Mozilla Firefox", "3.6"}},
                      {},
                      {{"firefox3", "D:\\mine\\places.sqlite"}},
                      false,
                      {{"firefox3", ""}, {"firefox3ver", "3.6"}}},
        DetectionCase{"SeaMonkeyVersionsJoinedAndItsFileFound",
                      {{"SeaMonkey (1.1)", "1.1"}, {"SeaMonkey (2.0)", "2.0"}},
                      {kSeaMonkey},
                      {},
                      false,
                      {{"seamonkey", "~\\" + kSeaMonkey}, {"seamonkeyver", "1.1|2.0"}}},
        DetectionCase{"NetscapeBrowserFindsItsFile",
                      {{"Netscape Browser", "8.1.3"}},
                      {kNetscape},
                      {},
                      false,
                      {{"netscape", "~\\" + kNetscape}, {"netscapever", ""}}},
        DetectionCase{"NetscapeOfNeitherKindChangesNothing",
                      {{"Netscape Communicator 4.8", "4.8"}},
                      {kNetscape},
                      {{"netscape", "D:\\mine\\bookmarks.html"}},
                      false,
                      {{"netscape", "D:\\mine\\bookmarks.html"}}}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return info.param.name; });

// The Chromium family keeps its profiles below the local application-data folder.
TEST(WindowsDetectionOnThisSystem, ChromiumBrowsersInTheirUserDataFolders) {
  const std::string local = platform::System().GetFolders().LocalAppDataFolder();
  test::ScopedFolder edge(local + "\\Microsoft\\Edge\\User Data\\Profile 2");
  test::WriteFile(local + "\\Microsoft\\Edge\\User Data\\Local State",
                  R"({"profile": {"last_used": "Profile 2"}})");
  test::ScopedFolder brave(local + "\\BraveSoftware\\Brave-Browser\\User Data\\Default");
  test::TempDir dir;
  const std::string settings = dir / "sysinit.ini";
  TSysConfig(platform::SystemBrowserProbe(), settings).DetectBrowsers();
  EXPECT_EQ(ini::ReadValue(settings, "browser", "edge"),
            local + "\\Microsoft\\Edge\\User Data\\Profile 2\\Bookmarks");
  EXPECT_EQ(ini::ReadValue(settings, "browser", "brave"),
            local + "\\BraveSoftware\\Brave-Browser\\User Data\\Default\\Bookmarks");
  EXPECT_EQ(ini::ReadValue(settings, "browser", "chrome"), "");
}

TEST(WindowsDetectionOnThisSystem, InternetExplorerAndTheBaseFolderComeFromTheSystem) {
  test::TempDir dir;
  const std::string settings = dir / "sysinit.ini";
  platform::BrowserProbe& probe = platform::SystemBrowserProbe();
  TSysConfig sys(probe, settings);
  sys.DetectBrowsers();
  EXPECT_EQ(sys.BaseFolder(), probe.RoamingAppDataFolder() + "\\");
  EXPECT_EQ(ini::ReadValue(settings, "system", "sys"),
            std::to_string(OsCodeOf(platform::System().GetSystemInfo().Version())));
  EXPECT_EQ(ini::ReadValue(settings, "browser", "ie"), probe.FavoritesFolder());
  EXPECT_FALSE(probe.FavoritesFolder().empty());
  EXPECT_EQ(ini::ReadValue(settings, "browser", "iever"), probe.InternetExplorerVersion());
}

} // namespace
