#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// An open registry key; text in and out is UTF-8.
namespace quillary::platform {

class RegistryKey {
public:
  // Opens an existing key for reading; none when it is missing or cannot be read. view adds
  // KEY_WOW64_32KEY or KEY_WOW64_64KEY to choose a view of HKEY_LOCAL_MACHINE\Software.
  static std::optional<RegistryKey> OpenForReading(HKEY root, const std::string& path,
                                                   REGSAM view = 0);
  // Opens the key for reading and writing, creating it and the keys above it when missing.
  // Raises Error when the registry refuses.
  static RegistryKey Create(HKEY root, const std::string& path);

  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  // The names of the subkeys, in the order the registry lists them.
  std::vector<std::string> SubkeyNames() const;
  // A string value; empty when it is missing or holds no text.
  std::string ReadString(const std::string& name) const;
  // Writes a string value; raises Error when the registry refuses.
  void WriteString(const std::string& name, const std::string& value);

private:
  RegistryKey(HKEY key, std::string path) : key_(key), path_(std::move(path)) {}
  HKEY key_;
  std::string path_;
};

} // namespace quillary::platform
