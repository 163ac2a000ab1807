#include "store/ThreeWayMerge.h"

#include "base/Error.h"
#include "base/Hash.h"
#include "store/DocumentWalk.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillary {

namespace {

enum Version : int { kBase = 0, kMine = 1, kTheirs = 2 };
constexpr int kNone = -1;
constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
constexpr std::uint32_t kRootSlot = 0;

// One folder or bookmark of one version, in document order. Everything the decisions need is
// kept here, so that they run over these arrays and not through the scattered nodes.
struct Entry {
  Node node;
  std::uint64_t content; // hash of the element's name and all its attributes
  std::int32_t parent;   // entry of its folder, -1 for the root
  std::uint32_t slot = kNoSlot;
  std::uint32_t parentSlot = kNoSlot;
};

// One element across the three versions, and its place in the result. Slots and entries refer
// to one another by index.
struct Slot {
  std::string_view gid;
  std::uint64_t keyHash = 0;
  std::uint32_t occurrence = 0;               // the n-th element with this gid in a version
  std::array<std::int32_t, 3> at{-1, -1, -1}; // its entry in each version
  int result = kNone;                         // the version the result takes it from
  std::uint32_t parent = kNoSlot;             // its folder in the result
  // The result's children as a list through `next`, and the last one placed from theirs.
  std::uint32_t first = kNoSlot;
  std::uint32_t last = kNoSlot;
  std::uint32_t next = kNoSlot;
  std::uint32_t anchor = kNoSlot;
  bool listed = false;
  bool reached = false;
  Node placed; // its node in mine once the result is built
};

class Merger {
public:
  Merger(const BookmarkDocument& base, BookmarkDocument& mine, const BookmarkDocument& theirs)
      : mine_(mine), documents_{&base, &mine, &theirs} {}

  ThreeWayCounts Run() {
    if (!Root(mine_))
      throw Error("A collection without a root cannot be merged.");
    std::size_t elements = 0;
    for (int version : {kBase, kMine, kTheirs}) {
      Collect(version);
      elements += entries_[version].size();
    }
    slots_.reserve(elements);
    slots_.emplace_back(); // the roots'
    table_.assign(std::bit_ceil(elements * 2 + 2), kNoSlot);
    for (int version : {kBase, kMine, kTheirs})
      Join(version);
    Decide();
    FindParents();
    ListChildren();
    BreakCycles();
    Build();
    RemoveDropped();
    return counts_;
  }

private:
  static std::uint64_t ContentOf(Node node) {
    std::uint64_t hash = HashBytes(node.name());
    for (pugi::xml_attribute attribute : node.attributes()) {
      hash = CombineHash(hash, HashBytes(attribute.name()));
      hash = CombineHash(hash, HashBytes(attribute.value()));
    }
    return hash;
  }

  // The entries of a version in document order.
  void Collect(int version) {
    std::vector<Entry>& entries = entries_[version];
    const Node root = Root(*documents_[version]);
    if (!root)
      return;
    entries.push_back({root, ContentOf(root), -1});
    struct Collector {
      std::vector<Entry>& entries;
      std::vector<std::int32_t> open{0};
      std::int32_t Add(Node node) {
        entries.push_back({node, ContentOf(node), open.back()});
        return static_cast<std::int32_t>(entries.size() - 1);
      }
      void EnterFolder(Node folder, std::size_t) { open.push_back(Add(folder)); }
      void LeaveFolder(Node, std::size_t) { open.pop_back(); }
      void Bookmark(Node bookmark, std::size_t) { Add(bookmark); }
    } collector{entries};
    WalkSiblings(root.first_child(), collector);
  }

  // The slot of the n-th element with the gid, made when there is none yet.
  std::uint32_t SlotOf(std::string_view gid, std::uint32_t occurrence) {
    const std::uint64_t hash = CombineHash(HashBytes(gid), occurrence);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      std::uint32_t& cell = table_[i];
      if (cell == kNoSlot) {
        cell = static_cast<std::uint32_t>(slots_.size());
        Slot& slot = slots_.emplace_back();
        slot.gid = gid;
        slot.keyHash = hash;
        slot.occurrence = occurrence;
        return cell;
      }
      const Slot& slot = slots_[cell];
      if (slot.keyHash == hash && slot.occurrence == occurrence && slot.gid == gid)
        return cell;
    }
  }

  // What matches an element across the versions: its gid. An element without one (from a
  // hand-made or an old file) goes by its folder, kind, name and address instead, so that two
  // such elements added on either side stay two.
  std::string_view KeyOf(const Entry& entry) {
    const std::string_view gid = AttributeText(entry.node, "gid");
    if (!gid.empty())
      return gid;
    // Starts with a zero byte, which no attribute value holds, so it never equals a gid.
    std::string key(1, '\0');
    key += std::to_string(entry.parentSlot);
    key += IsFolder(entry.node) ? "\0F\0" : "\0B\0";
    key += AttributeText(entry.node, "name");
    key += '\0';
    key += AttributeText(entry.node, "url");
    return contentKeys_.emplace_back(std::move(key));
  }

  // Joins each entry of a version to its slot: the root to the roots', every other element by
  // its key and how many elements of the version had that key before it.
  void Join(int version) {
    std::vector<Entry>& entries = entries_[version];
    std::unordered_map<std::string_view, std::uint32_t> repeats; // gid -> occurrences so far
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& entry = entries[i];
      std::uint32_t slot = kRootSlot;
      if (entry.parent >= 0) {
        entry.parentSlot = entries[entry.parent].slot;
        const std::string_view gid = KeyOf(entry);
        slot = SlotOf(gid, 0);
        if (slots_[slot].at[version] >= 0)
          slot = SlotOf(gid, ++repeats[gid]);
      }
      entry.slot = slot;
      slots_[slot].at[version] = static_cast<std::int32_t>(i);
    }
  }

  const Entry* EntryOf(const Slot& slot, int version) const {
    const std::int32_t at = slot.at[version];
    return at < 0 ? nullptr : &entries_[version][at];
  }

  // Whether the element differs between base and the version: there in one and not the other,
  // or with another name or other attributes (told by their hash), or in another folder.
  bool Changed(const Slot& slot, int version) const {
    const Entry* before = EntryOf(slot, kBase);
    const Entry* after = EntryOf(slot, version);
    if (!before || !after)
      return before != after;
    return before->content != after->content || before->parentSlot != after->parentSlot;
  }

  void Decide() {
    for (Slot& slot : slots_) {
      // Their side wins only where they changed something and this side did not.
      if (!Changed(slot, kMine) && Changed(slot, kTheirs))
        slot.result = slot.at[kTheirs] >= 0 ? kTheirs : kNone;
      else
        slot.result = slot.at[kMine] >= 0 ? kMine : kNone;
      if (slot.result == kTheirs)
        ++counts_.takenFromTheirs;
      else if (slot.result == kNone && slot.at[kMine] >= 0)
        ++counts_.removedByTheirs;
    }
    // The root stays whatever either side did to it.
    if (slots_[kRootSlot].result == kNone)
      slots_[kRootSlot].result = kMine;
  }

  // Each element's folder in the result: its folder in the version it is taken from, or the
  // nearest enclosing one that is left when that one is gone.
  void FindParents() {
    for (std::uint32_t index = 1; index < slots_.size(); ++index) {
      Slot& slot = slots_[index];
      if (slot.result == kNone)
        continue;
      const std::vector<Entry>& entries = entries_[slot.result];
      std::int32_t parent = entries[slot.at[slot.result]].parent;
      while (parent > 0 && slots_[entries[parent].slot].result == kNone)
        parent = entries[parent].parent;
      slot.parent = parent <= 0 ? kRootSlot : entries[parent].slot;
    }
  }

  void Append(std::uint32_t folder, std::uint32_t child) {
    Slot& list = slots_[folder];
    slots_[child].next = kNoSlot;
    if (list.last != kNoSlot)
      slots_[list.last].next = child;
    else
      list.first = child;
    list.last = child;
    slots_[child].listed = true;
  }

  void InsertAfter(std::uint32_t folder, std::uint32_t anchor, std::uint32_t child) {
    Slot& list = slots_[folder];
    if (anchor == kNoSlot) {
      slots_[child].next = list.first;
      list.first = child;
    } else {
      slots_[child].next = slots_[anchor].next;
      slots_[anchor].next = child;
    }
    if (list.last == anchor)
      list.last = child;
    slots_[child].listed = true;
  }

  // Whether the entry's element sits in the result in the same folder as in its version.
  bool StaysInItsFolder(const Entry& entry) const {
    const Slot& slot = slots_[entry.slot];
    return slot.result != kNone && entry.slot != kRootSlot && slot.parent == entry.parentSlot;
  }

  void ListChildren() {
    // Mine's order first.
    for (const Entry& entry : entries_[kMine])
      if (StaysInItsFolder(entry))
        Append(entry.parentSlot, entry.slot);
    // Then what only theirs has there, each after the sibling it follows in theirs.
    for (const Entry& entry : entries_[kTheirs]) {
      if (!StaysInItsFolder(entry))
        continue;
      Slot& folder = slots_[entry.parentSlot];
      if (!slots_[entry.slot].listed)
        InsertAfter(entry.parentSlot, folder.anchor, entry.slot);
      folder.anchor = entry.slot;
    }
    // Then what lost its folder, at the end of the one that took it in.
    for (int version : {kMine, kTheirs})
      for (const Entry& entry : entries_[version]) {
        const Slot& slot = slots_[entry.slot];
        if (slot.result == version && entry.slot != kRootSlot && !slot.listed)
          Append(slot.parent, entry.slot);
      }
  }

  void Reach(std::uint32_t top) {
    std::vector<std::uint32_t> pending{top};
    slots_[top].reached = true;
    while (!pending.empty()) {
      const std::uint32_t folder = pending.back();
      pending.pop_back();
      for (std::uint32_t child = slots_[folder].first; child != kNoSlot;
           child = slots_[child].next) {
        slots_[child].reached = true;
        pending.push_back(child);
      }
    }
  }

  // Mine moving a folder into one that theirs moved into the first can tie folders into a ring
  // that no longer hangs from the root; each such ring is cut and hung below the root.
  void BreakCycles() {
    Reach(kRootSlot);
    for (int version : {kMine, kTheirs}) {
      for (const Entry& entry : entries_[version]) {
        const std::uint32_t index = entry.slot;
        Slot& slot = slots_[index];
        if (slot.result == kNone || slot.reached)
          continue;
        Slot& folder = slots_[slot.parent];
        std::uint32_t before = kNoSlot;
        for (std::uint32_t child = folder.first; child != index; child = slots_[child].next)
          before = child;
        (before != kNoSlot ? slots_[before].next : folder.first) = slot.next;
        if (folder.last == index)
          folder.last = before;
        slot.parent = kRootSlot;
        Append(kRootSlot, index);
        Reach(index);
      }
    }
  }

  static bool SameAttributes(Node a, Node b) {
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute())
      if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
        return false;
    return !x && !y;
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
    Slot& root = slots_[kRootSlot];
    root.placed = Root(mine_);
    if (root.result == kTheirs)
      TakeOver(root.placed, EntryOf(root, kTheirs)->node);
    std::vector<std::uint32_t> pending{kRootSlot};
    while (!pending.empty()) {
      const std::uint32_t folderIndex = pending.back();
      pending.pop_back();
      Node folder = slots_[folderIndex].placed;
      Node previous;
      for (std::uint32_t index = slots_[folderIndex].first; index != kNoSlot;
           index = slots_[index].next) {
        Slot& child = slots_[index];
        Node node;
        if (const Entry* own = EntryOf(child, kMine)) {
          node = own->node;
          if (child.result == kTheirs)
            TakeOver(node, EntryOf(child, kTheirs)->node);
          if (node.parent() != folder || PreviousElement(node) != previous)
            // NOLINTNEXTLINE(readability-suspicious-call-argument): moves node after previous
            node = previous ? folder.insert_move_after(node, previous) : folder.prepend_move(node);
        } else {
          const Node from = EntryOf(child, kTheirs)->node;
          node = previous ? folder.insert_child_after(from.name(), previous)
                          : folder.prepend_child(from.name());
          TakeOver(node, from);
        }
        if (!node)
          throw Error("The merged collection could not be built.");
        child.placed = node;
        previous = node;
        if (child.first != kNoSlot)
          pending.push_back(index);
      }
    }
  }

  // Removes what the result leaves out. Those nodes were never moved, and going backwards in
  // document order removes every one before the folder around it.
  void RemoveDropped() {
    const std::vector<Entry>& entries = entries_[kMine];
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
      if (slots_[entry->slot].result == kNone)
        RemoveElement(entry->node);
  }

  BookmarkDocument& mine_;
  std::array<const BookmarkDocument*, 3> documents_;
  std::array<std::vector<Entry>, 3> entries_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> table_;    // open addressing: slot indices by gid and occurrence
  std::deque<std::string> contentKeys_; // the keys of elements without a gid; never moved
  ThreeWayCounts counts_;
};

} // namespace

ThreeWayCounts MergeThreeWays(const BookmarkDocument& base, BookmarkDocument& mine,
                              const BookmarkDocument& theirs) {
  return Merger(base, mine, theirs).Run();
}

} // namespace quillary
