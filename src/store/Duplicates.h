#pragma once

#include "store/BookmarkDocument.h"
#include "store/DuplicateKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding duplicates: bookmarks that share a duplicate key, and sibling folders that share a
// name. Groups the user allowed (AllowedDuplicates.h) are not offered.
namespace quillary {

enum class GroupKind { Bookmarks, Folders };

struct DuplicateMember {
  std::vector<std::string> path; // the folders around it, from the root's child down
  std::string name;
  std::string url; // empty for a folder
  std::string gid;
  std::optional<std::int64_t> added;
};

struct DuplicateGroup {
  GroupKind kind = GroupKind::Bookmarks;
  DuplicateLevel level = DuplicateLevel::Exact; // the level a bookmark group was found at
  std::string key;                              // the shared address key, or the shared folder name
  std::string parentGid; // of a folder group: the gid of the folder that holds its members
  std::vector<DuplicateMember> members; // two or more, in collection order
};

// The bookmarks that share a key at the level, in groups in order of first appearance in the
// collection. A bookmark with a blank address belongs to no group. Nothing for an empty document.
std::vector<DuplicateGroup> FindDuplicateBookmarks(const BookmarkDocument& collection,
                                                   DuplicateLevel level);

// The sibling folders that share a name, in any folder, in order of first appearance.
std::vector<DuplicateGroup> FindDuplicateFolders(const BookmarkDocument& collection);

// How sibling folder names compare: trimmed, with case folded, so "Arduino", " arduino" and
// "ARDUINO" are one name. A blank name is nobody's duplicate.
std::string FolderNameKey(std::string_view name);

// The key without a copy number: "arduino 1", "arduino  12", "arduino (2)" and "arduino(2)" give
// "arduino". One or two digits only, so "windows 2000" or "taxes 2024" keep theirs. The key
// itself when it has none, or nothing would be left.
std::string_view WithoutCopyNumber(std::string_view key);

// What a listing shows of a folder or bookmark.
DuplicateMember MemberOf(Node element);

// The same groups as elements, for the callers that change the document. With allowed, the
// groups the user allowed are kept too.
struct ElementGroup {
  std::string key;
  std::vector<Node> elements;
};
std::vector<ElementGroup> DuplicateBookmarkElements(const BookmarkDocument& collection,
                                                    DuplicateLevel level, bool allowed = false);

// The groups among the child folders of one folder, in order of first appearance; allowed
// groups included. Only folders that share a name with a sibling, or carry a sibling's name and
// a copy number, are grouped: "Season 1" and "Season 2" without a "Season" are not.
std::vector<ElementGroup> SameNameChildFolders(Node folder);

} // namespace quillary
