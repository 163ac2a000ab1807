#include "platform/ChromiumProfiles.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/Files.h"

#include <rapidjson/document.h>

namespace quillary::platform {

namespace {

// Local State is a few hundred kilobytes at most; anything far larger is not one.
constexpr std::size_t kMaxLocalStateBytes = 16 * 1024 * 1024;

std::string ReadSmallFile(const std::string& path) {
  try {
    return ReadRegularFile(path, kMaxLocalStateBytes);
  } catch (const Error&) {
    return {};
  }
}

// profile.last_used, when it names a folder of its own and not a path.
std::string LastUsedProfile(const std::string& localState) {
  rapidjson::Document document;
  document.Parse(localState.data(), localState.size());
  if (document.HasParseError() || !document.IsObject())
    return {};
  auto profile = document.FindMember("profile");
  if (profile == document.MemberEnd() || !profile->value.IsObject())
    return {};
  auto lastUsed = profile->value.FindMember("last_used");
  if (lastUsed == profile->value.MemberEnd() || !lastUsed->value.IsString())
    return {};
  std::string name(lastUsed->value.GetString(), lastUsed->value.GetStringLength());
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
    return {};
  return name;
}

} // namespace

std::optional<ChromiumProfile> FindChromiumProfile(const std::string& userDataFolder) {
  if (userDataFolder.empty() || !DirectoryExists(userDataFolder))
    return std::nullopt;
  // Windows folders come with backslashes; keep to the separator the folder uses.
  const char separator = userDataFolder.find('\\') != std::string::npos &&
                                 userDataFolder.find('/') == std::string::npos
                             ? '\\'
                             : '/';
  std::string base = userDataFolder;
  if (base.back() != separator)
    base.push_back(separator);
  std::string profile = LastUsedProfile(ReadSmallFile(base + "Local State"));
  if (profile.empty() || !DirectoryExists(base + profile))
    profile = "Default";
  if (!DirectoryExists(base + profile))
    return std::nullopt;
  return ChromiumProfile{base + profile + separator + "Bookmarks",
                         Trimmed(ReadSmallFile(base + "Last Version"))};
}

} // namespace quillary::platform
