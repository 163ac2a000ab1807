/*
 * Tests TConfig, which keeps browser paths and versions, the system code and the import date in an
 * INI file at a given path or at DefaultSettingsPath(). Each test works in a temporary folder and
 * checks both the getters and the exact file text, which has CRLF line ends and is created on the
 * first write. Browser writes follow one rule: a blank stored value is filled, a set value stays
 * unless ForceWrite is on, and an empty value always clears. The system code ignores ForceWrite,
 * and the import date comes from the platform's short date through ScopedPlatform.
 */
#include "base/Error.h"
#include "ini/IniFile.h"
#include "platform/SimulatedPlatform.h"
#include "settings/untConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include <cctype>

using namespace quillary;

namespace {

// Each test gets a fresh temporary folder, and path names a settings file that does not exist yet.
class ConfigTest : public testing::Test {
protected:
  test::TempDir dir;
  std::string path = dir / "sysinit.ini";
};

// On an absent file the getters return empty strings, and the first setter creates the file with
// only the browser section and one key.
TEST_F(ConfigTest, WithoutAFileEveryGetterIsEmptyAndTheFirstSetterCreatesIt) {
  TConfig config(path);
  for (SourceKind kind : kBrowserKinds) {
    EXPECT_EQ(config.GetBrowserPath(kind), "");
    EXPECT_EQ(config.GetBrowserVersion(kind), "");
  }
  EXPECT_EQ(config.GetSystemCode(), "");
  EXPECT_EQ(config.GetImportDate(), "");
  EXPECT_FALSE(config.ForceWrite);
  config.SetBrowserPath(SourceKind::Firefox3, "/p/places.sqlite");
  EXPECT_EQ(test::ReadFile(path), "[browser]\r\nfirefox3=/p/places.sqlite\r\n");
}

TEST_F(ConfigTest, KeysFollowTheSourceKinds) {
  TConfig config(path);
  // Kinds added later keep the keys of their own; the backup file has none.
  std::map<SourceKind, const char*> keys = {
      {SourceKind::InternetExplorer, "ie"}, {SourceKind::Firefox2, "firefox2"},
      {SourceKind::Firefox3, "firefox3"},   {SourceKind::Opera, "opera"},
      {SourceKind::Safari, "safari"},       {SourceKind::Netscape, "netscape"},
      {SourceKind::SeaMonkey, "seamonkey"}, {SourceKind::Chrome, "chrome"},
      {SourceKind::Chromium, "chromium"},   {SourceKind::Edge, "edge"},
      {SourceKind::Brave, "brave"},         {SourceKind::Vivaldi, "vivaldi"}};
  // Ties the table to kBrowserKinds, so a kind added there without a key here fails at once.
  ASSERT_EQ(keys.size(), kBrowserKinds.size());
  for (SourceKind kind : kBrowserKinds) {
    // Each value carries the kind's index, so keys swapped between two kinds show up as wrong
    // values; the kind at index 2 must read back "path2" and "ver2".
    config.SetBrowserPath(kind, "path" + std::to_string(IndexOf(kind)));
    config.SetBrowserVersion(kind, "ver" + std::to_string(IndexOf(kind)));
  }
  const std::string text = test::ReadFile(path);
  for (SourceKind kind : kBrowserKinds) {
    SCOPED_TRACE(keys.at(kind));
    EXPECT_EQ(ini::ReadValueFromText(text, "browser", keys.at(kind)),
              "path" + std::to_string(IndexOf(kind)));
    // The version key is the path key with "ver" appended, e.g. firefox3 and firefox3ver.
    EXPECT_EQ(ini::ReadValueFromText(text, "browser", std::string(keys.at(kind)) + "ver"),
              "ver" + std::to_string(IndexOf(kind)));
  }
  // BackupFile has no key, so setting its path throws Error.
  EXPECT_THROW(config.SetBrowserPath(SourceKind::BackupFile, "x"), Error);
}

struct RuleCase {
  const char* name;
  const char* stored; // nullptr: no key in the file
  const char* written;
  bool force;
  const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

// A blank stored value counts as unset, while an empty write clears a set value even without
// force.
const RuleCase kRuleCases[] = {
    {"fills a missing key", nullptr, "/new", false, "/new"},
    {"keeps a set value", "/old", "/new", false, "/old"},
    {"clears with an empty value", "/old", "", false, ""},
    {"blanks only count as empty", " \t ", "/new", false, "/new"},
    {"force replaces a set value", "/old", "/new", true, "/new"},
    {"force clears too", "/old", "", true, ""},
    {"value stored untrimmed", nullptr, " /new ", false, " /new "},
};

class WriteRule : public testing::TestWithParam<RuleCase> {};

TEST_P(WriteRule, AppliesToPathsAndVersions) {
  const RuleCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir / "sysinit.ini";
  // When stored is null no file is written, so the first case also covers creating the file.
  if (c.stored)
    test::WriteFile(path, std::string("[browser]\r\nfirefox3=") + c.stored +
                              "\r\nfirefox3ver=" + c.stored + "\r\n");
  TConfig config(path);
  config.ForceWrite = c.force;
  config.SetBrowserPath(SourceKind::Firefox3, c.written);
  config.SetBrowserVersion(SourceKind::Firefox3, c.written);
  // The getter trims as the profile functions do; the file holds the value as written.
  const std::string text = test::ReadFile(path);
  // Matching the whole line with its CRLF shows where the value ends, e.g. " /new " keeps its
  // trailing blank.
  const std::string line = std::string("firefox3=") + c.expected + "\r\n";
  const std::string versionLine = std::string("firefox3ver=") + c.expected + "\r\n";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find(versionLine), std::string::npos) << text;
}

// Test names take only letters, digits and underscores, so "force clears too" becomes
// "force_clears_too".
INSTANTIATE_TEST_SUITE_P(Cases, WriteRule, testing::ValuesIn(kRuleCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
});

// The blank value lets the first SetSystemCode write; after that ForceWrite cannot replace it.
TEST_F(ConfigTest, SystemCodeIsWrittenOnlyWhileEmptyWhateverForceWriteSays) {
  test::WriteFile(path, "[System]\r\nSYS=  \r\n");
  TConfig config(path);
  config.SetSystemCode("5");
  EXPECT_EQ(config.GetSystemCode(), "5");
  config.ForceWrite = true;
  config.SetSystemCode("6");
  EXPECT_EQ(config.GetSystemCode(), "5");
  EXPECT_EQ(test::ReadFile(path), "[System]\r\nSYS=5\r\n");
}

TEST_F(ConfigTest, ImportDateIsThePlatformShortDateStoredAsText) {
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped(simulated);
  simulated.shortDate = "31/12/2026";
  TConfig config(path);
  config.SetImportDate();
  EXPECT_EQ(config.GetImportDate(), "31/12/2026");
  // A later change of format does not touch what was stored.
  simulated.shortDate = "2027-01-01";
  // A fresh TConfig reads the stored text, not the current date format.
  EXPECT_EQ(TConfig(path).GetImportDate(), "31/12/2026");
  // Even with ForceWrite off, SetImportDate replaces a set date.
  config.SetImportDate();
  EXPECT_EQ(config.GetImportDate(), "2027-01-01");
}

// Sections and keys match regardless of letter case; the write keeps the existing spelling, the
// key's position and the other sections.
TEST_F(ConfigTest, FindsKeysWrittenInOtherLetterCasesAndReplacesThemInPlace) {
  test::WriteFile(path, "[Browser]\r\nIE=C:\\Fav\r\nFirefox3=\r\n[settings]\r\ndate=1.2.2026\r\n");
  TConfig config(path);
  EXPECT_EQ(config.GetBrowserPath(SourceKind::InternetExplorer), "C:\\Fav");
  config.SetBrowserPath(SourceKind::Firefox3, "/p");
  EXPECT_EQ(test::ReadFile(path),
            "[Browser]\r\nIE=C:\\Fav\r\nFirefox3=/p\r\n[settings]\r\ndate=1.2.2026\r\n");
}

// The simulated configuration folder places the default path inside the temp dir, and the first
// write creates the Quillary folder as well.
TEST(ConfigDefaultPath, LivesInTheConfigurationFolderAndIsCreatedOnWrite) {
  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  simulated.config = dir / "config";
  platform::ScopedPlatform scoped(simulated);
  EXPECT_EQ(DefaultSettingsPath(), dir / "config/Quillary/sysinit.ini");
  TConfig config;
  EXPECT_EQ(config.FilePath(), DefaultSettingsPath());
  config.SetBrowserPath(SourceKind::Opera, "/o");
  EXPECT_EQ(test::ReadFile(DefaultSettingsPath()), "[browser]\r\nopera=/o\r\n");
}

} // namespace
