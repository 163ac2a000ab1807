#pragma once

#include "exchange/db/PlacesIds.h"
#include "exchange/db/PlacesWriter.h"
#include "exchange/db/Tlite3.h"
#include "store/Exchanger.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace quillary {

// The exchanger of the Firefox places database (SourceKind 2). Import reads the bookmarks menu
// (row 2) and the toolbar (row 3), and in current databases the unfiled and mobile roots; export
// adds what the database does not hold yet, each folder below its own parent, in one transaction
// that also reads what is there.
class TFirefox3Ojb final : public Exchanger {
public:
  TFirefox3Ojb();
  explicit TFirefox3Ojb(Tlite3& module);

  std::unique_ptr<BookmarkDocument> ImportBookmarks() override;
  // Raises the database's error after rolling everything back when anything cannot be written.
  void ExportBookmarks(const BookmarkDocument& document) override;

  // Appends the items below the folder row parentId to element, depth first in the browser's
  // order. Within one import each folder row's items are read once, whatever cycles or repeated
  // ids a damaged database holds.
  void ReadFolderLevel(std::int64_t parentId, Node element);
  // Writes node and its following siblings below the folder row parentId; raises SqliteError
  // when an insert fails, and the transaction must then be rolled back.
  void WriteFolderLevel(std::int64_t parentId, Node node, PlacesWriter& writer);

  // The bookmark rows the last import looked at, to show that damaged databases cost no more
  // than their size.
  std::size_t RowsVisited() const { return rowsVisited_; }

private:
  bool CountsOnImport(const BookmarkRow& row) const;
  void AppendRoot(Node root, const BookmarkRow* row);

  Tlite3& module_;
  sqlite3d::Connection& DB;
  const BookmarkSnapshot& cdtData;
  std::unordered_set<std::int64_t> opened_; // folder rows whose items the import has read
  std::size_t rowsVisited_ = 0;
};

} // namespace quillary
