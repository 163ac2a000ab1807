/*
 * Finds duplicate bookmarks and sibling folders in a bookmark document and returns them as element
 * groups or as listing members. Both searches walk the tree with WalkTree and give each candidate
 * and its key to a Grouping, whose Groups call keeps only keys seen at least twice. Bookmarks are
 * keyed by DuplicateKey at a level; sibling folders by their folded name, with a copy number
 * removed when a sibling has the bare name. Groups that AllowedDuplicates allows are then dropped,
 * and ToGroup turns element groups into DuplicateGroup values through MemberOf.
 */
#include "store/Duplicates.h"

#include "base/Text.h"
#include "platform/Unicode.h"
#include "store/AllowedDuplicates.h"
#include "store/DocumentWalk.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace quillary {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number of digits at the end of the text.
std::size_t TrailingDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsDigit(text[text.size() - 1 - count]))
    ++count;
  return count;
}

// Groups elements by key in order of first appearance. A key given as a view must stay valid
// until the groups are made (a view into the document, say); a key given as a string is kept.
struct Grouping {
  // Group ids are handed out in order of first appearance of their key.
  std::unordered_map<std::string_view, std::uint32_t> ids;
  std::deque<std::string> keys;        // the keys made here; a deque never moves them
  std::vector<std::string_view> keyOf; // by group id
  std::vector<std::uint32_t> sizes;    // by group id
  // Every added element with its group id, in the order added; Groups walks these to keep each
  // group's elements in order.
  std::vector<std::pair<Node, std::uint32_t>> items;

  void Add(Node item, std::string_view key) {
    // The view itself is stored as the map key, so the text behind it must outlive this Grouping.
    auto [it, added] = ids.try_emplace(key, static_cast<std::uint32_t>(sizes.size()));
    if (added) {
      keyOf.push_back(key);
      sizes.push_back(0);
    }
    ++sizes[it->second];
    items.emplace_back(item, it->second);
  }
  void Add(Node item, std::string&& key) {
    // Looking the key up first keeps a key already seen from being copied into keys.
    if (auto found = ids.find(key); found != ids.end()) {
      ++sizes[found->second];
      items.emplace_back(item, found->second);
      return;
    }
    // The view is taken from the string in the deque, which emplace_back never moves, so the view
    // stored in ids stays valid.
    Add(item, std::string_view(keys.emplace_back(std::move(key))));
  }

  // The groups of two or more, in order of first appearance, their items in order.
  std::vector<ElementGroup> Groups() const {
    // -1 marks a group not yet placed in the result; its first item places it.
    std::vector<std::int64_t> position(sizes.size(), -1);
    std::vector<ElementGroup> groups;
    for (const auto& [item, id] : items) {
      // A key seen once forms no group.
      if (sizes[id] < 2)
        continue;
      if (position[id] < 0) {
        position[id] = static_cast<std::int64_t>(groups.size());
        // The key is copied out here, so the result no longer depends on the stored views.
        groups.push_back({std::string(keyOf[id]), {}});
        groups.back().elements.reserve(sizes[id]);
      }
      groups[static_cast<std::size_t>(position[id])].elements.push_back(item);
    }
    return groups;
  }
};

DuplicateGroup ToGroup(ElementGroup&& found, GroupKind kind, DuplicateLevel level,
                       std::string parentGid) {
  DuplicateGroup group;
  group.kind = kind;
  group.level = level;
  group.key = std::move(found.key);
  group.parentGid = std::move(parentGid);
  group.members.reserve(found.elements.size());
  for (Node element : found.elements)
    group.members.push_back(MemberOf(element));
  return group;
}

} // namespace

std::string FolderNameKey(std::string_view name) {
  return platform::FoldCase(TrimmedView(name));
}

std::string_view WithoutCopyNumber(std::string_view key) {
  std::string_view base;
  if (key.ends_with(')')) {
    // With parentheses the digits must sit right after "(": "arduino (2)" gives inner "arduino
    // (2", one digit with "(" before it, and a base of "arduino " before trimming.
    const std::string_view inner = key.substr(0, key.size() - 1);
    const std::size_t digits = TrailingDigits(inner);
    if (digits == 0 || digits > 2 || inner.size() == digits ||
        inner[inner.size() - digits - 1] != '(')
      return key;
    base = inner.substr(0, inner.size() - digits - 1);
  } else {
    // Without parentheses the digits must follow a space or another byte at or below 32, so
    // "arduino2" keeps its digits, and a key made only of digits is kept whole.
    const std::size_t digits = TrailingDigits(key);
    if (digits == 0 || digits > 2 || key.size() == digits ||
        static_cast<unsigned char>(key[key.size() - digits - 1]) > 32)
      return key;
    base = key.substr(0, key.size() - digits);
  }
  base = TrimmedView(base);
  // A key such as "(2)" would leave nothing, so it is returned as it is.
  return base.empty() ? key : base;
}

DuplicateMember MemberOf(Node element) {
  DuplicateMember member;
  // The root is the folder whose parent is the document itself; it is not part of a path.
  for (Node above = element.parent(); above && above.parent().type() == pugi::node_element;
       above = above.parent())
    member.path.emplace_back(AttributeText(above, "name"));
  // The path was gathered upward, so it is reversed to run from the root's child down to the
  // folder that holds the element; the element's own name is not in it.
  std::reverse(member.path.begin(), member.path.end());
  member.name = AttributeText(element, "name");
  // Only bookmarks carry an address; a folder's url stays empty.
  if (IsBookmark(element))
    member.url = AttributeText(element, "url");
  member.gid = AttributeText(element, "gid");
  member.added = GetTime(element, kAddedAttribute);
  return member;
}

std::vector<ElementGroup> DuplicateBookmarkElements(const BookmarkDocument& collection,
                                                    DuplicateLevel level, bool allowed) {
  Node root = Root(collection);
  // A document without a root yields no groups.
  if (!root)
    return {};
  struct Visitor {
    Grouping& grouping;
    DuplicateLevel level;
    void Bookmark(Node bookmark, std::size_t) {
      const char* url = AttributeText(bookmark, "url");
      if (level == DuplicateLevel::Exact) {
        // The address itself is the key: no copy needed.
        if (!TrimmedView(url).empty())
          grouping.Add(bookmark, std::string_view(url));
      } else if (std::string key = DuplicateKey(url, level); !key.empty()) {
        // Other levels build a new key, which Grouping keeps; a blank address gives an empty key
        // and joins no group.
        grouping.Add(bookmark, std::move(key));
      }
    }
  };
  Grouping grouping;
  WalkTree(root, Visitor{grouping, level});
  std::vector<ElementGroup> groups = grouping.Groups();
  // Allowed groups are dropped only after grouping, so a group is judged on all its members'
  // addresses at once.
  if (!allowed) {
    const AllowedDuplicates marks(collection);
    // With no marks nothing is allowed, so the groups are left untouched.
    if (!marks.Empty())
      std::erase_if(groups, [&](const ElementGroup& group) {
        std::vector<std::string_view> addresses;
        for (Node element : group.elements)
          addresses.emplace_back(AttributeText(element, "url"));
        return marks.AllowsBookmarks(addresses);
      });
  }
  return groups;
}

std::vector<DuplicateGroup> FindDuplicateBookmarks(const BookmarkDocument& collection,
                                                   DuplicateLevel level) {
  std::vector<DuplicateGroup> groups;
  for (ElementGroup& found : DuplicateBookmarkElements(collection, level))
    groups.push_back(ToGroup(std::move(found), GroupKind::Bookmarks, level, {}));
  return groups;
}

std::vector<ElementGroup> SameNameChildFolders(Node folder) {
  struct Child {
    Node node;
    std::string key;
  };
  std::vector<Child> children;
  for (Node child : folder.children())
    if (IsFolder(child))
      if (std::string key = FolderNameKey(AttributeText(child, "name")); !key.empty())
        children.push_back({child, std::move(key)});
  // Fewer than two named child folders cannot form a group.
  if (children.size() < 2)
    return {};
  // A copy number joins a folder to the sibling that carries the bare name.
  std::unordered_set<std::string_view> names;
  // names holds views into the children's keys; children is not changed after this, so the views
  // stay valid through the grouping.
  for (const Child& child : children)
    names.insert(child.key);
  Grouping grouping;
  for (const Child& child : children) {
    const std::string_view base = WithoutCopyNumber(child.key);
    // The copy number is dropped only when a sibling has the bare name: with "Season" present,
    // "Season 1" and "Season 2" join it under "season"; without it each keeps its own key and
    // forms no group.
    grouping.Add(child.node, names.contains(base) ? base : std::string_view(child.key));
  }
  return grouping.Groups();
}

std::vector<DuplicateGroup> FindDuplicateFolders(const BookmarkDocument& collection) {
  Node root = Root(collection);
  if (!root)
    return {};
  const AllowedDuplicates marks(collection);
  struct Found {
    ElementGroup group;
    std::string parentGid;
  };
  struct Visitor {
    const AllowedDuplicates& marks;
    std::unordered_map<pugi::xml_node_struct*, std::size_t> order; // folders in walk order
    std::vector<Found> found;
    void EnterFolder(Node folder, std::size_t) {
      // Each folder's place in the walk, keyed by the library's node pointer, so groups can later
      // be ordered by where their first member stands.
      order.emplace(folder.internal_object(), order.size());
      // The parent's gid goes with each group, since AllowsFolders judges a name within one
      // parent.
      std::string parentGid = AttributeText(folder, "gid");
      for (ElementGroup& group : SameNameChildFolders(folder))
        if (!marks.AllowsFolders(parentGid, group.key))
          found.push_back({std::move(group), parentGid});
    }
  } visitor{marks, {}, {}};
  WalkTree(root, visitor);
  // Found parent by parent; a group's place is where its first member stands.
  std::stable_sort(visitor.found.begin(), visitor.found.end(), [&](const Found& a, const Found& b) {
    return visitor.order.at(a.group.elements.front().internal_object()) <
           visitor.order.at(b.group.elements.front().internal_object());
  });
  std::vector<DuplicateGroup> groups;
  groups.reserve(visitor.found.size());
  for (Found& f : visitor.found)
    groups.push_back(ToGroup(std::move(f.group), GroupKind::Folders, DuplicateLevel::Exact,
                             std::move(f.parentGid)));
  return groups;
}

} // namespace quillary
