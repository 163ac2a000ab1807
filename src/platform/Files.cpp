/*
 * POSIX file access behind the platform file calls. Reads check with stat, open without blocking,
 * check again with fstat, and then read through ReadAll under a byte limit. Writes go to a
 * temporary file in the target's folder, which is fsynced and renamed over the target, and then
 * the folder is synced. ResolveTarget makes writes, links and renames land on what a symbolic link
 * names, and Descriptor closes every descriptor these calls open.
 */
#include "platform/Files.h"

#include "base/Error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillary::platform {

namespace {

// Owns one descriptor and closes it when it goes out of scope; a negative value means there is
// nothing to close.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership so the caller can close the descriptor itself and check the result, as
  // WriteFileAtomically does before it renames.
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// The file a write should really replace: the target of a symbolic link, else the path itself.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, and realpath then resolves the whole chain of links; when
  // realpath fails, as for a link to nothing, the path itself is returned.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
      return resolved;
  }
  return path;
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  // write may take fewer bytes than it is given, so the loop drops what was written and tries
  // again with the rest; an interrupted call is simply repeated.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      throw FileError(path, LastErrorText());
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Reads what the descriptor holds, at most limit bytes; more raises FileError.
std::string ReadAll(int fd, const std::string& path, std::size_t sizeHint, std::size_t limit) {
  std::string bytes;
  // The reservation is capped at limit, so an oversized st_size cannot make a huge allocation.
  if (sizeHint > 0)
    bytes.reserve(std::min(sizeHint, limit));
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      throw FileError(path, LastErrorText());
    }
    if (got == 0)
      break;
    // Checked as a subtraction: bytes.size() never exceeds limit, so nothing wraps. With limit
    // 100, 90 bytes held and 20 read, 20 > 10 raises.
    if (static_cast<std::size_t>(got) > limit - bytes.size())
      throw FileError(path, "The file is larger than " + std::to_string(limit) + " bytes.");
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

// "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the names in a folder durable, as a file's own fsync does not. Best effort: the name
// was given already, and a file system may not sync folders.
void SyncFolder(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0)
    ::fsync(fd.get());
}

} // namespace

std::string LastErrorText() {
  return std::strerror(errno);
}

std::string ReadWholeFile(const std::string& path) {
  return ReadRegularFile(path, kMaxWholeFileBytes);
}

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  const std::string notRegular = "It is not a regular file.";
  // Looked at before opening: opening a pipe would wait for its writer.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    throw FileError(path, LastErrorText());
  if (S_ISDIR(info.st_mode))
    throw FileError(path, std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode))
    throw FileError(path, notRegular);
  // Without blocking, in case the file was swapped for a pipe since.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0)
    throw FileError(path, LastErrorText());
  // The descriptor is checked again because the path may name a different file than it did when
  // stat ran.
  if (::fstat(fd.get(), &info) != 0)
    throw FileError(path, LastErrorText());
  if (!S_ISREG(info.st_mode))
    throw FileError(path, notRegular);
  // This refuses a large file before reading anything; ReadAll still enforces the limit in case
  // the file grows.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    throw FileError(path, "The file is larger than " + std::to_string(maxBytes) + " bytes.");
  return ReadAll(fd.get(), path, static_cast<std::size_t>(info.st_size), maxBytes);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveTarget(path);
  // A short name of its own in the same folder: the target's name may already be as long as a
  // file name can be.
  const size_t slash = target.find_last_of('/');
  // For "/x/y/file" this gives "/x/y/.quillary-XXXXXX", and mkostemp replaces the X's and creates
  // the file exclusively. A target with no slash gets its temporary file in the current folder.
  std::string temporary =
      (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
      ".quillary-XXXXXX";
  Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0)
    throw FileError(path, LastErrorText());
  try {
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat info {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    mode_t mode = 0644;
    if (::stat(target.c_str(), &info) == 0)
      mode = info.st_mode & 07777;
    ::fchmod(fd.get(), mode);
    WriteAll(fd.get(), bytes, path);
    // The bytes are made durable before the rename, so after a crash the name never points at a
    // file with missing contents.
    if (::fsync(fd.get()) != 0)
      throw FileError(path, LastErrorText());
    // The descriptor is released first so the Descriptor does not close it a second time; a failed
    // close counts as a failed write.
    if (::close(fd.release()) != 0)
      throw FileError(path, LastErrorText());
    if (::rename(temporary.c_str(), target.c_str()) != 0)
      throw FileError(path, LastErrorText());
  } catch (...) {
    ::unlink(temporary.c_str());
    // The temporary file is already unlinked here; the rename is the last step that can fail, so
    // the target is unchanged.
    throw;
  }
  // The new name survives a power loss too, not only the bytes behind it.
  SyncFolder(FolderOf(target));
}

bool LinkFile(const std::string& existing, const std::string& newPath) {
  // link fails when newPath exists or lies on another file system, and then nothing was created.
  if (::link(ResolveTarget(existing).c_str(), newPath.c_str()) != 0)
    return false;
  SyncFolder(FolderOf(newPath));
  return true;
}

bool ReplaceFileByRename(const std::string& from, const std::string& path) {
  const std::string target = ResolveTarget(path);
  struct stat info {};
  // The replaced file's permissions go onto from before the rename; a failed chmod is ignored.
  if (::stat(target.c_str(), &info) == 0)
    ::chmod(from.c_str(), info.st_mode & 07777);
  if (::rename(from.c_str(), target.c_str()) != 0)
    return false;
  SyncFolder(FolderOf(target));
  // When from lived in another folder, its disappearance from that folder is made durable too.
  if (const std::string source = FolderOf(from); source != FolderOf(target))
    SyncFolder(source);
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat is used so that a link to nothing still counts as something at the path.
  return ::lstat(path.c_str(), &info) == 0;
}

FileStatus StatusOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return {};
  FileStatus status;
  status.kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                : S_ISDIR(info.st_mode) ? FileKind::Directory
                                        : FileKind::Other;
  // A negative st_size is reported as 0.
  status.size = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
  status.identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
  status.links = static_cast<std::uint64_t>(info.st_nlink);
  return status;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::vector<std::string> FolderEntryNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(path.c_str());
  if (!directory)
    return names;
  while (const dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(std::move(name));
  }
  ::closedir(directory);
  // readdir gives no particular order, so the names are sorted here.
  std::sort(names.begin(), names.end());
  return names;
}

bool RemoveFile(const std::string& path) {
  // A path that is already missing counts as removed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool IsLockedOpen(const std::string&) {
  return false;
}

bool CreateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0)
    return true;
  // When mkdir fails, the result is true only if a folder is there, so a regular file at the path
  // gives false.
  return DirectoryExists(path);
}

bool CreateFolders(const std::string& path) {
  // The search starts at 1 so the root "/" is never created. For "/a/b/c" it creates "/a" and
  // "/a/b", then "/a/b/c"; failures along the way are ignored and only the last one decides.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    CreateFolder(path.substr(0, slash));
  return CreateFolder(path);
}

} // namespace quillary::platform
