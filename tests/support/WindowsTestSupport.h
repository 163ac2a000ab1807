#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// What tests on Windows set up in the system itself: registry keys and folders that they remove
// again, whatever the test's outcome.
namespace quillary::test {

// Subkeys of HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall, as
// installers write them.
class ScopedUninstallEntries {
public:
  ScopedUninstallEntries() = default;
  ~ScopedUninstallEntries();
  ScopedUninstallEntries(const ScopedUninstallEntries&) = delete;
  ScopedUninstallEntries& operator=(const ScopedUninstallEntries&) = delete;

  // view: KEY_WOW64_64KEY or KEY_WOW64_32KEY. An empty version writes no DisplayVersion.
  void Add(const std::string& subkey, const std::string& displayName,
           const std::string& displayVersion, REGSAM view = KEY_WOW64_64KEY);

private:
  std::vector<std::pair<std::wstring, REGSAM>> written_;
};

// A folder created with every missing folder above it; the topmost folder it created goes
// again with everything inside.
class ScopedFolder {
public:
  explicit ScopedFolder(std::string path);
  ~ScopedFolder();
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  std::string created_; // the topmost folder this one made; empty when it existed
};

// The name of the folder or file the system holds at the path, read back through the wide API.
std::wstring NameOnDisk(const std::string& path);

} // namespace quillary::test
