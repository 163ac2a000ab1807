/*
 * Records "keep all" choices as group elements under a holder element of the root, and answers
 * whether a found group was kept. Each group becomes one string in an unordered set, built by the
 * same Entry and FolderEntry helpers when writing, reading and looking up, so these must stay in
 * step. The set is filled once in the constructor. An object built earlier does not see groups
 * added to the document afterwards.
 */
#include "store/AllowedDuplicates.h"

#include "base/Error.h"

#include <algorithm>
#include <cstring>

namespace quillary {

namespace {

constexpr const char* kGroupElement = "group";
constexpr std::string_view kFoldersLevel = "folders";

// The line feed keeps the parts apart, so "near" with "x" and "nea" with "rx" give different
// entries.
std::string Entry(std::string_view level, std::string_view key) {
  std::string entry(level);
  entry.push_back('\n');
  entry.append(key);
  return entry;
}

std::string FolderEntry(std::string_view parentGid, std::string_view key) {
  return Entry(kFoldersLevel, Entry(parentGid, key));
}

std::string EntryOf(const DuplicateGroup& group) {
  return group.kind == GroupKind::Folders ? FolderEntry(group.parentGid, group.key)
                                          : Entry(LevelName(group.level), group.key);
}

bool IsHolder(Node node) {
  return node.type() == pugi::node_element &&
         std::strcmp(node.name(), kAllowedDuplicatesElement) == 0;
}

} // namespace

void AllowDuplicates(BookmarkDocument& collection, const DuplicateGroup& group) {
  Node root = Root(collection);
  if (!root)
    throw Error("No active document");
  // Checks against a fresh read of the document, so remembering the same group twice adds only one
  // element.
  if (AllowedDuplicates(collection).Contains(group))
    return;
  Node holder;
  // When there are several holders, the last one receives the new entry.
  for (Node child : root.children())
    if (IsHolder(child))
      holder = child;
  if (!holder)
    holder = AppendElement(root, kAllowedDuplicatesElement);
  Node entry = AppendElement(holder, kGroupElement);
  if (group.kind == GroupKind::Folders) {
    SetAttribute(entry, "level", kFoldersLevel);
    SetAttribute(entry, "parent", group.parentGid);
  } else {
    SetAttribute(entry, "level", LevelName(group.level));
  }
  SetAttribute(entry, "key", group.key);
}

std::size_t ForgetAllowedDuplicates(BookmarkDocument& collection) {
  Node root = Root(collection);
  if (!root)
    return 0;
  std::size_t forgotten = 0;
  for (Node child = root.first_child(); child;) {
    // The next sibling is taken before removal, since the removed holder can no longer lead to it.
    const Node next = child.next_sibling();
    if (IsHolder(child)) {
      for (Node entry = child.child(kGroupElement); entry;
           entry = entry.next_sibling(kGroupElement))
        ++forgotten;
      RemoveElement(child);
    }
    child = next;
  }
  return forgotten;
}

AllowedDuplicates::AllowedDuplicates(const BookmarkDocument& collection) {
  Node root = Root(collection);
  if (!root)
    return;
  for (Node child : root.children()) {
    if (!IsHolder(child))
      continue;
    for (Node entry : child.children(kGroupElement)) {
      const std::string_view level = AttributeText(entry, "level");
      const char* key = AttributeText(entry, "key");
      // An entry whose level is neither "folders" nor a known duplicate level is skipped.
      if (level == kFoldersLevel)
        entries_.insert(FolderEntry(AttributeText(entry, "parent"), key));
      else if (ParseDuplicateLevel(level))
        entries_.insert(Entry(level, key));
    }
  }
}

bool AllowedDuplicates::AllowsBookmarks(const std::vector<std::string_view>& addresses) const {
  if (entries_.empty() || addresses.empty())
    return false;
  for (DuplicateLevel level :
       {DuplicateLevel::Exact, DuplicateLevel::Normalized, DuplicateLevel::Near}) {
    const std::string key = DuplicateKey(addresses.front(), level);
    // With one address the all_of range is empty, so a single bookmark is allowed when its own key
    // was kept at any level.
    const bool shared =
        std::all_of(addresses.begin() + 1, addresses.end(),
                    [&](std::string_view a) { return DuplicateKey(a, level) == key; });
    if (shared && entries_.contains(Entry(LevelName(level), key)))
      return true;
  }
  return false;
}

bool AllowedDuplicates::AllowsFolders(std::string_view parentGid, std::string_view key) const {
  return !entries_.empty() && entries_.contains(FolderEntry(parentGid, key));
}

bool AllowedDuplicates::Contains(const DuplicateGroup& group) const {
  return entries_.contains(EntryOf(group));
}

} // namespace quillary
