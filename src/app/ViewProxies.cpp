#include "app/ViewProxies.h"

#include "app/BookmarkModel.h"

namespace quillary {

namespace {

// The order of the groups, whatever a column says.
int GroupOf(TRowKind kind) {
  switch (kind) {
  case TRowKind::Parent:
    return 0;
  case TRowKind::Folder:
    return 1;
  case TRowKind::Bookmark:
    break;
  }
  return 2;
}

} // namespace

TFolderTreeProxy::TFolderTreeProxy(TBookmarkModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
}

bool TFolderTreeProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
  return source_.KindAt(parent, row) == TRowKind::Folder;
}

bool TFolderTreeProxy::filterAcceptsColumn(int column, const QModelIndex&) const {
  return column == kColumnName;
}

TListProxy::TListProxy(TBookmarkModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  setSourceModel(&source);
  setSortRole(kSortRole);
}

void TListProxy::SetShownFolder(const QModelIndex& folder) {
  if (shownFolder_ == folder)
    return;
  const bool refilter = !filterText_.isEmpty() || shownFolder_.isValid() != folder.isValid();
  shownFolder_ = folder;
  if (refilter)
    invalidateRowsFilter();
}

void TListProxy::SetFilterText(const QString& text) {
  if (text == filterText_)
    return;
  filterText_ = text;
  invalidateRowsFilter();
}

bool TListProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
  // The top folder is there for the list to reach the folders below it, and only while one of
  // them is shown: without a shown folder the list is empty.
  if (!parent.isValid())
    return shownFolder_.isValid();
  if (filterText_.isEmpty() || parent != shownFolder_)
    return true;
  const QModelIndex name = source_.index(row, kColumnName, parent);
  if (source_.KindOf(name) == TRowKind::Parent)
    return true;
  return name.data().toString().contains(filterText_, Qt::CaseInsensitive) ||
         name.siblingAtColumn(kColumnUrl)
             .data()
             .toString()
             .contains(filterText_, Qt::CaseInsensitive);
}

bool TListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const int leftGroup = GroupOf(source_.KindOf(left));
  const int rightGroup = GroupOf(source_.KindOf(right));
  if (leftGroup != rightGroup) // the groups keep their order in either direction
    return sortOrder() == Qt::AscendingOrder ? leftGroup < rightGroup : leftGroup > rightGroup;
  const QVariant a = left.data(kSortRole);
  const QVariant b = right.data(kSortRole);
  if (left.column() == kColumnAdded)
    return a.toLongLong() < b.toLongLong();
  return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace quillary
