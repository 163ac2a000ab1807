#pragma once

#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>

// What each view makes of the one model: the tree keeps the folders, the list sorts and filters
// the folder it shows. Neither holds rows of its own, so the two cannot drift apart.
namespace quillary {

class TBookmarkModel;

// The folder rows of the model, in the document's order, in one column.
class TFolderTreeProxy : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TFolderTreeProxy(TBookmarkModel& source, QObject* parent = nullptr);

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
  bool filterAcceptsColumn(int column, const QModelIndex& parent) const override;

private:
  TBookmarkModel& source_;
};

// The rows of the shown folder: the parent row first, then folders, then bookmarks. Unsorted
// they keep the document's order; sorted by a column they are ordered within their group. The
// filter text keeps the folders and bookmarks whose name or address holds it, in any case.
class TListProxy : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TListProxy(TBookmarkModel& source, QObject* parent = nullptr);

  // The folder (an index of the source model) that the filter applies to; others pass whole.
  void SetShownFolder(const QModelIndex& folder);
  void SetFilterText(const QString& text);
  const QString& FilterText() const { return filterText_; }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  TBookmarkModel& source_;
  QPersistentModelIndex shownFolder_;
  QString filterText_;
};

} // namespace quillary
