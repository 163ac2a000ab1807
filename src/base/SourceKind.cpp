/*
 * Maps each SourceKind to its settings key and, for the Chromium-based browsers, to the browser's
 * name. BackupFile and any value outside the enum give an empty view, so a caller tests for empty
 * rather than for an error.
 */
#include "base/SourceKind.h"

namespace quillary {

std::string_view SettingsKeyOf(SourceKind kind) {
  switch (kind) {
  case SourceKind::InternetExplorer:
    return "ie";
  case SourceKind::Firefox2:
    return "firefox2";
  case SourceKind::Firefox3:
    return "firefox3";
  case SourceKind::Opera:
    return "opera";
  case SourceKind::Safari:
    return "safari";
  case SourceKind::Netscape:
    return "netscape";
  case SourceKind::SeaMonkey:
    return "seamonkey";
  case SourceKind::Chrome:
    return "chrome";
  case SourceKind::Chromium:
    return "chromium";
  case SourceKind::Edge:
    return "edge";
  case SourceKind::Brave:
    return "brave";
  case SourceKind::Vivaldi:
    return "vivaldi";
  case SourceKind::BackupFile:
    break;
  }
  // Reached only by BackupFile or a value outside the enum; callers such as CaptionOf then show an
  // empty text.
  return {};
}

std::string_view BrowserNameOf(SourceKind kind) {
  switch (kind) {
  case SourceKind::Chrome:
    return "Google Chrome";
  case SourceKind::Chromium:
    return "Chromium";
  case SourceKind::Edge:
    return "Microsoft Edge";
  case SourceKind::Brave:
    return "Brave";
  case SourceKind::Vivaldi:
    return "Vivaldi";
  // Every non-Chromium kind, BackupFile included, falls through to an empty name.
  default:
    return {};
  }
}

} // namespace quillary
