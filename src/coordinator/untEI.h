#pragma once

#include "base/SourceKind.h"
#include "coordinator/ExchangerRegistry.h"
#include "coordinator/ImportReport.h"
#include "coordinator/RunSource.h"
#include "store/BookmarkDocument.h"
#include "store/StoreFile.h"

#include <memory>
#include <string>
#include <vector>

namespace quillary {

// The exchange coordinator: the store and backup files, and the import and export runs that move
// bookmarks between the collection and the browsers. One object serves one use.
class TEI {
public:
  // Reads the browser locations from the settings file (the default one when settingsPath
  // is empty). A non-empty storePath replaces the store file of the data folder. The exchangers
  // come from the factory, which must outlive the object.
  explicit TEI(const std::string& settingsPath = {}, std::string storePath = {},
               const ExchangerFactory& exchangers = SystemExchangers());

  std::string Firefox2Path;
  std::string Firefox3Path;
  std::string OperaPath;
  std::string SafariPath;
  std::string IEPath;
  std::string NetscapePath;
  std::string SeaMonkeyPath;
  std::string BackupPath;
  std::string ChromePath;
  std::string ChromiumPath;
  std::string EdgePath;
  std::string BravePath;
  std::string VivaldiPath;

  // The store file's full path; makes sure its folder exists.
  std::string GetStorePath() const;

  // Where copies of browser files are kept before an export changes them:
  // <data folder>/backups.
  static std::string GetBackupsFolder();

  // Writes the document (which must have a root) as a store or backup file, atomically.
  static void WriteBookmarkFile(const BookmarkDocument& document, const std::string& path);

  // Replaces the document's content by the file's tree; an empty path means the store file.
  // A file that cannot be read or holds fewer than two lines fails before the document is
  // touched; a payload that is not XML leaves the document empty and fails with the parser's
  // error.
  void ReadBookmarkFile(BookmarkDocument& document, const std::string& path) const;

  // Loads the store file into the collection through this process's session of it (see
  // StoreSession), so that later saves know what the collection was loaded from; false, with
  // the collection untouched, when there is no store file.
  bool LoadStore(BookmarkDocument& collection) const;

  // Writes the store file when the collection has a root; otherwise leaves any existing store
  // file exactly as it is. Goes through the store's session: a store file that another writer
  // changed since the collection was loaded is merged with it three ways first, and the
  // collection then holds the merged result.
  void SaveStore(BookmarkDocument& collection) const;

  // Merges every listed source into the collection, in list order, then saves the collection.
  // A places database that cannot be read costs only that source and is reported; any other
  // source that fails ends the run with a SourceFailure and nothing saved. A run that added
  // something keeps the collection as it was before as an undo state.
  ImportReport Import(const std::vector<SourceKind>& kinds, BookmarkDocument& collection);

  // Writes the collection into every listed target, in list order. Before the first target
  // changes, keeps a copy of every browser file the run may change in GetBackupsFolder(); a copy
  // that cannot be made fails the run before anything is touched, and the copy of a target the
  // run left as it was is dropped again.
  void Export(const std::vector<SourceKind>& kinds, const BookmarkDocument& collection, bool merge);

  // The same two runs over sources that carry their own locations, so that one kind may be
  // listed several times with different files (the command-line tool's KIND=PATH arguments).
  // The export returns the copies it kept of the files it changed.
  ImportReport ImportSources(const std::vector<RunSource>& sources, BookmarkDocument& collection);
  std::vector<std::string> ExportSources(const std::vector<RunSource>& sources,
                                         const BookmarkDocument& collection, bool merge);

  // Reads the input with its kind's exchanger (or as a backup file) and writes what it read to
  // the output with the output kind's; neither the collection nor the store file is involved.
  // Returns the bookmarks converted.
  int Convert(const RunSource& input, const RunSource& output) const;

  // The location of a kind for this run: the settings file's for a browser kind, BackupPath for
  // the backup file. Fails for a value naming no kind.
  const std::string& PathOf(SourceKind kind) const;
  std::string& PathOf(SourceKind kind);

private:
  static std::string DataFolder();

  // The kinds with the locations this object holds for them.
  std::vector<RunSource> SourcesOf(const std::vector<SourceKind>& kinds) const;

  // The document read from a source: its exchanger's, or the backup file's.
  std::unique_ptr<BookmarkDocument> Read(const RunSource& source) const;
  std::unique_ptr<Exchanger> ExchangerOf(const RunSource& source) const;

  std::string storePath_;
  const ExchangerFactory& exchangers_;
};

} // namespace quillary
