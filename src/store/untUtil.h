#pragma once

#include "store/BookmarkDocument.h"

#include <memory>

namespace quillary {

// The tree merge: adds to a destination document every folder and bookmark of a source that the
// destination lacks, without removing, renaming or reordering anything. Folders are matched by
// name within their parent, bookmarks by address within their folder; only the exact lower-case
// element names count on the destination side. A new element takes the source's name, address
// and gid with the carried attributes (dates, description, keyword); an element already there
// keeps its own. One object serves one run or one merge;
// nothing else may change the destination while it is in use, because it keeps an index of
// what each destination folder holds.
// What one merge added to the destination, and what of the source it found there already.
struct MergeCounts {
  int addedBookmarks = 0;
  int addedFolders = 0;
  int presentBookmarks = 0;
};

class TUtil {
public:
  TUtil();
  ~TUtil();
  TUtil(const TUtil&) = delete;
  TUtil& operator=(const TUtil&) = delete;

  // Merges the children of the source root into the destination root. Both documents must have
  // a root; the source is not changed. Returns what this merge added and found.
  MergeCounts MergeDocuments(BookmarkDocument& destination, const BookmarkDocument& source);

  // Merges a run of sibling source nodes, from first on, into the target folder.
  void MergeChildren(Node target, Node first);

  // The target's subfolder matching the source folder by name, created when there is none.
  Node FindOrAddFolder(Node target, Node sourceFolder);

  // Makes sure the target holds a bookmark with the source's address.
  void FindOrAddUrl(Node target, Node sourceBookmark);

private:
  struct FolderIndex;
  FolderIndex& IndexOf(Node target);

  struct Indexes;
  std::unique_ptr<Indexes> indexes_;
  MergeCounts counts_; // since the object was made
};

} // namespace quillary
