#include "store/ThreeWayMerge.h"

#include "base/Error.h"
#include "base/Hash.h"
#include "store/DocumentWalk.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillary {

namespace {

enum Version : int { kBase = 0, kMine = 1, kTheirs = 2, kNone = -1 };

// One element across the three versions, and its place in the result.
struct Slot {
  std::array<std::int32_t, 3> at{-1, -1, -1}; // its entry in each version, -1 when absent
  int result = kNone;                         // the version the result takes it from
  Slot* parent = nullptr;                     // its folder in the result
  // The result's children, as a list through `next`, and the last one placed from theirs.
  Slot* first = nullptr;
  Slot* last = nullptr;
  Slot* next = nullptr;
  Slot* anchor = nullptr;
  bool listed = false;
  bool reached = false;
  Node placed; // its node in mine once the result is built
};

struct Entry {
  Node node;
  std::int32_t parent; // entry of its folder, -1 for the root
  Slot* slot;
};

// The n-th element with a gid in a version.
struct Key {
  std::string_view gid;
  std::uint32_t occurrence;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    return CombineHash(HashBytes(key.gid), key.occurrence);
  }
};

class Merger {
public:
  Merger(const BookmarkDocument& base, BookmarkDocument& mine, const BookmarkDocument& theirs)
      : mine_(mine), documents_{&base, &mine, &theirs} {}

  ThreeWayCounts Run() {
    if (!Root(mine_))
      throw Error("A collection without a root cannot be merged.");
    std::size_t elements = 0;
    for (const BookmarkDocument* document : documents_)
      elements += CountElements(*document);
    slots_.reserve(elements);
    for (int version : {kBase, kMine, kTheirs})
      Index(version);
    Decide();
    FindParents();
    ListChildren();
    BreakCycles();
    Build();
    RemoveDropped();
    return counts_;
  }

private:
  static std::size_t CountElements(const BookmarkDocument& document) {
    std::size_t count = 0;
    if (Node root = Root(document))
      WalkFoldersAndBookmarks(root, [&](Node, std::size_t) { ++count; });
    return count;
  }

  // The entries of a version in document order, each joined to its slot.
  void Index(int version) {
    std::vector<Entry>& entries = entries_[version];
    const Node root = Root(*documents_[version]);
    if (!root)
      return;
    entries.push_back({root, -1, &root_});
    root_.at[version] = 0;
    std::unordered_map<std::string_view, std::uint32_t>
        repeats; // gid -> occurrences after the first
    struct Indexer {
      Merger& merger;
      int version;
      std::vector<Entry>& entries;
      std::unordered_map<std::string_view, std::uint32_t>& repeats;
      std::vector<std::int32_t> open{0};
      std::int32_t Add(Node node) {
        const std::string_view gid = AttributeText(node, "gid");
        Slot* slot = &merger.slots_[Key{gid, 0}];
        if (slot->at[version] >= 0)
          slot = &merger.slots_[Key{gid, ++repeats[gid]}];
        const auto index = static_cast<std::int32_t>(entries.size());
        entries.push_back({node, open.back(), slot});
        slot->at[version] = index;
        return index;
      }
      void EnterFolder(Node folder, std::size_t) { open.push_back(Add(folder)); }
      void LeaveFolder(Node, std::size_t) { open.pop_back(); }
      void Bookmark(Node bookmark, std::size_t) { Add(bookmark); }
    } indexer{*this, version, entries, repeats};
    WalkSiblings(root.first_child(), indexer);
  }

  const Entry* EntryOf(const Slot& slot, int version) const {
    const std::int32_t at = slot.at[version];
    return at < 0 ? nullptr : &entries_[version][at];
  }

  Slot* ParentSlot(const Entry& entry, int version) const {
    return entry.parent < 0 ? nullptr : entries_[version][entry.parent].slot;
  }

  static bool SameAttributes(Node a, Node b) {
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute())
      if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
        return false;
    return !x && !y;
  }

  // Whether the element differs between base and the version: there in one and not the other,
  // or with another name, other attributes or in another folder.
  bool Changed(const Slot& slot, int version) const {
    const Entry* before = EntryOf(slot, kBase);
    const Entry* after = EntryOf(slot, version);
    if (!before || !after)
      return before != after;
    return std::strcmp(before->node.name(), after->node.name()) != 0 ||
           ParentSlot(*before, kBase) != ParentSlot(*after, version) ||
           !SameAttributes(before->node, after->node);
  }

  void Decide(Slot& slot) {
    if (Changed(slot, kMine))
      slot.result = slot.at[kMine] >= 0 ? kMine : kNone;
    else if (Changed(slot, kTheirs))
      slot.result = slot.at[kTheirs] >= 0 ? kTheirs : kNone;
    else
      slot.result = slot.at[kMine] >= 0 ? kMine : kNone;
    if (slot.result == kTheirs)
      ++counts_.takenFromTheirs;
    else if (slot.result == kNone && slot.at[kMine] >= 0)
      ++counts_.removedByTheirs;
  }

  void Decide() {
    for (auto& [key, slot] : slots_)
      Decide(slot);
    Decide(root_);
    // The root stays whatever either side did to it.
    if (root_.result == kNone)
      root_.result = kMine;
  }

  // Each element's folder in the result: its folder in the version it is taken from, or the
  // nearest enclosing one that is left when that one is gone.
  void FindParents() {
    for (auto& [key, slot] : slots_) {
      if (slot.result == kNone)
        continue;
      const std::vector<Entry>& entries = entries_[slot.result];
      std::int32_t parent = entries[slot.at[slot.result]].parent;
      while (parent > 0 && entries[parent].slot->result == kNone)
        parent = entries[parent].parent;
      slot.parent = parent <= 0 ? &root_ : entries[parent].slot;
    }
  }

  static void Append(Slot& folder, Slot& child) {
    child.next = nullptr;
    if (folder.last)
      folder.last->next = &child;
    else
      folder.first = &child;
    folder.last = &child;
    child.listed = true;
  }

  static void InsertAfter(Slot& folder, Slot* anchor, Slot& child) {
    if (!anchor) {
      child.next = folder.first;
      folder.first = &child;
    } else {
      child.next = anchor->next;
      anchor->next = &child;
    }
    if (folder.last == anchor)
      folder.last = &child;
    child.listed = true;
  }

  // Whether the entry's element sits in the result in the same folder as in its version.
  bool StaysInItsFolder(const Entry& entry, int version) const {
    return entry.slot->result != kNone && entry.slot->parent &&
           entry.slot->parent == ParentSlot(entry, version);
  }

  void ListChildren() {
    // Mine's order first.
    for (const Entry& entry : entries_[kMine])
      if (StaysInItsFolder(entry, kMine))
        Append(*entry.slot->parent, *entry.slot);
    // Then what only theirs has there, each after the sibling it follows in theirs.
    for (const Entry& entry : entries_[kTheirs]) {
      if (!StaysInItsFolder(entry, kTheirs))
        continue;
      Slot& folder = *entry.slot->parent;
      if (!entry.slot->listed)
        InsertAfter(folder, folder.anchor, *entry.slot);
      folder.anchor = entry.slot;
    }
    // Then what lost its folder, at the end of the one that took it in.
    for (int version : {kMine, kTheirs})
      for (const Entry& entry : entries_[version])
        if (entry.slot->result == version && entry.slot != &root_ && !entry.slot->listed)
          Append(*entry.slot->parent, *entry.slot);
  }

  void Reach(Slot& top) {
    std::vector<Slot*> pending{&top};
    top.reached = true;
    while (!pending.empty()) {
      Slot* folder = pending.back();
      pending.pop_back();
      for (Slot* child = folder->first; child; child = child->next) {
        child->reached = true;
        pending.push_back(child);
      }
    }
  }

  // Mine moving a folder into one that theirs moved into the first can tie folders into a ring
  // that no longer hangs from the root; each such ring is cut and hung below the root.
  void BreakCycles() {
    Reach(root_);
    for (int version : {kMine, kTheirs}) {
      for (const Entry& entry : entries_[version]) {
        Slot& slot = *entry.slot;
        if (slot.result == kNone || slot.reached)
          continue;
        Slot& folder = *slot.parent;
        Slot* before = nullptr;
        for (Slot* child = folder.first; child != &slot; child = child->next)
          before = child;
        (before ? before->next : folder.first) = slot.next;
        if (folder.last == &slot)
          folder.last = before;
        slot.parent = &root_;
        Append(root_, slot);
        Reach(slot);
      }
    }
  }

  static void TakeOver(Node node, Node from) {
    if (std::strcmp(node.name(), from.name()) != 0)
      node.set_name(from.name());
    if (SameAttributes(node, from))
      return;
    while (node.first_attribute())
      node.remove_attribute(node.first_attribute());
    for (pugi::xml_attribute attribute : from.attributes())
      node.append_attribute(attribute.name()).set_value(attribute.value());
  }

  // The folder or bookmark before the node, passing over other nodes, which stay where they are.
  static Node PreviousElement(Node node) {
    for (Node before = node.previous_sibling(); before; before = before.previous_sibling())
      if (KindOf(before) != ElementKind::Other)
        return before;
    return {};
  }

  // Puts every element of the result in its place in mine, folder by folder from the root.
  void Build() {
    root_.placed = Root(mine_);
    if (root_.result == kTheirs)
      TakeOver(root_.placed, EntryOf(root_, kTheirs)->node);
    std::vector<Slot*> pending{&root_};
    while (!pending.empty()) {
      Slot& folder = *pending.back();
      pending.pop_back();
      Node previous;
      for (Slot* child = folder.first; child; child = child->next) {
        Node node;
        if (const Entry* own = EntryOf(*child, kMine)) {
          node = own->node;
          if (child->result == kTheirs)
            TakeOver(node, EntryOf(*child, kTheirs)->node);
          if (node.parent() != folder.placed || PreviousElement(node) != previous)
            node = previous ? folder.placed.insert_move_after(node, previous)
                            : folder.placed.prepend_move(node);
        } else {
          const Node from = EntryOf(*child, kTheirs)->node;
          node = previous ? folder.placed.insert_child_after(from.name(), previous)
                          : folder.placed.prepend_child(from.name());
          TakeOver(node, from);
        }
        if (!node)
          throw Error("The merged collection could not be built.");
        child->placed = node;
        previous = node;
        if (child->first)
          pending.push_back(child);
      }
    }
  }

  // Removes what the result leaves out. Those nodes were never moved, and going backwards in
  // document order removes every one before the folder around it.
  void RemoveDropped() {
    const std::vector<Entry>& entries = entries_[kMine];
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      if (entry->slot->result == kNone)
        RemoveElement(entry->node);
  }

  BookmarkDocument& mine_;
  std::array<const BookmarkDocument*, 3> documents_;
  std::array<std::vector<Entry>, 3> entries_;
  std::unordered_map<Key, Slot, KeyHash> slots_;
  Slot root_;
  ThreeWayCounts counts_;
};

} // namespace

ThreeWayCounts MergeThreeWays(const BookmarkDocument& base, BookmarkDocument& mine,
                              const BookmarkDocument& theirs) {
  return Merger(base, mine, theirs).Run();
}

} // namespace quillary
