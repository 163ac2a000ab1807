/*
 * Presents a bookmark document as a Qt tree model in which each listed folder has an Entry holding
 * its rows (from ListRowsOf) and its own row number within its parent. Entries are built on demand
 * and cached in entries_, keyed by node; an index carries as its internal pointer the Entry of the
 * folder that lists the row. Edits are reported to the model through ElementsLeaving,
 * ElementsArrived and ElementChanged, which update the cached rows inside Qt's begin/end
 * notifications. The entries of removed folders move to retired_ and are marked dead. Drag and
 * drop turns rows into mime data and hands drops to editor_.
 */
#include "app/BookmarkModel.h"

#include "app/Icons.h"
#include "app/QtText.h"
#include "store/Reorganise.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>

namespace quillary {

namespace {

// The pointer to pugi's internal node struct names a node whatever handle holds it, so it serves
// as the hash key in the model's maps and sets.
pugi::xml_node_struct* KeyOf(Node node) {
  return node.internal_object();
}

// The document node stands above the top folder; its listing is the one given by TopEntry.
bool IsDocumentNode(Node node) {
  return node.type() == pugi::node_document;
}

// Bookmarks for addresses dropped from another program: each named after its address.
std::unique_ptr<BookmarkDocument> DocumentOfUrls(const QList<QUrl>& urls) {
  // Everything goes into one folder. Addresses that are invalid or empty are skipped, so a drop of
  // only such URLs gives a folder with no children.
  auto document = std::make_unique<BookmarkDocument>();
  Node holder = document->append_child("folder");
  for (const QUrl& url : urls) {
    if (!url.isValid() || url.isEmpty())
      continue;
    const std::string address = Text(url.toString());
    Node bookmark = holder.append_child("url");
    SetAttribute(bookmark, "name", address);
    SetAttribute(bookmark, "url", address);
  }
  return document;
}

// The folders and bookmarks among the nodes by their parent, the parents in the order first met.
struct NodesByParent {
  // Each parent appears once, in the order its first child was met among the nodes.
  std::vector<Node> parents;
  std::unordered_map<pugi::xml_node_struct*, std::unordered_set<pugi::xml_node_struct*>> children;
};

// Elements of kind Other are skipped. For example, a and b in folder F and c in folder G give
// parents [F, G], with F mapped to {a, b} and G to {c}.
NodesByParent GroupByParent(const std::vector<Node>& nodes) {
  NodesByParent grouped;
  for (Node node : nodes) {
    if (quillary::KindOf(node) == ElementKind::Other)
      continue;
    auto [group, added] = grouped.children.try_emplace(KeyOf(node.parent()));
    if (added)
      grouped.parents.push_back(node.parent());
    group->second.insert(KeyOf(node));
  }
  return grouped;
}

} // namespace

// Only a reference to the document is kept, so the document has to outlive the model.
TBookmarkModel::TBookmarkModel(BookmarkDocument& document, QObject* parent)
    : QAbstractItemModel(parent), document_(document) {}

TBookmarkModel::~TBookmarkModel() = default;

// Built lazily from const methods. Its folder is the document node, and it has one row, the root,
// or no rows when the root is not a folder.
TBookmarkModel::Entry* TBookmarkModel::TopEntry() const {
  if (!top_) {
    top_ = std::make_unique<Entry>();
    top_->folder = document_;
    if (Node root = Root(document_); IsFolder(root))
      top_->rows.push_back({TRowKind::Folder, root});
  }
  return top_.get();
}

// The pointer belongs to the folder that lists the row, not to the row's own node.
TBookmarkModel::Entry* TBookmarkModel::EntryOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Entry*>(index.internalPointer()) : nullptr;
}

// Only looks entries up and never creates one; any folder not yet listed gives null.
TBookmarkModel::Entry* TBookmarkModel::ExistingEntry(Node folder) const {
  if (IsDocumentNode(folder))
    return TopEntry();
  const auto found = entries_.find(KeyOf(folder));
  return found == entries_.end() ? nullptr : found->second.get();
}

// Returns null for anything that is not a folder reached from the top through folders, or that is
// missing from its parent's cached rows. For example, with entries only for the top and for A, a
// request for A/B/C collects [C, B], then makes B at its row in A and C at its row in B.
TBookmarkModel::Entry* TBookmarkModel::EntryFor(Node folder,
                                                const std::unordered_set<NodeKey>* absent) const {
  if (IsDocumentNode(folder))
    return TopEntry();
  if (!IsFolder(folder))
    return nullptr;
  if (Entry* existing = ExistingEntry(folder))
    return existing;
  // The folders from the nearest one with an entry down to this one, made top down, without
  // recursion: folders may nest thousands deep.
  std::vector<Node> missing{folder};
  Entry* above = nullptr;
  for (Node up = folder.parent();; up = up.parent()) {
    if (!up || (!IsDocumentNode(up) && !IsFolder(up)))
      return nullptr; // not below the top folder through folders: never listed
    if ((above = ExistingEntry(up)))
      break;
    missing.push_back(up);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const Node node = *it;
    int row = -1;
    // The search ends at the first bookmark row, which relies on ListRowsOf placing folder rows
    // ahead of bookmark rows.
    for (std::size_t i = 0; i < above->rows.size() && above->rows[i].kind != TRowKind::Bookmark;
         ++i)
      if (above->rows[i].kind == TRowKind::Folder && above->rows[i].node == node) {
        row = static_cast<int>(i);
        break;
      }
    if (row < 0)
      return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->folder = node;
    entry->rowInParent = row;
    entry->rows = ListRowsOf(node);
    // Only the folder that was asked for drops the absent nodes; the folders made above it keep
    // their full listing.
    if (absent && node == folder)
      std::erase_if(entry->rows, [absent](const ListRow& listed) {
        return listed.kind != TRowKind::Parent && absent->count(KeyOf(listed.node));
      });
    above = entry.get();
    entries_.emplace(KeyOf(node), std::move(entry));
  }
  return above;
}

// An entry's own index is its row inside the parent's entry. The top entry and retired entries
// have no index.
QModelIndex TBookmarkModel::IndexOfEntry(const Entry* entry) const {
  if (!entry || entry == top_.get() || !entry->live)
    return {};
  Entry* above = ExistingEntry(entry->folder.parent());
  return above ? createIndex(entry->rowInParent, 0, above) : QModelIndex();
}

// Inserting or removing rows shifts the folder rows after the change, so each listed child folder
// gets its new rowInParent. The loop ends at the first bookmark, as folders come before bookmarks.
void TBookmarkModel::NumberFolderRows(Entry& entry, std::size_t from) const {
  for (std::size_t i = from; i < entry.rows.size(); ++i) {
    if (entry.rows[i].kind == TRowKind::Bookmark)
      break;
    if (entry.rows[i].kind != TRowKind::Folder)
      continue;
    if (Entry* below = ExistingEntry(entry.rows[i].node))
      below->rowInParent = static_cast<int>(i);
  }
}

// Null for an invalid index, for an index into a retired entry, or for a row past the end; a stale
// index therefore reads as nothing.
const ListRow* TBookmarkModel::RowOf(const QModelIndex& index) const {
  const Entry* entry = EntryOf(index);
  if (!entry || !entry->live || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= entry->rows.size())
    return nullptr;
  return &entry->rows[static_cast<std::size_t>(index.row())];
}

Node TBookmarkModel::NodeOf(const QModelIndex& index) const {
  const ListRow* row = RowOf(index);
  return row ? row->node : Node();
}

TRowKind TBookmarkModel::KindOf(const QModelIndex& index) const {
  const ListRow* row = RowOf(index);
  return row ? row->kind : TRowKind::Parent;
}

// An invalid parent means the top listing. A valid parent that is not a folder row leaves entry
// null, so the answer is Parent. This may create the folder's entry.
TRowKind TBookmarkModel::KindAt(const QModelIndex& parent, int row) const {
  const Entry* entry = parent.isValid() ? nullptr : TopEntry();
  if (const ListRow* above = RowOf(parent); above && above->kind == TRowKind::Folder)
    entry = EntryFor(above->node);
  if (!entry || row < 0 || static_cast<std::size_t>(row) >= entry->rows.size())
    return TRowKind::Parent;
  return entry->rows[static_cast<std::size_t>(row)].kind;
}

// Both folder rows and Parent rows give their own node; bookmark rows give an empty node.
Node TBookmarkModel::FolderOpenedBy(const QModelIndex& index) const {
  const ListRow* row = RowOf(index);
  return row && row->kind != TRowKind::Bookmark ? row->node : Node();
}

// Searches the parent's rows in order, skipping Parent rows so that only the node's own row can
// match. A node whose parent cannot be listed has no index.
QModelIndex TBookmarkModel::IndexOf(Node node, int column) const {
  if (quillary::KindOf(node) == ElementKind::Other)
    return {};
  Entry* entry = EntryFor(node.parent());
  if (!entry)
    return {};
  for (std::size_t i = 0; i < entry->rows.size(); ++i)
    if (entry->rows[i].kind != TRowKind::Parent && entry->rows[i].node == node)
      return createIndex(static_cast<int>(i), column, entry);
  return {};
}

// Each parent's rows are scanned once. Nodes under a folder that cannot be listed yield no index,
// and the result is ordered by parent, then by row.
QModelIndexList TBookmarkModel::IndexesOf(const std::vector<Node>& nodes) const {
  auto [parents, byParent] = GroupByParent(nodes);
  QModelIndexList indexes;
  for (Node parent : parents) {
    Entry* entry = EntryFor(parent);
    if (!entry)
      continue;
    const std::unordered_set<NodeKey>& wanted = byParent[KeyOf(parent)];
    for (std::size_t i = 0; i < entry->rows.size(); ++i)
      if (entry->rows[i].kind != TRowKind::Parent && wanted.count(KeyOf(entry->rows[i].node)))
        indexes << createIndex(static_cast<int>(i), 0, entry);
  }
  return indexes;
}

// An entry is retired when its folder or any folder above it is in the set. Its rows are emptied,
// and it is kept in retired_ instead of being freed, because existing indexes still point at it.
void TBookmarkModel::RetireEntriesInside(const std::unordered_set<NodeKey>& folders) {
  if (folders.empty())
    return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool inside = false;
    for (Node up = it->second->folder; up && !inside; up = up.parent())
      inside = folders.count(KeyOf(up)) > 0;
    if (!inside) {
      ++it;
      continue;
    }
    it->second->live = false;
    it->second->rows = {};
    retired_.push_back(std::move(it->second));
    it = entries_.erase(it);
  }
}

// The grouping reads node.parent() and the rows are looked up by node, so this is called while the
// leaving nodes are still in the tree.
void TBookmarkModel::ElementsLeaving(const std::vector<Node>& nodes) {
  std::unordered_map<NodeKey, std::unordered_set<NodeKey>> byParent;
  std::vector<Node> parents;
  std::unordered_set<NodeKey> leaving;
  for (Node node : nodes) {
    if (quillary::KindOf(node) == ElementKind::Other)
      continue;
    leaving.insert(KeyOf(node));
    auto [group, added] = byParent.try_emplace(KeyOf(node.parent()));
    if (added)
      parents.push_back(node.parent());
    group->second.insert(KeyOf(node));
  }
  for (Node parent : parents) {
    Entry* entry = EntryFor(parent);
    if (!entry)
      continue;
    const std::unordered_set<NodeKey>& group = byParent[KeyOf(parent)];
    std::vector<int> positions;
    for (std::size_t i = 0; i < entry->rows.size(); ++i)
      if (entry->rows[i].kind != TRowKind::Parent && group.count(KeyOf(entry->rows[i].node)))
        positions.push_back(static_cast<int>(i));
    const QModelIndex parentIndex = IndexOfEntry(entry);
    // Runs of neighbouring rows, the last run first, so the rows before each stay put.
    for (std::size_t end = positions.size(); end > 0;) {
      // For positions [1, 2, 5], rows 5..5 are removed first, then rows 1..2. Erasing the later
      // run first keeps the earlier positions valid.
      const int last = positions[--end];
      int first = last;
      while (end > 0 && positions[end - 1] == first - 1)
        first = positions[--end];
      beginRemoveRows(parentIndex, first, last);
      entry->rows.erase(entry->rows.begin() + first, entry->rows.begin() + last + 1);
      NumberFolderRows(*entry, static_cast<std::size_t>(first));
      endRemoveRows();
    }
  }
  // Runs after the rows are gone, so entries for removed folders and for everything below them are
  // retired.
  RetireEntriesInside(leaving);
  // A cut mark is dropped when its node, or any node above it, is leaving. Node(key) rebuilds a
  // handle from the stored key.
  std::erase_if(cut_, [&leaving](NodeKey key) {
    for (Node up(key); up; up = up.parent())
      if (leaving.count(KeyOf(up)))
        return true;
    return false;
  });
}

// Called once the nodes are in place: the fresh listing is compared against the cached rows, and
// each run of newcomers is inserted at its final position.
void TBookmarkModel::ElementsArrived(const std::vector<Node>& nodes) {
  auto [parents, byParent] = GroupByParent(nodes);
  for (Node parent : parents) {
    const std::unordered_set<NodeKey>& group = byParent[KeyOf(parent)];
    // A folder listed for the first time is listed without the newcomers, which then arrive
    // like anywhere else: the views learn that it has rows now.
    Entry* entry = EntryFor(parent, &group);
    if (!entry)
      continue;
    const std::vector<ListRow> now = ListRowsOf(parent);
    const QModelIndex parentIndex = IndexOfEntry(entry);
    // For example, a fresh listing [P, a, X, Y, b] with newcomers {X, Y} gives one insertion of
    // rows 2–3. Working left to right keeps the cached rows equal to the fresh listing up to
    // position i.
    for (std::size_t i = 0; i < now.size();) {
      if (now[i].kind == TRowKind::Parent || !group.count(KeyOf(now[i].node))) {
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      while (end < now.size() && group.count(KeyOf(now[end].node)))
        ++end;
      beginInsertRows(parentIndex, static_cast<int>(i), static_cast<int>(end - 1));
      entry->rows.insert(entry->rows.begin() + static_cast<std::ptrdiff_t>(i),
                         now.begin() + static_cast<std::ptrdiff_t>(i),
                         now.begin() + static_cast<std::ptrdiff_t>(end));
      NumberFolderRows(*entry, i);
      endInsertRows();
      i = end;
    }
  }
}

// Covers the whole row, across all columns. A node that is not listed emits nothing.
void TBookmarkModel::ElementChanged(Node node) {
  const QModelIndex changed = IndexOf(node);
  if (changed.isValid())
    emit dataChanged(changed, changed.siblingAtColumn(kColumnCount - 1));
}

// Views drop every index during a reset, so the retired entries are released here along with all
// the others.
void TBookmarkModel::Reset() {
  beginResetModel();
  entries_.clear();
  retired_.clear();
  top_.reset();
  cut_.clear();
  endResetModel();
}

// Rows that lose the cut mark and rows that gain it both emit a foreground change, because data()
// greys out rows that are cut.
void TBookmarkModel::SetCutElements(const std::vector<Node>& nodes) {
  std::vector<Node> touched;
  for (NodeKey key : cut_)
    touched.emplace_back(key);
  cut_.clear();
  for (Node node : nodes) {
    cut_.insert(KeyOf(node));
    touched.push_back(node);
  }
  for (const QModelIndex& row : IndexesOf(touched))
    emit dataChanged(row, row.siblingAtColumn(kColumnCount - 1), {Qt::ForegroundRole});
}

// Only column 0 of a folder row has children; Parent rows and bookmark rows have none.
QModelIndex TBookmarkModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= kColumnCount)
    return {};
  Entry* entry = nullptr;
  if (!parent.isValid()) {
    entry = TopEntry();
  } else if (const ListRow* above = RowOf(parent);
             above && above->kind == TRowKind::Folder && parent.column() == 0) {
    entry = EntryFor(above->node);
  }
  if (!entry || static_cast<std::size_t>(row) >= entry->rows.size())
    return {};
  return createIndex(row, column, entry);
}

QModelIndex TBookmarkModel::parent(const QModelIndex& child) const {
  const Entry* entry = EntryOf(child);
  if (!entry || entry == top_.get())
    return {};
  return IndexOfEntry(entry);
}

// May build the folder's entry on first use. Columns other than 0 never have children.
int TBookmarkModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0)
    return 0;
  if (!parent.isValid())
    return static_cast<int>(TopEntry()->rows.size());
  const ListRow* row = RowOf(parent);
  if (!row || row->kind != TRowKind::Folder)
    return 0;
  const Entry* entry = EntryFor(row->node);
  return entry ? static_cast<int>(entry->rows.size()) : 0;
}

int TBookmarkModel::columnCount(const QModelIndex& parent) const {
  return parent.column() > 0 ? 0 : kColumnCount;
}

bool TBookmarkModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

// Returns an empty value for stale or out-of-range indexes. The added column is any column other
// than the name and URL columns.
QVariant TBookmarkModel::data(const QModelIndex& index, int role) const {
  const ListRow* row = RowOf(index);
  if (!row)
    return {};
  const Node node = row->node;
  const int column = index.column();
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
  case kSortRole:
    if (column == kColumnName)
      return row->kind == TRowKind::Parent ? Text(kParentRowCaption)
                                           : Text(AttributeText(node, "name"));
    if (column == kColumnUrl)
      return row->kind == TRowKind::Bookmark ? Text(AttributeText(node, "url")) : QString();
    if (row->kind != TRowKind::Parent) {
      const std::optional<std::int64_t> added = GetTime(node, kAddedAttribute);
      // A missing time sorts as the smallest value, so undated rows come first in an ascending
      // sort.
      if (role == kSortRole)
        return QVariant::fromValue<qint64>(added ? *added : std::numeric_limits<qint64>::min());
      if (added) {
        // The local date as the user writes it, and the time to the minute.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(*added).toLocalTime();
        return QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               local.time().toString(QStringLiteral("HH:mm"));
      }
    }
    return {};
  case Qt::DecorationRole:
    if (column != kColumnName)
      return {};
    if (row->kind == TRowKind::Parent)
      return ParentRowIcon();
    return row->kind == TRowKind::Folder ? FolderIcon() : BookmarkIcon();
  case Qt::ForegroundRole:
    if (row->kind != TRowKind::Parent && cut_.count(KeyOf(node)))
      return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    return {};
  case kKindRole:
    return static_cast<int>(row->kind);
  default:
    return {};
  }
}

// Only names can be edited, and a blank name is refused. The rename goes through editor_, and its
// result is returned.
bool TBookmarkModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const ListRow* row = RowOf(index);
  if (role != Qt::EditRole || !row || index.column() != kColumnName ||
      row->kind == TRowKind::Parent || !editor_)
    return false;
  const std::string name = Text(value.toString());
  if (IsBlankText(name))
    return false;
  return editor_->RenameElement(row->node, name);
}

QVariant TBookmarkModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return {};
  switch (section) {
  case kColumnName:
    return QStringLiteral("Name");
  case kColumnUrl:
    return QStringLiteral("URL");
  case kColumnAdded:
    return QStringLiteral("Added");
  default:
    return {};
  }
}

// Parent rows accept drops only, and top folders accept drops without being draggable or editable.
// Other folders and bookmarks can be dragged, and their names can be edited.
Qt::ItemFlags TBookmarkModel::flags(const QModelIndex& index) const {
  const ListRow* row = RowOf(index);
  if (!row)
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  switch (row->kind) {
  case TRowKind::Parent:
    return flags | Qt::ItemIsDropEnabled;
  case TRowKind::Folder:
    flags |= Qt::ItemIsDropEnabled;
    if (IsTopFolder(row->node))
      return flags;
    break;
  case TRowKind::Bookmark:
    break;
  }
  flags |= Qt::ItemIsDragEnabled;
  if (index.column() == kColumnName)
    flags |= Qt::ItemIsEditable;
  return flags;
}

QStringList TBookmarkModel::mimeTypes() const {
  return {QString::fromLatin1(kElementsMimeType), QStringLiteral("text/uri-list"),
          QStringLiteral("text/plain")};
}

// Each node is taken once, whichever columns of its row were selected, with its name-column index
// kept for a later move. Parent rows and top folders are never carried. With nothing left, the
// result is null.
QMimeData* TBookmarkModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<Node> nodes;
  std::unordered_map<NodeKey, QModelIndex> rowOf;
  for (const QModelIndex& index : indexes) {
    const ListRow* row = RowOf(index);
    if (!row || row->kind == TRowKind::Parent || IsTopFolder(row->node))
      continue;
    if (rowOf.try_emplace(KeyOf(row->node), index.siblingAtColumn(kColumnName)).second)
      nodes.push_back(row->node);
  }
  if (nodes.empty())
    return nullptr;
  // Reduced through OutermostInDocumentOrder; the element XML, the URLs of bookmarks and one text
  // line per node are all built from this list.
  const std::vector<Node> outermost = OutermostInDocumentOrder(nodes);
  auto* data = new TElementsMimeData;
  data->Source = this;
  QList<QUrl> urls;
  QStringList lines;
  for (Node node : outermost) {
    data->Rows.emplace_back(rowOf[KeyOf(node)]);
    if (IsBookmark(node)) {
      const QString address = Text(AttributeText(node, "url"));
      urls << QUrl(address, QUrl::TolerantMode);
      lines << address;
    } else {
      lines << Text(AttributeText(node, "name"));
    }
  }
  data->setData(QString::fromLatin1(kElementsMimeType),
                QByteArray::fromStdString(ElementsToXml(outermost)));
  if (!urls.isEmpty())
    data->setUrls(urls);
  data->setText(lines.join(QLatin1Char('\n')));
  return data;
}

Qt::DropActions TBookmarkModel::supportedDropActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions TBookmarkModel::supportedDragActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

// A bookmark row refuses the drop. A Parent row takes the drop at the end of its node. On a
// folder, a row of -1 or past the end appends, a Parent row inserts before the first child, and
// any other row inserts before that row's node.
std::optional<TDropTarget> TBookmarkModel::DropTargetOf(int row, const QModelIndex& parent) const {
  const ListRow* onto = RowOf(parent);
  if (!onto || onto->kind == TRowKind::Bookmark)
    return std::nullopt;
  if (onto->kind == TRowKind::Parent)
    return TDropTarget{onto->node, {}};
  const Node folder = onto->node;
  const Entry* entry = EntryFor(folder);
  if (row < 0 || !entry || static_cast<std::size_t>(row) >= entry->rows.size())
    return TDropTarget{folder, {}};
  const ListRow& before = entry->rows[static_cast<std::size_t>(row)];
  if (before.kind == TRowKind::Parent)
    return TDropTarget{folder, folder.first_child()};
  return TDropTarget{folder, before.node};
}

// Rows whose index has died, or that came from another model, are left out.
std::vector<Node> TBookmarkModel::NodesOf(const TElementsMimeData& data) const {
  std::vector<Node> nodes;
  for (const QPersistentModelIndex& row : data.Rows)
    if (Node node = NodeOf(row); node && row.model() == this)
      nodes.push_back(node);
  return nodes;
}

// Only a move within this model checks CanMoveInto; a copy, or data from elsewhere, is accepted if
// it carries the element format or URLs.
bool TBookmarkModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                     const QModelIndex& parent) const {
  const std::optional<TDropTarget> target = data ? DropTargetOf(row, parent) : std::nullopt;
  if (!target)
    return false;
  const auto* ours = qobject_cast<const TElementsMimeData*>(data);
  if (ours && ours->Source == this && action == Qt::MoveAction)
    return CanMoveInto(NodesOf(*ours), target->folder);
  return data->hasFormat(QString::fromLatin1(kElementsMimeType)) || data->hasUrls();
}

// A move within this model goes to editor_ as a move. Everything else is parsed into a transfer
// document and copied, and a transfer whose root has no first child drops nothing.
bool TBookmarkModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                  const QModelIndex& parent) {
  const std::optional<TDropTarget> target = data ? DropTargetOf(row, parent) : std::nullopt;
  if (!target || !editor_)
    return false;
  // An ignored drop counts as accepted once a target exists, and nothing changes.
  if (action == Qt::IgnoreAction)
    return true;
  const auto* ours = qobject_cast<const TElementsMimeData*>(data);
  if (ours && ours->Source == this && action == Qt::MoveAction) {
    const std::vector<Node> nodes = NodesOf(*ours);
    return !nodes.empty() && editor_->MoveElements(nodes, *target);
  }
  std::unique_ptr<BookmarkDocument> transfer;
  try {
    if (data->hasFormat(QString::fromLatin1(kElementsMimeType)))
      transfer = ElementsFromXml(data->data(QString::fromLatin1(kElementsMimeType)).toStdString());
    else if (data->hasUrls())
      transfer = DocumentOfUrls(data->urls());
  } catch (const std::exception&) {
    return false; // what another program offered is no transfer form: nothing is dropped
  }
  return transfer && Root(*transfer).first_child() && editor_->CopyElements(*transfer, *target);
}

} // namespace quillary
