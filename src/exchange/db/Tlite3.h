#pragma once

#include "exchange/db/sqlite3d.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillary {

// The folders every places database has at fixed rows: the bookmarks menu, where the export
// writes the top level of the collection, and the toolbar.
inline constexpr std::int64_t kPlacesMenuId = 2;
inline constexpr std::int64_t kPlacesToolbarId = 3;

// moz_bookmarks.type values the exchanger knows; rows of other types are passed over.
inline constexpr std::int64_t kPlacesBookmarkType = 1;
inline constexpr std::int64_t kPlacesFolderType = 2;

// One row of the bookmarks query: a folder, bookmark or other item with its place's address.
struct BookmarkRow {
  std::int64_t id = 0;
  std::int64_t type = 0;
  std::int64_t parent = 0;
  std::int64_t position = 0; // a missing position sorts first, as SQLite orders NULL
  std::string title;
  std::string url;  // empty when the row has no place
  std::string guid; // read only from databases that have the column
  // Microseconds since 1970 UTC; 0 when the database does not know.
  std::int64_t dateAdded = 0;
  std::int64_t lastModified = 0;
};

// One row of the places query.
struct PlaceRow {
  std::int64_t id = 0;
  std::string url;
  std::string title;
};

// The bookmark rows in query order, with the children of every parent found through an index
// built once when the rows are assigned.
class BookmarkSnapshot {
public:
  void Assign(std::vector<BookmarkRow> rows);
  const std::vector<BookmarkRow>& Rows() const { return rows_; }
  // Indices into Rows() of the rows whose parent is the given id, in the browser's order:
  // by position, rows of equal position by id, rows of equal id in query order.
  const std::vector<std::size_t>& ChildrenOf(std::int64_t parent) const;
  // The first row with this id in query order, or none; a scan of all rows.
  const BookmarkRow* Find(std::int64_t id) const;

private:
  std::vector<BookmarkRow> rows_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> children_;
};

// What the database's schema offers beyond the columns every places database has.
struct PlacesColumns {
  bool bookmarkGuid = false; // the browser's current schema; decides how rows are read and written
  bool bookmarkPosition = false;
  bool bookmarkDates = false;
  bool placeFrecency = false; // missing from the oldest Firefox 3 databases
  bool placeGuid = false;
  bool placeForeignCount = false;
  bool placeUrlHash = false;
};

// The browser's own folders beside the menu (row 2) and the toolbar (row 3), where the database
// tells which rows they are.
struct PlacesRoots {
  std::optional<std::int64_t> tags;
  std::optional<std::int64_t> unfiled;
  std::optional<std::int64_t> mobile;
  // The library window's hidden folders of built-in queries ("left pane").
  std::vector<std::int64_t> leftPane;
};

// The data module of the places exchanger: created once, shared by every TFirefox3Ojb of the run.
// The connection is open only inside one import or export call; the snapshots keep the data of
// the last call until the next one replaces them.
class Tlite3 {
public:
  static Tlite3& Shared();

  // Replaces the snapshots, the columns and the roots with those of the database open in DB.
  // Raises the query layer's error when the bookmarks cannot be queried, and "The browser not
  // closed or database does not exist." when their rows cannot be copied.
  void LoadSnapshots();

  sqlite3d::Connection DB;
  BookmarkSnapshot cdtData;
  std::vector<PlaceRow> cdtPlaces;
  PlacesColumns columns;
  PlacesRoots roots;
  // How long an import or export waits for a database another program is writing.
  std::chrono::milliseconds busyTimeout{3000};
};

} // namespace quillary
