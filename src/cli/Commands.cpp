/*
 * Runs one CLI command from parsed options. RunCommand checks the flags against the command, then
 * dispatches by name to a function per command. Each one builds a TEI from the --settings and
 * --store paths, then loads the collection, reads sources, or goes through the store's session.
 * list, find and duplicates only read the store file into a fresh BookmarkDocument; import, dedupe
 * and undo go through the store so that their changes can be undone. Output is text, or JSON with
 * --json. Wrong usage raises UsageError, and only import returns a nonzero status by itself: 1
 * when any source failed.
 */
#include "cli/Commands.h"

#include "base/Error.h"
#include "cli/TreeJson.h"
#include "coordinator/BackupFolder.h"
#include "coordinator/DedupeStore.h"
#include "coordinator/StoreSession.h"
#include "coordinator/untEI.h"
#include "platform/BrowserProbe.h"
#include "platform/Files.h"
#include "settings/untConfig.h"
#include "settings/untSysConfig.h"
#include "store/DocumentWalk.h"
#include "store/DuplicateListing.h"
#include "store/Duplicates.h"
#include "store/Find.h"
#include "store/FolderWalk.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace quillary::cli {

namespace {

using Json = nlohmann::ordered_json;

// The collection as the main window loads it: from the store file when there is one.
BookmarkDocument LoadCollection(const TEI& tei) {
  BookmarkDocument collection;
  // A missing store file is not an error: the collection stays empty, and the callers work on an
  // empty document.
  if (platform::FileExists(tei.GetStorePath()))
    tei.ReadBookmarkFile(collection, "");
  return collection;
}

TEI MakeTei(const Options& options) {
  return TEI(options.settings, options.store);
}

// The run's sources in order: each with the PATH its argument gives, else the location the
// settings file gives for its kind.
std::vector<RunSource> SourcesOf(const Options& options, const TEI& tei) {
  // Checked before any argument is parsed, so import or export with no KIND fails as wrong usage.
  if (options.arguments.empty())
    throw UsageError(options.command + " needs at least one KIND");
  std::vector<RunSource> sources;
  for (const std::string& argument : options.arguments) {
    Source source = ParseSource(argument);
    // KIND=PATH keeps its PATH; a bare KIND takes tei.PathOf(kind), the location the settings file
    // gives for that kind.
    sources.push_back({source.kind, source.path ? *source.path : tei.PathOf(source.kind)});
  }
  return sources;
}

// Bookmarks inside the root's folders, counted as the main window counts them.
int BookmarksIn(Node root) {
  // Counting starts at the root's first child; Export prints this number after writing.
  return CountBookmarks(root.first_child());
}

void PrintTree(Node root, std::ostream& out) {
  // One line per node, indented two spaces per depth: a folder X at depth 1 prints "  X/", and a
  // bookmark prints its name, a tab and its url.
  WalkFoldersAndBookmarks(root, [&](Node node, std::size_t depth) {
    out << std::string(2 * depth, ' ') << AttributeText(node, "name");
    if (IsFolder(node))
      out << "/\n";
    else
      out << '\t' << AttributeText(node, "url") << '\n';
  });
}

std::string Dump(const Json& json) {
  // Indent of 2, and text that is not UTF-8 is replaced instead of making dump throw, so one bad
  // name cannot abort the output.
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

void List(const Options& options, std::ostream& out) {
  BookmarkDocument collection = LoadCollection(MakeTei(options));
  Node root = Root(collection);
  if (options.json) {
    // Without a root, --json still writes a value, null, so the output always parses as JSON.
    if (root)
      WriteTreeJson(root, out);
    else
      out << "null";
    out << '\n';
    return;
  }
  if (root)
    PrintTree(root, out);
}

// Errors are one line on standard error.
std::string OneLine(std::string text) {
  // Each CR and LF becomes a space, so "a\r\nb" becomes "a  b" with two spaces.
  for (char& c : text)
    if (c == '\n' || c == '\r')
      c = ' ';
  return text;
}

std::string Counted(int count, const char* one, const char* many) {
  // Counted(1, "bookmark", "bookmarks") gives "1 bookmark"; 0 and 2 take the plural, as in "0
  // bookmarks".
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

std::string SourceName(const RunSource& source) {
  return std::string(KindName(source.kind)) + ' ' + source.path;
}

void PrintReport(const ImportReport& report, bool json, std::ostream& out) {
  if (json) {
    Json sources = Json::array();
    for (const SourceReport& source : report.sources) {
      // Failed sources are left out here; Import names them on standard error after the report.
      if (source.Failed())
        continue;
      sources.push_back({{"kind", KindName(source.source.kind)},
                         {"path", source.source.path},
                         {"added_bookmarks", source.counts.addedBookmarks},
                         {"added_folders", source.counts.addedFolders},
                         {"present_bookmarks", source.counts.presentBookmarks}});
    }
    const Json top{{"sources", std::move(sources)}, {"total_bookmarks", report.totalBookmarks}};
    // Compact and on one line, unlike the indented layout Dump gives.
    out << top.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return;
  }
  for (const SourceReport& source : report.sources) {
    if (source.Failed())
      continue;
    out << SourceName(source.source) << ": "
        << Counted(source.counts.addedBookmarks, "bookmark", "bookmarks") << " and "
        << Counted(source.counts.addedFolders, "folder", "folders") << " added, "
        << Counted(source.counts.presentBookmarks, "bookmark", "bookmarks") << " already there\n";
  }
  out << report.totalBookmarks << " bookmarks in the collection.\n";
}

// A source that cannot be read costs only that source when it is a places database, and ends
// the run otherwise; either way it is named on standard error and the status is 1.
int Import(const Options& options, std::ostream& out, std::ostream& err) {
  TEI tei = MakeTei(options);
  const std::vector<RunSource> sources = SourcesOf(options, tei);
  BookmarkDocument collection;
  // The store is loaded first, so ImportSources adds to the collection as it now stands.
  tei.LoadStore(collection);
  ImportReport report;
  // A SourceFailure thrown out of ImportSources ends the run before anything reaches out; a
  // failure recorded in the report costs only that source.
  try {
    report = tei.ImportSources(sources, collection);
  } catch (const SourceFailure& failure) {
    err << SourceName(failure.Source()) << ": " << OneLine(failure.what()) << '\n';
    return 1;
  }
  // The report goes to out first and the failures to err afterwards; the status is 1 if any source
  // failed, even though the others were counted.
  PrintReport(report, options.json, out);
  for (const SourceReport& source : report.sources)
    if (source.Failed())
      err << SourceName(source.source) << ": " << OneLine(source.failure) << '\n';
  return report.AnyFailed() ? 1 : 0;
}

void Undo(const Options& options, std::ostream& out) {
  if (!options.arguments.empty())
    throw UsageError("undo takes no arguments");
  // The result gives the stamp of the restored state, its bookmark count, and how many undo states
  // remain.
  const StoreSession::UndoResult undone = StoreSession::Of(MakeTei(options).GetStorePath()).Undo();
  out << "Restored the collection as it was before the import or dedupe of "
      << ReadableStamp(undone.stamp) << ": " << Counted(undone.bookmarks, "bookmark", "bookmarks")
      << ".\n";
  if (undone.left > 0)
    out << Counted(static_cast<int>(undone.left), "earlier import or dedupe",
                   "earlier imports or dedupes")
        << " can still be undone.\n";
}

void Export(const Options& options, std::ostream& out) {
  TEI tei = MakeTei(options);
  const std::vector<RunSource> sources = SourcesOf(options, tei);
  BookmarkDocument collection = LoadCollection(tei);
  // Returns the paths of the copies kept of the targets as they were; --merge is passed through
  // unchanged.
  const std::vector<std::string> copies = tei.ExportSources(sources, collection, options.merge);
  // The number printed is the collection's bookmark count, not a count per target.
  out << BookmarksIn(Root(collection)) << " bookmarks were successfully exported!!\n";
  for (const std::string& copy : copies)
    out << "The file as it was before is kept in " << copy << "\n";
}

// Reads with one exchanger and writes with another; neither the collection nor the store file
// is involved.
void Convert(const Options& options, std::ostream& out) {
  if (options.arguments.size() != 2)
    throw UsageError("convert needs KIND=IN KIND=OUT");
  Source in = ParseSource(options.arguments[0]);
  Source out_ = ParseSource(options.arguments[1]);
  // Both arguments must be KIND=PATH, because a bare KIND gives no file to read from or write to.
  if (!in.path || !out_.path)
    throw UsageError("convert needs a path for both kinds");
  const int converted = MakeTei(options).Convert({in.kind, *in.path}, {out_.kind, *out_.path});
  out << converted << " bookmarks converted.\n";
}

void Find(const Options& options, std::ostream& out) {
  if (options.arguments.size() != 1)
    throw UsageError("find needs one TEXT");
  FindOptions find;
  find.text = options.arguments[0];
  // Options defaults target to "all", so only an explicit unknown value reaches the final throw.
  if (options.target == "all")
    find.target = FindTarget::All;
  else if (options.target == "name")
    find.target = FindTarget::Name;
  else if (options.target == "url")
    find.target = FindTarget::Url;
  else
    throw UsageError("--target takes all, name or url");
  find.wholeWord = options.wholeWord;
  find.matchCase = options.matchCase;
  BookmarkDocument collection = LoadCollection(MakeTei(options));
  auto found = FindBookmarks(collection, find);
  // FindBookmarks gives no value for blank text; that case is reported as wrong usage, not as an
  // empty result.
  if (!found)
    throw UsageError("find needs a TEXT that is not blank");
  if (options.json) {
    Json rows = Json::array();
    for (const FoundBookmark& row : *found)
      rows.push_back({{"name", row.name}, {"url", row.url}});
    out << Dump(rows) << '\n';
    return;
  }
  for (const FoundBookmark& row : *found)
    out << row.name << '\t' << row.url << '\n';
}

DuplicateLevel LevelOf(const Options& options) {
  // No --level means Normalized; a value that is given but not recognised is wrong usage.
  if (options.level.empty())
    return DuplicateLevel::Normalized;
  if (const std::optional<DuplicateLevel> level = ParseDuplicateLevel(options.level))
    return *level;
  throw UsageError("--level takes exact, normalized or near");
}

void Duplicates(const Options& options, std::ostream& out) {
  if (!options.arguments.empty())
    throw UsageError("duplicates takes no arguments");
  const DuplicateLevel level = LevelOf(options);
  BookmarkDocument collection = LoadCollection(MakeTei(options));
  // With --folders the level is not used, although LevelOf has already rejected a bad --level.
  const std::vector<DuplicateGroup> groups = options.folders
                                                 ? FindDuplicateFolders(collection)
                                                 : FindDuplicateBookmarks(collection, level);
  if (options.json)
    out << DuplicateGroupsJson(groups) << '\n';
  else
    out << DuplicateGroupsText(groups);
}

// Through the store's session like an import run, with the collection as it was kept as an undo
// state, so that undo brings it back.
void Dedupe(const Options& options, std::ostream& out) {
  if (!options.arguments.empty())
    throw UsageError("dedupe takes no arguments");
  DedupeOptions dedupe;
  dedupe.level = LevelOf(options);
  // --keep has no default: dedupe refuses to run without it, while --level falls back as it does
  // for duplicates.
  if (options.keep.empty())
    throw UsageError("dedupe needs --keep first, oldest or newest");
  const std::optional<KeepRule> keep = ParseKeepRule(options.keep);
  if (!keep)
    throw UsageError("--keep takes first, oldest or newest");
  dedupe.keep = *keep;
  dedupe.folders = options.folders;
  const DedupeResult result =
      DedupeStore(StoreSession::Of(MakeTei(options).GetStorePath()), dedupe);
  // An empty result covers both a collection without duplicates and a missing store file; in
  // neither case was anything written.
  if (result.groups.empty()) {
    out << "No duplicates found; nothing was saved.\n";
    return;
  }
  out << DedupeText(result);
}

void Detect(const Options& options, std::ostream& out) {
  // Without --settings, detection works on the default settings file.
  const std::string settings = options.settings.empty() ? DefaultSettingsPath() : options.settings;
  TSysConfig detector(platform::SystemBrowserProbe(), settings);
  detector.DetectBrowsers();
  // A separate TConfig on the same settings file supplies the path and version printed for each
  // browser kind; it is read after DetectBrowsers has run.
  TConfig config(settings);
  for (SourceKind kind : kBrowserKinds) {
    out << KindName(kind) << '\t' << config.GetBrowserPath(kind);
    // The version column appears only when the version is not empty.
    if (std::string version = config.GetBrowserVersion(kind); !version.empty())
      out << '\t' << version;
    out << '\n';
  }
}

} // namespace

int RunCommand(const Options& options, std::ostream& out, std::ostream& err) {
  // Runs before dispatch, so a flag the command does not take fails before any file is read.
  CheckFlags(options);
  const std::string& command = options.command;
  // import is the only command that can return a nonzero status without throwing.
  if (command == "import")
    return Import(options, out, err);
  if (command == "list")
    List(options, out);
  else if (command == "export")
    Export(options, out);
  else if (command == "convert")
    Convert(options, out);
  else if (command == "find")
    Find(options, out);
  else if (command == "detect")
    Detect(options, out);
  else if (command == "undo")
    Undo(options, out);
  else if (command == "duplicates")
    Duplicates(options, out);
  else if (command == "dedupe")
    Dedupe(options, out);
  else if (command.empty())
    throw UsageError("no command given");
  else
    throw UsageError("unknown command \"" + command + "\"");
  return 0;
}

} // namespace quillary::cli
