/*
 * Moves, copies and compares folders and bookmarks by their position rather than by their gid.
 * LocateOutermost reduces a selection to its outermost elements, gives each a child-index path and
 * sorts them into document order. TakenElements uses those to copy the elements into a private
 * document, record their Placements and remove them last first. It later puts copies back or finds
 * the elements again with a PlaceCursor, which needs the places of one folder to arrive in rising
 * order. The clipboard form serialises the outermost elements under a fresh root and reads them
 * back after depth and kind checks.
 */
#include "store/Reorganise.h"

#include "base/Error.h"
#include "base/NestingLimit.h"
#include "store/DocumentWalk.h"
#include "store/FolderWalk.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quillary {

namespace {

using NodeKey = pugi::xml_node_struct*;

NodeKey KeyOf(Node node) {
  return node.internal_object();
}

// The full child-position path of a node, for ordering nodes the way the document has them.
struct Located {
  Node node;
  Placement place;
};

bool InDocumentOrder(const Located& a, const Located& b) {
  const auto& pa = a.place.parent;
  const auto& pb = b.place.parent;
  // Paths compare step by step: parent {0,2} comes before {0,3} because 2 < 3. When one path is a
  // prefix, as with a at {0} index 4 and b at {0,1} index 7, a's index 4 is compared with b's step
  // 1, so b, inside child 1, comes first.
  const std::size_t common = std::min(pa.size(), pb.size());
  for (std::size_t i = 0; i < common; ++i)
    if (pa[i] != pb[i])
      return pa[i] < pb[i];
  // One parent path is a prefix of the other: compare the next step of the longer one with the
  // other's own index. Outermost elements never lie inside each other, so no step is equal.
  if (pa.size() < pb.size())
    return a.place.index < pb[common];
  if (pb.size() < pa.size())
    return pa[common] < b.place.index;
  return a.place.index < b.place.index;
}

// The outermost folders and bookmarks with their places, in document order. Each parent's
// children are counted once, so a thousand elements of one folder cost one pass over it.
std::vector<Located> LocateOutermost(const std::vector<Node>& elements) {
  // Only folders and bookmarks are candidates; other kinds in the selection are dropped before the
  // ancestor test.
  std::unordered_set<NodeKey> chosen;
  for (Node element : elements)
    if (KindOf(element) != ElementKind::Other)
      chosen.insert(KeyOf(element));
  std::unordered_map<NodeKey, std::vector<Node>> byParent;
  std::vector<Node> parents;
  std::unordered_set<NodeKey> seen;
  for (Node element : elements) {
    // Skips non-candidates and repeats, so an element listed twice is located once.
    if (!chosen.contains(KeyOf(element)) || !seen.insert(KeyOf(element)).second)
      continue;
    bool inner = false;
    // An element with any chosen ancestor is inner: its copy travels inside that ancestor.
    for (Node above = element.parent(); above && !inner; above = above.parent())
      inner = chosen.contains(KeyOf(above));
    if (inner)
      continue;
    auto [entry, added] = byParent.try_emplace(KeyOf(element.parent()));
    if (added)
      parents.push_back(element.parent());
    entry->second.push_back(element);
  }
  std::vector<Located> located;
  for (Node parent : parents) {
    const std::vector<Node>& children = byParent[KeyOf(parent)];
    const std::unordered_set<NodeKey> wanted = [&] {
      std::unordered_set<NodeKey> keys;
      for (Node child : children)
        keys.insert(KeyOf(child));
      return keys;
    }();
    // The parent's path is built once, and every wanted child gets it with its index from one
    // scan; a child of the document node gets an empty path.
    std::vector<std::uint32_t> path;
    if (parent.parent()) {
      Placement above = PlacementOf(parent);
      path = std::move(above.parent);
      path.push_back(above.index);
    }
    std::uint32_t index = 0;
    // The index counts every kind of child, as PlacementOf and NodeAt do.
    for (Node child = parent.first_child(); child; child = child.next_sibling(), ++index)
      if (wanted.contains(KeyOf(child)))
        located.push_back({child, Placement{path, index}});
  }
  std::sort(located.begin(), located.end(), InDocumentOrder);
  return located;
}

// Counts only element ancestors, so the top folder is level 0 and its children are level 1.
std::size_t LevelOf(Node node) {
  std::size_t level = 0;
  for (Node above = node.parent(); above && above.type() == pugi::node_element;
       above = above.parent())
    ++level;
  return level;
}

} // namespace

// A node counts as inside itself, so CanMoveInto also rejects moving a folder into itself.
bool IsInside(Node node, Node folder) {
  for (Node at = node; at; at = at.parent())
    if (at == folder)
      return true;
  return false;
}

bool CanMoveInto(const std::vector<Node>& elements, Node target) {
  if (!IsFolder(target))
    return false;
  return std::ranges::none_of(
      elements, [&](Node element) { return IsTopFolder(element) || IsInside(target, element); });
}

std::vector<Node> OutermostInDocumentOrder(const std::vector<Node>& elements) {
  std::vector<Node> nodes;
  for (const Located& located : LocateOutermost(elements))
    nodes.push_back(located.node);
  return nodes;
}

int CountBookmarksIn(Node element) {
  if (IsBookmark(element))
    return 1;
  if (!IsFolder(element))
    return 0;
  int count = 0;
  WalkFoldersAndBookmarks(element, [&count](Node node, std::size_t) {
    if (IsBookmark(node))
      ++count;
  });
  return count;
}

void GiveNewGids(Node element) {
  WalkFoldersAndBookmarks(element,
                          [](Node node, std::size_t) { SetAttribute(node, "gid", NewGid()); });
}

std::uint32_t ChildIndex(Node node) {
  std::uint32_t index = 0;
  for (Node before = node.previous_sibling(); before; before = before.previous_sibling())
    ++index;
  return index;
}

Placement PlacementOf(Node node) {
  Placement place;
  place.index = ChildIndex(node);
  // Stops below the document node, so the path starts at the document's children and the top
  // folder's parent path is empty.
  for (Node above = node.parent(); above && above.parent(); above = above.parent())
    place.parent.push_back(ChildIndex(above));
  // The indices were gathered from the bottom up; reversing them makes them run from the document
  // down, as NodeAt reads them.
  std::reverse(place.parent.begin(), place.parent.end());
  return place;
}

Node NodeAt(const BookmarkDocument& document, const std::vector<std::uint32_t>& path) {
  Node node = document;
  for (std::uint32_t index : path) {
    Node child = node.first_child();
    for (std::uint32_t i = 0; child && i < index; ++i)
      child = child.next_sibling();
    // A step past the last child gives an empty node, not the last child.
    if (!child)
      return {};
    node = child;
  }
  return node;
}

TakenElements::TakenElements(const std::vector<Node>& elements)
    : copies_(std::make_unique<BookmarkDocument>()) {
  // The holder folder in the private document keeps the copies alive apart from the source
  // document.
  Node holder = copies_->append_child("folder");
  std::vector<Located> located = LocateOutermost(elements);
  places_.reserve(located.size());
  for (const Located& element : located) {
    // Copies are appended in document order, so the n-th copy belongs to places_[n], which PutBack
    // relies on.
    holder.append_copy(element.node);
    places_.push_back(element.place);
  }
  // The last first, so the places of the ones before stay as they were.
  for (auto it = located.rbegin(); it != located.rend(); ++it)
    RemoveElement(it->node);
}

TakenElements::TakenElements(TakenElements&&) noexcept = default;
TakenElements& TakenElements::operator=(TakenElements&&) noexcept = default;
TakenElements::~TakenElements() = default;

Node TakenElements::Copies() const {
  return copies_->first_child();
}

namespace {

// Walks to the children at a run of places in document order. Places of one folder come in
// rising order, so a run of them costs one pass over the folder; each step may insert before the
// child it reached (the cursor then stays on that child, one place further on).
class PlaceCursor {
public:
  explicit PlaceCursor(const BookmarkDocument& document) : document_(document) {}

  // The parent of the place and its child there (empty past the last child).
  std::pair<Node, Node> Reach(const Placement& place) {
    // A different parent path is looked up again through NodeAt; an equal path keeps the cursor's
    // position in the current folder.
    if (!lastPath_ || *lastPath_ != place.parent) {
      parent_ = NodeAt(document_, place.parent);
      if (!parent_)
        throw Error("The collection no longer has the folder this step changed.");
      lastPath_ = &place.parent;
      Restart();
    }
    // A lower index than the last one reached restarts the scan from the first child.
    if (place.index < index_)
      Restart();
    // Stops early at the end of the children and leaves child_ empty, which PutBack turns into an
    // append.
    for (; child_ && index_ < place.index; ++index_)
      child_ = child_.next_sibling();
    return {parent_, child_};
  }

  // A node was put in before the child reached: that child's place is one further now.
  void Inserted() { ++index_; }

private:
  void Restart() {
    child_ = parent_.first_child();
    index_ = 0;
  }

  const BookmarkDocument& document_;
  const std::vector<std::uint32_t>* lastPath_ = nullptr;
  Node parent_;
  Node child_;
  std::uint32_t index_ = 0;
};

} // namespace

std::vector<Node> TakenElements::PutBack(BookmarkDocument& document) const {
  std::vector<Node> put;
  put.reserve(places_.size());
  PlaceCursor cursor(document);
  Node copy = Copies().first_child();
  for (const Placement& place : places_) {
    auto [parent, before] = cursor.Reach(place);
    // Earlier places are restored first, so each recorded index is right again once the elements
    // before it are back. Example: children 0 to 4 lost 1 and 3, leaving 0, 2, 4. Putting back 1
    // moves child 2 to index 2, Inserted moves the cursor to index 2, and the next step reaches 4
    // and inserts the copy at 3.
    put.push_back(before ? parent.insert_copy_before(copy, before) : parent.append_copy(copy));
    cursor.Inserted();
    copy = copy.next_sibling();
  }
  return put;
}

std::vector<Node> TakenElements::Find(const BookmarkDocument& document) const {
  std::vector<Node> found;
  found.reserve(places_.size());
  PlaceCursor cursor(document);
  for (const Placement& place : places_) {
    const Node child = cursor.Reach(place).second;
    if (!child)
      throw Error("The collection no longer has the element this step changed.");
    found.push_back(child);
  }
  return found;
}

void TakenElements::Remove(const std::vector<Node>& found) {
  // Goes from the end, as the constructor does.
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    RemoveElement(*it);
}

std::vector<Node> InsertCopies(Node folder, std::size_t index, Node source) {
  Node before = folder.first_child();
  for (std::size_t i = 0; before && i < index; ++i)
    before = before.next_sibling();
  std::vector<Node> put;
  for (Node child = source.first_child(); child; child = child.next_sibling())
    put.push_back(before ? folder.insert_copy_before(child, before) : folder.append_copy(child));
  return put;
}

// Near the end of parent the run may be shorter than count; non-element children in it are dropped
// by LocateOutermost.
TakenElements TakeRun(Node parent, std::size_t index, std::size_t count) {
  std::vector<Node> run;
  Node child = parent.first_child();
  for (std::size_t i = 0; child && i < index; ++i)
    child = child.next_sibling();
  for (; child && run.size() < count; child = child.next_sibling())
    run.push_back(child);
  return TakenElements(run);
}

void CheckRoomBelow(Node folder, const std::vector<Node>& elements) {
  // Example: a folder at level 2 makes level 3, so an element with a NestingDepth of d reaches 3 +
  // d, which must not pass kMaxFolderDepth.
  const std::size_t level = LevelOf(folder) + 1;
  for (Node element : elements)
    if (level + NestingDepth(element) > kMaxFolderDepth)
      throw Error("The folders would be nested deeper than 10,000 folders.");
}

std::vector<Node> ElementsBelow(Node node) {
  std::vector<Node> elements;
  for (Node child = node.first_child(); child; child = child.next_sibling())
    if (KindOf(child) != ElementKind::Other)
      elements.push_back(child);
  return elements;
}

bool SameTree(Node a, Node b) {
  // An explicit stack compares pairs without recursion; the order of attributes and any text or
  // other nodes all count.
  std::vector<std::pair<Node, Node>> open{{a, b}};
  while (!open.empty()) {
    auto [x, y] = open.back();
    open.pop_back();
    if (x.type() != y.type() || std::strcmp(x.name(), y.name()) != 0 ||
        std::strcmp(x.value(), y.value()) != 0)
      return false;
    pugi::xml_attribute ax = x.first_attribute();
    pugi::xml_attribute ay = y.first_attribute();
    for (; ax && ay; ax = ax.next_attribute(), ay = ay.next_attribute())
      if (std::strcmp(ax.name(), ay.name()) != 0 || std::strcmp(ax.value(), ay.value()) != 0)
        return false;
    if (ax || ay)
      return false;
    Node cx = x.first_child();
    Node cy = y.first_child();
    for (; cx && cy; cx = cx.next_sibling(), cy = cy.next_sibling())
      open.emplace_back(cx, cy);
    if (cx || cy)
      return false;
  }
  return true;
}

std::string ElementsToXml(const std::vector<Node>& elements) {
  BookmarkDocument document;
  SetUpBookmarkDocument(document, "UTF-8", {});
  Node holder = Root(document);
  holder.remove_attribute("gid");
  // Only the outermost elements are copied, so a folder selected with its own bookmark appears
  // once, with the bookmark inside it.
  for (Node element : OutermostInDocumentOrder(elements))
    holder.append_copy(element);
  return Serialise(document);
}

std::unique_ptr<BookmarkDocument> ElementsFromXml(std::string_view xml) {
  auto document = std::make_unique<BookmarkDocument>();
  Parse(*document, xml);
  Node holder = Root(*document);
  if (!IsFolder(holder))
    throw Error("There are no bookmarks in what was pasted.");
  CheckNestingDepth(*document, "What was pasted");
  for (Node child = holder.first_child(); child;) {
    // next is read before child is removed, because after removal child's sibling link can no
    // longer be followed.
    Node next = child.next_sibling();
    if (KindOf(child) == ElementKind::Other)
      holder.remove_child(child);
    child = next;
  }
  return document;
}

} // namespace quillary
