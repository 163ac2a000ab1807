#include "app/Views.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace quillary {

namespace {

void SetUpDragAndDrop(QAbstractItemView& view) {
  view.setDragEnabled(true);
  view.setAcceptDrops(true);
  view.setDropIndicatorShown(true);
  view.setDragDropMode(QAbstractItemView::DragDrop);
  view.setDefaultDropAction(Qt::MoveAction);
  // Names are changed only through the Rename command (F2), never by a stray click.
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setContextMenuPolicy(Qt::CustomContextMenu);
  view.setItemDelegate(new TCutOffTipDelegate(&view));
}

} // namespace

bool TCutOffTipDelegate::IsCutOff(const QAbstractItemView& view, const QModelIndex& index) {
  auto* delegate = qobject_cast<TCutOffTipDelegate*>(view.itemDelegateForIndex(index));
  if (!delegate || !index.isValid())
    return false;
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.rect = view.visualRect(index);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
  delegate->initStyleOption(&option, index);
  if (option.text.isEmpty())
    return false;
  const QRect textRect = view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
  // The style keeps a small margin on each side of the text.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, &view) + 1;
  return option.fontMetrics.horizontalAdvance(option.text) > textRect.width() - 2 * margin;
}

bool TCutOffTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !view)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  if (IsCutOff(*view, index)) {
    QToolTip::showText(event->globalPos(), index.data().toString(), view->viewport(),
                       view->visualRect(index));
  } else {
    QToolTip::hideText();
  }
  return true;
}

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent) {
  setObjectName(QStringLiteral("tviewmain"));
  setHeaderHidden(true);
  setIndentation(19);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);
  SetUpDragAndDrop(*this);
}

void TFolderTree::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier && state() != EditingState) {
    emit EnterPressed();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

TBookmarkListView::TBookmarkListView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("lviewmain"));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setShowGrid(false);
  setWordWrap(false);
  setIconSize(QSize(16, 16));
  setTabKeyNavigation(false);
  SetUpDragAndDrop(*this);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TBookmarkListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & Qt::ControlModifier)) {
    event->ignore();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex TBookmarkListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if ((action != MoveHome && action != MoveEnd) || !model())
    return QTableView::moveCursor(action, modifiers);
  const int rows = model()->rowCount(rootIndex());
  return rows == 0 ? QModelIndex()
                   : model()->index(action == MoveHome ? 0 : rows - 1, 0, rootIndex());
}

} // namespace quillary
