// Finding and merging duplicates in a collection of 100,000 bookmarks: 80,000 distinct ones and
// 20,000 copies of 5,000 of them, four copies each in other folders. One copy is exact, one
// differs in the host's case (the same at the normalized level), two in the scheme, a "www."
// or a fragment (the same at the near level): 5,000 groups at every level, of 2, 3 and 5. Then
// the undo of a dedupe of that collection's store file.
#include "BareWork.h"
#include "Floor.h"
#include "Generator.h"
#include "coordinator/DedupeStore.h"
#include "platform/Files.h"
#include "store/Dedupe.h"
#include "store/Duplicates.h"
#include "store/StoreFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace quillary;

namespace {

constexpr std::size_t kDistinct = 80000;
constexpr std::size_t kGroups = 5000;
constexpr std::size_t kCopies = 4;

std::string Variant(std::string url, std::size_t copy) {
  switch (copy) {
  case 1: // "https://www.exampleN.com/..." with the host in capitals
    for (std::size_t i = 8; i < url.find('/', 8); ++i)
      url[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(url[i])));
    return url;
  case 2:
    return "http://" + url.substr(8) + "&utm_source=feed";
  case 3:
    return "https://" + url.substr(12) + "#top";
  default:
    return url;
  }
}

// The bookmarks in document order, every one with a date added.
std::unique_ptr<BookmarkDocument> DuplicatedCollection() {
  bench::CollectionShape shape;
  shape.bookmarks = kDistinct;
  auto collection = bench::GenerateCollection(shape);
  std::vector<Node> folders;
  std::vector<Node> bookmarks;
  std::vector<Node> open{Root(*collection)};
  while (!open.empty()) {
    const Node folder = open.back();
    open.pop_back();
    folders.push_back(folder);
    for (Node child : folder.children())
      (IsFolder(child) ? open : bookmarks).push_back(child);
  }
  std::int64_t added = 1600000000;
  for (Node bookmark : bookmarks)
    SetTime(bookmark, kAddedAttribute, added += 7);
  for (std::size_t group = 0; group < kGroups; ++group) {
    const Node original = bookmarks[group * (kDistinct / kGroups)];
    for (std::size_t copy = 0; copy < kCopies; ++copy) {
      Node folder = folders[(group * 7 + copy * 131 + 1) % folders.size()];
      Node bookmark = AppendElement(folder, "url");
      SetAttribute(bookmark, "name", GetAttribute(original, "name") + " copy");
      SetAttribute(bookmark, "url", Variant(GetAttribute(original, "url"), copy));
      SetAttribute(bookmark, "gid", GetAttribute(original, "gid") + std::to_string(copy));
      SetTime(bookmark, kAddedAttribute, added -= 3);
    }
  }
  return collection;
}

// The least work of the kind: every node visited, each address read and counted in a hash map
// of the addresses as they stand.
std::size_t BareGroup(const BookmarkDocument& document) {
  std::unordered_map<std::string_view, std::uint32_t> counts;
  std::vector<pugi::xml_node> open{document.document_element()};
  while (!open.empty()) {
    const pugi::xml_node node = open.back();
    open.pop_back();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.first_child())
        open.push_back(child);
      if (const char* url = child.attribute("url").value(); *url)
        ++counts[url];
    }
  }
  std::size_t groups = 0;
  for (const auto& [url, count] : counts)
    groups += count > 1;
  return groups;
}

// The same, then the copies of each address after the first removed.
std::size_t BareGroupAndRemove(BookmarkDocument& document) {
  std::unordered_map<std::string_view, pugi::xml_node> first;
  std::vector<pugi::xml_node> copies;
  std::vector<pugi::xml_node> open{document.document_element()};
  while (!open.empty()) {
    const pugi::xml_node node = open.back();
    open.pop_back();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.first_child())
        open.push_back(child);
      if (const char* url = child.attribute("url").value(); *url)
        if (!first.try_emplace(url, child).second)
          copies.push_back(child);
    }
  }
  for (pugi::xml_node copy : copies)
    copy.parent().remove_child(copy);
  return copies.size();
}

DuplicateLevel LevelOf(const benchmark::State& state) {
  return static_cast<DuplicateLevel>(state.range(0));
}

void BM_FindDuplicateBookmarks(benchmark::State& state) {
  const auto collection = DuplicatedCollection();
  std::size_t groups = 0;
  std::size_t members = 0;
  for (auto _ : state) {
    const std::vector<DuplicateGroup> found = FindDuplicateBookmarks(*collection, LevelOf(state));
    groups = found.size();
    members = 0;
    for (const DuplicateGroup& group : found)
      members += group.members.size();
  }
  state.SetLabel(std::string(LevelName(LevelOf(state))));
  state.counters["groups"] = static_cast<double>(groups);
  state.counters["members"] = static_cast<double>(members);
  bench::ReportFloor(state, [&] { benchmark::DoNotOptimize(BareGroup(*collection)); });
}
BENCHMARK(BM_FindDuplicateBookmarks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_FindDuplicateFolders(benchmark::State& state) {
  const auto collection = DuplicatedCollection();
  for (auto _ : state)
    benchmark::DoNotOptimize(FindDuplicateFolders(*collection));
  bench::ReportFloor(state, [&] { benchmark::DoNotOptimize(BareGroup(*collection)); });
}
BENCHMARK(BM_FindDuplicateFolders)->Unit(benchmark::kMillisecond);

// The copies removed, folders merged too, the oldest kept: each group's member dates read.
void BM_Dedupe(benchmark::State& state) {
  const auto collection = DuplicatedCollection();
  std::size_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BookmarkDocument copy;
    copy.reset(*collection);
    state.ResumeTiming();
    removed = Dedupe(copy, {LevelOf(state), KeepRule::Oldest, true, {}}).RemovedBookmarks();
    state.PauseTiming();
    copy.reset(); // its freeing is no part of the merge
    state.ResumeTiming();
  }
  state.SetLabel(std::string(LevelName(LevelOf(state))));
  state.counters["removed"] = static_cast<double>(removed);
  BookmarkDocument copy;
  bench::ReportFloor(
      state, [&] { benchmark::DoNotOptimize(BareGroupAndRemove(copy)); },
      [&] { copy.reset(*collection); });
}
BENCHMARK(BM_Dedupe)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// `quillary-cli undo` after `dedupe --level near --keep oldest --folders` on the store file of
// that collection: the undo state read and checked, the store it replaces kept as a backup, the
// store written back. Each run undoes a dedupe of its own, made untimed.
void BM_UndoDedupe(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quillary-bench-duplicates-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string store = (folder / "pwbookmarks.qlf").string();
  const std::string original = StoreFileBytes(*DuplicatedCollection());
  std::size_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::WriteFileChecked(store, original);
    StoreSession session(store);
    removed =
        DedupeStore(session, {DuplicateLevel::Near, KeepRule::Oldest, true, {}}).RemovedBookmarks();
    state.ResumeTiming();
    session.Undo();
  }
  if (platform::ReadFileChecked(store) != original)
    state.SkipWithError("the undo did not give back the store file as it was");
  state.counters["removed"] = static_cast<double>(removed);
  state.counters["store_MB"] = static_cast<double>(original.size()) / 1e6;
  // The floor: the state's bytes read and parsed as a store file, and written as a new file.
  const std::string saved = (folder / "state.qlf").string();
  platform::WriteFileChecked(saved, original);
  const std::string floorPath = (folder / "floor.qlf").string();
  bench::ReportFloor(state, [&] {
    benchmark::DoNotOptimize(bench::BareReadStoreFile(saved));
    benchmark::DoNotOptimize(bench::BareReplaceFile(floorPath, original));
  });
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UndoDedupe)->Unit(benchmark::kMillisecond);

} // namespace

QUILLARY_BENCHMARK_MAIN()
