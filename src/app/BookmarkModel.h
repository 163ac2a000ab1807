#pragma once

#include "store/BookmarkDocument.h"
#include "store/FolderWalk.h"

#include <QAbstractItemModel>
#include <QMimeData>
#include <QPersistentModelIndex>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The one model over the collection that both views show: the tree through a proxy that keeps
// the folders, the list through a proxy that sorts and filters the folder it shows. Below the
// invisible root sits the top folder; a folder's rows are those of ListRowsOf (the parent row,
// the folders, the bookmarks), so each row knows its kind and its element.
//
// The model reads the document and never changes it. Whoever changes the document tells the
// model, in this order, so that the rows follow: ElementsLeaving before elements are taken out,
// ElementsArrived after elements were put in, ElementChanged after an element's attributes
// changed, Reset after the document was replaced as a whole.
namespace quillary {

enum TColumn : int { kColumnName = 0, kColumnUrl = 1, kColumnAdded = 2, kColumnCount = 3 };

inline constexpr int kKindRole = Qt::UserRole + 1; // the row's TRowKind, as an int
inline constexpr int kSortRole = Qt::UserRole + 2; // what the column sorts by

// The MIME type of elements in their transfer form (ElementsToXml).
inline constexpr const char* kElementsMimeType = "application/x-quillary-elements";

// Where dropped or pasted elements go: into folder, before its child before (after the last
// child when before is empty).
struct TDropTarget {
  Node folder;
  Node before;
};

// What the model hands on when the user changes something through it (a drop, a name typed into
// a row); the window turns each into an undoable step. Each returns false when nothing changed.
class TModelEditor {
public:
  virtual ~TModelEditor() = default;
  virtual bool RenameElement(Node element, const std::string& name) = 0;
  virtual bool MoveElements(const std::vector<Node>& elements, TDropTarget target) = 0;
  virtual bool CopyElements(const BookmarkDocument& transfer, TDropTarget target) = 0;
};

// Elements on their way through drag and drop or the clipboard. Besides the transfer form for
// other windows and programs, it remembers the rows themselves, so that a drop or a paste in the
// same window moves those very elements (their gids stay).
class TElementsMimeData : public QMimeData {
  Q_OBJECT
public:
  const QAbstractItemModel* Source = nullptr;
  std::vector<QPersistentModelIndex> Rows;
  bool Cut = false; // put on the clipboard by Cut: pasting moves them
};

class TBookmarkModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TBookmarkModel(BookmarkDocument& document, QObject* parent = nullptr);
  ~TBookmarkModel() override;

  BookmarkDocument& Document() { return document_; }
  void SetEditor(TModelEditor* editor) { editor_ = editor; }

  Node NodeOf(const QModelIndex& index) const;
  TRowKind KindOf(const QModelIndex& index) const;
  TRowKind KindAt(const QModelIndex& parent, int row) const;
  // The row of a folder or bookmark (never a parent row); invalid for other nodes.
  QModelIndex IndexOf(Node node, int column = kColumnName) const;
  // The rows of the given elements below one folder, in one pass over its rows.
  QModelIndexList IndexesOf(const std::vector<Node>& nodes) const;
  // The folder a row opens: a folder row's own, the folder above for the parent row.
  Node FolderOpenedBy(const QModelIndex& index) const;

  void ElementsLeaving(const std::vector<Node>& nodes);
  void ElementsArrived(const std::vector<Node>& nodes);
  void ElementChanged(Node node);
  void Reset();

  // Elements drawn as cut until they are pasted or the cut is given up.
  void SetCutElements(const std::vector<Node>& nodes);

  // Where a drop at row of parent (row -1: onto parent) puts elements; none where nothing may go.
  std::optional<TDropTarget> DropTargetOf(int row, const QModelIndex& parent) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

private:
  using NodeKey = pugi::xml_node_struct*;

  // The rows of one folder, made when they are first asked for. An index points at the entry of
  // the folder that lists it. An entry whose folder left the document is retired, not freed:
  // an index the views still hold then reads as nothing instead of freed memory.
  struct Entry {
    Node folder;
    std::vector<ListRow> rows;
    int rowInParent = 0; // the folder's row in the entry above
    bool live = true;
  };

  Entry* TopEntry() const;
  Entry* EntryOf(const QModelIndex& index) const;
  // The live entry of a folder, made with its ancestors' when missing; the rows of a new entry
  // leave out the nodes in absent, which the caller is about to announce.
  Entry* EntryFor(Node folder, const std::unordered_set<NodeKey>* absent = nullptr) const;
  Entry* ExistingEntry(Node folder) const;
  QModelIndex IndexOfEntry(const Entry* entry) const;
  void NumberFolderRows(Entry& entry, std::size_t from) const;
  void RetireEntriesInside(const std::unordered_set<NodeKey>& folders);
  const ListRow* RowOf(const QModelIndex& index) const;
  std::vector<Node> NodesOf(const TElementsMimeData& data) const;

  BookmarkDocument& document_;
  TModelEditor* editor_ = nullptr;
  mutable std::unique_ptr<Entry> top_;
  mutable std::unordered_map<NodeKey, std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> retired_;
  std::unordered_set<NodeKey> cut_;
};

} // namespace quillary
