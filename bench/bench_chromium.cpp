// Chromium-family bookmarks file speed on a collection of 100,000 bookmarks in 5,000 folders.
#include "BareWork.h"
#include "Floor.h"
#include "Generator.h"
#include "PeakMemory.h"
#include "exchange/files/ChromiumFile.h"
#include "exchange/files/untChromium.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace quillary;

namespace {

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// Removes a benchmark's file when the benchmark is done with it.
struct RemovedAfterwards {
  std::string path;
  ~RemovedAfterwards() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

BookmarkDocument& Collection() {
  static auto document = bench::GenerateCollection({});
  return *document;
}

const std::string& EmptyFile() {
  static const std::string bytes = chromium::NewBookmarksFile(chromium::BrowserTimeNow());
  return bytes;
}

// The collection written into an empty file once: a file holding all of it.
const std::string& FullFile() {
  static const std::string bytes =
      chromium::WriteBookmarks(EmptyFile(), Collection(), "Chromium", chromium::BrowserTimeNow());
  return bytes;
}

void BM_ImportChromiumFile(benchmark::State& state) {
  const std::string path = TempPath("quillary-bench-import.Bookmarks");
  RemovedAfterwards removed{path};
  platform::WriteFileAtomically(path, FullFile());
  std::size_t count = 0;
  for (auto _ : state) {
    TChromiumOjb chromium("Chromium");
    chromium.SourcePath = path;
    auto document = chromium.ImportBookmarks();
    count = bench::CountBookmarks(*document);
  }
  state.counters["bookmarks"] = static_cast<double>(count);
  state.counters["file_MB"] = static_cast<double>(FullFile().size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(bench::PeakMemoryOf([&] {
                                TChromiumOjb chromium("Chromium");
                                chromium.SourcePath = path;
                                benchmark::DoNotOptimize(chromium.ImportBookmarks());
                              })) /
                              1e6;
  // Every node is an object: the floor finds each one's brace.
  bench::ReportFloor(state, [&] { benchmark::DoNotOptimize(bench::BareReadAndScan(path, '{')); });
}
BENCHMARK(BM_ImportChromiumFile)->Unit(benchmark::kMillisecond);

// Every folder and bookmark is new: the file of a new profile grows by the whole collection.
void BM_ExportIntoEmptyChromiumFile(benchmark::State& state) {
  const std::string path = TempPath("quillary-bench-export.Bookmarks");
  RemovedAfterwards removed{path};
  for (auto _ : state) {
    state.PauseTiming();
    platform::WriteFileAtomically(path, EmptyFile());
    state.ResumeTiming();
    TChromiumOjb chromium("Chromium");
    chromium.SourcePath = path;
    chromium.ExportBookmarks(Collection());
  }
  const std::string written = platform::ReadWholeFile(path);
  bench::ReportFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(bench::BareReadAndScan(path, '{') + bench::BareWalk(Collection()) +
                                 bench::BareReplaceFile(path, written));
      },
      [&] { platform::WriteFileAtomically(path, EmptyFile()); });
}
BENCHMARK(BM_ExportIntoEmptyChromiumFile)->Unit(benchmark::kMillisecond);

// Everything is there already: every node is looked up, nothing is added, nothing written.
void BM_ExportIntoFullChromiumFile(benchmark::State& state) {
  const std::string path = TempPath("quillary-bench-again.Bookmarks");
  RemovedAfterwards removed{path};
  platform::WriteFileAtomically(path, FullFile());
  for (auto _ : state) {
    TChromiumOjb chromium("Chromium");
    chromium.SourcePath = path;
    chromium.ExportBookmarks(Collection());
  }
  bench::ReportFloor(state, [&] {
    benchmark::DoNotOptimize(bench::BareReadAndScan(path, '{') + bench::BareWalk(Collection()));
  });
}
BENCHMARK(BM_ExportIntoFullChromiumFile)->Unit(benchmark::kMillisecond);

} // namespace

QUILLARY_BENCHMARK_MAIN();
