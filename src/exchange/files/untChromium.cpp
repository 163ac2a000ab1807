#include "exchange/files/untChromium.h"

#include "base/Error.h"
#include "exchange/files/ChromiumFile.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <charconv>
#include <filesystem>

namespace quillary {

namespace {

// The folder holding the path, cut by hand: a path object would give the name in the ANSI code
// page on Windows. Empty for a bare name.
std::string ParentFolder(const std::string& path) {
  const std::size_t separator = path.find_last_of(platform::kPathSeparators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

} // namespace

TChromiumOjb::TChromiumOjb(std::string browserName) : browserName_(std::move(browserName)) {}

std::unique_ptr<BookmarkDocument> TChromiumOjb::ImportBookmarks() {
  // A profile writes the file only once it holds a bookmark: a profile folder without one holds
  // none. A folder that is not there is a wrong location, and fails below.
  const std::string profile = ParentFolder(SourcePath);
  if (!platform::PathExists(SourcePath) && !profile.empty() && platform::DirectoryExists(profile))
    return NewBookmarkDocument("UTF-8");
  // The browser may run meanwhile: it keeps the file whole between its saves.
  return chromium::ReadBookmarks(platform::ReadFileChecked(SourcePath),
                                 "The file \"" + SourcePath + "\"");
}

void TChromiumOjb::CheckBrowserClosed() const {
  // The lock lies in the user-data folder, the parent of the profile folder. On Windows it is a
  // file the running browser holds open for itself alone.
  const std::string userData = ParentFolder(ParentFolder(SourcePath));
  const std::string inUserData = userData.empty() ? userData : userData + platform::kPathSeparator;
  if (!userData.empty() && platform::IsLockedOpen(inUserData + "lockfile"))
    throw Error("Please close " + browserName_ + " first.");
  // Elsewhere it is a symbolic link whose target reads "<host>-<pid>".
  std::error_code error;
  const std::string target =
      std::filesystem::read_symlink(inUserData + "SingletonLock", error).string();
  const std::size_t dash = target.rfind('-');
  if (error || dash == std::string::npos || dash == 0)
    return;
  std::int64_t pid = 0;
  const char* end = target.data() + target.size();
  if (auto [stop, failed] = std::from_chars(target.data() + dash + 1, end, pid);
      failed != std::errc() || stop != end)
    return;
  if (platform::Current().GetProcesses().IsLiveProcess(target.substr(0, dash), pid))
    throw Error("Please close " + browserName_ + " first.");
}

void TChromiumOjb::ExportBookmarks(const BookmarkDocument& document) {
  CheckBrowserClosed();
  const std::int64_t now = chromium::BrowserTimeNow();
  const bool exists = platform::PathExists(SourcePath);
  const std::string before =
      exists ? platform::ReadFileChecked(SourcePath) : chromium::NewBookmarksFile(now);
  const std::string after = chromium::WriteBookmarks(before, document, browserName_, now);
  // Nothing missing: the file is not touched at all.
  if (!exists || after != before)
    platform::WriteFileChecked(SourcePath, after);
}

} // namespace quillary
