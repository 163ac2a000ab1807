// The safety net's costs: the copy of a 30 MB places database before an export, keeping the
// undo state of an import run of 100,000 bookmarks, and the three-way merge of two collections
// of 100,000 that grew from the same one.
#include "BareWork.h"
#include "Floor.h"
#include "Generator.h"
#include "PeakMemory.h"
#include "coordinator/StoreSession.h"
#include "exchange/db/PlacesSchemas.h"
#include "exchange/db/SqliteBackup.h"
#include "exchange/db/sqlite3d.h"
#include "exchange/db/untFirefox3.h"
#include "platform/Files.h"
#include "store/DocumentWalk.h"
#include "store/StoreFile.h"
#include "store/ThreeWayMerge.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace quillary;

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("quillary-bench-safety-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// A places database of the browser's current shape, in write-ahead-log mode, of 30 MB: bookmarks
// and history.
std::string PlacesOf30MB() {
  static const std::string path = [] {
    const std::string file = (Folder() / "places.sqlite").string();
    {
      sqlite3d::Connection db(file, sqlite3d::OpenMode::ReadWriteCreate);
      db.Execute("PRAGMA journal_mode = WAL");
      db.Execute(test::CurrentPlacesSchema);
    }
    // 100,000 bookmarks alone make 40 MB; 50,000 leave room for the history.
    bench::CollectionShape shape;
    shape.bookmarks = 50000;
    shape.folders = 2500;
    TFirefox3Ojb exchanger;
    exchanger.SourcePath = file;
    exchanger.ExportBookmarks(*bench::GenerateCollection(shape));
    sqlite3d::Connection db(file);
    const auto size = [&] {
      sqlite3d::Statement pages(db, "SELECT page_count * page_size FROM pragma_page_count, "
                                    "pragma_page_size");
      pages.Step();
      return pages.ColumnInt64(0);
    };
    std::mt19937 random(3);
    for (int batch = 0; size() < 30'000'000; ++batch) {
      sqlite3d::Transaction transaction(db);
      sqlite3d::Statement insert(db, "INSERT INTO moz_places(url, title, guid, url_hash, "
                                     "visit_count) VALUES (:url, :title, :guid, :hash, 1)");
      for (int i = 0; i < 1000; ++i) {
        const std::string n = std::to_string(batch) + "-" + std::to_string(i);
        insert.Reset();
        insert.Bind(":url", "https://history.example/" + std::to_string(random()) + "/page/" + n);
        insert.Bind(":title", "A page visited once, number " + n);
        insert.Bind(":guid", "h" + n);
        insert.Bind(":hash", static_cast<std::int64_t>(random()));
        insert.Run();
      }
      transaction.Commit();
    }
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return file;
  }();
  return path;
}

void BM_BackupPlaces(benchmark::State& state) {
  const std::string places = PlacesOf30MB();
  const std::string copy = (Folder() / "copy.sqlite").string();
  for (auto _ : state) {
    state.PauseTiming();
    platform::RemoveFile(copy);
    state.ResumeTiming();
    sqlite3d::BackupDatabase(places, copy);
  }
  state.counters["db_MB"] = static_cast<double>(bench::FileSize(places)) / 1e6;
  // The floor: the database file's bytes read and written as a new file beside the copy.
  bench::ReportFloor(state, [&] {
    benchmark::DoNotOptimize(bench::BareReplaceFile(copy, platform::ReadWholeFile(places)));
  });
}
BENCHMARK(BM_BackupPlaces)->Unit(benchmark::kMillisecond);

const BookmarkDocument& Collection() {
  static auto document = bench::GenerateCollection({});
  return *document;
}

// What keeping the undo state adds to an import run: the collection as it was before the run
// taken as store-file bytes, and written into the backups folder. Argument 0 is a collection
// just loaded from the store (the command-line tool, or the window before any edit), whose
// bytes are those loaded; 1 one edited since, which is serialised.
void BM_KeepUndoState(benchmark::State& state) {
  const std::string store = (Folder() / "undo/pwbookmarks.qlf").string();
  std::filesystem::create_directories(Folder() / "undo");
  WriteStoreFile(Collection(), store);
  StoreSession session(store);
  BookmarkDocument collection;
  session.Load(collection);
  if (state.range(0) == 1)
    SetAttribute(Root(collection).first_child(), "name", "Edited");
  for (auto _ : state) {
    const std::shared_ptr<const std::string> before = session.BytesOf(collection);
    session.KeepUndoState(*before);
  }
  const std::string bytes = StoreFileBytes(collection);
  state.counters["state_MB"] = static_cast<double>(bytes.size()) / 1e6;
  // The floor: the same bytes written as a new file.
  const std::string floorPath = (Folder() / "undo/floor.qlf").string();
  bench::ReportFloor(state,
                     [&] { benchmark::DoNotOptimize(bench::BareReplaceFile(floorPath, bytes)); });
}
BENCHMARK(BM_KeepUndoState)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each side's own edits on a copy of base: a thousand bookmarks each deleted, renamed and added.
std::unique_ptr<BookmarkDocument> Edited(const BookmarkDocument& base, std::uint32_t seed,
                                         const char* who) {
  auto document = std::make_unique<BookmarkDocument>();
  document->reset(base);
  std::vector<Node> bookmarks;
  WalkFoldersAndBookmarks(Root(*document), [&](Node node, std::size_t) {
    if (IsBookmark(node))
      bookmarks.push_back(node);
  });
  std::mt19937 random(seed);
  std::shuffle(bookmarks.begin(), bookmarks.end(), random);
  for (std::size_t i = 0; i < 3000; ++i) {
    Node node = bookmarks[i];
    if (i % 3 == 0) {
      RemoveElement(node);
    } else if (i % 3 == 1) {
      SetAttribute(node, "name", std::string(who) + " renamed " + std::to_string(i));
    } else {
      Node added = InsertElementAt(node.parent(), "url", 0);
      SetAttribute(added, "name", std::string(who) + " added " + std::to_string(i));
      SetAttribute(added, "url", "https://" + std::string(who) + ".example/" + std::to_string(i));
      SetAttribute(added, "gid", NewGid());
    }
  }
  return document;
}

void BM_MergeThreeWays(benchmark::State& state) {
  const BookmarkDocument& base = Collection();
  const auto mine = Edited(base, 1, "mine");
  const auto theirs = Edited(base, 2, "theirs");
  ThreeWayCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    BookmarkDocument result;
    result.reset(*mine);
    state.ResumeTiming();
    counts = MergeThreeWays(base, result, *theirs);
  }
  state.counters["taken_from_theirs"] = static_cast<double>(counts.takenFromTheirs);
  state.counters["removed_by_theirs"] = static_cast<double>(counts.removedByTheirs);
  bench::ReportFloor(state, [&] {
    benchmark::DoNotOptimize(bench::BareWalk(base) + bench::BareWalk(*mine) +
                             bench::BareWalk(*theirs));
  });
}
BENCHMARK(BM_MergeThreeWays)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  const int status = bench::RunBenchmarks(argc, argv);
  std::filesystem::remove_all(Folder());
  return status;
}
