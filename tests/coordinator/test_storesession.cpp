// The store file shared with other writers: three-way saves under a lock, store backups, undo
// states and undo, kills and concurrent processes.
#include "base/Error.h"
#include "coordinator/StoreSession.h"
#include "coordinator/untEI.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/SimulatedPlatform.h"
#include "store/DocumentWalk.h"
#include "store/FolderWalk.h"
#include "store/StoreFile.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <thread>
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quillary;
using testing::HasSubstr;

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

BookmarkDocument Doc(const std::string& inside) {
  BookmarkDocument document;
  Parse(document, "<folder name='bookmarks' gid='R'>" + inside + "</folder>");
  return document;
}

Node Add(BookmarkDocument& document, const std::string& gid) {
  Node bookmark = AppendElement(Root(document), "url");
  SetAttribute(bookmark, "name", gid);
  SetAttribute(bookmark, "url", "http://" + gid + ".example/");
  SetAttribute(bookmark, "gid", gid);
  return bookmark;
}

std::set<std::string> Gids(const BookmarkDocument& document) {
  std::set<std::string> gids;
  WalkFoldersAndBookmarks(Root(document), [&](Node node, std::size_t depth) {
    if (depth > 0)
      gids.insert(GetAttribute(node, "gid"));
  });
  return gids;
}

#ifndef _WIN32
// Runs work in a child process and returns its pid; the child ends with status 0 when work
// returned, 1 when it raised.
template <class Work> pid_t Child(Work work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      work();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

class Store : public testing::Test {
protected:
  StoreSession Session() {
    return StoreSession(path, [this] { return now; });
  }
  BookmarkDocument Stored() const {
    BookmarkDocument stored;
    ReadStoreFile(stored, path);
    return stored;
  }
  std::vector<BackupFolder::Copy> StoreBackups() const {
    return BackupFolder(dir / "backups").Copies("store", "pwbookmarks.qlf");
  }

  test::TempDir dir;
  std::string path = dir / "pwbookmarks.qlf";
  std::time_t now = 1'800'000'000;
};

TEST_F(Store, ASaveKeepsWhatAnotherWriterAddedAndWhatIDeletedStaysDeleted) {
  WriteStoreFile(Doc("<url gid='old' url='o'/><url gid='gone' url='g'/>"), path);
  StoreSession window = Session();
  BookmarkDocument mine;
  ASSERT_TRUE(window.Load(mine));

  StoreSession other = Session();
  BookmarkDocument theirs;
  other.Load(theirs);
  Add(theirs, "theirs");
  EXPECT_FALSE(other.Save(theirs).merged);

  RemoveElement(Root(mine).find_child_by_attribute("gid", "gone"));
  Add(mine, "mine");
  const StoreSession::SaveResult saved = window.Save(mine);
  EXPECT_TRUE(saved.merged);
  EXPECT_EQ(saved.fromOthers.takenFromTheirs, 1u);
  const std::set<std::string> expected{"old", "mine", "theirs"};
  EXPECT_EQ(Gids(mine), expected); // the window now shows both
  EXPECT_EQ(Gids(Stored()), expected);

  // The next save starts from what was written, so the other writer's bookmark stays.
  Add(mine, "later");
  EXPECT_FALSE(window.Save(mine).merged);
  EXPECT_EQ(Gids(Stored()), (std::set<std::string>{"old", "mine", "theirs", "later"}));
}

TEST_F(Store, AStoreThatAppearedSinceLoadingIsMergedAndOneThatWentIsWritten) {
  StoreSession window = Session();
  BookmarkDocument mine;
  EXPECT_FALSE(window.Load(mine));
  mine = Doc("<url gid='mine' url='m'/>");
  WriteStoreFile(Doc("<url gid='theirs' url='t'/>"), path);
  EXPECT_TRUE(window.Save(mine).merged);
  EXPECT_EQ(Gids(Stored()), (std::set<std::string>{"mine", "theirs"}));

  platform::RemoveFile(path);
  EXPECT_FALSE(window.Save(mine).merged);
  EXPECT_EQ(Gids(Stored()), (std::set<std::string>{"mine", "theirs"}));
}

TEST_F(Store, AnUnchangedCollectionIsNotWrittenAgain) {
  WriteStoreFile(Doc("<url gid='a' url='a'/>"), path);
  StoreSession session = Session();
  BookmarkDocument collection;
  session.Load(collection);
  const std::string bytes = test::ReadFile(path);
  platform::RemoveFile(path);
  test::WriteFile(path, bytes); // the same bytes under a new time
  EXPECT_FALSE(session.Save(collection).written);
  EXPECT_TRUE(StoreBackups().empty());
}

TEST_F(Store, TheVersionBeforeASaveIsKeptOnceADayForFifteenDays) {
  WriteStoreFile(Doc(""), path);
  StoreSession session = Session();
  BookmarkDocument collection;
  session.Load(collection);
  for (int day = 0; day < 17; ++day) {
    for (int save = 0; save < 2; ++save) {
      Add(collection, "d" + std::to_string(day) + "s" + std::to_string(save));
      session.Save(collection);
    }
    now += kDay;
  }
  const std::vector<BackupFolder::Copy> backups = StoreBackups();
  ASSERT_EQ(backups.size(), 15u);
  // The newest is the store as the last day began: everything of the day before.
  BookmarkDocument newest;
  ReadStoreFile(newest, backups.back().path);
  EXPECT_EQ(Gids(newest).size(), 32u);
  EXPECT_EQ(backups.back().stamp, TimeStamp(now - kDay));
}

TEST_F(Store, AChangedStoreThatCannotBeReadIsKeptAsideBeforeItIsReplaced) {
  WriteStoreFile(Doc("<url gid='a' url='a'/>"), path);
  StoreSession session = Session();
  BookmarkDocument collection;
  session.Load(collection);
  test::WriteFile(path, "half a file");
  Add(collection, "b");
  EXPECT_FALSE(session.Save(collection).merged);
  EXPECT_EQ(Gids(Stored()), (std::set<std::string>{"a", "b"}));
  ASSERT_EQ(StoreBackups().size(), 1u);
  EXPECT_EQ(test::ReadFile(StoreBackups()[0].path), "half a file");
}

TEST_F(Store, ASaveWaitsForTheLockAndGivesUpWithAReason) {
  WriteStoreFile(Doc(""), path);
  const std::string before = test::ReadFile(path);
  StoreSession session = Session();
  session.lockTimeout = std::chrono::milliseconds(100);
  BookmarkDocument collection;
  session.Load(collection);
  Add(collection, "a");
  {
    platform::FileLock other(session.LockPath(), std::chrono::milliseconds(0));
    EXPECT_THAT([&] { session.Save(collection); },
                testing::ThrowsMessage<Error>(HasSubstr("in use by another program")));
    EXPECT_EQ(test::ReadFile(path), before);
  }
  EXPECT_TRUE(session.Save(collection).written);
}

// The ways an undo may put the state in and keep the store it replaces: moved and linked where
// the file system lets it, copied where it does not, and copied when the store has another name
// through which it may be written in place.
struct UndoWay {
  const char* name;
  bool canLink;
  bool canRename;
  bool storeHasAnotherName;
  bool storeIsASymbolicLink;
};

class UndoWays : public testing::TestWithParam<UndoWay> {};

TEST_P(UndoWays, TheStoreTakesTheStateAndItsBackupKeepsWhatItReplaced) {
  const UndoWay way = GetParam();
  test::TempDir dir;
  const std::string store = dir / "pwbookmarks.qlf";
  const std::string file = way.storeIsASymbolicLink ? dir / "elsewhere.qlf" : store;
  WriteStoreFile(Doc("<url gid='now' url='http://now.example/'/>"), file);
  if (way.storeIsASymbolicLink)
    std::filesystem::create_symlink(file, store);
  if (way.storeHasAnotherName)
    std::filesystem::create_hard_link(file, dir / "other-name.qlf");
  const std::string replaced = test::ReadFile(file);
  const platform::FileIdentity replacedFile = platform::StatusOf(file).identity;
  StoreSession session(store);
  if (!way.canLink)
    session.fileMoves.link = [](const std::string&, const std::string&) { return false; };
  if (!way.canRename)
    session.fileMoves.replace = [](const std::string&, const std::string&) { return false; };
  const std::string state = StoreFileBytes(Doc("<url gid='a' url='http://a.example/'/>"
                                               "<url gid='b' url='http://b.example/'/>"));
  const std::string statePath = session.KeepUndoState(state).path;
  const platform::FileIdentity stateFile = platform::StatusOf(statePath).identity;
#ifndef _WIN32
  const auto privateMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::permissions(file, privateMode);
#endif

  EXPECT_EQ(session.Undo().bookmarks, 2);
  EXPECT_EQ(test::ReadFile(file), state);
  EXPECT_EQ(std::filesystem::is_symlink(store), way.storeIsASymbolicLink);
  EXPECT_FALSE(platform::PathExists(statePath));
  EXPECT_EQ(platform::StatusOf(file).identity == stateFile, way.canRename);
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(file).permissions(), privateMode);
#endif
  const std::vector<BackupFolder::Copy> backups =
      session.Backups().Copies("store", FileNameOf(store));
  ASSERT_EQ(backups.size(), 1u);
  const std::string backup = backups[0].path;
  EXPECT_EQ(test::ReadFile(backup), replaced);
  EXPECT_EQ(platform::StatusOf(backup).identity == replacedFile,
            way.canLink && !way.storeHasAnotherName);

  // The backup outlives what comes to the store after, and to the store's other name.
  BookmarkDocument collection;
  session.Load(collection);
  Add(collection, "later");
  EXPECT_TRUE(session.Save(collection).written);
  if (way.storeHasAnotherName)
    test::WriteFile(dir / "other-name.qlf", "written in place");
  EXPECT_EQ(test::ReadFile(backup), replaced);
}

const UndoWay kUndoWays[] = {
    {"moved_and_linked", true, true, false, false},
    {"on_a_file_system_without_links", false, true, false, false},
    {"where_the_state_cannot_be_renamed", true, false, false, false},
    {"where_neither_can_be_done", false, false, false, false},
    {"of_a_store_with_another_name", true, true, true, false},
#ifndef _WIN32
    {"through_a_symbolic_link", true, true, false, true},
#endif
};
INSTANTIATE_TEST_SUITE_P(Undo, UndoWays, testing::ValuesIn(kUndoWays),
                         [](const testing::TestParamInfo<UndoWay>& info) {
                           return std::string(info.param.name);
                         });

// The store is only read when its size says it may hold the state already; then nothing is
// kept or written.
TEST_F(Store, AnUndoKeepsTheStoreItReplacesUnlessItHoldsTheStateAlready) {
  const std::string state = StoreFileBytes(Doc("<url gid='x' url='http://a.example/'/>"));
  const struct {
    const char* name;
    std::optional<std::string> store;
  } cases[] = {
      {"the state", state},
      {"as many other bytes", StoreFileBytes(Doc("<url gid='x' url='http://b.example/'/>"))},
      {"other bytes", StoreFileBytes(Doc(""))},
      {"no store", std::nullopt},
  };
  for (const auto& given : cases) {
    SCOPED_TRACE(given.name);
    test::TempDir here;
    const std::string store = here / "pwbookmarks.qlf";
    if (given.store)
      test::WriteFile(store, *given.store);
    StoreSession session(store);
    const std::string statePath = session.KeepUndoState(state).path;
    session.Undo();
    EXPECT_EQ(test::ReadFile(store), state);
    EXPECT_FALSE(platform::PathExists(statePath));
    const std::vector<BackupFolder::Copy> backups =
        session.Backups().Copies("store", "pwbookmarks.qlf");
    if (given.store && *given.store != state) {
      ASSERT_EQ(backups.size(), 1u);
      EXPECT_EQ(test::ReadFile(backups[0].path), *given.store);
    } else {
      EXPECT_TRUE(backups.empty());
    }
  }
}

// The undo leaves the session as a load of what it put back would: a save after it merges
// nothing in, and writes only a collection that differs.
TEST_F(Store, ASessionKnowsTheStoreItsUndoPutBack) {
  WriteStoreFile(Doc("<url gid='now' url='n'/>"), path);
  StoreSession session = Session();
  BookmarkDocument collection;
  session.Load(collection);
  session.KeepUndoState(StoreFileBytes(Doc("<url gid='before' url='b'/>")));
  session.Undo();

  BookmarkDocument restored = Doc("<url gid='before' url='b'/>");
  EXPECT_EQ(*session.BytesOf(restored), test::ReadFile(path));
  const StoreSession::SaveResult unchanged = session.Save(restored);
  EXPECT_FALSE(unchanged.written);
  EXPECT_FALSE(unchanged.merged);
  Add(restored, "after");
  const StoreSession::SaveResult changed = session.Save(restored);
  EXPECT_TRUE(changed.written);
  EXPECT_FALSE(changed.merged);
  EXPECT_EQ(Gids(Stored()), (std::set<std::string>{"before", "after"}));
}

class Undo : public testing::Test {
protected:
  void SetUp() override { simulated.localAppData = dir / "data"; }

  // An import run of the bookmarks in a backup file, as the command-line tool runs one.
  ImportReport Import(const std::vector<std::string>& gids) {
    BookmarkDocument backup = Doc("");
    for (const std::string& gid : gids)
      Add(backup, gid);
    TEI tei(dir / "sysinit.ini");
    tei.WriteBookmarkFile(backup, dir / "in.qlf");
    BookmarkDocument collection;
    tei.LoadStore(collection);
    return tei.ImportSources({{SourceKind::BackupFile, dir / "in.qlf"}}, collection);
  }
  std::set<std::string> StoredGids() const {
    BookmarkDocument stored;
    ReadStoreFile(stored, Store());
    return Gids(stored);
  }
  std::string Store() const { return dir / "data/Quillary/pwbookmarks.qlf"; }
  StoreSession& Session() const { return StoreSession::Of(Store()); }

  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
};

TEST_F(Undo, EachUndoGoesBackOneImportRunThatChangedSomething) {
  Import({"a"});
  Import({"a", "b"});
  Import({"b"}); // adds nothing: no undo state
  EXPECT_EQ(Session().UndoStates().size(), 2u);
  EXPECT_EQ(StoredGids(), (std::set<std::string>{"a", "b"}));

  const std::string replaced = test::ReadFile(Store());
  StoreSession::UndoResult undone = Session().Undo();
  EXPECT_EQ(StoredGids(), (std::set<std::string>{"a"}));
  // What the undo replaced is kept, though the day had its store backup already.
  EXPECT_EQ(test::ReadFile(Session().Backups().Copies("store", "pwbookmarks.qlf").back().path),
            replaced);
  EXPECT_EQ(undone.bookmarks, 1);
  EXPECT_EQ(undone.left, 1u);
  Session().Undo();
  EXPECT_EQ(StoredGids(), std::set<std::string>{});
  EXPECT_THAT([&] { Session().Undo(); },
              testing::ThrowsMessage<Error>("There is no import or dedupe to undo."));
  EXPECT_EQ(StoredGids(), std::set<std::string>{});
}

TEST_F(Undo, TwentyUndoStatesAreKept) {
  for (int run = 0; run < 22; ++run)
    Import({"r" + std::to_string(run)});
  const std::vector<BackupFolder::Copy> states = Session().UndoStates();
  ASSERT_EQ(states.size(), 20u);
  BookmarkDocument oldest;
  ReadStoreFile(oldest, states.front().path);
  EXPECT_EQ(Gids(oldest).size(), 2u); // before the third run
}

TEST_F(Undo, ADamagedUndoStateIsRefusedAndTheStoreStaysAsItIs) {
  Import({"a"});
  Import({"b"});
  const std::string store = test::ReadFile(Store());
  const std::string newest = Session().UndoStates().back().path;
  for (const std::string& damage :
       {std::string("Quillary Bookmark File 2.0\r\n"), std::string("one line only"),
        test::ReadFile(newest).substr(0, 60), std::string("x\r\nPG5vdGU+PC9ub3RlPg==\r\n")}) {
    test::WriteFile(newest, damage);
    EXPECT_THAT([&] { Session().Undo(); },
                testing::ThrowsMessage<Error>(AllOf(HasSubstr(newest), HasSubstr("damaged"))));
    EXPECT_EQ(test::ReadFile(Store()), store);
    EXPECT_EQ(test::ReadFile(newest), damage);
  }
}

// Processes are forked here; the store's replacement by rename is the same on Windows.
#ifndef _WIN32
std::string SaveGid(int child, int save) {
  return "k" + std::to_string(child) + "-" + std::to_string(save);
}

// A save killed at any moment leaves the store either as it was or as the save wrote it.
TEST_F(Store, AKilledSaveLeavesTheOldOrTheNewStore) {
  BookmarkDocument first = Doc("");
  for (int i = 0; i < 3000; ++i)
    Add(first, "b" + std::to_string(i));
  WriteStoreFile(first, path);
  std::mt19937 random(12);
  std::vector<int> saves; // how many saves of each child reached the store
  for (int kill = 0; kill < 25; ++kill) {
    const pid_t child = Child([&] {
      StoreSession session = Session();
      BookmarkDocument collection;
      session.Load(collection);
      // Each save adds one bookmark to what the store held.
      for (int save = 0;; ++save) {
        Add(collection, SaveGid(kill, save));
        session.Save(collection);
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
    ::kill(child, SIGKILL);
    Wait(child);
    BookmarkDocument stored;
    ASSERT_NO_THROW(ReadStoreFile(stored, path)) << "kill " << kill;
    // Whole: the bookmarks it began with, every save of the earlier children, and an unbroken
    // run of this one's saves.
    const std::set<std::string> gids = Gids(stored);
    int reached = 0;
    while (gids.contains(SaveGid(kill, reached)))
      ++reached;
    saves.push_back(reached);
    std::set<std::string> expected = Gids(first);
    for (int child = 0; child <= kill; ++child)
      for (int save = 0; save < saves[child]; ++save)
        expected.insert(SaveGid(child, save));
    ASSERT_EQ(gids, expected) << "kill " << kill;
  }
  // The lock died with its holder.
  StoreSession session = Session();
  session.lockTimeout = std::chrono::milliseconds(100);
  BookmarkDocument collection;
  session.Load(collection);
  EXPECT_NO_THROW(session.Save(collection));
}

// Writers in separate processes, each adding its own bookmarks one save at a time.
TEST_F(Store, ConcurrentWritersLoseNothing) {
  WriteStoreFile(Doc(""), path);
  std::vector<pid_t> children;
  for (int writer = 0; writer < 4; ++writer) {
    children.push_back(Child([&, writer] {
      StoreSession session = Session();
      BookmarkDocument collection;
      session.Load(collection);
      for (int save = 0; save < 8; ++save) {
        Add(collection, "w" + std::to_string(writer) + "-" + std::to_string(save));
        session.Save(collection);
      }
    }));
  }
  for (pid_t child : children)
    EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(Gids(Stored()).size(), 32u);
}
#endif

} // namespace
