#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillary {

// The current time; tests hand in their own.
using Clock = std::function<std::time_t()>;
Clock SystemClock();

// A folder of dated copies, each named <kind>-<YYYYMMDD-HHMMSS>-<file name> after the local time
// it was made. A second copy of the same kind and file within one second gets ".2", ".3", ...
// after the time, so that no copy ever replaces another.
class BackupFolder {
public:
  BackupFolder(std::string path, Clock clock = SystemClock());

  const std::string& Path() const { return path_; }
  std::time_t Now() const { return clock_(); }

  // One copy in the folder.
  struct Copy {
    std::string path;
    std::string stamp; // YYYYMMDD-HHMMSS
    int sequence = 1;  // 1, or the number after the time
  };

  // The path for a new copy of the file under the kind, made now; creates the folder when it is
  // missing and fails with the reason when it cannot.
  Copy NewCopy(std::string_view kind, std::string_view fileName) const;

  // The copies of the file under the kind, oldest first. None when the folder is missing.
  std::vector<Copy> Copies(std::string_view kind, std::string_view fileName) const;

  // Removes all but the newest `keep` copies of the file under the kind. Best effort: a copy
  // that cannot be removed stays.
  void KeepNewest(std::string_view kind, std::string_view fileName, std::size_t keep) const;

private:
  std::string path_;
  Clock clock_;
};

// YYYYMMDD-HHMMSS of the local time.
std::string TimeStamp(std::time_t time);
// "YYYY-MM-DD HH:MM:SS" of a stamp, for messages.
std::string ReadableStamp(std::string_view stamp);

// The last part of a path.
std::string FileNameOf(std::string_view path);

} // namespace quillary
