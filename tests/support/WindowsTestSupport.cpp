/*
 * Creates uninstall registry entries and folders for Windows tests and removes them in the
 * destructors. Add records each created key together with its registry view, so the destructor
 * deletes the key from the same view. ScopedFolder finds the topmost missing ancestor before
 * creating anything, so it removes only what it made. NameOnDisk reads back a name as the file
 * system stores it.
 */
#include "support/WindowsTestSupport.h"

#include "platform/Files.h"
#include "platform/WindowsText.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <stdexcept>

namespace quillary::test {

namespace {

const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The byte size includes the terminating null, as REG_SZ data expects. Write failures are ignored.
void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

ScopedUninstallEntries::~ScopedUninstallEntries() {
  for (const auto& [path, view] : written_)
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

void ScopedUninstallEntries::Add(const std::string& subkey, const std::string& displayName,
                                 const std::string& displayVersion, REGSAM view) {
  const std::wstring path = kUninstall + platform::Widen(subkey);
  HKEY key = nullptr;
  // Adding the view to the access mask selects the 64-bit or 32-bit registry. Writing under
  // HKEY_LOCAL_MACHINE needs administrator rights.
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot write the uninstall entry " + subkey);
  // The key is recorded as soon as it exists, so the destructor deletes it even if writing a value
  // goes wrong.
  written_.emplace_back(path, view);
  SetString(key, L"DisplayName", platform::Widen(displayName));
  if (!displayVersion.empty())
    SetString(key, L"DisplayVersion", platform::Widen(displayVersion));
  ::RegCloseKey(key);
}

ScopedFolder::ScopedFolder(std::string path) : path_(std::move(path)) {
  std::filesystem::path missing = FsPath(path_);
  for (std::filesystem::path above = missing.parent_path();
       !above.empty() && !std::filesystem::exists(above) && above != above.parent_path();
       above = above.parent_path())
    missing = above;
  // A folder that already existed leaves created_ empty, so the destructor removes nothing.
  if (!std::filesystem::exists(FsPath(path_)))
    created_ = Utf8Path(missing);
  if (!platform::CreateFolders(path_))
    throw std::runtime_error("cannot create " + path_);
}

ScopedFolder::~ScopedFolder() {
  std::error_code ignored;
  if (!created_.empty())
    std::filesystem::remove_all(FsPath(created_), ignored);
}

std::wstring NameOnDisk(const std::string& path) {
  WIN32_FIND_DATAW found{};
  // The found data holds the name as the file system keeps it, including its case. An empty result
  // means nothing was found.
  HANDLE search = ::FindFirstFileW(platform::Widen(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return {};
  ::FindClose(search);
  return found.cFileName;
}

} // namespace quillary::test
