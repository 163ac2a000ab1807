/*
 * Names, finds and prunes the dated copies in a backup folder. NewCopy stamps the clock's time as
 * YYYYMMDD-HHMMSS, then looks through Copies for the same kind, file and stamp to pick the next
 * sequence number. Copies parses every entry name back with ParseCopy and sorts the copies by
 * stamp, then by sequence; KeepNewest relies on that order to remove the oldest. NameOf writes a
 * sequence of 1 without a suffix, and ParseCopy rejects a written ".1", so each copy has only one
 * name.
 */
#include "coordinator/BackupFolder.h"

#include "base/Error.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"

#include <algorithm>
#include <charconv>

namespace quillary {

namespace {

constexpr std::size_t kStampLength = 15; // YYYYMMDD-HHMMSS

// Example: "12345678-654321" passes: 15 characters, a dash at index 8, and digits everywhere else.
bool IsStamp(std::string_view text) {
  if (text.size() != kStampLength || text[8] != '-')
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && (text[i] < '0' || text[i] > '9'))
      return false;
  return true;
}

// Reads "<stamp>[.<n>]-<file name>" after the "<kind>-" of a folder entry.
bool ParseCopy(std::string_view rest, std::string_view fileName, BackupFolder::Copy& copy) {
  // The shortest valid rest is the stamp, one dash and the file name.
  if (rest.size() < kStampLength + 1 + fileName.size() || !IsStamp(rest.substr(0, kStampLength)))
    return false;
  copy.stamp = std::string(rest.substr(0, kStampLength));
  std::string_view after = rest.substr(kStampLength);
  copy.sequence = 1;
  // ".3-" gives sequence 3; ".1-", ".-" and ".3a-" are all rejected, the last because from_chars
  // stops before the "a".
  if (!after.empty() && after[0] == '.') {
    const std::size_t dash = after.find('-');
    if (dash == std::string_view::npos)
      return false;
    const std::string_view digits = after.substr(1, dash - 1);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), copy.sequence);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        copy.sequence < 2)
      return false;
    after = after.substr(dash);
  }
  // What remains must be exactly a dash and the file name; a longer or different tail means the
  // entry belongs to another file.
  return after.size() == fileName.size() + 1 && after[0] == '-' && after.substr(1) == fileName;
}

std::string NameOf(std::string_view kind, const BackupFolder::Copy& copy,
                   std::string_view fileName) {
  std::string name(kind);
  name += '-';
  name += copy.stamp;
  if (copy.sequence > 1)
    name += '.' + std::to_string(copy.sequence);
  name += '-';
  name += fileName;
  return name;
}

} // namespace

Clock SystemClock() {
  return [] { return std::time(nullptr); };
}

std::string TimeStamp(std::time_t time) {
  const std::tm local = platform::LocalTime(time);
  char text[32];
  // The 32-byte buffer holds the 15 characters and the terminating NUL.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string ReadableStamp(std::string_view stamp) {
  // Text that is not a stamp is returned as it is.
  if (!IsStamp(stamp))
    return std::string(stamp);
  std::string text;
  // Example: "12345678-654321" becomes "1234-56-78 65:43:21".
  text.append(stamp.substr(0, 4)).append("-").append(stamp.substr(4, 2)).append("-");
  text.append(stamp.substr(6, 2)).append(" ").append(stamp.substr(9, 2)).append(":");
  text.append(stamp.substr(11, 2)).append(":").append(stamp.substr(13, 2));
  return text;
}

std::string FileNameOf(std::string_view path) {
  // Trailing separators are dropped before the last part is taken: "dir/" gives "dir", and "a/b"
  // gives "b".
  while (path.size() > 1 && platform::kPathSeparators.find(path.back()) != std::string_view::npos)
    path.remove_suffix(1);
  const std::size_t slash = path.find_last_of(platform::kPathSeparators);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

BackupFolder::BackupFolder(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

BackupFolder::Copy BackupFolder::NewCopy(std::string_view kind, std::string_view fileName) const {
  // The folder is created before any name is chosen, so a folder that cannot be made fails the
  // call with the platform's reason.
  if (!platform::CreateFolders(path_))
    throw Error("Cannot create the backup folder \"" + path_ + "\". " + platform::LastErrorText());
  Copy copy;
  copy.stamp = TimeStamp(Now());
  // A copy made in the same second as existing ones follows the highest: an existing sequence 1
  // makes this one 2, and an existing 2 makes it 3.
  for (const Copy& existing : Copies(kind, fileName))
    if (existing.stamp == copy.stamp)
      copy.sequence = std::max(copy.sequence, existing.sequence + 1);
  copy.path = path_ + platform::kPathSeparator + NameOf(kind, copy, fileName);
  return copy;
}

std::vector<BackupFolder::Copy> BackupFolder::Copies(std::string_view kind,
                                                     std::string_view fileName) const {
  std::vector<Copy> copies;
  if (!platform::DirectoryExists(path_))
    return copies;
  const std::string prefix = std::string(kind) + "-";
  for (const std::string& name : platform::FolderEntryNames(path_)) {
    Copy copy;
    if (name.starts_with(prefix) &&
        ParseCopy(std::string_view(name).substr(prefix.size()), fileName, copy)) {
      copy.path = path_ + platform::kPathSeparator + name;
      copies.push_back(std::move(copy));
    }
  }
  // Stamps have a fixed width, so comparing them as text follows the order of time.
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.sequence < b.sequence;
  });
  return copies;
}

void BackupFolder::KeepNewest(std::string_view kind, std::string_view fileName,
                              std::size_t keep) const {
  std::vector<Copy> copies = Copies(kind, fileName);
  // With keep 10 and 12 copies, the loop removes indices 0 and 1, the two oldest.
  if (copies.size() <= keep)
    return;
  for (std::size_t i = 0; i < copies.size() - keep; ++i)
    platform::RemoveFile(copies[i].path);
}

} // namespace quillary
