/*
 * Tests TSysConfig, which detects installed browsers through a probe and writes their bookmark
 * paths and versions to the browser section, plus an OS code to the system section. The Windows
 * tests drive a SimulatedWindowsProbe whose uninstall entries, folder listings, file set and shell
 * folders each test sets up. In non-Windows builds, the Linux tests build real Mozilla and
 * Chromium profile trees under a temporary home and point HOME, XDG_CONFIG_HOME or
 * CHROME_CONFIG_HOME at it. Each run constructs a TSysConfig, sets ForceWrite and calls
 * DetectBrowsers, and the outcome is read back from the INI file. On Windows a missing browser
 * clears its keys, while Linux detection only fills in.
 */
#include "ini/IniFile.h"
#include "platform/ChromiumProfiles.h"
#ifndef _WIN32
#include "platform/LinuxBrowserProbe.h"
#endif
#include "platform/SimulatedPlatform.h"
#include "platform/SimulatedWindowsProbe.h"
#include "settings/untSysConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <utility>

using namespace quillary;
using platform::FolderEntry;
using platform::UninstallEntry;

namespace {

// Roaming folder for the logon name "me" under the default version {2, 6, 1}; the profile
// constants below are built on it.
const std::string kBase = "C:\\Users\\me\\AppData\\Roaming\\";
const std::string kFirefoxProfiles = kBase + "Mozilla\\Firefox\\Profiles\\";
const std::string kMozillaDefault = kBase + "Mozilla\\Profiles\\default\\";
const std::string kNetscapeProfiles = kBase + "Netscape\\NSB\\Profiles\\";

// A visible folder entry; the flags are hidden, system and directory in that order, as the
// profile-folder test rows show.
FolderEntry Dir(const char* name) {
  return {name, false, false, true};
}

// A simulated Windows system of the NT 6 family for the logon name "me".
class WindowsDetection : public testing::Test {
protected:
  // Version {2, 6, 1} means platform 2, major 6, minor 1, which gives OS code 8 and the
  // Users\...\Roaming base folder.
  WindowsDetection() {
    simulated.logonName = "me";
    simulated.version = {2, 6, 1};
  }

  // One detection as both callers run it: construct, DetectBrowsers, destroy.
  void Detect(bool force = false) {
    // Construction reads the simulated version and writes the system code, so simulated must be
    // set before Detect.
    TSysConfig sys(probe, path);
    sys.ForceWrite = force;
    sys.DetectBrowsers();
  }

  // Reads the file directly, so tests see exactly what detection stored.
  std::string Value(const char* key) const { return ini::ReadValue(path, "browser", key); }
  void Store(const char* key, const std::string& value) {
    ini::WriteValue(path, "browser", key, value);
  }

  // Member order matters: scoped refers to simulated and path needs dir, so both must be built
  // first.
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
  platform::SimulatedWindowsProbe probe;
  test::TempDir dir;
  std::string path = dir / "sysinit.ini";
};

// Expected result for one reported version: the OS code written to the system section, and whether
// BaseFolder is the Users\...\Roaming candidate rather than the Documents and Settings one.
struct OsCase {
  int platformId, major, minor;
  int code;
  bool secondCandidate;
};

TEST_F(WindowsDetection, OsCodeAndBaseFolderFollowTheReportedVersion) {
  // Rows as read: platform 2 at 5.1 gives 6 and the older folder, and 6.0 to 6.3 give 8 and the
  // newer one; 2 5.3, 2 10.0 and platform 3 give 0, yet 10.0 still takes the newer folder.
  const OsCase cases[] = {
      {0, 3, 1, 0, false}, {1, 4, 0, 1, false},  {1, 4, 10, 2, false}, {1, 4, 90, 3, false},
      {1, 4, 5, 0, false}, {2, 3, 51, 4, false}, {2, 4, 0, 4, false},  {2, 5, 0, 5, false},
      {2, 5, 1, 6, false}, {2, 5, 2, 7, false},  {2, 5, 3, 0, false},  {2, 6, 0, 8, true},
      {2, 6, 1, 8, true},  {2, 6, 3, 8, true},   {2, 10, 0, 0, true},  {3, 6, 1, 0, false},
  };
  for (const OsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.platformId << " " << c.major << "." << c.minor);
    // A fresh folder per row, since the first code written stays and would hide the next row's
    // value.
    test::TempDir fresh;
    simulated.version = {c.platformId, c.major, c.minor};
    TSysConfig sys(probe, fresh / "sysinit.ini");
    EXPECT_EQ(sys.OsCode(), c.code);
    EXPECT_EQ(sys.BaseFolder(), c.secondCandidate
                                    ? "C:\\Users\\me\\AppData\\Roaming\\"
                                    : "C:\\Documents and Settings\\me\\Application Data\\");
    EXPECT_EQ(ini::ReadValue(fresh / "sysinit.ini", "system", "sys"), std::to_string(c.code));
    // Construction writes the code but leaves ForceWrite off.
    EXPECT_FALSE(sys.ForceWrite);
  }
}

// The stored "5" survives even a forced run, although {2, 6, 1} would give 8.
TEST_F(WindowsDetection, TheFirstSystemCodeStays) {
  ini::WriteValue(path, "system", "sys", "5");
  Detect(true);
  EXPECT_EQ(ini::ReadValue(path, "system", "sys"), "5");
}

TEST_F(WindowsDetection, LogonNameThatCannotBeReadLeavesNoUserPart) {
  simulated.logonName = "";
  EXPECT_EQ(TSysConfig(probe, path).BaseFolder(), "C:\\Users\\\\AppData\\Roaming\\");
  // 49 characters is the longest name that is returned; one more and the name is dropped, not cut.
  simulated.logonName = std::string(49, 'n');
  EXPECT_EQ(TSysConfig(probe, path).LogonName(), std::string(49, 'n'));
  simulated.logonName = std::string(50, 'n'); // no room for the terminating zero
  EXPECT_EQ(TSysConfig(probe, path).LogonName(), "");
}

// Matching is a case-insensitive substring search of display names in registry order; true returns
// versions and false returns names. "firefox helper" still adds its empty version, and the
// nameless entry never matches.
TEST_F(WindowsDetection, UninstallEntriesMatchWithoutRegardToCaseInRegistryOrder) {
  probe.uninstall = {
      {"Mozilla FIREFOX (3.6)", "3.6"}, {"Thunderbird", "2.0"}, {"", "9"}, {"firefox helper", ""}};
  TSysConfig sys(probe, path);
  EXPECT_EQ(sys.FindUninstallEntries("Firefox", true), (std::vector<std::string>{"3.6", ""}));
  EXPECT_EQ(sys.FindUninstallEntries("firefox", false),
            (std::vector<std::string>{"Mozilla FIREFOX (3.6)", "firefox helper"}));
  EXPECT_TRUE(sys.FindUninstallEntries("seamonkey", true).empty());
}

// Dot, hidden and system entries are skipped; the first remaining entry in listing order wins, and
// a backslash is appended.
TEST_F(WindowsDetection, ProfileFolderIsTheFirstListedEntryThatIsNotHiddenOrSystem) {
  probe.folders[kFirefoxProfiles] = {Dir("."),
                                     Dir(".."),
                                     {"hidden.default", true, false, true},
                                     {"system.default", false, true, true},
                                     {"notes.txt", false, false, false},
                                     Dir("abc.default")};
  TSysConfig sys(probe, path);
  // A plain file counts: the path then points inside it.
  EXPECT_EQ(sys.FindProfileFolder("Mozilla\\Firefox\\Profiles\\"),
            kFirefoxProfiles + "notes.txt\\");
  // Only dot entries, or a folder the probe does not list, both give "".
  probe.folders[kFirefoxProfiles] = {Dir("."), Dir("..")};
  EXPECT_EQ(sys.FindProfileFolder("Mozilla\\Firefox\\Profiles\\"), "");
  EXPECT_EQ(sys.FindProfileFolder("Not\\There\\"), "");
}

// Each Firefox entry goes through the write rule in list order: an unforced run fills empty keys
// from the first, and a forced run writes each in turn, so the last one stays.
TEST_F(WindowsDetection, FirefoxVersionsAreHandedOverInListOrder) {
  probe.uninstall = {{"Mozilla Firefox (3.0.5)", "3.0.5"}, {"Mozilla Firefox (3.6)", "3.6"}};
  probe.folders[kFirefoxProfiles] = {Dir("abc.default")};
  const std::string places = kFirefoxProfiles + "abc.default\\places.sqlite";

  Detect(); // a first run stores the first one
  EXPECT_EQ(Value("firefox3"), places);
  EXPECT_EQ(Value("firefox3ver"), "3.0.5");

  Store("firefox3", "D:\\mine\\places.sqlite");
  // Unforced, the hand-set path stays and so does the version from the first run.
  Detect(); // an existing value stays
  EXPECT_EQ(Value("firefox3"), "D:\\mine\\places.sqlite");
  EXPECT_EQ(Value("firefox3ver"), "3.0.5");

  Detect(true); // forced, the second one ends up stored
  EXPECT_EQ(Value("firefox3"), places);
  EXPECT_EQ(Value("firefox3ver"), "3.6");
}

TEST_F(WindowsDetection, FirefoxVersionsCountFromThreeOnByTheirLeadingNumber) {
  probe.folders[kFirefoxProfiles] = {Dir("abc.default")};
  const std::pair<const char*, bool> versions[] = {
      {"3.0.5", true},   {"4.0", true},       {"10.0.2", true}, {"115.3.1esr", true},
      {"153.8.0", true}, {"2.0.0.20", false}, {"1.5", false},   {"0.9", false},
      {"", false},       {"beta", false}};
  for (const auto& [version, counts] : versions) {
    SCOPED_TRACE(version);
    test::TempDir fresh;
    // A new file per row, so a previous row's values cannot satisfy the checks.
    path = fresh / "sysinit.ini";
    Store("firefox3", "/by/hand");
    probe.uninstall = {{"Mozilla Firefox", version}};
    Detect(true);
    EXPECT_EQ(Value("firefox3"),
              counts ? kFirefoxProfiles + "abc.default\\places.sqlite" : "/by/hand");
    // A version that does not count leaves the hand-set path, and writes no version even under
    // force.
    EXPECT_EQ(Value("firefox3ver"), counts ? version : "");
  }
}

// A Firefox 2 entry prevents the clearing done when Firefox is absent, yet writes nothing:
// firefox3ver never appears.
TEST_F(WindowsDetection, Firefox2AloneWritesAndClearsNothing) {
  probe.uninstall = {{"Mozilla Firefox (2.0.0.20)", "2.0.0.20"}};
  probe.folders[kFirefoxProfiles] = {Dir("abc.default")};
  Store("firefox3", "D:\\mine\\places.sqlite");
  Detect();
  EXPECT_EQ(Value("firefox3"), "D:\\mine\\places.sqlite");
  EXPECT_EQ(test::ReadFile(path).find("firefox3ver"), std::string::npos);
}

// With no Firefox entry, detection writes empty values, and an empty write clears even unforced.
TEST_F(WindowsDetection, NoFirefoxEntryClearsAPathSetByHand) {
  Store("firefox3", "D:\\mine\\places.sqlite");
  Store("firefox3ver", "3.6");
  Detect();
  EXPECT_EQ(Value("firefox3"), "");
  EXPECT_EQ(Value("firefox3ver"), "");
}

// Without a usable profile the version is still written but the path is cleared, both for a folder
// holding only dot entries and for one the probe does not know.
TEST_F(WindowsDetection, FirefoxWithoutAProfileClearsThePath) {
  probe.uninstall = {{"Mozilla Firefox (3.6)", "3.6"}};
  for (bool folderExists : {true, false}) {
    SCOPED_TRACE(folderExists ? "empty profiles folder" : "no profiles folder");
    probe.folders.clear();
    if (folderExists)
      probe.folders[kFirefoxProfiles] = {Dir("."), Dir("..")};
    Store("firefox3", "D:\\mine\\places.sqlite");
    Detect();
    EXPECT_EQ(Value("firefox3"), "");
    EXPECT_EQ(Value("firefox3ver"), "3.6");
  }
}

// On 5.1 the Documents and Settings candidate is searched, so the profile under Users is ignored.
TEST_F(WindowsDetection, OnVersion51TheFirstCandidateIsSearched) {
  simulated.version = {2, 5, 1};
  const std::string xpProfiles =
      "C:\\Documents and Settings\\me\\Application Data\\Mozilla\\Firefox\\Profiles\\";
  probe.uninstall = {{"Mozilla Firefox (3.6)", "3.6"}};
  probe.folders[kFirefoxProfiles] = {Dir("vista.default")};
  probe.folders[xpProfiles] = {Dir("xp.default")};
  Detect();
  EXPECT_EQ(Value("firefox3"), xpProfiles + "xp.default\\places.sqlite");
}

// The path comes from the probe's favorites folder; an empty version clears iever unforced while
// the path stays.
TEST_F(WindowsDetection, InternetExplorerTakesFavoritesAndVersion) {
  probe.favorites = "C:\\Users\\me\\Favorites";
  probe.internetExplorerVersion = "9.0.8112.16421";
  Detect();
  EXPECT_EQ(Value("ie"), "C:\\Users\\me\\Favorites");
  EXPECT_EQ(Value("iever"), "9.0.8112.16421");
  probe.internetExplorerVersion.clear();
  Detect();
  EXPECT_EQ(Value("ie"), "C:\\Users\\me\\Favorites");
  EXPECT_EQ(Value("iever"), "");
}

// SeaMonkey versions from all matching entries are joined with '|' in list order; the path is
// written only if bookmarks.html exists in the profile, otherwise it is cleared.
TEST_F(WindowsDetection, SeaMonkeyVersionsAreJoinedAndThePathNeedsTheFile) {
  probe.uninstall = {
      {"SeaMonkey (1.1)", "1.1"}, {"Mozilla Firefox", "2.0"}, {"seamonkey 2", "2.0"}};
  probe.folders[kMozillaDefault] = {Dir("x1y2.slt")};
  const std::string bookmarks = kMozillaDefault + "x1y2.slt\\bookmarks.html";
  Store("seamonkey", "D:\\mine.html");
  Detect();
  EXPECT_EQ(Value("seamonkey"), ""); // the file is not there
  EXPECT_EQ(Value("seamonkeyver"), "1.1|2.0");

  probe.files.insert(bookmarks);
  Detect();
  EXPECT_EQ(Value("seamonkey"), bookmarks);

  // With no SeaMonkey entry both keys are cleared.
  probe.uninstall.clear();
  Detect();
  EXPECT_EQ(Value("seamonkey"), "");
  EXPECT_EQ(Value("seamonkeyver"), "");
}

// The display name picks the root: "Netscape Browser" in any case uses the NSB profiles, "Netscape
// (" the Mozilla default profiles, and other names match neither, so the forced run keeps the
// hand-set path.
TEST_F(WindowsDetection, NetscapeProfileFollowsTheDisplayName) {
  probe.folders[kNetscapeProfiles] = {Dir("nsb.default")};
  probe.folders[kMozillaDefault] = {Dir("n7.slt")};
  const std::string nsb = kNetscapeProfiles + "nsb.default\\bookmarks.html";
  const std::string n7 = kMozillaDefault + "n7.slt\\bookmarks.html";
  probe.files = {nsb, n7};
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {{"Netscape Browser 8.1", nsb},
               {"NETSCAPE browser", nsb},
               {"Netscape (7.2)", n7},
               {"Netscape Navigator 9", "/by/hand"},
               {"Netscape Communicator 4.8", "/by/hand"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store("netscape", "/by/hand");
    Store("netscapever", "8");
    probe.uninstall = {{c.name, "8.1"}};
    Detect(true);
    EXPECT_EQ(Value("netscape"), c.expected);
    EXPECT_EQ(Value("netscapever"), "8"); // never written with a value
  }
}

// A profile without bookmarks.html clears the path; no entry clears path and version.
TEST_F(WindowsDetection, NetscapeWithoutItsFileOrEntryIsCleared) {
  probe.folders[kNetscapeProfiles] = {Dir("nsb.default")};
  probe.uninstall = {{"Netscape Browser", "8.1"}};
  Store("netscape", "/by/hand");
  Detect();
  EXPECT_EQ(Value("netscape"), "");
  Store("netscape", "/by/hand");
  Store("netscapever", "8");
  probe.uninstall.clear();
  Detect();
  EXPECT_EQ(Value("netscape"), "");
  EXPECT_EQ(Value("netscapever"), "");
}

// Only the C: base folder is searched, so profiles on D: are not found and each detected browser's
// path is cleared.
TEST_F(WindowsDetection, ProfilesOnAnotherDriveAreNotFound) {
  probe.uninstall = {{"Mozilla Firefox", "3.6"}, {"Netscape Browser", ""}, {"SeaMonkey", "2.0"}};
  probe.folders["D:\\Users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\"] = {Dir("a")};
  for (const char* key : {"firefox3", "netscape", "seamonkey"})
    Store(key, "D:\\by\\hand");
  Detect();
  for (const char* key : {"firefox3", "netscape", "seamonkey"})
    EXPECT_EQ(Value(key), "") << key;
}

TEST_F(WindowsDetection, FromNt6OnTheRoamingFolderTheShellReportsIsSearched) {
  const std::string roaming = "D:\\Profiles\\me\\AppData\\Roaming";
  const std::string shellProfiles = roaming + "\\Mozilla\\Firefox\\Profiles\\";
  probe.roamingAppData = roaming;
  probe.uninstall = {{"Mozilla Firefox", "153.0"}};
  probe.folders[shellProfiles] = {Dir("d.default")};
  probe.folders[kFirefoxProfiles] = {Dir("c.default")};
  struct Case {
    platform::OsVersion version;
    std::string code;
    std::string places;
  };
  const Case cases[] = {
      {{2, 6, 1}, "8", shellProfiles + "d.default\\places.sqlite"},
      {{2, 10, 0}, "0", shellProfiles + "d.default\\places.sqlite"}, // Windows 10 and 11
      {{2, 5, 1}, "6", ""}, // XP: the first candidate, where nothing is
  };
  // A new file per row, so each version writes its own system code.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    test::TempDir fresh;
    path = fresh / "sysinit.ini";
    simulated.version = c.version;
    Detect();
    EXPECT_EQ(Value("firefox3"), c.places);
    EXPECT_EQ(ini::ReadValue(path, "system", "sys"), c.code);
  }
}

// Opera and Safari entries are ignored and Firefox2 gets no keys, even forced.
TEST_F(WindowsDetection, KindsItDoesNotDetectAreNeverWritten) {
  probe.uninstall = {{"Mozilla Firefox", "3.6"}, {"Opera", "9"}, {"Safari", "5"}};
  Store("opera", "/o");
  Detect(true);
  const std::string text = test::ReadFile(path);
  EXPECT_EQ(Value("opera"), "/o");
  // Searching for "key=" in the raw text tells an absent key from an empty one, which ReadValue
  // cannot.
  for (const char* key : {"firefox2", "operaver", "safari", "firefox2ver", "safariver"})
    EXPECT_EQ(text.find(std::string(key) + "="), std::string::npos) << key;
}

#ifndef _WIN32
// Homes shaped like the ones the current and the older Firefox leave, for the Linux probe.
class LinuxDetection : public testing::Test {
protected:
  // Writes a file under dir, creating its parent folders first; relative paths use '/'.
  void Write(const std::string& relative, std::string_view text) {
    const std::string full = dir / relative;
    test::MakeDirs(full.substr(0, full.find_last_of('/')));
    test::WriteFile(full, text);
  }
  // With a version, writes compatibility.ini whose LastVersion holds version and build; detection
  // keeps only the part before '_'.
  void Profile(const std::string& relativeFolder, const char* lastVersion = nullptr) {
    test::MakeDirs(dir / relativeFolder);
    if (lastVersion)
      Write(relativeFolder + "/compatibility.ini", std::string("[Compatibility]\nLastVersion=") +
                                                       lastVersion +
                                                       "\nLastOSABI=Linux_x86_64-gcc3\n");
  }
  // What a fresh home of the current ESR holds: two profiles, the one in use not marked Default=1.
  void CurrentEsrTree(const std::string& root) {
    // q4.default carries Default=1, but the install section names pi7.default-esr, the profile
    // expected to be found.
    Write(root + "/profiles.ini", "[Profile1]\nName=default\nIsRelative=1\nPath=q4.default\n"
                                  "Default=1\n\n[Profile0]\nName=default-esr\nIsRelative=1\n"
                                  "Path=pi7.default-esr\n\n[General]\nStartWithLastProfile=1\n"
                                  "Version=2\n\n[Install3B6073811A6ABF12]\n"
                                  "Default=pi7.default-esr\nLocked=1\n");
    Write(root + "/installs.ini", "[3B6073811A6ABF12]\nDefault=pi7.default-esr\nLocked=1\n");
    Profile(root + "/q4.default");
    // Only the profile in use has a compatibility.ini.
    Profile(root + "/pi7.default-esr", "153.8.0_20261117185949/20261117185949");
  }

  // A new probe per call, so it reads the environment as set at that moment.
  std::optional<platform::MozillaProfile> Find(platform::MozillaBrowser browser) {
    return platform::LinuxBrowserProbe().FindMozillaProfile(browser);
  }

  test::TempDir dir;
  // Both variables point into dir while the fixture lives.
  test::ScopedEnv home{"HOME", dir / "home"};
  test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "xdg"};
};

TEST_F(LinuxDetection, CurrentTreeGivesTheProfileTheInstallUses) {
  CurrentEsrTree("xdg/mozilla/firefox");
  auto found = Find(platform::MozillaBrowser::Firefox);
  ASSERT_TRUE(found);
  // Folders end in '/', and the version drops what follows '_'.
  EXPECT_EQ(found->folder, dir / "xdg/mozilla/firefox/pi7.default-esr/");
  EXPECT_EQ(found->version, "153.8.0");
  EXPECT_FALSE(Find(platform::MozillaBrowser::SeaMonkey));
}

TEST_F(LinuxDetection, ConfigHomeDefaultsToDotConfig) {
  // A relative XDG_CONFIG_HOME is not used, so HOME/.config takes its place.
  test::ScopedEnv unset{"XDG_CONFIG_HOME", "not/absolute"};
  CurrentEsrTree("home/.config/mozilla/firefox");
  auto found = Find(platform::MozillaBrowser::Firefox);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, dir / "home/.config/mozilla/firefox/pi7.default-esr/");
}

TEST_F(LinuxDetection, ProfileRecordsChooseTheProfile) {
  struct Case {
    const char* name;
    const char* profiles;
    const char* installs; // nullptr: no installs.ini
    const char* expected; // below the root; "" when nothing is found
  } cases[] = {
      {"older tree: the profile marked Default=1, not the first listed",
       "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=first\nIsRelative=1\n"
       "Path=a.first\n\n[Profile1]\nName=default\nIsRelative=1\nPath=b.default\nDefault=1\n",
       nullptr, "b.default/"},
      {"install section of profiles.ini without installs.ini",
       "[Install1]\nDefault=a.first\n[Profile0]\nIsRelative=1\nPath=b.default\nDefault=1\n",
       nullptr, "a.first/"},
      {"installs.ini naming a missing folder falls back",
       "[Profile0]\nIsRelative=1\nPath=b.default\nDefault=1\n", "[X]\nDefault=gone.default\n",
       "b.default/"},
      {"the only profile, unmarked", "[Profile0]\r\nIsRelative=1\r\nPath=a.first\r\n", nullptr,
       "a.first/"},
      {"two unmarked profiles: none chosen",
       "[Profile0]\nIsRelative=1\nPath=a.first\n[Profile1]\nIsRelative=1\nPath=b.default\n",
       nullptr, ""},
      {"no records at all", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir fresh;
    test::ScopedEnv caseHome{"HOME", fresh.Path()};
    const std::string root = fresh / ".mozilla/firefox";
    // Both candidate folders exist in every row, so only the records decide.
    test::MakeDirs(root + "/a.first");
    test::MakeDirs(root + "/b.default");
    if (c.profiles)
      test::WriteFile(root + "/profiles.ini", c.profiles);
    if (c.installs)
      test::WriteFile(root + "/installs.ini", c.installs);
    auto found = Find(platform::MozillaBrowser::Firefox);
    if (*c.expected == 0) {
      EXPECT_FALSE(found) << found->folder;
    } else {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->folder, root + "/" + c.expected);
      EXPECT_EQ(found->version, ""); // no compatibility.ini
    }
  }
}

// IsRelative=0 takes Path as given, here outside the root; SeaMonkey's root is
// ~/.mozilla/seamonkey.
TEST_F(LinuxDetection, AbsoluteProfilePathAndSeaMonkeyRoot) {
  Profile("elsewhere/sm", "2.53.18_20240101/20240101");
  Write("home/.mozilla/seamonkey/profiles.ini",
        "[Profile0]\nIsRelative=0\nPath=" + (dir / "elsewhere/sm") + "\nDefault=1\n");
  auto found = Find(platform::MozillaBrowser::SeaMonkey);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, dir / "elsewhere/sm/");
  EXPECT_EQ(found->version, "2.53.18");
}

TEST_F(LinuxDetection, TheOlderRootWinsWhileItHoldsAProfile) {
  // The browser keeps using ~/.mozilla/firefox as long as it exists.
  CurrentEsrTree("xdg/mozilla/firefox");
  Write("home/.mozilla/firefox/profiles.ini",
        "[Profile0]\nIsRelative=1\nPath=old.default\nDefault=1\n");
  Profile("home/.mozilla/firefox/old.default", "115.0_1/1");
  auto found = Find(platform::MozillaBrowser::Firefox);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, dir / "home/.mozilla/firefox/old.default/");
  EXPECT_EQ(found->version, "115.0");
  // Without profiles.ini the older root no longer counts, and the XDG root is used.
  std::filesystem::remove(dir / "home/.mozilla/firefox/profiles.ini");
  found = Find(platform::MozillaBrowser::Firefox);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->folder, dir / "xdg/mozilla/firefox/pi7.default-esr/");
}

// Names starting with '.' are hidden, . and .. included; a missing folder lists nothing, and
// FileExists is false for a folder.
TEST_F(LinuxDetection, ListingMarksDotEntriesHiddenAndFoldersAsSuch) {
  test::MakeDirs(dir / "list/profile");
  test::MakeDirs(dir / "list/.hidden");
  Write("list/file.txt", "x");
  platform::LinuxBrowserProbe probe;
  auto entries = probe.ListFolder(dir / "list/*.*");
  ASSERT_TRUE(entries);
  std::map<std::string, std::pair<bool, bool>> seen; // name to hidden, directory
  for (const FolderEntry& entry : *entries)
    seen[entry.name] = {entry.hidden, entry.directory};
  EXPECT_EQ(seen, (std::map<std::string, std::pair<bool, bool>>{{".", {true, true}},
                                                                {"..", {true, true}},
                                                                {".hidden", {true, true}},
                                                                {"file.txt", {false, false}},
                                                                {"profile", {false, true}}}));
  EXPECT_FALSE(probe.ListFolder(dir / "missing/*.*"));
  EXPECT_TRUE(probe.FileExists(dir / "list/file.txt"));
  EXPECT_FALSE(probe.FileExists(dir / "list/profile"));
}

// Linux detection never clears: absent browsers leave hand-set paths, and ie and netscape are left
// alone.
TEST_F(LinuxDetection, DetectionFillsInWhatItFindsAndClearsNothing) {
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
  platform::LinuxBrowserProbe probe;
  const std::string settings = dir / "sysinit.ini";
  auto detect = [&](bool force) {
    TSysConfig sys(probe, settings);
    sys.ForceWrite = force;
    sys.DetectBrowsers();
  };
  auto value = [&](const char* key) { return ini::ReadValue(settings, "browser", key); };
  for (auto [key, stored] :
       {std::pair{"ie", "C:\\Fav"}, std::pair{"netscape", "/n.html"},
        std::pair{"firefox3", "/by/hand/places.sqlite"}, std::pair{"seamonkey", "/by/hand.html"}})
    ini::WriteValue(settings, "browser", key, stored);

  detect(true); // nothing installed: absence proves nothing
  EXPECT_EQ(value("firefox3"), "/by/hand/places.sqlite");
  EXPECT_EQ(value("seamonkey"), "/by/hand.html");

  CurrentEsrTree("xdg/mozilla/firefox");
  Write("home/.mozilla/seamonkey/profiles.ini",
        "[Profile0]\nIsRelative=1\nPath=s.default\nDefault=1\n");
  Profile("home/.mozilla/seamonkey/s.default", "2.53.18_1/1");
  detect(false); // set values stay
  EXPECT_EQ(value("firefox3"), "/by/hand/places.sqlite");
  // The empty version key is filled while the set path stays.
  EXPECT_EQ(value("firefox3ver"), "153.8.0");
  EXPECT_EQ(value("seamonkey"), "/by/hand.html");

  detect(true); // SeaMonkey's bookmark file is not there yet
  EXPECT_EQ(value("firefox3"), dir / "xdg/mozilla/firefox/pi7.default-esr/places.sqlite");
  EXPECT_EQ(value("seamonkey"), "/by/hand.html");
  // Without the bookmark file neither SeaMonkey key is written.
  EXPECT_EQ(value("seamonkeyver"), "");

  Write("home/.mozilla/seamonkey/s.default/bookmarks.html", "<!DOCTYPE NETSCAPE-Bookmark-file-1>");
  detect(true);
  EXPECT_EQ(value("seamonkey"), dir / "home/.mozilla/seamonkey/s.default/bookmarks.html");
  EXPECT_EQ(value("seamonkeyver"), "2.53.18");
  EXPECT_EQ(value("ie"), "C:\\Fav");
  EXPECT_EQ(value("netscape"), "/n.html");
  EXPECT_EQ(value("iever"), "");
}

#endif

} // namespace

namespace {

// A Chromium-family user-data folder with a profile, as the browser leaves it.
void ChromiumHome(const std::string& folder, const char* profile = "Default",
                  const char* localState = nullptr, const char* version = nullptr) {
  // Creates the user data folder with one profile; Local State and Last Version are optional, and
  // the version line ends in a newline that detection drops.
  test::MakeDirs(folder + "/" + profile);
  if (localState)
    test::WriteFile(folder + "/Local State", localState);
  if (version)
    test::WriteFile(folder + "/Last Version", std::string(version) + "\n");
}

#ifndef _WIN32
// Each row creates one user data folder; only that kind's key must get <home>/Default/Bookmarks,
// the other Chromium keys none.
TEST_F(LinuxDetection, ChromiumBrowsersInTheirNativeSnapAndFlatpakHomes) {
  struct Case {
    SourceKind kind;
    const char* home; // below dir
  } cases[] = {
      {SourceKind::Chrome, "xdg/google-chrome"},
      {SourceKind::Chrome, "home/.var/app/com.google.Chrome/config/google-chrome"},
      {SourceKind::Chromium, "xdg/chromium"},
      {SourceKind::Chromium, "home/snap/chromium/common/chromium"},
      {SourceKind::Chromium, "home/.var/app/org.chromium.Chromium/config/chromium"},
      {SourceKind::Edge, "xdg/microsoft-edge"},
      {SourceKind::Edge, "home/.var/app/com.microsoft.Edge/config/microsoft-edge"},
      {SourceKind::Brave, "xdg/BraveSoftware/Brave-Browser"},
      {SourceKind::Brave, "home/snap/brave/current/.config/BraveSoftware/Brave-Browser"},
      {SourceKind::Brave, "home/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"},
      {SourceKind::Vivaldi, "xdg/vivaldi"},
      {SourceKind::Vivaldi, "home/snap/vivaldi/current/.config/vivaldi"},
      {SourceKind::Vivaldi, "home/.var/app/com.vivaldi.Vivaldi/config/vivaldi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    test::TempDir fresh;
    test::ScopedEnv caseHome{"HOME", fresh / "home"};
    test::ScopedEnv caseConfig{"XDG_CONFIG_HOME", fresh / "xdg"};
    ChromiumHome(fresh / c.home);
    const std::string settings = fresh / "sysinit.ini";
    platform::SimulatedPlatform simulated;
    platform::ScopedPlatform scoped{simulated};
    platform::LinuxBrowserProbe probe;
    TSysConfig(probe, settings).DetectBrowsers();
    for (SourceKind kind : kChromiumKinds)
      EXPECT_EQ(ini::ReadValue(settings, "browser", std::string(SettingsKeyOf(kind))),
                kind == c.kind ? fresh / c.home + "/Default/Bookmarks" : "")
          << SettingsKeyOf(kind);
  }
}

TEST_F(LinuxDetection, ChromiumProfileIsTheLastUsedAndTheNativeHomeComesFirst) {
  platform::LinuxBrowserProbe probe;
  auto found = [&](SourceKind kind) {
    // Folders are tried in probe order and the first holding a profile wins.
    for (const std::string& folder : probe.ChromiumUserDataFolders(kind))
      if (auto profile = platform::FindChromiumProfile(folder))
        return profile->bookmarks + " " + profile->version;
    return std::string();
  };
  ChromiumHome(dir / "home/snap/chromium/common/chromium");
  // last_used picks "Profile 2", and Last Version supplies the version; xdg is tried before the
  // snap home.
  ChromiumHome(dir / "xdg/chromium", "Profile 2",
               R"({"profile": {"last_used": "Profile 2", "info_cache": {}}})", "156.0.8078.129");
  EXPECT_EQ(found(SourceKind::Chromium), dir / "xdg/chromium/Profile 2/Bookmarks 156.0.8078.129");
  // A last_used that names no folder, or a path, falls back to Default.
  for (const char* state : {R"({"profile": {"last_used": "Gone"}})",
                            R"({"profile": {"last_used": "../chromium/Profile 2"}})", "not json"}) {
    // Rewrites Local State in the same folder, where Default now exists and is chosen.
    ChromiumHome(dir / "xdg/chromium", "Default", state);
    EXPECT_EQ(found(SourceKind::Chromium), dir / "xdg/chromium/Default/Bookmarks 156.0.8078.129")
        << state;
  }
  // CHROME_CONFIG_HOME replaces the configuration folder for Chrome and Chromium only.
  test::ScopedEnv chrome{"CHROME_CONFIG_HOME", dir / "cch"};
  ChromiumHome(dir / "cch/google-chrome");
  ChromiumHome(dir / "xdg/google-chrome", "Profile 9");
  ChromiumHome(dir / "xdg/microsoft-edge");
  // Chrome is found under CHROME_CONFIG_HOME, so the xdg "Profile 9" is ignored; Chromium falls to
  // the snap home and Edge stays in xdg. Without Last Version the text after the space is empty.
  EXPECT_EQ(found(SourceKind::Chrome), dir / "cch/google-chrome/Default/Bookmarks ");
  EXPECT_EQ(found(SourceKind::Chromium),
            dir / "home/snap/chromium/common/chromium/Default/Bookmarks ");
  EXPECT_EQ(found(SourceKind::Edge), dir / "xdg/microsoft-edge/Default/Bookmarks ");
}

// Snap and flatpak Firefox roots are searched too; a lone unmarked profile is chosen.
TEST_F(LinuxDetection, FirefoxInItsSnapAndFlatpakHomes) {
  for (const char* root : {"home/snap/firefox/common/.mozilla/firefox",
                           "home/.var/app/org.mozilla.firefox/.mozilla/firefox"}) {
    SCOPED_TRACE(root);
    test::TempDir fresh;
    test::ScopedEnv caseHome{"HOME", fresh / "home"};
    test::MakeDirs(fresh / root + "/p.default");
    test::WriteFile(fresh / root + "/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p.default\n");
    auto profile = Find(platform::MozillaBrowser::Firefox);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->folder, fresh / root + "/p.default/");
  }
}

// Like the Mozilla ones: what is found fills in, or with force replaces; nothing is cleared.
TEST_F(LinuxDetection, ChromiumDetectionFillsInAndClearsNothing) {
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
  platform::LinuxBrowserProbe probe;
  const std::string settings = dir / "sysinit.ini";
  ini::WriteValue(settings, "browser", "brave", "/by/hand/Bookmarks");
  ini::WriteValue(settings, "browser", "edge", "/edge/by/hand");
  ChromiumHome(dir / "xdg/BraveSoftware/Brave-Browser", "Default", nullptr, "1.70.1");
  // Unforced: the hand-set path stays, and the empty version is filled.
  TSysConfig(probe, settings).DetectBrowsers();
  EXPECT_EQ(ini::ReadValue(settings, "browser", "brave"), "/by/hand/Bookmarks");
  EXPECT_EQ(ini::ReadValue(settings, "browser", "bravever"), "1.70.1");
  TSysConfig forced(probe, settings);
  forced.ForceWrite = true;
  // Forced, brave is replaced; Edge is not installed, so its hand-set value stays.
  forced.DetectBrowsers();
  EXPECT_EQ(ini::ReadValue(settings, "browser", "brave"),
            dir / "xdg/BraveSoftware/Brave-Browser/Default/Bookmarks");
  EXPECT_EQ(ini::ReadValue(settings, "browser", "edge"), "/edge/by/hand");
}

#endif

// The Windows probe names its own folders; detection takes them the same way.
TEST_F(WindowsDetection, ChromiumFoldersComeFromTheProbe) {
  // last_used selects "Profile 1".
  ChromiumHome(dir / "User Data", "Profile 1", R"({"profile": {"last_used": "Profile 1"}})");
  // Candidate folders come from the probe per kind; the missing one is skipped.
  probe.chromiumFolders[SourceKind::Edge] = {dir / "missing", dir / "User Data"};
  Detect();
  EXPECT_EQ(Value("edge"), dir / "User Data/Profile 1/Bookmarks");
  // No folders are listed for Chrome, so its key reads empty.
  EXPECT_EQ(Value("chrome"), "");
}

} // namespace
