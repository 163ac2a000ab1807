/*
 * Reads a places database into the shared Tlite3 module. LoadSnapshots first probes the schema for
 * optional columns, builds the bookmarks query from what it finds, and hands the rows to a
 * BookmarkSnapshot, which indexes children by parent. It then locates the tags, unfiled and mobile
 * roots, either by guid or through the roots table, collects the left-pane folders and reads the
 * places. DB must be open before LoadSnapshots is called, and each table's row count is taken
 * first so that each vector is reserved once.
 */
#include "exchange/db/Tlite3.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace quillary {

namespace {

using sqlite3d::SqliteError;
using sqlite3d::Statement;

// Only SqliteErrors raised while the bookmark count is taken or rows are stepped become this
// message; an error while preparing the query propagates unchanged.
constexpr const char* CopyFailedMessage = "The browser not closed or database does not exist.";
constexpr const char* PlacesQuery = " SELECT id, url, title FROM moz_places ";
constexpr std::string_view TagsRootGuid = "tags________";
constexpr std::string_view UnfiledGuid = "unfiled_____";
constexpr std::string_view MobileGuid = "mobile______";

// Optional columns are selected only when present. The LEFT JOIN keeps rows without a place, such
// as folders, whose NULL url then reads as "".
std::string BookmarksQuery(const PlacesColumns& columns) {
  std::string query = " SELECT bm.id, bm.type, bm.parent, bm.title, ps.url";
  if (columns.bookmarkPosition)
    query += ", bm.position";
  if (columns.bookmarkGuid)
    query += ", bm.guid";
  if (columns.bookmarkDates)
    query += ", bm.dateAdded, bm.lastModified";
  return query + " FROM moz_bookmarks bm LEFT JOIN moz_places ps ON bm.fk = ps.id";
}

PlacesColumns ColumnsOf(sqlite3d::Connection& db) {
  PlacesColumns columns;
  columns.bookmarkGuid = db.HasColumn("moz_bookmarks", "guid");
  columns.bookmarkPosition = db.HasColumn("moz_bookmarks", "position");
  // Both date columns must exist, because ReadBookmarks reads them as a pair.
  columns.bookmarkDates =
      db.HasColumn("moz_bookmarks", "dateAdded") && db.HasColumn("moz_bookmarks", "lastModified");
  columns.placeFrecency = db.HasColumn("moz_places", "frecency");
  columns.placeGuid = db.HasColumn("moz_places", "guid");
  columns.placeForeignCount = db.HasColumn("moz_places", "foreign_count");
  columns.placeUrlHash = db.HasColumn("moz_places", "url_hash");
  return columns;
}

// The rows a table has, so that a snapshot's vector is allocated once: a vector grown by doubling
// touches twice the memory in fresh pages, and page faults cost more than the count.
std::size_t RowCount(sqlite3d::Connection& db, const char* table) {
  Statement count(db, std::string("SELECT count(*) FROM ") + table);
  // A missing row or a negative count gives 0, so reserve never receives a wrapped huge value.
  return count.Step() ? static_cast<std::size_t>(std::max<std::int64_t>(count.ColumnInt64(0), 0))
                      : 0;
}

std::vector<BookmarkRow> ReadBookmarks(sqlite3d::Connection& db, const PlacesColumns& columns) {
  Statement query(db, BookmarksQuery(columns));
  const int id = query.ColumnIndex("id");
  const int type = query.ColumnIndex("type");
  const int parent = query.ColumnIndex("parent");
  const int title = query.ColumnIndex("title");
  const int url = query.ColumnIndex("url");
  // Absent columns get index -1, so the row loop tests an int instead of the flags.
  const int position = columns.bookmarkPosition ? query.ColumnIndex("position") : -1;
  const int guid = columns.bookmarkGuid ? query.ColumnIndex("guid") : -1;
  const int dateAdded = columns.bookmarkDates ? query.ColumnIndex("dateAdded") : -1;
  const int lastModified = columns.bookmarkDates ? query.ColumnIndex("lastModified") : -1;
  std::vector<BookmarkRow> rows;
  try {
    rows.reserve(RowCount(db, "moz_bookmarks"));
    while (query.Step()) {
      BookmarkRow row;
      row.id = query.ColumnInt64(id);
      row.type = query.ColumnInt64(type);
      row.parent = query.ColumnInt64(parent);
      row.title = query.ColumnText(title);
      row.url = query.ColumnText(url);
      if (position >= 0)
        row.position = query.ColumnIsNull(position) ? std::numeric_limits<std::int64_t>::min()
                                                    : query.ColumnInt64(position);
      if (guid >= 0)
        row.guid = query.ColumnText(guid);
      if (dateAdded >= 0) {
        row.dateAdded = query.ColumnInt64(dateAdded);
        row.lastModified = query.ColumnInt64(lastModified);
      }
      rows.push_back(std::move(row));
    }
  } catch (const SqliteError&) {
    throw Error(CopyFailedMessage);
  }
  return rows;
}

std::vector<PlaceRow> ReadPlaces(sqlite3d::Connection& db) {
  std::vector<PlaceRow> places;
  places.reserve(RowCount(db, "moz_places"));
  Statement query(db, PlacesQuery);
  const int id = query.ColumnIndex("id");
  const int url = query.ColumnIndex("url");
  const int title = query.ColumnIndex("title");
  while (query.Step())
    places.push_back({query.ColumnInt64(id), query.ColumnText(url), query.ColumnText(title)});
  return places;
}

// The first row of each root guid, found in one pass.
void FindRootsByGuid(const BookmarkSnapshot& bookmarks, PlacesRoots& roots) {
  // Only the first row with each guid counts; later duplicates are ignored.
  const auto take = [](std::optional<std::int64_t>& root, std::int64_t id) {
    if (!root)
      root = id;
  };
  for (const BookmarkRow& row : bookmarks.Rows()) {
    if (row.guid == TagsRootGuid)
      take(roots.tags, row.id);
    else if (row.guid == UnfiledGuid)
      take(roots.unfiled, row.id);
    else if (row.guid == MobileGuid)
      take(roots.mobile, row.id);
  }
}

// Databases without guids name their roots in a table of their own.
std::optional<std::int64_t> RootOfName(sqlite3d::Connection& db, std::string_view name) {
  // HasColumn is also false when the table itself is missing, so any database without this table
  // yields nullopt.
  if (!db.HasColumn("moz_bookmarks_roots", "root_name") ||
      !db.HasColumn("moz_bookmarks_roots", "folder_id"))
    return std::nullopt;
  Statement query(db, "SELECT folder_id FROM moz_bookmarks_roots WHERE root_name = :name");
  query.Bind(":name", name);
  // Only the first matching row is used.
  if (query.Step())
    return query.ColumnInt64(0);
  return std::nullopt;
}

// The library's left pane is a folder marked by an item annotation.
std::vector<std::int64_t> LeftPaneFolders(sqlite3d::Connection& db) {
  std::vector<std::int64_t> folders;
  if (!db.HasColumn("moz_items_annos", "item_id") ||
      !db.HasColumn("moz_items_annos", "anno_attribute_id") ||
      !db.HasColumn("moz_anno_attributes", "name"))
    return folders;
  Statement query(db, "SELECT a.item_id FROM moz_items_annos a JOIN moz_anno_attributes n ON "
                      "n.id = a.anno_attribute_id WHERE n.name = "
                      "'PlacesOrganizer/OrganizerFolder'");
  // Every annotated item is returned, with no deduplication.
  while (query.Step())
    folders.push_back(query.ColumnInt64(0));
  return folders;
}

} // namespace

// The index is rebuilt from scratch. Row indices are appended in query order and then sorted by
// position, then by id. For example, index 0 (position 1, id 5) and index 1 (position 0, id 9)
// under parent 2 give children_[2] = {0, 1}, which sorts to {1, 0}. stable_sort keeps rows of
// equal id in query order.
void BookmarkSnapshot::Assign(std::vector<BookmarkRow> rows) {
  rows_ = std::move(rows);
  children_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i)
    children_[rows_[i].parent].push_back(i);
  const auto before = [this](std::size_t a, std::size_t b) {
    const BookmarkRow& left = rows_[a];
    const BookmarkRow& right = rows_[b];
    return left.position != right.position ? left.position < right.position : left.id < right.id;
  };
  // The rows mostly come in that order already.
  for (auto& [parent, children] : children_)
    if (!std::is_sorted(children.begin(), children.end(), before))
      std::stable_sort(children.begin(), children.end(), before);
}

const std::vector<std::size_t>& BookmarkSnapshot::ChildrenOf(std::int64_t parent) const {
  // The static empty vector lets an unknown parent still return a reference.
  static const std::vector<std::size_t> none;
  const auto found = children_.find(parent);
  return found == children_.end() ? none : found->second;
}

const BookmarkRow* BookmarkSnapshot::Find(std::int64_t id) const {
  for (const BookmarkRow& row : rows_)
    if (row.id == id)
      return &row;
  return nullptr;
}

void Tlite3::LoadSnapshots() {
  // columns must be set before ReadBookmarks, which builds its query from them.
  columns = ColumnsOf(DB);
  cdtData.Assign(ReadBookmarks(DB, columns));

  // Cleared first so that roots from a previously loaded database never linger; the roots table
  // has no mobile entry, so mobile is found only through guids.
  roots = PlacesRoots{};
  if (columns.bookmarkGuid) {
    // This path scans the rows just assigned, so it must follow the Assign call.
    FindRootsByGuid(cdtData, roots);
  } else {
    roots.tags = RootOfName(DB, "tags");
    roots.unfiled = RootOfName(DB, "unfiled");
  }
  roots.leftPane = LeftPaneFolders(DB);

  cdtPlaces = ReadPlaces(DB);
}

Tlite3& Tlite3::Shared() {
  // The module is created on the first call and shared by every later one.
  static Tlite3 module;
  return module;
}

} // namespace quillary
