#pragma once

#include "store/BookmarkDocument.h"
#include "store/Duplicates.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Merging duplicates: one member of each group stays, enriched with what the others knew; the
// others go. The document changes in place; a caller that wants it undone saves it before.
namespace quillary {

enum class KeepRule {
  First,  // the first in collection order
  Oldest, // the earliest date added; members without one only when none has one
  Newest  // the latest date added, likewise
};

std::string_view KeepRuleName(KeepRule rule); // "first", "oldest", "newest"
std::optional<KeepRule> ParseKeepRule(std::string_view name);

struct DedupeOptions {
  DuplicateLevel level = DuplicateLevel::Exact;
  KeepRule keep = KeepRule::First;
  // Also merge same-name sibling folders into the first of them, before the bookmarks.
  bool folders = false;
  // Members kept on purpose besides the one the rule keeps; nothing with these gids is removed.
  std::unordered_set<std::string> keepGids;
};

struct MergedGroup {
  GroupKind kind = GroupKind::Bookmarks;
  std::string key;
  DuplicateMember kept;                 // as it is after the merge
  std::vector<DuplicateMember> removed; // as they were, in collection order
};

struct DedupeResult {
  std::vector<MergedGroup> groups; // folder merges first, then the bookmark groups
  std::size_t RemovedBookmarks() const;
  std::size_t RemovedFolders() const;
};

// Which member of a bookmark group the rule keeps, as Dedupe chooses it: its index in members.
// Members must not be empty.
std::size_t KeptMember(const std::vector<DuplicateMember>& members, KeepRule rule);

// Merges the duplicates the options name and returns what it removed. A collection nested
// deeper than kMaxFolderDepth is refused with NestedTooDeep, unchanged. Groups the user allowed
// stay whole. The kept bookmark (or folder) takes the earliest date added of its group, each
// description it lacks (on a line of its own) and each keyword it lacks (separated by a blank).
// Same-name folders are merged into the first, their contents by MergeFolderInto, and then the
// folders inside them are looked at in turn.
DedupeResult Dedupe(BookmarkDocument& collection, const DedupeOptions& options);

// Merges the source folder's contents into the target by the tree merge's rules and removes the
// source: a subfolder joins the target's first exact "folder" of its exact name, a bookmark goes
// when the target holds an exact "url" of its exact address (that one takes its details), and
// everything else moves over whole, attributes and all. Like the tree merge, what moves over is
// merged into itself, so that what one folder held twice it now holds once. Nothing with a gid
// in keepGids is merged or removed: it moves over as it is. What goes is added to result.
void MergeFolderInto(Node target, Node source, DedupeResult& result,
                     const std::unordered_set<std::string>& keepGids = {});

// Gives kept what other knew: the earlier date added, other's description when kept's does not
// hold it yet, and other's keywords that kept lacks.
void MergeDetailsInto(Node kept, Node other);

} // namespace quillary
