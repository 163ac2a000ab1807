#pragma once

#include "exchange/db/Tlite3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillary {

// When a folder or bookmark was added and last changed, in seconds since 1970 UTC, as far as the
// document knows.
struct ItemTimes {
  std::optional<std::int64_t> added;
  std::optional<std::int64_t> modified;
};

// The SQL side of one export into an open places database: lookups over the snapshots read in
// the export's transaction, the statements prepared once and reused for every row, and the next
// free position of each parent. Every failure is an SqliteError; the caller rolls back.
//
// Titles and addresses are kept as views: they must stay unchanged while the writer lives.
class PlacesWriter {
public:
  // elements: how many folders and bookmarks the export may add, for the guids made ahead.
  PlacesWriter(sqlite3d::Connection& db, const Tlite3& module, std::size_t elements);
  ~PlacesWriter();
  PlacesWriter(const PlacesWriter&) = delete;
  PlacesWriter& operator=(const PlacesWriter&) = delete;

  // The folder titled title among the folder rows below parent, first in the browser's order;
  // below the menu also the browser's other roots shown beside it (toolbar, unfiled, mobile),
  // which come first. Rows without a title, the tags and the library's left pane never count.
  std::optional<std::int64_t> FindFolder(std::int64_t parent, std::string_view title) const;

  // Adds a folder below parent and returns its id; FindFolder finds it from then on.
  std::int64_t InsertFolder(std::int64_t parent, std::string_view title, ItemTimes times);

  // Whether WriteBookmark adds a row: not when the title or the address is empty, nor when a
  // bookmark of the database has the address already.
  bool Adds(std::string_view title, std::string_view url) const;

  // Adds a bookmark below parent, on the address's place or a new one, when Adds says so.
  void WriteBookmark(std::int64_t parent, std::string_view title, std::string_view url,
                     ItemTimes times);

private:
  struct FolderKey {
    std::int64_t parent;
    std::string_view title;
    bool operator==(const FolderKey&) const = default;
  };
  struct FolderKeyHash {
    std::size_t operator()(const FolderKey& key) const;
  };
  struct BookmarkInsert;
  struct PlaceInsert;
  struct Dates {
    std::int64_t added;
    std::int64_t modified;
  };

  bool Current() const { return columns_.bookmarkGuid; }
  void IndexFolders(const Tlite3& module);
  void MakeGuids(std::size_t count);
  std::string NextGuid();
  std::int64_t NextPosition(std::int64_t parent);
  Dates DatesOf(ItemTimes times) const;
  std::string BookmarkInsertText(bool withPlace) const;
  std::string PlaceInsertText() const;
  void BindNewRow(BookmarkInsert& insert, std::int64_t parent, ItemTimes times);
  std::int64_t InsertPlace(std::string_view url, std::string_view title);
  void InsertBookmark(std::int64_t placeId, std::int64_t parent, std::string_view title,
                      ItemTimes times);
  void RaiseForeignCount(std::int64_t placeId);

  sqlite3d::Connection& db_;
  const BookmarkSnapshot& bookmarks_;
  const PlacesColumns columns_;
  const std::int64_t now_; // microseconds since 1970
  std::unordered_map<FolderKey, std::int64_t, FolderKeyHash> folders_;
  std::vector<std::pair<std::string_view, std::int64_t>> rootsBesideMenu_;
  std::unordered_map<std::string_view, std::int64_t> placesByUrl_;
  std::unordered_set<std::string_view> bookmarkedUrls_;
  std::unordered_map<std::int64_t, std::int64_t> positions_;
  std::vector<std::string> guids_;
  std::size_t nextGuid_ = 0;
  struct Statements; // prepared on first use
  std::unique_ptr<Statements> statements_;
};

} // namespace quillary
