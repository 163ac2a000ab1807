#include "exchange/db/untFirefox3.h"

#include "base/NestingLimit.h"
#include "store/DocumentWalk.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace quillary {

namespace {

// Firefox 3 keeps its own rows at ids up to 15.
constexpr std::int64_t LastBuiltInId = 15;
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;

bool IsRootGuid(const std::string& guid) {
  static constexpr std::array<std::string_view, 6> roots = {"root________", "menu________",
                                                            "toolbar_____", "tags________",
                                                            "unfiled_____", "mobile______"};
  return std::ranges::any_of(roots, [&guid](std::string_view root) { return guid == root; });
}

// The browser's saved searches ("Most Visited", "Recent Tags"): addresses no other browser opens.
bool IsQuery(std::string_view url) {
  constexpr std::string_view scheme = "place:";
  if (url.size() < scheme.size())
    return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i])
      return false;
  }
  return true;
}

// Whole seconds, rounded down, of the database's microseconds; 0 there means not known.
void SetTimeFromDatabase(Node node, const char* name, std::int64_t microseconds) {
  if (microseconds == 0)
    return;
  std::int64_t seconds = microseconds / MicrosecondsPerSecond;
  if (microseconds % MicrosecondsPerSecond < 0)
    --seconds;
  SetTime(node, name, seconds);
}

// An attribute of a new element: appended at once, without looking for one of that name.
void AppendAttribute(Node node, const char* name, std::string_view value) {
  node.append_attribute(name).set_value(value.data(), value.size());
}

Node AppendFolder(Node parent, const BookmarkRow* row) {
  Node folder = AppendElement(parent, "folder");
  AppendAttribute(folder, "name", row ? std::string_view(row->title) : std::string_view());
  AppendAttribute(folder, "gid", NewGid());
  if (row) {
    SetTimeFromDatabase(folder, kAddedAttribute, row->dateAdded);
    SetTimeFromDatabase(folder, kModifiedAttribute, row->lastModified);
  }
  return folder;
}

void AppendBookmark(Node parent, const BookmarkRow& row) {
  Node bookmark = AppendElement(parent, "url");
  AppendAttribute(bookmark, "name", row.title);
  AppendAttribute(bookmark, "url", row.url);
  AppendAttribute(bookmark, "gid", NewGid());
  SetTimeFromDatabase(bookmark, kAddedAttribute, row.dateAdded);
  SetTimeFromDatabase(bookmark, kModifiedAttribute, row.lastModified);
}

// The element's level below its document's root: 0 for the root.
std::size_t LevelOf(Node node) {
  std::size_t level = 0;
  for (Node above = node.parent(); above && above.type() == pugi::node_element;
       above = above.parent())
    ++level;
  return level;
}

ItemTimes TimesOf(Node node) {
  return {GetTime(node, kAddedAttribute), GetTime(node, kModifiedAttribute)};
}

// Closes the shared connection however the call ends; statements are gone by then.
class ClosedOnExit {
public:
  explicit ClosedOnExit(sqlite3d::Connection& db) : db_(db) {}
  ~ClosedOnExit() { db_ = sqlite3d::Connection(); }
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;

private:
  sqlite3d::Connection& db_;
};

bool InWalMode(sqlite3d::Connection& db) {
  sqlite3d::Statement mode(db, "PRAGMA journal_mode");
  return mode.Step() && mode.ColumnText(0) == "wal";
}

} // namespace

TFirefox3Ojb::TFirefox3Ojb() : TFirefox3Ojb(Tlite3::Shared()) {}

TFirefox3Ojb::TFirefox3Ojb(Tlite3& module)
    : module_(module), DB(module.DB), cdtData(module.cdtData) {}

bool TFirefox3Ojb::CountsOnImport(const BookmarkRow& row) const {
  if (row.type == kPlacesBookmarkType && IsQuery(row.url))
    return false;
  if (module_.columns.bookmarkGuid)
    return !IsRootGuid(row.guid);
  return row.id > LastBuiltInId;
}

void TFirefox3Ojb::ReadFolderLevel(std::int64_t parentId, Node element) {
  // Walked with an explicit stack, so that a deep tree cannot exhaust the call stack. Each folder
  // row is opened once per import: parent links that form a cycle end there, and rows that share
  // an id (a table without its primary key) do not multiply what lies below them.
  struct Level {
    Node element;
    const std::vector<std::size_t>* children;
    std::size_t next;
  };
  opened_.insert(parentId);
  const std::size_t firstLevel = LevelOf(element) + 1;
  const std::vector<BookmarkRow>& rows = cdtData.Rows();
  std::vector<Level> path{{element, &cdtData.ChildrenOf(parentId), 0}};
  while (!path.empty()) {
    Level& level = path.back();
    if (level.next == level.children->size()) {
      path.pop_back();
      continue;
    }
    const BookmarkRow& row = rows[(*level.children)[level.next++]];
    ++rowsVisited_;
    if (!CountsOnImport(row))
      continue;
    const bool folder = row.type == kPlacesFolderType;
    if (!folder && row.type != kPlacesBookmarkType)
      continue;
    if (folder && !opened_.insert(row.id).second)
      continue;
    if (firstLevel + path.size() - 1 > kMaxFolderDepth)
      throw NestedTooDeep("The places database \"" + SourcePath + "\"");
    if (folder) {
      const Node added = AppendFolder(level.element, &row);
      path.push_back({added, &cdtData.ChildrenOf(row.id), 0}); // invalidates level
    } else {
      AppendBookmark(level.element, row);
    }
  }
}

void TFirefox3Ojb::AppendRoot(Node root, const BookmarkRow* row) {
  // Without its row the toolbar still comes, with an empty name, as a missing title reads.
  const std::int64_t id = row ? row->id : kPlacesToolbarId;
  ReadFolderLevel(id, AppendFolder(root, row));
}

std::unique_ptr<BookmarkDocument> TFirefox3Ojb::ImportBookmarks() {
  {
    ClosedOnExit closed(DB);
    // Read-only: an import never changes the browser's file, and no file is created at a wrong
    // path. One read transaction, so that every query sees the same state of the database.
    DB.Open(SourcePath, sqlite3d::OpenMode::ReadOnly);
    DB.SetBusyTimeout(module_.busyTimeout);
    sqlite3d::Transaction reading(DB);
    module_.LoadSnapshots();
    reading.Commit();
  }

  std::vector<const BookmarkRow*> besideMenu{cdtData.Find(kPlacesToolbarId)};
  // Current databases keep bookmarks in the unfiled and the mobile root too.
  if (module_.columns.bookmarkGuid)
    for (const std::optional<std::int64_t>& root : {module_.roots.unfiled, module_.roots.mobile})
      if (root)
        besideMenu.push_back(cdtData.Find(*root));

  // The roots are read each at its own place, never as a folder inside another.
  opened_ = {kPlacesMenuId, kPlacesToolbarId};
  for (const BookmarkRow* row : besideMenu)
    if (row)
      opened_.insert(row->id);
  rowsVisited_ = 0;

  auto document = NewBookmarkDocument("utf-8");
  const Node root = Root(*document);
  ReadFolderLevel(kPlacesMenuId, root);
  for (const BookmarkRow* row : besideMenu)
    AppendRoot(root, row);
  return document;
}

void TFirefox3Ojb::WriteFolderLevel(std::int64_t parentId, Node node, PlacesWriter& writer) {
  // A folder without a name is never found again, so each export would add it anew: it is made
  // only when something is written into it, and so is every folder below it.
  struct Visitor {
    PlacesWriter& writer;
    struct Open {
      Node folder;
      std::optional<std::int64_t> id; // none while the folder waits to be made
    };
    std::vector<Open> open;

    // The innermost open folder's row, made now with the waiting folders around it.
    std::int64_t Made() {
      std::size_t first = open.size();
      while (!open[first - 1].id)
        --first;
      for (std::size_t i = first; i < open.size(); ++i)
        open[i].id = writer.InsertFolder(*open[i - 1].id, AttributeText(open[i].folder, "name"),
                                         TimesOf(open[i].folder));
      return *open.back().id;
    }

    void EnterFolder(Node folder, std::size_t) {
      const std::string_view name = AttributeText(folder, "name");
      const std::optional<std::int64_t> parent = open.back().id;
      std::optional<std::int64_t> id;
      if (parent && !name.empty()) {
        id = writer.FindFolder(*parent, name);
        if (!id)
          id = writer.InsertFolder(*parent, name, TimesOf(folder));
      }
      open.push_back({folder, id});
    }
    void LeaveFolder(Node, std::size_t) { open.pop_back(); }
    void Bookmark(Node bookmark, std::size_t) {
      const std::string_view name = AttributeText(bookmark, "name");
      const std::string_view url = AttributeText(bookmark, "url");
      if (writer.Adds(name, url))
        writer.WriteBookmark(Made(), name, url, TimesOf(bookmark));
    }
  };
  WalkSiblings(node, Visitor{writer, {{Node(), parentId}}});
}

void TFirefox3Ojb::ExportBookmarks(const BookmarkDocument& document) {
  std::size_t elements = 0;
  WalkFoldersAndBookmarks(Root(document), [&](Node, std::size_t) { ++elements; });

  ClosedOnExit closed(DB);
  DB.Open(SourcePath, sqlite3d::OpenMode::ReadWrite);
  DB.SetBusyTimeout(module_.busyTimeout);
  // A page cache big enough for a large export keeps SQLite from rereading and rewriting the
  // same index pages through the file system; it lasts only as long as this connection.
  DB.Execute("PRAGMA cache_size = -65536");
  // In write-ahead-log mode a commit that is not synced at once can only be lost on a power
  // failure, never corrupt the file; a database in any other mode keeps its full syncs.
  if (InWalMode(DB))
    DB.Execute("PRAGMA synchronous = NORMAL");
  {
    // What is there is read under the write lock, so no other writer changes it before the
    // export's rows go in.
    sqlite3d::Transaction transaction(DB, sqlite3d::TransactionKind::Immediate);
    try {
      module_.LoadSnapshots();
      PlacesWriter writer(DB, module_, elements);
      WriteFolderLevel(kPlacesMenuId, Root(document).first_child(), writer);
    } catch (...) {
      transaction.Rollback();
      throw;
    }
    transaction.Commit();
  }
  DB.Close();
}

} // namespace quillary
