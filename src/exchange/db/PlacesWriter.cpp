#include "exchange/db/PlacesWriter.h"

#include "exchange/db/PlacesIds.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <utility>

namespace quillary {

namespace {

using sqlite3d::Statement;

constexpr std::string_view PlacesRootGuid = "root________";
constexpr std::int64_t MicrosecondsPerSecond = 1'000'000;

std::int64_t NowInMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Seconds as the database keeps them; none when they do not fit.
std::optional<std::int64_t> ToMicroseconds(std::optional<std::int64_t> seconds) {
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / MicrosecondsPerSecond;
  if (!seconds || *seconds > limit || *seconds < -limit)
    return std::nullopt;
  return *seconds * MicrosecondsPerSecond;
}

// The given folders and every row below them; a parent cycle is entered only once.
std::unordered_set<std::int64_t> TreesBelow(const BookmarkSnapshot& bookmarks,
                                            std::vector<std::int64_t> pending) {
  std::unordered_set<std::int64_t> tree(pending.begin(), pending.end());
  while (!pending.empty()) {
    const std::int64_t parent = pending.back();
    pending.pop_back();
    for (std::size_t child : bookmarks.ChildrenOf(parent)) {
      const std::int64_t id = bookmarks.Rows()[child].id;
      if (tree.insert(id).second)
        pending.push_back(id);
    }
  }
  return tree;
}

} // namespace

// An insert into moz_bookmarks with its parameters looked up once.
struct PlacesWriter::BookmarkInsert {
  BookmarkInsert(sqlite3d::Connection& db, const std::string& text, bool withPlace,
                 const PlacesColumns& columns)
      : statement(db, text), parent(statement.ParameterOf(":parent")),
        title(statement.ParameterOf(":title")) {
    if (withPlace)
      fk = statement.ParameterOf(":fk");
    if (columns.bookmarkPosition)
      position = statement.ParameterOf(":position");
    if (columns.bookmarkGuid)
      guid = statement.ParameterOf(":guid");
    if (columns.bookmarkDates) {
      dateAdded = statement.ParameterOf(":dateAdded");
      lastModified = statement.ParameterOf(":lastModified");
    }
  }
  Statement statement;
  Statement::Parameter parent, title, fk{}, position{}, guid{}, dateAdded{}, lastModified{};
  // Texts are bound uncopied: the document's stay unchanged while the export writes, and the
  // row's guid lives here until the next row.
  std::string guidText;
};

struct PlacesWriter::PlaceInsert {
  PlaceInsert(sqlite3d::Connection& db, const std::string& text, bool guids, bool hashes)
      : statement(db, text), url(statement.ParameterOf(":ur")),
        title(statement.ParameterOf(":tit")) {
    if (guids)
      guid = statement.ParameterOf(":guid");
    if (hashes)
      urlHash = statement.ParameterOf(":url_hash");
  }
  Statement statement;
  Statement::Parameter url, title, guid{}, urlHash{};
  std::string guidText;
};

struct PlacesWriter::Statements {
  std::optional<BookmarkInsert> insertFolder;
  std::optional<PlaceInsert> insertPlace;
  std::optional<BookmarkInsert> insertBookmark;
  std::optional<Statement> raiseForeignCount;
};

std::size_t PlacesWriter::FolderKeyHash::operator()(const FolderKey& key) const {
  return std::hash<std::string_view>()(key.title) ^
         (std::hash<std::int64_t>()(key.parent) * 0x9E3779B97F4A7C15u);
}

PlacesWriter::PlacesWriter(sqlite3d::Connection& db, const Tlite3& module, std::size_t elements)
    : db_(db), bookmarks_(module.cdtData), columns_(module.columns), now_(NowInMicroseconds()),
      statements_(std::make_unique<Statements>()) {
  if (Current())
    MakeGuids(2 * elements);
  IndexFolders(module);
  bookmarkedUrls_.reserve(bookmarks_.Rows().size() * 2);
  for (const BookmarkRow& row : bookmarks_.Rows())
    if (!row.url.empty())
      bookmarkedUrls_.insert(row.url);
  placesByUrl_.reserve(module.cdtPlaces.size());
  for (const PlaceRow& place : module.cdtPlaces)
    placesByUrl_.emplace(place.url, place.id);
}

PlacesWriter::~PlacesWriter() = default;

void PlacesWriter::IndexFolders(const Tlite3& module) {
  // The tags and the library's left pane hide what is written into them from the browser's
  // view; a row without a title is no folder the user could have meant.
  std::vector<std::int64_t> hidden = module.roots.leftPane;
  if (module.roots.tags)
    hidden.push_back(*module.roots.tags);
  const std::unordered_set<std::int64_t> hiddenTree = TreesBelow(bookmarks_, std::move(hidden));
  const auto takesChildren = [&](const BookmarkRow& row) {
    return row.type == kPlacesFolderType && !row.title.empty() && row.parent != 0 &&
           row.guid != PlacesRootGuid && !hiddenTree.contains(row.id);
  };

  // The first folder of each title below each parent in the browser's order.
  const std::vector<BookmarkRow>& rows = bookmarks_.Rows();
  std::unordered_map<FolderKey, std::size_t, FolderKeyHash> first;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BookmarkRow& row = rows[i];
    if (!takesChildren(row))
      continue;
    auto [slot, isNew] = first.try_emplace(FolderKey{row.parent, row.title}, i);
    const BookmarkRow& kept = rows[slot->second];
    if (!isNew &&
        (row.position < kept.position || (row.position == kept.position && row.id < kept.id)))
      slot->second = i;
  }
  folders_.reserve(first.size());
  for (const auto& [key, index] : first)
    folders_.emplace(key, rows[index].id);

  // The import shows these roots beside the menu's own items, so the export finds them there.
  for (std::optional<std::int64_t> root :
       {std::optional<std::int64_t>(kPlacesToolbarId), module.roots.unfiled, module.roots.mobile})
    if (root)
      if (const BookmarkRow* row = bookmarks_.Find(*root); row && takesChildren(*row))
        rootsBesideMenu_.emplace_back(row->title, row->id);
}

std::optional<std::int64_t> PlacesWriter::FindFolder(std::int64_t parent,
                                                     std::string_view title) const {
  if (title.empty())
    return std::nullopt;
  if (parent == kPlacesMenuId)
    for (const auto& [rootTitle, id] : rootsBesideMenu_)
      if (rootTitle == title)
        return id;
  const auto found = folders_.find(FolderKey{parent, title});
  if (found == folders_.end())
    return std::nullopt;
  return found->second;
}

std::int64_t PlacesWriter::InsertFolder(std::int64_t parent, std::string_view title,
                                        ItemTimes times) {
  if (!statements_->insertFolder)
    statements_->insertFolder.emplace(db_, BookmarkInsertText(false), false, columns_);
  BookmarkInsert& insert = *statements_->insertFolder;
  insert.statement.Reset();
  insert.statement.Bind(insert.parent, parent);
  insert.statement.BindUncopied(insert.title, title);
  BindNewRow(insert, parent, times);
  insert.statement.Run();
  const std::int64_t id = db_.LastInsertRowId();
  positions_[id] = 0;
  if (!title.empty())
    folders_.emplace(FolderKey{parent, title}, id);
  return id;
}

// An address a bookmark of the database already points to is there; one seen only in history, or
// added earlier in this export, gets its bookmark on the existing place, so the same address in
// two folders of the collection arrives in both.
bool PlacesWriter::Adds(std::string_view title, std::string_view url) const {
  return !title.empty() && !url.empty() && !bookmarkedUrls_.contains(url);
}

void PlacesWriter::WriteBookmark(std::int64_t parent, std::string_view title, std::string_view url,
                                 ItemTimes times) {
  if (!Adds(title, url))
    return;
  std::int64_t placeId = 0;
  bool existingPlace = false;
  if (const auto place = placesByUrl_.find(url); place != placesByUrl_.end()) {
    placeId = place->second;
    existingPlace = true;
  } else {
    placeId = InsertPlace(url, title);
    placesByUrl_.emplace(url, placeId);
  }
  InsertBookmark(placeId, parent, title, times);
  if (existingPlace && columns_.placeForeignCount)
    RaiseForeignCount(placeId);
}

// Every new row's guid is random, but the export hands them out in sorted order: the browser's two
// guid indexes then take the new keys in key order instead of at random places, which saves a
// sixth of a large export's time.
void PlacesWriter::MakeGuids(std::size_t count) {
  guids_.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    guids_.push_back(NewPlacesGuid());
  std::sort(guids_.begin(), guids_.end());
}

std::string PlacesWriter::NextGuid() {
  if (nextGuid_ < guids_.size())
    return std::move(guids_[nextGuid_++]);
  return NewPlacesGuid();
}

// After the parent's last child, so that new rows come after what the browser shows there, even
// when its positions have gaps.
std::int64_t PlacesWriter::NextPosition(std::int64_t parent) {
  auto [slot, isNew] = positions_.try_emplace(parent, 0);
  if (isNew) {
    const std::vector<std::size_t>& children = bookmarks_.ChildrenOf(parent);
    auto next = static_cast<std::int64_t>(children.size());
    if (!children.empty()) {
      const std::int64_t last = bookmarks_.Rows()[children.back()].position;
      if (last < std::numeric_limits<std::int64_t>::max())
        next = std::max(next, last + 1);
    }
    slot->second = next;
  }
  return slot->second++;
}

// What the document does not know is now; but the browser keeps a row's last change no earlier
// than its adding, so a row known to have changed before now was added no later than that.
PlacesWriter::Dates PlacesWriter::DatesOf(ItemTimes times) const {
  const std::optional<std::int64_t> modified = ToMicroseconds(times.modified);
  const std::int64_t added =
      ToMicroseconds(times.added).value_or(std::min(now_, modified.value_or(now_)));
  return {added, std::max(modified.value_or(now_), added)};
}

std::string PlacesWriter::BookmarkInsertText(bool withPlace) const {
  std::string names = withPlace ? "type,fk,parent" : "type,parent";
  std::string values = withPlace ? "1,:fk,:parent" : "2,:parent";
  if (columns_.bookmarkPosition) {
    names += ",position";
    values += ",:position";
  }
  names += ",title";
  values += ",:title";
  if (columns_.bookmarkGuid) {
    names += ",guid";
    values += ",:guid";
  }
  if (columns_.bookmarkDates) {
    names += ",dateAdded,lastModified";
    values += ",:dateAdded,:lastModified";
  }
  return "INSERT INTO moz_bookmarks(" + names + ")VALUES(" + values + ")";
}

std::string PlacesWriter::PlaceInsertText() const {
  // Only columns the table has are named: a statement naming a missing one would fail for every
  // place, and with it every new bookmark.
  std::string names = "url,title";
  std::string values = ":ur,:tit";
  if (columns_.placeFrecency) {
    names += ",frecency";
    values += ",140";
  }
  if (Current() && columns_.placeGuid) {
    names += ",guid";
    values += ",:guid";
  }
  if (Current() && columns_.placeForeignCount) {
    names += ",foreign_count";
    values += ",1";
  }
  if (Current() && columns_.placeUrlHash) {
    names += ",url_hash";
    values += ",:url_hash";
  }
  return "INSERT INTO moz_places(" + names + ") VALUES(" + values + ")";
}

// The columns the browser fills on every row it adds itself.
void PlacesWriter::BindNewRow(BookmarkInsert& insert, std::int64_t parent, ItemTimes times) {
  if (columns_.bookmarkPosition)
    insert.statement.Bind(insert.position, NextPosition(parent));
  if (columns_.bookmarkGuid) {
    insert.guidText = NextGuid();
    insert.statement.BindUncopied(insert.guid, insert.guidText);
  }
  if (columns_.bookmarkDates) {
    const Dates dates = DatesOf(times);
    insert.statement.Bind(insert.dateAdded, dates.added);
    insert.statement.Bind(insert.lastModified, dates.modified);
  }
}

std::int64_t PlacesWriter::InsertPlace(std::string_view url, std::string_view title) {
  const bool guids = Current() && columns_.placeGuid;
  const bool hashes = Current() && columns_.placeUrlHash;
  if (!statements_->insertPlace)
    statements_->insertPlace.emplace(db_, PlaceInsertText(), guids, hashes);
  PlaceInsert& insert = *statements_->insertPlace;
  insert.statement.Reset();
  insert.statement.BindUncopied(insert.url, url);
  insert.statement.BindUncopied(insert.title, title);
  if (guids) {
    insert.guidText = NextGuid();
    insert.statement.BindUncopied(insert.guid, insert.guidText);
  }
  if (hashes)
    insert.statement.Bind(insert.urlHash, PlacesUrlHash(url));
  insert.statement.Run();
  return db_.LastInsertRowId();
}

void PlacesWriter::InsertBookmark(std::int64_t placeId, std::int64_t parent, std::string_view title,
                                  ItemTimes times) {
  if (!statements_->insertBookmark)
    statements_->insertBookmark.emplace(db_, BookmarkInsertText(true), true, columns_);
  BookmarkInsert& insert = *statements_->insertBookmark;
  insert.statement.Reset();
  insert.statement.Bind(insert.fk, placeId);
  insert.statement.Bind(insert.parent, parent);
  insert.statement.BindUncopied(insert.title, title);
  BindNewRow(insert, parent, times);
  insert.statement.Run();
}

void PlacesWriter::RaiseForeignCount(std::int64_t placeId) {
  std::optional<Statement>& raise = statements_->raiseForeignCount;
  if (!raise)
    raise.emplace(db_, "UPDATE moz_places SET foreign_count = foreign_count + 1 WHERE id = :id");
  raise->Reset();
  raise->Bind(":id", placeId);
  raise->Run();
}

} // namespace quillary
