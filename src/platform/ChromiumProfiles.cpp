#include "platform/ChromiumProfiles.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/Files.h"

#include <rapidjson/document.h>

namespace quillary::platform {

namespace {

// Local State is a few hundred kilobytes at most; anything far larger is not one.
constexpr std::size_t kMaxLocalStateBytes = std::size_t{16} * 1024 * 1024;

// The object's member of that name, or null when it has none.
const rapidjson::Value* MemberOf(const rapidjson::Value& object, std::string_view name) {
  for (const auto& member : object.GetObject())
    if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == name)
      return &member.value;
  return nullptr;
}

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
  const rapidjson::Value* profile = MemberOf(document, "profile");
  if (!profile || !profile->IsObject())
    return {};
  const rapidjson::Value* lastUsed = MemberOf(*profile, "last_used");
  if (!lastUsed || !lastUsed->IsString())
    return {};
  std::string name(lastUsed->GetString(), lastUsed->GetStringLength());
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
