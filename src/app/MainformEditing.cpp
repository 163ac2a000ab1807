// The editing commands: add, edit, rename, delete, cut, copy, paste, open and the moves of drag
// and drop. Each change is a step of the undo stack.
#include "app/Mainform.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "app/ViewProxies.h"
#include "app/Views.h"
#include "app/frmAddBookmark.h"
#include "app/frmAddFolder.h"
#include "base/Error.h"
#include "store/AllowedDuplicates.h"
#include "store/Dedupe.h"
#include "store/FolderWalk.h"
#include "store/Reorganise.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMessageBox>
#include <QUndoStack>

#include <unordered_set>

namespace quillary {

namespace {

// A document whose root folder holds one new element, for an add step.
std::unique_ptr<BookmarkDocument> NewElement(const char* tag, const std::string& name,
                                             const std::string* url) {
  // The new element sits below a root "folder" element of a document of its own, which the
  // insertion step takes whole; only bookmarks get a url, and every new element gets a fresh gid
  // and its added time in seconds since the epoch.
  auto document = std::make_unique<BookmarkDocument>();
  Node element = document->append_child("folder").append_child(tag);
  SetAttribute(element, "name", name);
  if (url)
    SetAttribute(element, "url", *url);
  SetAttribute(element, "gid", NewGid());
  SetTime(element, kAddedAttribute, QDateTime::currentSecsSinceEpoch());
  return document;
}

// Used in step texts and questions: a bookmark named News gives "News", quotes included.
QString Quoted(Node element) {
  return QLatin1Char('"') + Text(AttributeText(element, "name")) + QLatin1Char('"');
}

// True when the elements already sit in folder as one run right before before: moving them
// there would change nothing.
bool AlreadyThere(const std::vector<Node>& elements, Node folder, Node before) {
  // Walks the siblings from the first element, and each element must lie in folder and be the very
  // next sibling. Example: folder holds A, B, C, D; moving B, C before D gives at = B, C, D, and D
  // equals before, so true. Moving B, D fails at D, because at is then C. elements must not be
  // empty, as front() is read.
  Node at = elements.front();
  for (Node element : elements) {
    if (element.parent() != folder || element != at)
      return false;
    at = at.next_sibling();
  }
  return at == before;
}

} // namespace

TStepContext TfmMainform::StepContext() {
  return {*Model, *this};
}

// The undo stack takes ownership of the released step, and QUndoStack::push calls its redo, so the
// change is made here.
void TfmMainform::Push(std::unique_ptr<QUndoCommand> step) {
  UndoStack->push(step.release());
}

void TfmMainform::MergeDuplicates(const DedupeOptions& options) {
  // The whole merge is one step: the collection before and after it.
  std::unique_ptr<BookmarkDocument> before = CopyOf(xmlmain);
  // The copy is taken first because Dedupe changes xmlmain in place. When no group was merged,
  // nothing is pushed and the copy is dropped.
  if (Dedupe(xmlmain, options).groups.empty())
    return;
  // The collection has already changed, so the views are built again before the step is pushed.
  RebuildTree();
  Push(std::make_unique<TReplaceStep>(QStringLiteral("merge duplicates"), StepContext(),
                                      std::move(before), CopyOf(xmlmain)));
}

void TfmMainform::KeepAllDuplicates(const DuplicateGroup& group) {
  // A step is pushed even though the views stay the same, so that remembering the group as kept
  // can be undone.
  std::unique_ptr<BookmarkDocument> before = CopyOf(xmlmain);
  AllowDuplicates(xmlmain, group);
  // Nothing the views show changed.
  Push(std::make_unique<TReplaceStep>(QStringLiteral("keep all duplicates"), StepContext(),
                                      std::move(before), CopyOf(xmlmain)));
}

void TfmMainform::actAddfolderExecute() {
  const Node folder = ShownFolder();
  // Nothing happens when no folder is shown or the dialog was never made.
  if (!folder || !fmAddFolder)
    return;
  // The dialog is reused, so its mode and fields are reset before each show.
  fmAddFolder->Mode = TDialogMode::Create;
  fmAddFolder->setName({});
  if (fmAddFolder->exec() != QDialog::Accepted)
    return;
  const std::string name = fmAddFolder->name();
  // "Folder", as added folders have always been tagged; every reader takes it as a folder.
  Push(TStructureStep::Insertion(QStringLiteral("add folder \"%1\"").arg(Text(name)), StepContext(),
                                 NewElement("Folder", name, nullptr), folder, {}));
}

void TfmMainform::actAddbookmarkExecute() {
  const Node folder = ShownFolder();
  if (!folder || !fmAddBookmark)
    return;
  fmAddBookmark->Mode = TDialogMode::Create;
  fmAddBookmark->setName({});
  fmAddBookmark->setUrl({});
  if (fmAddBookmark->exec() != QDialog::Accepted)
    return;
  const std::string name = fmAddBookmark->name();
  // Passing the url makes NewElement set the url attribute, which marks the new element as a
  // bookmark.
  const std::string url = fmAddBookmark->url();
  Push(TStructureStep::Insertion(QStringLiteral("add bookmark \"%1\"").arg(Text(name)),
                                 StepContext(), NewElement("url", name, &url), folder, {}));
}

void TfmMainform::actEditExecute() {
  EditElement(SingleSelected());
}

void TfmMainform::EditElement(Node element) {
  // An element that is neither folder nor bookmark, including the empty node SingleSelected gives
  // when nothing is selected, does nothing.
  if (IsFolder(element))
    EditFolder(element);
  else if (IsBookmark(element))
    EditBookmark(element);
}

void TfmMainform::EditFolder(Node folder) {
  // The top folder is never edited. An accepted name goes through RenameElement, which drops a
  // blank or unchanged name.
  if (!fmAddFolder || IsTopFolder(folder))
    return;
  fmAddFolder->Mode = TDialogMode::Edit;
  fmAddFolder->setName(AttributeText(folder, "name"));
  if (fmAddFolder->exec() == QDialog::Accepted)
    RenameElement(folder, fmAddFolder->name());
}

void TfmMainform::EditBookmark(Node bookmark) {
  if (!fmAddBookmark)
    return;
  fmAddBookmark->Mode = TDialogMode::Edit;
  fmAddBookmark->setName(AttributeText(bookmark, "name"));
  fmAddBookmark->setUrl(AttributeText(bookmark, "url"));
  if (fmAddBookmark->exec() != QDialog::Accepted)
    return;
  const std::string name = fmAddBookmark->name();
  const std::string url = fmAddBookmark->url();
  // A dialog accepted with both values unchanged pushes no step, so the undo stack gets no empty
  // entry.
  if (name == AttributeText(bookmark, "name") && url == AttributeText(bookmark, "url"))
    return;
  Push(std::make_unique<TAttributeStep>(
      QStringLiteral("edit %1").arg(Quoted(bookmark)), StepContext(), bookmark,
      std::vector<std::pair<std::string, std::string>>{{"name", name}, {"url", url}}));
}

bool TfmMainform::RenameElement(Node element, const std::string& name) {
  // Returns false, and pushes nothing, for the top folder, a blank name or the present name; true
  // tells the caller a step was made.
  if (IsTopFolder(element) || IsBlankText(name) || name == AttributeText(element, "name"))
    return false;
  Push(std::make_unique<TAttributeStep>(
      QStringLiteral("rename %1 to \"%2\"").arg(Quoted(element), Text(name)), StepContext(),
      element, std::vector<std::pair<std::string, std::string>>{{"name", name}}));
  return true;
}

void TfmMainform::actRenameExecute() {
  // The name is typed into the row itself; the model makes the step when it is entered.
  QAbstractItemView* view = nullptr;
  QModelIndex row;
  // The tree uses its current row. The list maps the SingleSelected element from the model through
  // the list proxy.
  if (ViewContext == TViewContext::Tree) {
    view = tviewmain;
    row = tviewmain->currentIndex();
  } else if (ViewContext == TViewContext::List) {
    view = lviewmain;
    const Node element = SingleSelected();
    if (element)
      row = ListRows->mapFromSource(Model->IndexOf(element));
  }
  // Only a current row that is also selected is edited, and the editor opens on the name column.
  if (!view || !row.isValid() || !view->selectionModel()->isSelected(row))
    return;
  view->setCurrentIndex(row);
  view->edit(row.siblingAtColumn(kColumnName));
}

bool TfmMainform::AskDelete(const std::vector<Node>& elements) {
  // Bookmarks are counted inside every element, folders included, for the question. elements must
  // not be empty, since front() is read.
  int bookmarks = 0;
  for (Node element : elements)
    bookmarks += CountBookmarksIn(element);
  QString question;
  const Node only = elements.front();
  // Two items with 5 bookmarks ask about "these 2 items with 5 bookmarks". One folder holding one
  // bookmark ends "and the bookmark in it"; with three it ends "and the 3 bookmarks in it".
  if (elements.size() > 1) {
    question = QStringLiteral("Do you really want to delete these %1 items with %2 bookmarks?")
                   .arg(elements.size())
                   .arg(bookmarks);
  } else if (IsBookmark(only)) {
    question = QStringLiteral("Do you really want to delete the bookmark %1?").arg(Quoted(only));
  } else if (bookmarks == 0) {
    question = QStringLiteral("Do you really want to delete the folder %1?").arg(Quoted(only));
  } else {
    question =
        QStringLiteral("Do you really want to delete the folder %1 and the %2 in it?")
            .arg(Quoted(only), bookmarks == 1 ? QStringLiteral("bookmark")
                                              : QStringLiteral("%1 bookmarks").arg(bookmarks));
  }
  // Any answer but Cancel counts as yes.
  return QMessageBox::warning(this, QStringLiteral("Quillary"), question,
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Cancel;
}

void TfmMainform::actDeleteExecute() {
  // The selection is reduced to its outermost elements in document order before the question and
  // the step.
  const std::vector<Node> elements = OutermostInDocumentOrder(SelectedElements(ViewContext));
  if (elements.empty() || !AskDelete(elements))
    return;
  Push(TStructureStep::Removal(StepText("delete", elements), StepContext(), elements));
}

void TfmMainform::PutOnClipboard(bool cut) {
  const std::vector<Node> elements = OutermostInDocumentOrder(SelectedElements(ViewContext));
  if (elements.empty())
    return;
  auto* data = static_cast<TElementsMimeData*>(Model->mimeData(Model->IndexesOf(elements)));
  if (!data)
    return;
  // Cut marks the data so that a paste moves the elements.
  data->Cut = cut;
  QApplication::clipboard()->setMimeData(data); // the clipboard owns it
  // A copy clears any cut marks left from an earlier cut.
  Model->SetCutElements(cut ? elements : std::vector<Node>{});
}

void TfmMainform::actCutExecute() {
  PutOnClipboard(true);
}

void TfmMainform::actCopyExecute() {
  PutOnClipboard(false);
}

void TfmMainform::actPasteExecute() {
  const Node folder = ShownFolder();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!folder || !data)
    return;
  // What was cut in this window moves; anything else comes in as copies.
  const auto* ours = qobject_cast<const TElementsMimeData*>(data);
  // Only cut data made by this model is a move. Copied data, or data from another source, comes in
  // as copies.
  const bool cut = ours && ours->Cut && ours->Source == Model;
  if (cut) {
    std::vector<Node> elements;
    // Rows whose element can no longer be found are skipped.
    for (const QPersistentModelIndex& row : ours->Rows)
      if (const Node element = Model->NodeOf(row))
        elements.push_back(element);
    // Checked here so the user gets a message; an empty list skips the check.
    if (!elements.empty() && !CanMoveInto(elements, folder)) {
      QMessageBox::information(this, QStringLiteral("Quillary"),
                               QStringLiteral("A folder cannot be moved into itself or into a "
                                              "folder inside it."));
      return;
    }
  }
  const QModelIndex target = Model->IndexOf(folder);
  // After a move that succeeded, the cut marks and the clipboard are cleared, so a second paste
  // cannot move the same elements again. A copy stays on the clipboard for more pastes.
  if (Model->dropMimeData(data, cut ? Qt::MoveAction : Qt::CopyAction, -1, 0, target) && cut) {
    Model->SetCutElements({});
    QApplication::clipboard()->clear();
  }
}

bool TfmMainform::MoveElements(const std::vector<Node>& elements, TDropTarget target) {
  return Guarded([&] {
    // Any refused move is thrown as an Error from inside the work Guarded runs, and Guarded's
    // result is what the caller gets.
    const std::vector<Node> moved = OutermostInDocumentOrder(elements);
    if (moved.empty() || !CanMoveInto(moved, target.folder))
      throw Error("A folder cannot be moved into itself or into a folder inside it.");
    // The place is given by the first element after it that stays.
    std::unordered_set<pugi::xml_node_struct*> leaving;
    for (Node element : moved)
      leaving.insert(element.internal_object());
    // Example: folder holds A, B, C; dropping A, B before B. B is leaving, so before becomes C.
    // AlreadyThere then finds A, B right before C, and no step is pushed.
    Node before = target.before;
    while (before && leaving.count(before.internal_object()))
      before = before.next_sibling();
    if (AlreadyThere(moved, target.folder, before))
      return;
    CheckRoomBelow(target.folder, moved);
    Push(
        TStructureStep::Move(StepText("move", moved), StepContext(), moved, target.folder, before));
  });
}

bool TfmMainform::CopyElements(const BookmarkDocument& transfer, TDropTarget target) {
  return Guarded([&] {
    // Copies are new elements: they and everything inside them get gids of their own.
    std::unique_ptr<BookmarkDocument> copies = CopyOf(transfer);
    const std::vector<Node> elements = ElementsBelow(Root(*copies));
    if (elements.empty())
      return;
    for (Node element : elements)
      GiveNewGids(element);
    // The room is checked before the push, which applies the insertion.
    CheckRoomBelow(target.folder, elements);
    const QString text = StepText("paste", elements);
    Push(TStructureStep::Insertion(text, StepContext(), std::move(copies), target.folder,
                                   target.before));
  });
}

void TfmMainform::actOpenExecute() {
  // Open acts only in the list. Folders among the selection are skipped, and each bookmark's
  // address is parsed tolerantly and handed to OpenUrl.
  if (ViewContext != TViewContext::List)
    return;
  for (Node element : SelectedElements(TViewContext::List))
    if (IsBookmark(element))
      OpenUrl(QUrl(Text(AttributeText(element, "url")), QUrl::TolerantMode));
}

} // namespace quillary
