#pragma once

#include "platform/BrowserProbe.h"

// The probe of a Windows system: the machine's uninstall entries and Internet Explorer's version
// from the registry, read only, the Favorites and roaming application-data folders from the
// shell, and folder listings through the wide-character API.
namespace quillary::platform {

class WindowsBrowserProbe final : public BrowserProbe {
public:
  bool HasUninstallRegistry() const override { return true; }
  // The 64-bit view first, then the 32-bit programs' view (WOW6432Node), each in the order the
  // registry lists its subkeys; on 32-bit Windows the one view there is.
  std::vector<UninstallEntry> UninstallEntries() const override;
  std::string InternetExplorerVersion() const override;
  std::string FavoritesFolder() const override;
  std::string RoamingAppDataFolder() const override;
  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& pattern) const override;
  bool FileExists(const std::string& path) const override;
  // Detection on Windows reads no profile records.
  std::optional<MozillaProfile> FindMozillaProfile(MozillaBrowser) const override {
    return std::nullopt;
  }
  // The browser's "User Data" folder below the local application-data folder.
  std::vector<std::string> ChromiumUserDataFolders(SourceKind kind) const override;
};

} // namespace quillary::platform
