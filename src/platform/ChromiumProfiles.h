#pragma once

#include <optional>
#include <string>

// Which profile of a Chromium-family browser holds the bookmarks, on any system.
namespace quillary::platform {

struct ChromiumProfile {
  std::string bookmarks; // <profile folder>/Bookmarks; the file need not exist yet
  std::string version;   // the browser version last run on the folder; empty when unknown
};

// The profile last used in a user-data folder: the one "Local State" names as profile.last_used,
// else "Default". Nullopt when that profile's folder does not exist.
std::optional<ChromiumProfile> FindChromiumProfile(const std::string& userDataFolder);

} // namespace quillary::platform
