#pragma once

#include "coordinator/BackupFolder.h"
#include "platform/Files.h"
#include "store/BookmarkDocument.h"
#include "store/ThreeWayMerge.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillary {

// Copies kept beside the store file, in its backups folder.
inline constexpr std::size_t kStoreBackupsKept = 15; // one a day
inline constexpr std::size_t kUndoStatesKept =
    20; // one per import run or dedupe that changed something

// The store file as one process loaded it, so that its saves lose nothing another writer (a
// second window, the command-line tool, a sync tool) put there in the meantime. It remembers
// the file it read or wrote last (its bytes). A save that finds the
// file changed since merges three ways by gid, with what was loaded as the base: what the other
// writer added stays, what this process deleted stays deleted, and an element both changed
// takes this process's version. Loads and saves hold a lock file beside the store
// ("<store>.lock") while they read, merge and write, and every write replaces the file whole,
// so the store is always either the old or the new one.
//
// Before a save changes the store it keeps the previous version in the backups folder beside
// it (store-<time>-<name>), one a day, the newest kStoreBackupsKept. An import run or a dedupe
// that changed the collection also keeps the collection as it was before there
// (undo-<time>-<name>), the newest kUndoStatesKept, which Undo puts back.
class StoreSession {
public:
  explicit StoreSession(std::string storePath, Clock clock = SystemClock());

  // This process's session for the store file at the path, made on first use. Both front ends
  // load and save their collection through it.
  static StoreSession& Of(const std::string& storePath);

  const std::string& StorePath() const { return path_; }
  std::string LockPath() const { return path_ + ".lock"; }
  // The backups folder beside the store file; for the store in the data folder this is
  // <data folder>/backups.
  BackupFolder Backups() const;

  // How long a save or an undo waits for another writer's lock.
  std::chrono::milliseconds lockTimeout{30000};

  // How an undo moves whole files instead of copying their bytes. Either may fail (a file system
  // without links, a store on another volume), and the undo copies then; tests hand in failing
  // ones to take that way.
  struct FileMoves {
    bool (*link)(const std::string& existing, const std::string& newPath) = platform::LinkFile;
    bool (*replace)(const std::string& from,
                    const std::string& path) = platform::ReplaceFileByRename;
  };
  FileMoves fileMoves;

  // Replaces the collection by the store file's tree when there is a store file, and remembers
  // it as the base of the next save; true then. Without a store file the collection is left
  // alone and the next save knows there was none. A file that cannot be read fails as
  // ReadStoreFile does.
  bool Load(BookmarkDocument& collection);

  // True when the last Load found no store file and nothing was saved since: a collection
  // loaded then is empty, even if another writer has made the file meanwhile.
  bool LoadedWithoutFile() const { return known_ && !existed_; }

  // The store-file bytes of the collection: the bytes last loaded or saved while it still holds
  // just what they hold (shared, not copied), else its serialisation. The collection must have
  // a root.
  std::shared_ptr<const std::string> BytesOf(const BookmarkDocument& collection) const;

  struct SaveResult {
    bool written = false; // false when the file already held exactly the collection
    bool merged = false;  // the file had changed, and the collection now holds both versions
    ThreeWayCounts fromOthers;
  };

  // Writes the collection (which must have a root) to the store file, merging first when the
  // file changed since it was last loaded or saved here: the collection becomes the merged
  // result. A file this session never loaded or saved is simply replaced, and a changed file
  // that cannot be read is kept as a store backup before it is replaced. With undoState (the
  // collection as it was before an import run or a dedupe, as store-file bytes), keeps that as an
  // undo state first. Fails without touching the store when the lock, a backup or the write fails.
  SaveResult Save(BookmarkDocument& collection, const std::string* undoState = nullptr);

  // Keeps the bytes as the newest undo state and drops the oldest beyond kUndoStatesKept.
  BackupFolder::Copy KeepUndoState(std::string_view state) const;

  // The undo states of this store, oldest first.
  std::vector<BackupFolder::Copy> UndoStates() const;

  struct UndoResult {
    std::string stamp;    // when the undone run started, YYYYMMDD-HHMMSS
    int bookmarks = 0;    // in the collection now
    std::size_t left = 0; // undo states still there
  };

  // Puts the store back as it was before the last import run or dedupe that changed it, from its
  // newest undo state, which is then used up, so that a further Undo goes back one more. The store
  // it replaces is kept as a store backup whatever the day's backups. Fails when there is no
  // undo state, and refuses a damaged one, leaving the store as it is.
  UndoResult Undo();

private:
  // content is the ContentHash of the collection the bytes hold, when it is known.
  void Remember(std::string bytes, std::optional<std::uint64_t> content);
  std::optional<std::string> ReadStore() const;
  // Keeps a store backup, which keep writes at the path it is given.
  void KeepStoreBackup(bool evenIfOneToday,
                       const std::function<void(const std::string&)>& keep) const;
  void KeepReplacedStore(const platform::FileStatus& store) const;

  std::string path_;
  Clock clock_;
  // What this session last read or wrote; known_ is false until it has done either.
  bool known_ = false;
  bool existed_ = false;
  std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
  // ContentHash of the collection those bytes hold; without it a save or BytesOf serialises the
  // collection to tell whether it is what they hold.
  std::optional<std::uint64_t> contentHash_;
};

} // namespace quillary
