#pragma once

#include "base/Error.h"
#include "coordinator/RunSource.h"
#include "store/untUtil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillary {

// What one source of an import run brought, or why it could not be read.
struct SourceReport {
  RunSource source;
  MergeCounts counts;
  std::string failure; // empty when the source was read and merged
  bool Failed() const { return !failure.empty(); }
};

// What an import run did, source by source in run order. A source that yields nothing (a backup
// file that was never chosen, a kind no exchanger serves) is not listed.
struct ImportReport {
  std::vector<SourceReport> sources;
  int totalBookmarks = 0; // in the collection after the run, counted as the window counts

  bool Changed() const {
    return std::ranges::any_of(sources, [](const SourceReport& report) {
      return report.counts.addedBookmarks > 0 || report.counts.addedFolders > 0;
    });
  }
  bool AnyFailed() const { return std::ranges::any_of(sources, &SourceReport::Failed); }
};

// A source whose failure ended an import run. Its text is the failure's own; the source is kept
// apart, so that each front end can say which one it was.
class SourceFailure : public Error {
public:
  SourceFailure(RunSource source, const std::string& reason)
      : Error(reason), source_(std::move(source)) {}
  const RunSource& Source() const { return source_; }

private:
  RunSource source_;
};

} // namespace quillary
