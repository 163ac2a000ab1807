#pragma once

#include "store/BookmarkDocument.h"

#include <string_view>
#include <vector>

// The rules behind the main window's folder tree and bookmark list that need no widget: the
// depth-first lookups by gid, the rows a folder lists and what kind each row is.
namespace quillary {

inline constexpr std::string_view kParentRowCaption = "[ .. ]";
inline constexpr std::string_view kRootFolderName = "bookmarks";

// The first folder, depth-first in document order from start and its following siblings, whose
// gid is exactly gid. Only folders are descended into. Empty when there is none.
Node FindFolder(Node start, std::string_view gid);

// The same walk for the first bookmark with that gid.
Node FindBookmark(Node start, std::string_view gid);

// The bookmarks the tree build counts: url elements among the sibling run from first and inside
// its folders, through folders only.
int CountBookmarks(Node first);

enum class TRowKind { Parent, Folder, Bookmark };

// One row of a listed folder. The parent row goes up: its node is the folder above the listed one.
// The kind is set when the row is made and never guessed from a caption or a picture, so a folder
// named "[ .. ]" is a folder like any other.
struct ListRow {
  TRowKind kind = TRowKind::Folder;
  Node node;
};

// The rows that list a folder: the parent row when the folder has a folder above it, then every
// folder, then every bookmark, each group in document order.
std::vector<ListRow> ListRowsOf(Node folder);

// The document's top folder: the element at the top, which editing leaves in place.
bool IsTopFolder(Node node);

// True when the text holds nothing but characters with codes up to 32.
bool IsBlankText(std::string_view text);

} // namespace quillary
