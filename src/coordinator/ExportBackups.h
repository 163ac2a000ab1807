#pragma once

#include "base/SourceKind.h"
#include "coordinator/BackupFolder.h"
#include "coordinator/RunSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillary {

// How a copy of a target is kept before an export changes it.
enum class BackupMethod {
  None,     // the export only adds new files (Favorites), or the target is not a browser's
  FileCopy, // one file, copied byte for byte
  Database, // a places database, copied with SQLite's online backup, write-ahead log included
};

// The method for a kind. A kind added later gets a copy of its file unless it is listed here.
BackupMethod BackupMethodOf(SourceKind kind);

// The kind's part of a copy's name: its settings key ("firefox3", "netscape", ...).
std::string BackupKindName(SourceKind kind);

// How many copies of one target are kept.
inline constexpr std::size_t kTargetCopiesKept = 10;

// The copies of the browser files an export run may change, all made before the first of them
// changes, and kept only for the targets that did change.
class ExportBackups {
public:
  explicit ExportBackups(BackupFolder folder);
  // Settles the copies when Settle was not called.
  ~ExportBackups();
  ExportBackups(const ExportBackups&) = delete;
  ExportBackups& operator=(const ExportBackups&) = delete;

  // Copies every target whose kind has a method and whose file exists, each once. When a copy
  // cannot be made, removes those made so far and fails with the reason: nothing is exported.
  void Prepare(const std::vector<RunSource>& targets);

  // After the run, however it ended: drops the copies of targets that did not change and keeps
  // the others, with the newest kTargetCopiesKept per target. Never fails.
  void Settle() noexcept;

  // The copies Settle kept.
  const std::vector<std::string>& Kept() const { return kept_; }

private:
  struct Made {
    std::string target;
    BackupMethod method;
    std::string kind;
    std::string copy;
    std::uint64_t before; // the target's fingerprint once copied
  };
  BackupFolder folder_;
  std::vector<Made> made_;
  std::vector<std::string> kept_;
  bool settled_ = true;
};

} // namespace quillary
