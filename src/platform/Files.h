#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// File access shared by every part that reads or rewrites a file. Failures raise FileError.
namespace quillary::platform {

// Every file read whole (bookmark files, store files, settings) is far smaller; a larger one is
// refused rather than read until memory runs out.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{512} << 20;

// The bytes of a regular file of at most kMaxWholeFileBytes, as ReadRegularFile reads it: a pipe
// is not waited on, a device not read without end.
std::string ReadWholeFile(const std::string& path);

// The bytes of a regular file (or of one a link names) of at most maxBytes. Anything else, a
// folder, a pipe or a device, is refused without waiting on it, and so is a longer file.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Writes the bytes to a temporary file in the same folder and renames it over the path, so a
// failure midway leaves the previous file whole. A symbolic link is followed, not replaced.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// The two above for a file the user named: a failure raises CannotOpenFile or CannotCreateFile.
std::string ReadFileChecked(const std::string& path);
void WriteFileChecked(const std::string& path, std::string_view bytes);

// Gives the file at existing a second name, newPath (a hard link: no byte is copied), following
// a link at existing, and makes the new name durable. False when the file system cannot (another
// volume, FAT) or newPath exists; nothing is changed then.
bool LinkFile(const std::string& existing, const std::string& newPath);
// Renames the file from over the path, durably, keeping what WriteFileAtomically keeps of the file
// it replaces (its permissions); a link at the path is followed and its target replaced. The path
// holds either the file it held or from's whole, whatever happens meanwhile. False when the rename
// cannot be done (another volume, a file that is in use); the path is left as it was then.
bool ReplaceFileByRename(const std::string& from, const std::string& path);

bool FileExists(const std::string& path);      // a regular file (or a link to one)
bool DirectoryExists(const std::string& path); // a directory (or a link to one)
bool PathExists(const std::string& path);      // anything at all
// Removes a file (a link itself, not what it names); true when nothing is left at the path.
bool RemoveFile(const std::string& path);
// True when a program holds the file open and lets no one else write to it, as Windows programs
// lock a file; never where the system has no such locks.
bool IsLockedOpen(const std::string& path);

// Creates one folder level; true when it exists afterwards.
bool CreateFolder(const std::string& path);
// Creates every missing folder along the path; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// The characters that separate a path's parts: Windows takes either slash.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif
// The one the system writes.
inline constexpr char kPathSeparator = kPathSeparators.front();

enum class FileKind { Missing, Regular, Directory, Other };

// What tells two names of one file apart from two files: device and inode, or on Windows the
// volume's serial number and the file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::Missing; // Missing also for a link to nothing
  std::uintmax_t size = 0;
  FileIdentity identity;
  std::uint64_t links = 0; // the file's names (hard links)
};

// What the path names, links followed.
FileStatus StatusOf(const std::string& path);
// True for a symbolic link, and on Windows for any reparse point (a junction too).
bool IsLink(const std::string& path);
// The absolute path with every link resolved; empty when it cannot be resolved.
std::string CanonicalPath(const std::string& path);
// The names in a folder without "." and "..", in byte order; empty when it cannot be listed.
std::vector<std::string> FolderEntryNames(const std::string& path);

// The system's text for the last error number.
std::string LastErrorText();

} // namespace quillary::platform
