#include "exchange/db/SqliteBackup.h"

#include "exchange/db/sqlite3d.h"
#include "platform/Files.h"

#include <sqlite3.h>

namespace quillary::sqlite3d {

namespace {

void Copy(const std::string& source, const std::string& destination) {
  Connection from(source, OpenMode::ReadOnly);
  Connection to(destination, OpenMode::ReadWriteCreate);
  // A new file that nobody else opens needs no journal; SQLite still syncs it when the copy
  // commits, so it is on the disk before the call returns.
  to.Execute("PRAGMA journal_mode = OFF");
  sqlite3_backup* backup = sqlite3_backup_init(to.Handle(), "main", from.Handle(), "main");
  if (!backup)
    throw SqliteError(sqlite3_errcode(to.Handle()), sqlite3_errmsg(to.Handle()));
  // All pages in one step: one read transaction on the source, so the copy is one snapshot.
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) {
    const int code = stepped == SQLITE_OK ? SQLITE_ERROR : stepped;
    throw SqliteError(code, code == SQLITE_BUSY || code == SQLITE_LOCKED
                                ? std::string(sqlite3_errstr(code))
                                : std::string(sqlite3_errmsg(to.Handle())));
  }
  if (finished != SQLITE_OK)
    throw SqliteError(finished, sqlite3_errmsg(to.Handle()));
  to.Close();
}

} // namespace

void BackupDatabase(const std::string& source, const std::string& destination) {
  try {
    Copy(source, destination);
  } catch (...) {
    platform::RemoveFile(destination);
    throw;
  }
}

} // namespace quillary::sqlite3d
