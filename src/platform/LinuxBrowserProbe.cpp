/*
 * Answers browser detection on Linux from files in the user's home. For Mozilla browsers it tries
 * each candidate root, picks the profile in use from installs.ini and profiles.ini, and reads its
 * version from compatibility.ini. For Chromium browsers it builds candidate user-data folders from
 * a fixed table: the configuration folder, a snap folder and a flatpak folder. SystemBrowserProbe
 * hands out one shared instance.
 */
#include "platform/LinuxBrowserProbe.h"

#include "base/Error.h"
#include "platform/Files.h"
#include "platform/HomeFolders.h"

#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace quillary::platform {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // ASCII letters only: 'A' + 32 is 'a', and every other byte, including UTF-8 bytes, is
    // compared as it is.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  // A line of nothing but blanks becomes an empty view.
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The browsers' profile records are small INI files; every section is needed here, in order.
struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;

  // The first key that matches, ignoring case, wins; a missing key and an empty value both give
  // "".
  std::string Value(std::string_view key) const {
    for (const auto& [name, value] : values)
      if (EqualsIgnoringAsciiCase(name, key))
        return value;
    return {};
  }
};

std::vector<IniSection> ReadIniSections(const std::string& path) {
  std::vector<IniSection> sections;
  std::string text;
  // A missing or unreadable file gives no sections, so callers treat it like an empty file.
  try {
    text = ReadWholeFile(path);
  } catch (const FileError&) {
    return sections;
  }
  // Lines are split at '\n'; Trim removes a trailing '\r', so CRLF files read the same.
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos)
      end = text.size();
    std::string_view line = Trim(std::string_view(text).substr(begin, end - begin));
    begin = end + 1;
    // Only section headers and key=value lines count. Pairs before the first section, and lines
    // starting with ';' or '#', are dropped, and so is any other line.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
    } else if (size_t equals = line.find('='); equals != std::string_view::npos &&
                                               !sections.empty() && line.front() != ';' &&
                                               line.front() != '#') {
      sections.back().values.emplace_back(std::string(Trim(line.substr(0, equals))),
                                          std::string(Trim(line.substr(equals + 1))));
    }
  }
  return sections;
}

// A profile path as the records give it: relative to the root unless it is absolute.
std::string ProfileFolder(const std::string& root, const std::string& path, bool relative) {
  if (path.empty())
    return {};
  // For root "/r" and path "p.default" this gives "/r/p.default/"; a path starting with '/' is
  // used as it is even when it is marked relative.
  std::string folder = relative && path.front() != '/' ? root + "/" + path : path;
  if (!DirectoryExists(folder))
    return {};
  if (folder.back() != '/')
    folder.push_back('/');
  return folder;
}

// The profile the installed browser uses: the Default= of an install section (installs.ini,
// then the [Install...] sections of profiles.ini), else the profile marked Default=1, else the
// only profile there is. The first folder listed is not the one in use on a fresh home.
std::string ProfileInUse(const std::string& root) {
  // profiles.ini is read once and used by both later searches.
  const std::vector<IniSection> profiles = ReadIniSections(root + "/profiles.ini");
  // Across the install sections, the first whose Default names an existing folder wins.
  for (const IniSection& install : ReadIniSections(root + "/installs.ini"))
    if (std::string folder = ProfileFolder(root, install.Value("Default"), true); !folder.empty())
      return folder;
  for (const IniSection& section : profiles)
    if (StartsWithIgnoringAsciiCase(section.name, "Install"))
      if (std::string folder = ProfileFolder(root, section.Value("Default"), true); !folder.empty())
        return folder;
  std::vector<const IniSection*> listed;
  for (const IniSection& section : profiles)
    if (StartsWithIgnoringAsciiCase(section.name, "Profile"))
      listed.push_back(&section);
  auto folderOf = [&](const IniSection& profile) {
    // A missing IsRelative reads as "", which is not "0", so such a path is taken as relative.
    return ProfileFolder(root, profile.Value("Path"), profile.Value("IsRelative") != "0");
  };
  for (const IniSection* profile : listed)
    if (profile->Value("Default") == "1")
      if (std::string folder = folderOf(*profile); !folder.empty())
        return folder;
  // A single listed profile is used even without Default=1.
  if (listed.size() == 1)
    return folderOf(*listed.front());
  return {};
}

// "153.8.0_20261117185949/20261117185949" gives "153.8.0".
std::string LastVersion(const std::string& profileFolder) {
  for (const IniSection& section : ReadIniSections(profileFolder + "compatibility.ini"))
    if (EqualsIgnoringAsciiCase(section.name, "Compatibility")) {
      std::string version = section.Value("LastVersion");
      // Without '_' the find gives npos and the whole value is kept; with no Compatibility section
      // the result is empty.
      return version.substr(0, version.find('_'));
    }
  return {};
}

} // namespace

std::optional<std::vector<FolderEntry>>
LinuxBrowserProbe::ListFolder(const std::string& pattern) const {
  std::string folder = pattern;
  for (std::string_view wildcard : {"*.*", "*"})
    if (folder.ends_with(wildcard)) {
      folder.resize(folder.size() - wildcard.size());
      break;
    }
  // An empty folder means the current one.
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing)
    return std::nullopt;
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(listing)) {
    FolderEntry found;
    found.name = entry->d_name;
    // "." and ".." are listed too and count as hidden, like every other name that starts with '.'.
    found.hidden = !found.name.empty() && found.name.front() == '.';
    // DirectoryExists follows links, so a link to a folder is marked as a directory.
    found.directory = DirectoryExists(folder + found.name);
    entries.push_back(std::move(found));
  }
  ::closedir(listing);
  return entries;
}

bool LinuxBrowserProbe::FileExists(const std::string& path) const {
  return platform::FileExists(path);
}

std::optional<MozillaProfile> LinuxBrowserProbe::FindMozillaProfile(MozillaBrowser browser) const {
  std::vector<std::string> roots;
  // The browser keeps using the older root while it exists, and starts in the XDG one only
  // when there is none.
  if (browser == MozillaBrowser::Firefox)
    roots = {HomeFolder() + "/.mozilla/firefox",
             XdgFolder("XDG_CONFIG_HOME", ".config") + "/mozilla/firefox",
             HomeFolder() + "/snap/firefox/common/.mozilla/firefox",
             HomeFolder() + "/.var/app/org.mozilla.firefox/.mozilla/firefox"};
  else
    roots = {HomeFolder() + "/.mozilla/seamonkey"};
  // Roots are tried in order, and the first one with a usable profile decides, even if a later
  // root has one as well.
  for (const std::string& root : roots) {
    if (!DirectoryExists(root))
      continue;
    if (std::string folder = ProfileInUse(root); !folder.empty())
      return MozillaProfile{folder, LastVersion(folder)};
  }
  return std::nullopt;
}

namespace {

// One row per Chromium-family browser, giving where it keeps its user data below each kind of
// home.
struct ChromiumHome {
  const char* folder;  // below the configuration folder
  const char* snap;    // below home; nullptr when there is no snap
  const char* flatpak; // the flatpak app id
  SourceKind kind;
  bool honoursChromeConfig; // $CHROME_CONFIG_HOME replaces the configuration folder
};

constexpr ChromiumHome kChromiumHomes[] = {
    {"google-chrome", nullptr, "com.google.Chrome", SourceKind::Chrome, true},
    {"chromium", "snap/chromium/common/chromium", "org.chromium.Chromium", SourceKind::Chromium,
     true},
    {"microsoft-edge", nullptr, "com.microsoft.Edge", SourceKind::Edge, false},
    {"BraveSoftware/Brave-Browser", "snap/brave/current/.config/BraveSoftware/Brave-Browser",
     "com.brave.Browser", SourceKind::Brave, false},
    {"vivaldi", "snap/vivaldi/current/.config/vivaldi", "com.vivaldi.Vivaldi", SourceKind::Vivaldi,
     false},
};

} // namespace

std::vector<std::string> LinuxBrowserProbe::ChromiumUserDataFolders(SourceKind kind) const {
  for (const ChromiumHome& home : kChromiumHomes) {
    if (home.kind != kind)
      continue;
    std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    // Only an absolute $CHROME_CONFIG_HOME is taken, and only for rows with honoursChromeConfig
    // set (Chrome and Chromium).
    if (const char* chrome = std::getenv("CHROME_CONFIG_HOME");
        home.honoursChromeConfig && chrome && chrome[0] == '/')
      config = chrome;
    // The order is the configuration folder, then the snap folder if the row has one, then the
    // flatpak folder; Chromium gets all three, Chrome two.
    std::vector<std::string> folders{config + "/" + home.folder};
    if (home.snap)
      folders.push_back(HomeFolder() + "/" + home.snap);
    folders.push_back(HomeFolder() + "/.var/app/" + home.flatpak + "/config/" + home.folder);
    return folders;
  }
  // A kind with no row in the table gets no folders.
  return {};
}

BrowserProbe& SystemBrowserProbe() {
  // The probe is built once, on the first call, and C++ makes that first construction thread-safe.
  static LinuxBrowserProbe probe;
  return probe;
}

} // namespace quillary::platform
