#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace quillary {

// Names a source or target of an exchange run. The values are the ones the settings and the
// run lists have always used; kinds added later take the values after the backup file.
enum class SourceKind : std::uint8_t {
  InternetExplorer = 0,
  Firefox2 = 1,
  Firefox3 = 2,
  Opera = 3,
  Safari = 4,
  Netscape = 5,
  SeaMonkey = 6,
  BackupFile = 7,
  Chrome = 8,
  Chromium = 9,
  Edge = 10,
  Brave = 11,
  Vivaldi = 12,
};

constexpr int IndexOf(SourceKind kind) {
  return static_cast<int>(kind);
}

// The browser kinds, whose locations the settings file keeps, in their order.
inline constexpr std::array<SourceKind, 12> kBrowserKinds = {
    SourceKind::InternetExplorer, SourceKind::Firefox2, SourceKind::Firefox3,  SourceKind::Opera,
    SourceKind::Safari,           SourceKind::Netscape, SourceKind::SeaMonkey, SourceKind::Chrome,
    SourceKind::Chromium,         SourceKind::Edge,     SourceKind::Brave,     SourceKind::Vivaldi};

// The browsers that keep their bookmarks in one JSON file per profile.
inline constexpr std::array<SourceKind, 5> kChromiumKinds = {
    SourceKind::Chrome, SourceKind::Chromium, SourceKind::Edge, SourceKind::Brave,
    SourceKind::Vivaldi};

constexpr bool IsBrowserKind(SourceKind kind) {
  return std::ranges::find(kBrowserKinds, kind) != kBrowserKinds.end();
}

constexpr bool IsChromiumKind(SourceKind kind) {
  return std::ranges::find(kChromiumKinds, kind) != kChromiumKinds.end();
}

// The settings key of a browser kind ("ie", "firefox2", ...); empty for any other value.
std::string_view SettingsKeyOf(SourceKind kind);

// The name the browser goes by ("Google Chrome"), for the Chromium kinds; empty for the others.
std::string_view BrowserNameOf(SourceKind kind);

} // namespace quillary
