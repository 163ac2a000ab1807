#pragma once

#include "store/BookmarkDocument.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The rules behind reorganising a collection that need no widget: what may move where, where an
// element sits, taking elements out so that they can be put back exactly where they were, copies
// with new gids, and the form in which elements travel between windows and programs.
//
// Elements are found again by their places, not by their gids: gids may repeat (the merge keeps
// what the browsers had), places may not. A change that is undone puts every element back where
// it was, so a place recorded before a change is valid again once the change is undone.
namespace quillary {

// True when node is folder itself or lies anywhere below it.
bool IsInside(Node node, Node folder);

// True when the elements may go into target: target is a folder, no element is the top folder,
// and no element is target or a folder that holds target.
bool CanMoveInto(const std::vector<Node>& elements, Node target);

// The folders and bookmarks among the elements that do not lie inside another of them, each
// once, in document order.
std::vector<Node> OutermostInDocumentOrder(const std::vector<Node>& elements);

// The bookmarks an element stands for: 1 for a bookmark, every bookmark below a folder.
int CountBookmarksIn(Node element);

// Gives the element and every folder and bookmark inside it a fresh gid.
void GiveNewGids(Node element);

// Where a node sits: the child positions from the document node down to its parent (every kind
// of child counts), and its own position among its parent's children.
struct Placement {
  std::vector<std::uint32_t> parent;
  std::uint32_t index = 0;
};

Placement PlacementOf(Node node);
std::uint32_t ChildIndex(Node node);

// The node at the child positions from the document node; empty when there is none.
Node NodeAt(const BookmarkDocument& document, const std::vector<std::uint32_t>& path);

// Elements taken out of their document and kept with their places, so that they can be put back.
class TakenElements {
public:
  // Takes the outermost of the elements (see OutermostInDocumentOrder) out of their document,
  // the last in document order first, and keeps copies of them.
  explicit TakenElements(const std::vector<Node>& elements);
  TakenElements(TakenElements&&) noexcept;
  TakenElements& operator=(TakenElements&&) noexcept;
  ~TakenElements();

  // Puts copies back where the elements were, the first in document order first, into the
  // document they were taken from as it was right after the taking. Returns the copies put in.
  std::vector<Node> PutBack(BookmarkDocument& document) const;

  // The elements at the places they were taken from, in a document as it was before the taking
  // (once they were put back), in document order; for taking them out again with Remove.
  std::vector<Node> Find(const BookmarkDocument& document) const;
  // Removes elements found so, the last first.
  static void Remove(const std::vector<Node>& found);

  // The copies, as children of one folder, in document order.
  Node Copies() const;
  std::size_t Count() const { return places_.size(); }
  const std::vector<Placement>& Places() const { return places_; }

private:
  std::vector<Placement> places_;
  std::unique_ptr<BookmarkDocument> copies_;
};

// Puts copies of the children of source into folder, before its child at index (at the end when
// index is past the last child), and returns them in order. The copies keep every attribute.
std::vector<Node> InsertCopies(Node folder, std::size_t index, Node source);

// Takes the count consecutive children of parent from index on out of their document.
TakenElements TakeRun(Node parent, std::size_t index, std::size_t count);

// Fails with "The folders would be nested deeper than 10,000 folders." when the elements put
// into folder would lie deeper than kMaxFolderDepth.
void CheckRoomBelow(Node folder, const std::vector<Node>& elements);

// The folders and bookmarks directly below a node, in order.
std::vector<Node> ElementsBelow(Node node);

// True when both trees hold the same elements with the same names, attributes and text, in the
// same order.
bool SameTree(Node a, Node b);

// The form in which elements travel through the clipboard and drag and drop: a small document
// whose root folder holds copies of them, with their gids.
std::string ElementsToXml(const std::vector<Node>& elements);

// Reads that form back. Only the folders and bookmarks directly below the root are kept; text
// that is not such a document, or that nests too deep, fails with an Error.
std::unique_ptr<BookmarkDocument> ElementsFromXml(std::string_view xml);

} // namespace quillary
