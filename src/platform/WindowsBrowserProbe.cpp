/*
 * Answers the browser-detection questions on Windows from the registry, the shell's known folders
 * and the file system. Registry reads visit the two views of HKEY_LOCAL_MACHINE\Software in kViews
 * order, so 64-bit entries come before 32-bit ones. Folder paths come from KnownFolder, and
 * listings come from a FindFirstFileExW search. SystemBrowserProbe hands out one shared instance.
 */
#include "platform/WindowsBrowserProbe.h"

#include "platform/Files.h"
#include "platform/WindowsRegistry.h"
#include "platform/WindowsShellFolders.h"
#include "platform/WindowsText.h"

namespace quillary::platform {

namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kInternetExplorerKey = "Software\\Microsoft\\Internet Explorer";

// The machine's views of HKEY_LOCAL_MACHINE\Software, the native one first. A 32-bit program,
// which is what the browsers long were, registers itself in the 32-bit view.
constexpr REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

} // namespace

// Collects one entry per subkey from each view that opens. A program registered in both views
// therefore appears twice, and a subkey that cannot be opened is skipped.
std::vector<UninstallEntry> WindowsBrowserProbe::UninstallEntries() const {
  std::vector<UninstallEntry> entries;
  for (REGSAM view : kViews) {
    auto uninstall = RegistryKey::OpenForReading(HKEY_LOCAL_MACHINE, kUninstallKey, view);
    if (!uninstall)
      continue;
    for (const std::string& name : uninstall->SubkeyNames()) {
      auto entry = RegistryKey::OpenForReading(HKEY_LOCAL_MACHINE,
                                               std::string(kUninstallKey) + "\\" + name, view);
      if (!entry)
        continue;
      entries.push_back({entry->ReadString("DisplayName"), entry->ReadString("DisplayVersion")});
    }
  }
  return entries;
}

// Returns the first non-empty Version value, native view first, and empty when neither view has
// one.
std::string WindowsBrowserProbe::InternetExplorerVersion() const {
  for (REGSAM view : kViews)
    if (auto key = RegistryKey::OpenForReading(HKEY_LOCAL_MACHINE, kInternetExplorerKey, view))
      if (std::string version = key->ReadString("Version"); !version.empty())
        return version;
  return {};
}

std::string WindowsBrowserProbe::FavoritesFolder() const {
  return KnownFolder(FOLDERID_Favorites);
}

std::string WindowsBrowserProbe::RoamingAppDataFolder() const {
  return KnownFolder(FOLDERID_RoamingAppData);
}

std::vector<std::string> WindowsBrowserProbe::ChromiumUserDataFolders(SourceKind kind) const {
  struct Home {
    SourceKind kind;
    const char* folder; // below the local application-data folder
  };
  static constexpr Home kHomes[] = {
      {SourceKind::Chrome, "Google\\Chrome\\User Data"},
      {SourceKind::Chromium, "Chromium\\User Data"},
      {SourceKind::Edge, "Microsoft\\Edge\\User Data"},
      {SourceKind::Brave, "BraveSoftware\\Brave-Browser\\User Data"},
      {SourceKind::Vivaldi, "Vivaldi\\User Data"},
  };
  // Without the local application-data folder no home can be built, so nothing is returned. Each
  // kind maps to at most one folder; for example, Edge gives "<local>\Microsoft\Edge\User Data",
  // and a kind not in kHomes gives an empty list.
  const std::string local = KnownFolder(FOLDERID_LocalAppData);
  if (local.empty())
    return {};
  for (const Home& home : kHomes)
    if (home.kind == kind)
      return {local + "\\" + home.folder};
  return {};
}

std::optional<std::vector<FolderEntry>>
WindowsBrowserProbe::ListFolder(const std::string& pattern) const {
  WIN32_FIND_DATAW found{};
  // The pattern goes to the search as given, so it may carry wildcards such as "folder\*". A
  // failed search, including one that matches nothing, yields none; a successful one always yields
  // at least the first entry.
  HANDLE search = ::FindFirstFileExW(WidePath(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE)
    return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    FolderEntry entry;
    entry.name = Narrow(found.cFileName);
    entry.hidden = found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
    entry.system = found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM;
    entry.directory = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

bool WindowsBrowserProbe::FileExists(const std::string& path) const {
  return platform::FileExists(path);
}

// A function-local static: built on the first call and shared by every later caller.
BrowserProbe& SystemBrowserProbe() {
  static WindowsBrowserProbe probe;
  return probe;
}

} // namespace quillary::platform
