#pragma once

#include "store/BookmarkDocument.h"

#include <cstddef>

namespace quillary {

// What the other version brought into a three-way merge.
struct ThreeWayCounts {
  std::size_t takenFromTheirs = 0; // elements theirs added or changed, in the result as theirs
  std::size_t removedByTheirs = 0; // elements theirs deleted, gone from the result
};

// Merges two versions of a collection that both grew from base: mine, which is changed in place
// into the result, and theirs. Folders and bookmarks are matched by gid (the n-th element with a
// gid in one version with the n-th with that gid in another; the roots with each other; an
// element without a gid by its folder, kind, name and address). An
// element takes theirs' version where only theirs changed it, and mine's otherwise:
//  - what theirs added is kept, what theirs deleted goes, what theirs renamed or moved follows;
//  - what mine added, changed or deleted stays so, also when theirs changed the same element.
// A change is any difference in the element's name, attributes or folder; names and attributes
// are compared by a 64-bit hash of them, which tells any two versions apart for all practical
// purposes. Nothing either side
// added is lost: an element whose folder the other side deleted goes into the nearest enclosing
// folder that is left. Within a folder mine's order holds, and theirs' new elements follow the
// sibling they follow in theirs. Mine's nodes that stay keep their identity. Mine must have a
// root; an empty base has nothing in common with either. An empty theirs deleted everything, so
// a version that could not be read must not be passed as theirs.
ThreeWayCounts MergeThreeWays(const BookmarkDocument& base, BookmarkDocument& mine,
                              const BookmarkDocument& theirs);

} // namespace quillary
