#pragma once

#include "store/BookmarkDocument.h"
#include "store/Reorganise.h"

#include <QString>
#include <QUndoCommand>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The steps the window's undo stack holds. Each changes the collection, tells the model, and can
// be undone and done again any number of times. A step finds its elements again by their places
// (see Reorganise.h): undoing every later step first brings the collection back to the state the
// step left, so those places hold.
namespace quillary {

class TBookmarkModel;

// What a step asks of the window around the model.
class TStepView {
public:
  virtual ~TStepView() = default;
  // Elements are about to leave: the views let go of whatever lies inside them.
  virtual void ElementsLeaving(const std::vector<Node>& elements) = 0;
  // Elements arrived or changed: the views show them, switching to their folder when asked.
  virtual void ShowElements(const std::vector<Node>& elements, bool switchFolder) = 0;
  // The whole collection was replaced.
  virtual void CollectionReplaced() = 0;
  // The step added (or, below zero, took away) that many bookmarks.
  virtual void BookmarksAdded(int count) = 0;
};

struct TStepContext {
  TBookmarkModel& model;
  TStepView& view;
};

// Takes elements out, or puts copies into a folder, or both (a move): delete, add, paste, move.
class TStructureStep : public QUndoCommand {
public:
  // Takes the elements out: delete.
  static std::unique_ptr<TStructureStep> Removal(const QString& text, TStepContext context,
                                                 std::vector<Node> elements);
  // Puts copies of the children of the source's root into folder before the child before (at
  // the end when empty): add, paste.
  static std::unique_ptr<TStructureStep> Insertion(const QString& text, TStepContext context,
                                                   std::unique_ptr<BookmarkDocument> source,
                                                   Node folder, Node before);
  // Takes the elements out and puts them into folder before the child before, with their gids.
  // before must not be one of the elements.
  static std::unique_ptr<TStructureStep> Move(const QString& text, TStepContext context,
                                              std::vector<Node> elements, Node folder, Node before);

  void redo() override;
  void undo() override;

private:
  TStructureStep(const QString& text, TStepContext context);
  void Redo();
  void Undo();
  // Tells the views and the model that the nodes go, and counts the bookmarks that go with them.
  void Leave(const std::vector<Node>& nodes);
  void Arrived(const std::vector<Node>& nodes, bool switchFolder);
  Node SourceOfCopies() const;

  TStepContext context_;
  bool doneOnce_ = false;
  // Before the first redo: what the step was made with.
  std::vector<Node> elements_;
  Node folder_;
  Node before_;
  // Kept from the first redo on.
  bool removes_ = false;
  bool inserts_ = false;
  std::optional<TakenElements> taken_;
  std::unique_ptr<BookmarkDocument> source_;
  std::vector<std::uint32_t> folderPath_; // the target's place, in the state after the taking
  std::size_t index_ = 0;
  std::size_t count_ = 0;
};

// Sets attributes of one element: rename, edit. The element's "modified" time becomes now.
class TAttributeStep : public QUndoCommand {
public:
  TAttributeStep(const QString& text, TStepContext context, Node element,
                 std::vector<std::pair<std::string, std::string>> values);

  void redo() override;
  void undo() override;

private:
  void Apply(bool newValues);

  TStepContext context_;
  std::vector<std::uint32_t> path_;
  // Each attribute with its value before (none: it was absent) and after.
  std::vector<std::pair<std::string, std::optional<std::string>>> before_;
  std::vector<std::pair<std::string, std::string>> after_;
  bool doneOnce_ = false;
};

// An import run, made before the step was pushed: the collection before and after it.
class TReplaceStep : public QUndoCommand {
public:
  TReplaceStep(const QString& text, TStepContext context, std::unique_ptr<BookmarkDocument> before,
               std::unique_ptr<BookmarkDocument> after);

  void redo() override;
  void undo() override;

private:
  TStepContext context_;
  std::unique_ptr<BookmarkDocument> before_;
  std::unique_ptr<BookmarkDocument> after_;
  bool doneOnce_ = false;
};

// A copy of a whole document.
std::unique_ptr<BookmarkDocument> CopyOf(const BookmarkDocument& document);

// The step's name for one element or several: "delete "News"", "delete 3 items".
QString StepText(const char* verb, const std::vector<Node>& elements);

} // namespace quillary
