#include "coordinator/StoreSession.h"

#include "base/Error.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "store/DocumentHash.h"
#include "store/FolderWalk.h"
#include "store/StoreFile.h"

#include <map>
#include <memory>
#include <mutex>

namespace quillary {

namespace {

constexpr const char* kStoreBackupKind = "store";
constexpr const char* kUndoKind = "undo";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(platform::kPathSeparators);
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The store's lock, with the message a user can act on.
platform::FileLock LockStore(const std::string& store, const std::string& lock,
                             std::chrono::milliseconds timeout) {
  try {
    return platform::FileLock(lock, timeout);
  } catch (const FileError& error) {
    throw Error("The collection \"" + store + "\" is in use by another program, so it was not " +
                "changed. " + error.Reason());
  }
}

} // namespace

StoreSession::StoreSession(std::string storePath, Clock clock)
    : path_(std::move(storePath)), clock_(std::move(clock)) {}

StoreSession& StoreSession::Of(const std::string& storePath) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StoreSession>> sessions;
  std::lock_guard lock(mutex);
  std::unique_ptr<StoreSession>& session = sessions[storePath];
  if (!session)
    session = std::make_unique<StoreSession>(storePath);
  return *session;
}

BackupFolder StoreSession::Backups() const {
  return BackupFolder(FolderOf(path_) + platform::kPathSeparator + "backups", clock_);
}

std::optional<std::string> StoreSession::ReadStore() const {
  if (!platform::FileExists(path_))
    return std::nullopt;
  return platform::ReadFileChecked(path_);
}

void StoreSession::Remember(std::string bytes, std::optional<std::uint64_t> content) {
  known_ = true;
  existed_ = true;
  bytes_ = std::make_shared<const std::string>(std::move(bytes));
  contentHash_ = content;
}

bool StoreSession::Load(BookmarkDocument& collection) {
  std::optional<platform::FileLock> lock;
  if (platform::DirectoryExists(FolderOf(path_))) {
    // Only so as not to read a file that another program writes in place; the files this
    // program writes are replaced whole, so a store that cannot be locked is read all the same.
    try {
      lock.emplace(LockPath(), std::chrono::milliseconds(2000));
    } catch (const FileError&) {
    }
  }
  known_ = false;
  std::optional<std::string> bytes = ReadStore();
  if (!bytes) {
    known_ = true;
    existed_ = false;
    bytes_ = std::make_shared<const std::string>();
    return false;
  }
  ParseStoreFile(collection, *bytes, path_);
  Remember(std::move(*bytes), ContentHash(collection));
  return true;
}

std::shared_ptr<const std::string> StoreSession::BytesOf(const BookmarkDocument& collection) const {
  if (known_ && existed_ && contentHash_ && ContentHash(collection) == *contentHash_)
    return bytes_;
  return std::make_shared<const std::string>(StoreFileBytes(collection));
}

StoreSession::SaveResult StoreSession::Save(BookmarkDocument& collection,
                                            const std::string* undoState) {
  SaveResult result;
  if (!Root(collection))
    throw Error("A collection without a root cannot be saved.");
  platform::CreateFolders(FolderOf(path_));
  const platform::FileLock lock = LockStore(path_, LockPath(), lockTimeout);
  const std::optional<std::string> disk = ReadStore();
  const bool asKnown = known_ && disk.has_value() == existed_ && (!disk || *disk == *bytes_);
  bool unreadable = false;
  if (known_ && !asKnown && disk) {
    BookmarkDocument theirs;
    try {
      ParseStoreFile(theirs, *disk, path_);
    } catch (const Error&) {
      unreadable = true;
    }
    if (!unreadable) {
      BookmarkDocument base;
      if (existed_)
        ParseStoreFile(base, *bytes_, path_);
      result.fromOthers = MergeThreeWays(base, collection, theirs);
      result.merged = true;
    }
  }
  const std::uint64_t content = ContentHash(collection);
  if (asKnown && existed_ && content == contentHash_)
    return result; // the file holds the collection already
  std::string bytes = StoreFileBytes(collection);
  if (disk && bytes == *disk) {
    Remember(std::move(bytes), content);
    return result;
  }
  if (disk)
    KeepStoreBackup(unreadable,
                    [&](const std::string& copy) { platform::WriteFileChecked(copy, *disk); });
  std::optional<BackupFolder::Copy> undo;
  if (undoState)
    undo = KeepUndoState(*undoState);
  try {
    platform::WriteFileChecked(path_, bytes);
  } catch (...) {
    if (undo)
      platform::RemoveFile(undo->path);
    throw;
  }
  result.written = true;
  Remember(std::move(bytes), content);
  return result;
}

void StoreSession::KeepStoreBackup(bool evenIfOneToday,
                                   const std::function<void(const std::string&)>& keep) const {
  const BackupFolder backups = Backups();
  const std::string name = FileNameOf(path_);
  if (!evenIfOneToday) {
    const std::string today = TimeStamp(backups.Now()).substr(0, 8);
    for (const BackupFolder::Copy& copy : backups.Copies(kStoreBackupKind, name))
      if (copy.stamp.starts_with(today))
        return;
  }
  const BackupFolder::Copy copy = backups.NewCopy(kStoreBackupKind, name);
  keep(copy.path);
  backups.KeepNewest(kStoreBackupKind, name, kStoreBackupsKept);
}

// The store an undo replaces is replaced by another file, not written in place, so a second name
// of it keeps its bytes without copying them. A file that has other names already is copied, as
// someone may write it in place through them, and so is one that cannot be linked.
void StoreSession::KeepReplacedStore(const platform::FileStatus& store) const {
  KeepStoreBackup(true, [&](const std::string& copy) {
    if (store.links != 1 || !fileMoves.link(path_, copy))
      platform::WriteFileChecked(copy, platform::ReadFileChecked(path_));
  });
}

BackupFolder::Copy StoreSession::KeepUndoState(std::string_view state) const {
  const BackupFolder backups = Backups();
  const std::string name = FileNameOf(path_);
  BackupFolder::Copy copy = backups.NewCopy(kUndoKind, name);
  platform::WriteFileChecked(copy.path, state);
  backups.KeepNewest(kUndoKind, name, kUndoStatesKept);
  return copy;
}

std::vector<BackupFolder::Copy> StoreSession::UndoStates() const {
  return Backups().Copies(kUndoKind, FileNameOf(path_));
}

StoreSession::UndoResult StoreSession::Undo() {
  platform::CreateFolders(FolderOf(path_));
  const platform::FileLock lock = LockStore(path_, LockPath(), lockTimeout);
  std::vector<BackupFolder::Copy> states = UndoStates();
  if (states.empty())
    throw Error("There is no import or dedupe to undo.");
  const BackupFolder::Copy newest = states.back();
  std::string bytes;
  BookmarkDocument restored;
  try {
    bytes = platform::ReadFileChecked(newest.path);
    ParseStoreFile(restored, bytes, newest.path);
    if (!IsFolder(Root(restored)))
      throw Error("Its root element is not a folder.");
  } catch (const Error& error) {
    throw Error("The undo state \"" + newest.path +
                "\" is damaged, so the collection was left as it is. " + error.what());
  }
  // The store is read only when it may hold the state's bytes already.
  const platform::FileStatus store = platform::StatusOf(path_);
  const bool present = store.kind == platform::FileKind::Regular;
  if (present && store.size == bytes.size() && platform::ReadFileChecked(path_) == bytes) {
    platform::RemoveFile(newest.path);
  } else {
    // What the undo replaces may hold changes made after the run: it is always kept.
    if (present)
      KeepReplacedStore(store);
    // The state was synced when it was kept, so the rename puts it in the store's place whole;
    // the state is used up with it.
    if (!fileMoves.replace(newest.path, path_)) {
      platform::WriteFileChecked(path_, bytes);
      platform::RemoveFile(newest.path);
    }
  }
  UndoResult result;
  result.stamp = newest.stamp;
  result.bookmarks = CountBookmarks(Root(restored).first_child());
  result.left = states.size() - 1;
  // Without the content hash, which would cost a third of the undo and which the command-line
  // tool never needs: a later save serialises its collection to compare it instead.
  Remember(std::move(bytes), std::nullopt);
  return result;
}

} // namespace quillary
