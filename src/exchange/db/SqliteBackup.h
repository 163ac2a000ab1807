#pragma once

#include <string>

namespace quillary::sqlite3d {

// Copies the database at source into a new database file at destination with SQLite's online
// backup: the copy holds what a reader of the source sees, write-ahead log included, is
// consistent even while another connection writes, and opens on its own. The source is opened
// read-only and never changed. The copy is synced to disk before the call returns. Failures
// raise SqliteError and leave nothing at destination.
void BackupDatabase(const std::string& source, const std::string& destination);

} // namespace quillary::sqlite3d
