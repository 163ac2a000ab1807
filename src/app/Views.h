#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

// The two views of the main window over the one model: the folder tree and the list of the
// folder it shows. Both report the mouse to the window, take drags and drops, and show the whole
// text of a cell that is cut off in a tooltip.
namespace quillary {

// Shows a cell's whole text as its tooltip only while the cell cuts it off.
class TCutOffTipDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // True when the view shows less than the whole text of the cell.
  static bool IsCutOff(const QAbstractItemView& view, const QModelIndex& index);

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

class TFolderTree : public QTreeView {
  Q_OBJECT
public:
  explicit TFolderTree(QWidget* parent = nullptr);

signals:
  // Enter or Return on a folder: the window goes on into the list.
  void EnterPressed();

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TBookmarkListView : public QTableView {
  Q_OBJECT
public:
  explicit TBookmarkListView(QWidget* parent = nullptr);

protected:
  // Home and End go to the first and the last row, as in any list.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // Enter with Ctrl is the Open command's, never a second way to activate a row.
  void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quillary
