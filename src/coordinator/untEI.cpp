#include "coordinator/untEI.h"

#include "base/Error.h"
#include "coordinator/ExchangerRegistry.h"
#include "coordinator/ExportBackups.h"
#include "coordinator/StoreSession.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "settings/untConfig.h"
#include "store/FolderWalk.h"
#include "store/untUtil.h"

#include <memory>

namespace quillary {

TEI::TEI(const std::string& settingsPath, std::string storePath, const ExchangerFactory& exchangers)
    : storePath_(std::move(storePath)), exchangers_(exchangers) {
  TConfig config = settingsPath.empty() ? TConfig() : TConfig(settingsPath);
  // Taken exactly as stored: no trimming, empty when missing.
  Firefox2Path = config.GetBrowserPath(SourceKind::Firefox2);
  Firefox3Path = config.GetBrowserPath(SourceKind::Firefox3);
  OperaPath = config.GetBrowserPath(SourceKind::Opera);
  SafariPath = config.GetBrowserPath(SourceKind::Safari);
  IEPath = config.GetBrowserPath(SourceKind::InternetExplorer);
  NetscapePath = config.GetBrowserPath(SourceKind::Netscape);
  SeaMonkeyPath = config.GetBrowserPath(SourceKind::SeaMonkey);
  for (SourceKind kind : kChromiumKinds)
    PathOf(kind) = config.GetBrowserPath(kind);
}

std::string TEI::DataFolder() {
  return platform::Current().GetFolders().LocalAppDataFolder() + platform::kPathSeparator +
         "Quillary";
}

std::string TEI::GetStorePath() const {
  if (!storePath_.empty())
    return storePath_;
  const std::string folder = DataFolder();
  platform::CreateFolders(folder);
  return folder + platform::kPathSeparator + "pwbookmarks.qlf";
}

std::string TEI::GetBackupsFolder() {
  return DataFolder() + platform::kPathSeparator + "backups";
}

void TEI::WriteBookmarkFile(const BookmarkDocument& document, const std::string& path) {
  WriteStoreFile(document, path);
}

void TEI::ReadBookmarkFile(BookmarkDocument& document, const std::string& path) const {
  ReadStoreFile(document, path.empty() ? GetStorePath() : path);
}

bool TEI::LoadStore(BookmarkDocument& collection) const {
  return StoreSession::Of(GetStorePath()).Load(collection);
}

void TEI::SaveStore(BookmarkDocument& collection) const {
  if (Root(collection))
    StoreSession::Of(GetStorePath()).Save(collection);
}

std::string& TEI::PathOf(SourceKind kind) {
  switch (kind) {
  case SourceKind::InternetExplorer:
    return IEPath;
  case SourceKind::Firefox2:
    return Firefox2Path;
  case SourceKind::Firefox3:
    return Firefox3Path;
  case SourceKind::Opera:
    return OperaPath;
  case SourceKind::Safari:
    return SafariPath;
  case SourceKind::Netscape:
    return NetscapePath;
  case SourceKind::SeaMonkey:
    return SeaMonkeyPath;
  case SourceKind::BackupFile:
    return BackupPath;
  case SourceKind::Chrome:
    return ChromePath;
  case SourceKind::Chromium:
    return ChromiumPath;
  case SourceKind::Edge:
    return EdgePath;
  case SourceKind::Brave:
    return BravePath;
  case SourceKind::Vivaldi:
    return VivaldiPath;
  default:
    throw Error("No location for the source kind " + std::to_string(IndexOf(kind)) + ".");
  }
}

const std::string& TEI::PathOf(SourceKind kind) const {
  return const_cast<TEI*>(this)->PathOf(kind);
}

std::vector<RunSource> TEI::SourcesOf(const std::vector<SourceKind>& kinds) const {
  std::vector<RunSource> sources;
  sources.reserve(kinds.size());
  for (SourceKind kind : kinds)
    sources.push_back({kind, IsBrowserKind(kind) || kind == SourceKind::BackupFile
                                 ? PathOf(kind)
                                 : std::string()});
  return sources;
}

ImportReport TEI::Import(const std::vector<SourceKind>& kinds, BookmarkDocument& collection) {
  return ImportSources(SourcesOf(kinds), collection);
}

void TEI::Export(const std::vector<SourceKind>& kinds, const BookmarkDocument& collection,
                 bool merge) {
  ExportSources(SourcesOf(kinds), collection, merge);
}

std::unique_ptr<Exchanger> TEI::ExchangerOf(const RunSource& source) const {
  std::unique_ptr<Exchanger> exchanger = exchangers_.Make(source.kind);
  exchanger->SourcePath = source.path;
  return exchanger;
}

std::unique_ptr<BookmarkDocument> TEI::Read(const RunSource& source) const {
  if (source.kind != SourceKind::BackupFile)
    return IsBrowserKind(source.kind) ? ExchangerOf(source)->ImportBookmarks() : nullptr;
  // A backup file that was never chosen adds nothing.
  if (source.path.empty())
    return nullptr;
  auto document = std::make_unique<BookmarkDocument>();
  ReadBookmarkFile(*document, source.path);
  return document;
}

int TEI::Convert(const RunSource& input, const RunSource& output) const {
  if (input.path.empty() || output.path.empty())
    throw Error("A conversion needs a file to read and a file to write.");
  std::unique_ptr<BookmarkDocument> document = Read(input);
  if (!document)
    throw Error("No exchanger serves the source kind " + std::to_string(IndexOf(input.kind)) + ".");
  // The walk refuses what no other browser could take.
  CheckNestingDepth(*document, "The file \"" + input.path + "\"");
  if (output.kind == SourceKind::BackupFile)
    WriteBookmarkFile(*document, output.path);
  else
    ExchangerOf(output)->ExportBookmarks(*document);
  return CountBookmarks(Root(*document).first_child());
}

ImportReport TEI::ImportSources(const std::vector<RunSource>& sources,
                                BookmarkDocument& collection) {
  StoreSession& store = StoreSession::Of(GetStorePath());
  TUtil util;
  // Without a store file the collection is still empty and is set up here; a collection that
  // already has a root makes this fail before anything is merged. The same for a collection
  // loaded when there was no store file, which another writer made since: the save merges
  // with it.
  if (!platform::FileExists(GetStorePath()) || (!Root(collection) && store.LoadedWithoutFile()))
    SetUpBookmarkDocument(collection, "UTF-8", NewGid());
  // Taken before the run, kept only when the run changes something.
  const std::shared_ptr<const std::string> before =
      Root(collection) ? store.BytesOf(collection) : nullptr;
  ImportReport report;
  for (const RunSource& source : sources) {
    std::unique_ptr<BookmarkDocument> imported;
    try {
      imported = Read(source);
    } catch (const Error& error) {
      // A places database locked by the running browser, or damaged, costs only that source.
      if (source.kind != SourceKind::Firefox3)
        throw SourceFailure(source, error.what());
      report.sources.push_back({source, {}, error.what()});
      continue;
    }
    if (imported)
      report.sources.push_back({source, util.MergeDocuments(collection, *imported), {}});
  }
  report.totalBookmarks = Root(collection) ? CountBookmarks(Root(collection).first_child()) : 0;
  if (Root(collection))
    store.Save(collection, report.Changed() && before ? before.get() : nullptr);
  return report;
}

std::vector<std::string> TEI::ExportSources(const std::vector<RunSource>& sources,
                                            const BookmarkDocument& collection, bool merge) {
  // Exporting a collection that was never loaded would replace a browser's bookmarks by nothing.
  if (!Root(collection))
    throw Error("There is no collection to export yet.");
  ExportBackups backups{BackupFolder(GetBackupsFolder())};
  backups.Prepare(sources);
  for (const RunSource& source : sources) {
    auto exchanger = [&] { return ExchangerOf(source); };
    switch (source.kind) {
    case SourceKind::InternetExplorer:
    case SourceKind::Firefox3:
    case SourceKind::Safari:
    case SourceKind::Chrome:
    case SourceKind::Chromium:
    case SourceKind::Edge:
    case SourceKind::Brave:
    case SourceKind::Vivaldi:
      // These add what the browser lacks themselves; the merge flag is not consulted.
      exchanger()->ExportBookmarks(collection);
      break;
    case SourceKind::Firefox2:
    case SourceKind::Opera:
    case SourceKind::Netscape:
    case SourceKind::SeaMonkey: {
      if (!merge) {
        exchanger()->ExportBookmarks(collection);
        break;
      }
      // The browser keeps all it had, in its own order, and gains what it lacked.
      std::unique_ptr<BookmarkDocument> current = exchanger()->ImportBookmarks();
      TUtil().MergeDocuments(*current, collection);
      exchanger()->ExportBookmarks(*current);
      break;
    }
    case SourceKind::BackupFile:
      if (!source.path.empty())
        WriteBookmarkFile(collection, source.path);
      break;
    default:
      break; // a value naming no kind is passed over
    }
  }
  backups.Settle();
  return backups.Kept();
}

} // namespace quillary
