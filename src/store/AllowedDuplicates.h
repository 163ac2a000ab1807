#pragma once

#include "store/BookmarkDocument.h"
#include "store/Duplicates.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Groups the user chose to keep whole ("keep all"), remembered in the collection itself so that
// they travel with the store file and its backups. They live in one element at the end of the
// root, which every reader passes over like any element that is neither folder nor bookmark:
//   <allowed-duplicates>
//     <group level="near" key="//example.com/page"/>
//     <group level="folders" parent="PARENT-GID" key="arduino"/>
//   </allowed-duplicates>
namespace quillary {

inline constexpr const char* kAllowedDuplicatesElement = "allowed-duplicates";

// Remembers the group by its key (a folder group by its key and the folder that holds it), so
// that finding no longer offers it. Fails on a document without a root.
void AllowDuplicates(BookmarkDocument& collection, const DuplicateGroup& group);

// Forgets every group remembered; returns how many there were.
std::size_t ForgetAllowedDuplicates(BookmarkDocument& collection);

// The remembered groups of one document, read once.
class AllowedDuplicates {
public:
  explicit AllowedDuplicates(const BookmarkDocument& collection);

  bool Empty() const { return entries_.empty(); }

  // True when the bookmarks with these addresses lie within a group kept whole: when at some
  // level they all share a key that was kept at that level. So a group kept at "near" covers
  // its parts at "exact", and one kept at "exact" covers the same bookmarks found at "near", but
  // not a larger group.
  bool AllowsBookmarks(const std::vector<std::string_view>& addresses) const;

  bool AllowsFolders(std::string_view parentGid, std::string_view key) const;

  // Whether this very group is remembered.
  bool Contains(const DuplicateGroup& group) const;

private:
  // The level's name, a line feed and the key; for a folder group "folders", a line feed, its
  // parent's gid, a line feed and its key.
  std::unordered_set<std::string> entries_;
};

} // namespace quillary
