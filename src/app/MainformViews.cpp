// The two views of the main window: which folder the list shows, what is selected, the view the
// commands act on, sorting, column widths and what the window remembers between runs.
#include "app/Mainform.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "app/ViewProxies.h"
#include "app/Views.h"
#include "platform/Platform.h"
#include "store/FolderWalk.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>

namespace quillary {

namespace {

// What the window remembers between runs, in the configuration folder.
QString WindowStatePath() {
  return Text(platform::Current().GetFolders().ConfigFolder() + "/Quillary/window.ini");
}

} // namespace

void TfmMainform::RebuildTree() {
  Model->Reset();
  CountBookmarks();
  UpdateTotal();
  const Node root = Root(xmlmain);
  if (!IsFolder(root))
    return;
  // Only the top folder of a collection is selected; a document with another root is shown
  // collapsed until the user picks a folder.
  if (GetAttribute(root, "name") != kRootFolderName)
    return;
  tviewmain->expandAll();
  SelectFolder(root);
}

Node TfmMainform::ShownFolder() const {
  const QModelIndex root = lviewmain->rootIndex();
  return root.isValid() ? Model->NodeOf(ListRows->mapToSource(root)) : Node();
}

void TfmMainform::SelectFolder(Node folder) {
  const QModelIndex row = TreeRows->mapFromSource(Model->IndexOf(folder));
  if (!row.isValid())
    return;
  tviewmain->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  tviewmain->scrollTo(row);
}

void TfmMainform::ShowInList(const QModelIndex& folder) {
  const QModelIndex shown = ListRows->mapToSource(lviewmain->rootIndex());
  if (folder == shown && (folder.isValid() || !lviewmain->rootIndex().isValid()))
    return;
  edtFilter->clear(); // the filter was for the folder left
  ListRows->SetShownFolder(folder);
  lviewmain->selectionModel()->clear();
  lviewmain->setRootIndex(folder.isValid() ? ListRows->mapFromSource(folder) : QModelIndex());
  lviewmain->scrollToTop();
  if (actAutoSize->isChecked())
    ApplyColumnSizing();
  UpdateCommandStates();
}

void TfmMainform::GoTo(Node element) {
  if (!element)
    return;
  ShowElements({element}, true);
  lviewmain->setFocus(Qt::OtherFocusReason);
}

std::vector<Node> TfmMainform::SelectedElements(TViewContext context) const {
  std::vector<Node> elements;
  if (context == TViewContext::Tree) {
    for (const QModelIndex& row : tviewmain->selectionModel()->selectedRows()) {
      const Node folder = Model->NodeOf(TreeRows->mapToSource(row));
      if (folder && !IsTopFolder(folder))
        elements.push_back(folder);
    }
  } else if (context == TViewContext::List) {
    for (const QModelIndex& row : lviewmain->selectionModel()->selectedRows()) {
      const QModelIndex source = ListRows->mapToSource(row);
      if (Model->KindOf(source) != TRowKind::Parent)
        elements.push_back(Model->NodeOf(source));
    }
  }
  return elements;
}

Node TfmMainform::SingleSelected() const {
  if (ViewContext == TViewContext::List) {
    const QModelIndex current = lviewmain->currentIndex();
    if (current.isValid() &&
        lviewmain->selectionModel()->isRowSelected(current.row(), current.parent())) {
      const QModelIndex source = ListRows->mapToSource(current);
      return Model->KindOf(source) == TRowKind::Parent ? Node() : Model->NodeOf(source);
    }
  }
  const std::vector<Node> selected = SelectedElements(ViewContext);
  return selected.empty() ? Node() : selected.front();
}

void TfmMainform::ElementsLeaving(const std::vector<Node>& elements) {
  // A folder that goes takes the shown folder with it: the folder above it is shown instead.
  const Node shown = ShownFolder();
  for (Node element : elements) {
    if (shown && IsFolder(element) && IsInside(shown, element)) {
      SelectFolder(element.parent());
      break;
    }
  }
}

void TfmMainform::ShowElements(const std::vector<Node>& elements, bool switchFolder) {
  if (elements.empty())
    return;
  const Node folder = elements.front().parent();
  if (switchFolder && folder != ShownFolder())
    SelectFolder(folder);
  if (folder != ShownFolder())
    return;
  std::vector<Node> here;
  for (Node element : elements)
    if (element.parent() == folder)
      here.push_back(element);
  QItemSelection selection;
  for (const QModelIndex& row : Model->IndexesOf(here)) {
    const QModelIndex shownRow = ListRows->mapFromSource(row);
    if (shownRow.isValid())
      selection.select(shownRow, shownRow);
  }
  if (selection.isEmpty())
    return;
  QItemSelectionModel* rows = lviewmain->selectionModel();
  rows->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const QModelIndex first = selection.first().topLeft();
  rows->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  lviewmain->scrollTo(first);
}

void TfmMainform::CollectionReplaced() {
  RebuildTree();
}

void TfmMainform::BookmarksAdded(int count) {
  // Each step counts what it moves, so the total stays current without a walk of the collection.
  BookmarkCount += count;
  UpdateTotal();
}

void TfmMainform::WorkIn(TViewContext context) {
  ViewContext = context;
  UpdateCommandStates();
}

bool TfmMainform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == tviewmain->viewport())
      WorkIn(TViewContext::Tree);
    else if (watched == lviewmain->viewport())
      WorkIn(TViewContext::List);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfmMainform::UpdateCommandStates() {
  if (!actEdit || !lviewmain)
    return;
  bool any = false;
  bool bookmark = false;
  if (ViewContext == TViewContext::Tree) {
    any = !SelectedElements(TViewContext::Tree).empty();
  } else if (ViewContext == TViewContext::List) {
    for (const QModelIndex& row : lviewmain->selectionModel()->selectedRows()) {
      const TRowKind kind = Model->KindOf(ListRows->mapToSource(row));
      any = any || kind != TRowKind::Parent;
      bookmark = bookmark || kind == TRowKind::Bookmark;
      if (bookmark)
        break;
    }
  }
  for (QAction* command : {actEdit, actRename, actDelete, actCut, actCopy})
    command->setEnabled(any);
  actOpen->setEnabled(bookmark);
  const Node shown = ShownFolder();
  actAddfolder->setEnabled(shown);
  actAddbookmark->setEnabled(shown);
  actUp->setEnabled(shown && !IsTopFolder(shown));
  const QMimeData* clipboard = QApplication::clipboard()->mimeData();
  actPaste->setEnabled(
      shown && clipboard &&
      (clipboard->hasFormat(QString::fromLatin1(kElementsMimeType)) || clipboard->hasUrls()));
}

void TfmMainform::ListActivated(const QModelIndex& index) {
  const QModelIndex source = ListRows->mapToSource(index);
  switch (Model->KindOf(source)) {
  case TRowKind::Parent:
    actUpExecute();
    break;
  case TRowKind::Folder: {
    SelectFolder(Model->NodeOf(source));
    const QModelIndex first = ListRows->index(0, 0, lviewmain->rootIndex());
    if (first.isValid())
      lviewmain->setCurrentIndex(first);
    break;
  }
  case TRowKind::Bookmark:
    EditBookmark(Model->NodeOf(source));
    break;
  }
}

void TfmMainform::actUpExecute() {
  const Node folder = ShownFolder();
  if (!folder || IsTopFolder(folder) || !IsFolder(folder.parent()))
    return;
  SelectFolder(folder.parent());
  ShowElements({folder}, false); // the folder left is the one selected
}

void TfmMainform::SortListBy(int column) {
  // Each click goes on: ascending, descending, then back to the document's order.
  if (column != sortColumn_) {
    sortColumn_ = column;
    sortOrder_ = Qt::AscendingOrder;
  } else if (sortOrder_ == Qt::AscendingOrder) {
    sortOrder_ = Qt::DescendingOrder;
  } else {
    sortColumn_ = -1;
    sortOrder_ = Qt::AscendingOrder;
  }
  QHeaderView* header = lviewmain->horizontalHeader();
  header->setSortIndicatorShown(sortColumn_ >= 0);
  header->setSortIndicator(sortColumn_, sortOrder_);
  ListRows->sort(sortColumn_, sortOrder_);
}

void TfmMainform::ApplyColumnSizing() {
  QHeaderView* header = lviewmain->horizontalHeader();
  header->setStretchLastSection(false);
  // The address takes whatever width the name and the date leave.
  header->setSectionResizeMode(kColumnUrl, QHeaderView::Stretch);
  if (actAutoSize->isChecked()) {
    header->setSectionResizeMode(kColumnName, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kColumnAdded, QHeaderView::ResizeToContents);
  } else {
    header->setSectionResizeMode(kColumnName, QHeaderView::Interactive);
    header->setSectionResizeMode(kColumnAdded, QHeaderView::Interactive);
    header->resizeSection(kColumnName, nameWidth_);
    header->resizeSection(kColumnAdded, addedWidth_);
  }
}

void TfmMainform::actShowGridExecute() {
  // The View menu item is this command; its check mark has already switched.
  const bool on = actShowGrid->isChecked();
  lviewmain->setShowGrid(on);
  actShowGrid->setText(on ? QStringLiteral("Hide &Grid Lines")
                          : QStringLiteral("Show &Grid Lines"));
}

void TfmMainform::actAutoSizeExecute() {
  if (!actAutoSize->isChecked()) {
    // Back to the widths the user had.
    ApplyColumnSizing();
    return;
  }
  QHeaderView* header = lviewmain->horizontalHeader();
  nameWidth_ = header->sectionSize(kColumnName);
  addedWidth_ = header->sectionSize(kColumnAdded);
  ApplyColumnSizing();
}

void TfmMainform::RestoreWindowState() {
  const QSettings state(WindowStatePath(), QSettings::IniFormat);
  restoredGeometry_ = restoreGeometry(state.value(QStringLiteral("Window/Geometry")).toByteArray());
  Splitter1->restoreState(state.value(QStringLiteral("Window/Splitter")).toByteArray());
  nameWidth_ = std::max(40, state.value(QStringLiteral("List/NameWidth"), nameWidth_).toInt());
  addedWidth_ = std::max(40, state.value(QStringLiteral("List/AddedWidth"), addedWidth_).toInt());
  ApplyColumnSizing();
}

void TfmMainform::SaveWindowState() const {
  QSettings state(WindowStatePath(), QSettings::IniFormat);
  state.setValue(QStringLiteral("Window/Geometry"), saveGeometry());
  state.setValue(QStringLiteral("Window/Splitter"), Splitter1->saveState());
  const QHeaderView* header = lviewmain->horizontalHeader();
  const bool userWidths = !actAutoSize->isChecked();
  state.setValue(QStringLiteral("List/NameWidth"),
                 userWidths ? header->sectionSize(kColumnName) : nameWidth_);
  state.setValue(QStringLiteral("List/AddedWidth"),
                 userWidths ? header->sectionSize(kColumnAdded) : addedWidth_);
  state.sync();
}

} // namespace quillary
