/*
 * Implements the window's undoable steps on the collection: structure steps that take elements
 * out, put copies in, or both; attribute steps that set and restore one element's attributes; and
 * replace steps that swap the whole document. Around each change a step tells the view and the
 * model: Leave before nodes go, with the view told before the model, and Arrived after they come
 * in, with the model told before the view. On its first run a structure step works from the nodes
 * it was made with and records paths of child indexes. Later runs find their nodes again through
 * those paths or through TakenElements. Qt's redo and undo pass the work to Guarded.
 */
#include "app/EditSteps.h"

#include "app/Application.h"
#include "app/BookmarkModel.h"
#include "app/QtText.h"
#include "base/Error.h"

#include <QDateTime>

namespace quillary {

namespace {

// The node's place as its parent's path with its own index appended; a parent path {0, 2} and
// index 5 give {0, 2, 5}.
std::vector<std::uint32_t> PathOf(Node node) {
  Placement place = PlacementOf(node);
  place.parent.push_back(place.index);
  return std::move(place.parent);
}

// Counts direct children only, by walking siblings; a node without children gives 0.
std::size_t ChildCount(Node node) {
  std::size_t count = 0;
  for (Node child = node.first_child(); child; child = child.next_sibling())
    ++count;
  return count;
}

// Skips index children, then collects up to count following siblings; fewer come back when the
// folder runs out, so index 2 and count 3 over four children give children 2 and 3.
std::vector<Node> ChildRun(Node parent, std::size_t index, std::size_t count) {
  std::vector<Node> run;
  Node child = parent.first_child();
  for (std::size_t i = 0; child && i < index; ++i)
    child = child.next_sibling();
  for (; child && run.size() < count; child = child.next_sibling())
    run.push_back(child);
  return run;
}

} // namespace

// A fresh document filled from the given one through reset.
std::unique_ptr<BookmarkDocument> CopyOf(const BookmarkDocument& document) {
  auto copy = std::make_unique<BookmarkDocument>();
  copy->reset(document);
  return copy;
}

// Exactly one element gives the verb and its quoted name attribute; any other count, zero
// included, gives the verb and the number of items.
QString StepText(const char* verb, const std::vector<Node>& elements) {
  if (elements.size() == 1)
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(verb), Text(AttributeText(elements.front(), "name")));
  return QStringLiteral("%1 %2 items").arg(QLatin1String(verb)).arg(elements.size());
}

TStructureStep::TStructureStep(const QString& text, TStepContext context)
    : QUndoCommand(text), context_(context) {}

// Only removes_ is set, so Redo takes the elements out and puts nothing in.
std::unique_ptr<TStructureStep> TStructureStep::Removal(const QString& text, TStepContext context,
                                                        std::vector<Node> elements) {
  std::unique_ptr<TStructureStep> step(new TStructureStep(text, context));
  step->removes_ = true;
  step->elements_ = std::move(elements);
  return step;
}

// The step owns the source document; each redo copies the children of its root again.
std::unique_ptr<TStructureStep> TStructureStep::Insertion(const QString& text, TStepContext context,
                                                          std::unique_ptr<BookmarkDocument> source,
                                                          Node folder, Node before) {
  std::unique_ptr<TStructureStep> step(new TStructureStep(text, context));
  step->inserts_ = true;
  step->source_ = std::move(source);
  step->folder_ = folder;
  step->before_ = before;
  return step;
}

// Both flags are set and no source is kept: the copies come from what the taking kept, so the
// moved elements keep their gids.
std::unique_ptr<TStructureStep> TStructureStep::Move(const QString& text, TStepContext context,
                                                     std::vector<Node> elements, Node folder,
                                                     Node before) {
  std::unique_ptr<TStructureStep> step(new TStructureStep(text, context));
  step->removes_ = true;
  step->inserts_ = true;
  step->elements_ = std::move(elements);
  step->folder_ = folder;
  step->before_ = before;
  return step;
}

// A step that takes copies back what it took; an insertion copies from its own source's root.
Node TStructureStep::SourceOfCopies() const {
  return removes_ ? taken_->Copies() : Root(*source_);
}

// The bookmarks are counted while the nodes are still in the document; the count is reported as
// negative.
void TStructureStep::Leave(const std::vector<Node>& nodes) {
  int bookmarks = 0;
  for (Node node : nodes)
    bookmarks += CountBookmarksIn(node);
  context_.view.ElementsLeaving(nodes);
  context_.model.ElementsLeaving(nodes);
  context_.view.BookmarksAdded(-bookmarks);
}

// The model gets its rows first, so the view can show the nodes it is handed.
void TStructureStep::Arrived(const std::vector<Node>& nodes, bool switchFolder) {
  int bookmarks = 0;
  for (Node node : nodes)
    bookmarks += CountBookmarksIn(node);
  context_.model.ElementsArrived(nodes);
  context_.view.BookmarksAdded(bookmarks);
  context_.view.ShowElements(nodes, switchFolder);
}

void TStructureStep::redo() {
  Guarded([this] { Redo(); });
}

void TStructureStep::undo() {
  Guarded([this] { Undo(); });
}

// first is read before doneOnce_ is set, so the choice between the given nodes and the recorded
// places is made once, on the first run.
void TStructureStep::Redo() {
  BookmarkDocument& document = context_.model.Document();
  const bool first = !doneOnce_;
  doneOnce_ = true;
  if (removes_) {
    if (first) {
      // The given nodes are reduced by OutermostInDocumentOrder before they leave. taken_ keeps
      // them, and elements_ is cleared because those nodes are not used after this run.
      const std::vector<Node> outermost = OutermostInDocumentOrder(elements_);
      Leave(outermost);
      taken_.emplace(outermost);
      elements_.clear();
    } else {
      // Later runs find the taken elements again by their recorded places in the current document.
      const std::vector<Node> found = taken_->Find(document);
      Leave(found);
      TakenElements::Remove(found);
    }
  }
  if (!inserts_)
    return;
  Node folder;
  if (first) {
    // The place of the target as the taking left the collection.
    folder = folder_;
    // The path and index are recorded after the taking, so they match the state later redos start
    // from. With before empty in a folder of 4 children, index_ becomes 4, the end.
    folderPath_ = PathOf(folder);
    index_ = before_ ? ChildIndex(before_) : ChildCount(folder);
  } else {
    // A path that no longer leads to a node throws Error, and nothing is inserted.
    folder = NodeAt(document, folderPath_);
    if (!folder)
      throw Error("The collection no longer has the folder this step changed.");
  }
  // count_ lets Undo find exactly this run of children again at index_.
  const std::vector<Node> put = InsertCopies(folder, index_, SourceOfCopies());
  count_ = put.size();
  // A move shown the first time keeps the folder the user is looking at.
  Arrived(put, !(first && removes_));
}

// The reverse of Redo: first the inserted run leaves, then the taken elements go back, so each
// step acts on the state its recorded places belong to.
void TStructureStep::Undo() {
  BookmarkDocument& document = context_.model.Document();
  if (inserts_) {
    const Node folder = NodeAt(document, folderPath_);
    if (!folder)
      throw Error("The collection no longer has the folder this step changed.");
    const std::vector<Node> put = ChildRun(folder, index_, count_);
    Leave(put);
    TakenElements::Remove(put);
  }
  if (removes_) {
    Arrived(taken_->PutBack(document), true);
  }
}

// The path is taken at construction, so the element is found by its place on every run.
TAttributeStep::TAttributeStep(const QString& text, TStepContext context, Node element,
                               std::vector<std::pair<std::string, std::string>> values)
    : QUndoCommand(text), context_(context), path_(PathOf(element)), after_(std::move(values)) {
  // The modified time is set once, here, so every redo writes the same value, and its earlier
  // value is saved below with the others.
  after_.emplace_back(kModifiedAttribute, std::to_string(QDateTime::currentSecsSinceEpoch()));
  for (const auto& [name, value] : after_) {
    // Old values are read before any change; an absent attribute is stored as nullopt, and undo
    // then removes it instead of setting it empty.
    const pugi::xml_attribute old = element.attribute(name.c_str());
    before_.emplace_back(name, old ? std::optional<std::string>(old.value()) : std::nullopt);
  }
}

void TAttributeStep::redo() {
  Guarded([this] { Apply(true); });
}

void TAttributeStep::undo() {
  Guarded([this] { Apply(false); });
}

// Each run resolves the path again; a missing element throws Error before anything changes.
void TAttributeStep::Apply(bool newValues) {
  Node element = NodeAt(context_.model.Document(), path_);
  if (!element)
    throw Error("The collection no longer has the element this step changed.");
  if (newValues) {
    for (const auto& [name, value] : after_)
      SetAttribute(element, name.c_str(), value);
  } else {
    for (const auto& [name, value] : before_) {
      if (value)
        SetAttribute(element, name.c_str(), *value);
      else
        element.remove_attribute(name.c_str());
    }
  }
  context_.model.ElementChanged(element);
  // The first run shows the element without switching folder; every later run switches to its
  // folder.
  context_.view.ShowElements({element}, doneOnce_);
  doneOnce_ = true;
}

TReplaceStep::TReplaceStep(const QString& text, TStepContext context,
                           std::unique_ptr<BookmarkDocument> before,
                           std::unique_ptr<BookmarkDocument> after)
    : QUndoCommand(text), context_(context), before_(std::move(before)), after_(std::move(after)) {}

// The first redo, from the push, leaves the document alone because it already holds the after
// state; later redos reset it to after_.
void TReplaceStep::redo() {
  if (!doneOnce_) { // the run itself changed the collection
    doneOnce_ = true;
    return;
  }
  context_.model.Document().reset(*after_);
  context_.view.CollectionReplaced();
}

// Every undo resets the document to before_, and the view hears CollectionReplaced.
void TReplaceStep::undo() {
  context_.model.Document().reset(*before_);
  context_.view.CollectionReplaced();
}

} // namespace quillary
