#include "coordinator/ExportBackups.h"

#include "base/Error.h"
#include "base/Hash.h"
#include "exchange/db/SqliteBackup.h"
#include "platform/Files.h"

#include <algorithm>

namespace quillary {

namespace {

// A target's content as far as a change of it goes: its bytes, and for a database those of its
// write-ahead log too, where commits wait until a checkpoint. A missing log is an empty one:
// SQLite makes and removes them as connections come and go.
std::uint64_t Fingerprint(const std::string& target, BackupMethod method) {
  const auto hashOf = [](const std::string& path) {
    return HashBytes(platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string());
  };
  std::uint64_t fingerprint = hashOf(target);
  if (method == BackupMethod::Database)
    fingerprint = CombineHash(fingerprint, hashOf(target + "-wal"));
  return fingerprint;
}

} // namespace

BackupMethod BackupMethodOf(SourceKind kind) {
  switch (kind) {
  case SourceKind::InternetExplorer:
  case SourceKind::BackupFile:
    return BackupMethod::None;
  case SourceKind::Firefox3:
    return BackupMethod::Database;
  default:
    // Every other kind, and one added later: whatever file its export rewrites is copied first.
    return BackupMethod::FileCopy;
  }
}

std::string BackupKindName(SourceKind kind) {
  const std::string_view key = SettingsKeyOf(kind);
  return key.empty() ? "kind" + std::to_string(IndexOf(kind)) : std::string(key);
}

ExportBackups::ExportBackups(BackupFolder folder) : folder_(std::move(folder)) {}

ExportBackups::~ExportBackups() {
  Settle();
}

void ExportBackups::Prepare(const std::vector<RunSource>& targets) {
  settled_ = false;
  for (const RunSource& target : targets) {
    const BackupMethod method = BackupMethodOf(target.kind);
    // Nothing to lose where there is no file yet.
    if (method == BackupMethod::None || target.path.empty() || !platform::FileExists(target.path))
      continue;
    if (std::any_of(made_.begin(), made_.end(),
                    [&](const Made& made) { return made.target == target.path; }))
      continue;
    const std::string kind = BackupKindName(target.kind);
    try {
      const BackupFolder::Copy copy = folder_.NewCopy(kind, FileNameOf(target.path));
      if (method == BackupMethod::Database) {
        sqlite3d::BackupDatabase(target.path, copy.path);
        made_.push_back({target.path, method, kind, copy.path, Fingerprint(target.path, method)});
      } else {
        const std::string bytes = platform::ReadWholeFile(target.path);
        platform::WriteFileAtomically(copy.path, bytes);
        made_.push_back({target.path, method, kind, copy.path, HashBytes(bytes)});
      }
    } catch (const std::exception& error) {
      for (const Made& made : made_)
        platform::RemoveFile(made.copy);
      made_.clear();
      settled_ = true;
      throw Error("No copy of \"" + target.path + "\" could be kept in \"" + folder_.Path() +
                  "\", so nothing was exported. " + error.what());
    }
  }
}

void ExportBackups::Settle() noexcept {
  if (settled_)
    return;
  settled_ = true;
  for (const Made& made : made_) {
    try {
      if (Fingerprint(made.target, made.method) == made.before) {
        platform::RemoveFile(made.copy);
        continue;
      }
      kept_.push_back(made.copy);
      folder_.KeepNewest(made.kind, FileNameOf(made.target), kTargetCopiesKept);
    } catch (const std::exception&) {
      // The copy stays: one copy too many is better than one too few.
    }
  }
  made_.clear();
}

} // namespace quillary
