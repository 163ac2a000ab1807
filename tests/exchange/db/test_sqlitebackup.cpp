#include "exchange/db/SqliteBackup.h"
#include "exchange/db/sqlite3d.h"
#include "platform/Files.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace quillary::sqlite3d {
namespace {

std::int64_t Count(Connection& db) {
  Statement count(db, "SELECT count(*) FROM item");
  count.Step();
  return count.ColumnInt64(0);
}

// A writer in write-ahead-log mode keeps its commits in the log while it is open, so a copy of
// the database file alone would miss them.
TEST(SqliteBackup, CopiesWhatTheLogHoldsWhileTheWriterIsStillOpen) {
  test::TempDir dir;
  const std::string source = dir / "places.sqlite";
  Connection writer(source, OpenMode::ReadWriteCreate);
  writer.Execute("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                 "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)");
  for (int i = 0; i < 50; ++i)
    writer.Execute("INSERT INTO item(name) VALUES ('row " + std::to_string(i) + "')");
  ASSERT_GT(platform::ReadWholeFile(source + "-wal").size(), 0u);
  const std::string main = platform::ReadWholeFile(source);

  BackupDatabase(source, dir / "copy.sqlite");
  EXPECT_EQ(platform::ReadWholeFile(source), main); // the source is left as it was

  // The copy is whole on its own: a new connection, in another folder, with no log beside it.
  platform::CreateFolder(dir / "elsewhere");
  platform::WriteFileAtomically(dir / "elsewhere/copy.sqlite",
                                platform::ReadWholeFile(dir / "copy.sqlite"));
  Connection copy(dir / "elsewhere/copy.sqlite", OpenMode::ReadOnly);
  EXPECT_EQ(Count(copy), 50);
  Statement check(copy, "PRAGMA integrity_check");
  ASSERT_TRUE(check.Step());
  EXPECT_EQ(check.ColumnText(0), "ok");
}

TEST(SqliteBackup, FailureLeavesNothingBehind) {
  test::TempDir dir;
  test::WriteFile(dir / "not-a-database", std::string(4096, 'x'));
  for (const std::string& source : {dir / "missing.sqlite", dir / "not-a-database"}) {
    SCOPED_TRACE(source);
    EXPECT_THROW(BackupDatabase(source, dir / "copy.sqlite"), SqliteError);
    EXPECT_FALSE(platform::PathExists(dir / "copy.sqlite"));
  }
}

} // namespace
} // namespace quillary::sqlite3d
