/*
 * Answers questions about a bookmark tree that need no widget. FindFolder and FindBookmark share
 * one Walk, which hands WalkSiblings a visitor that stops at the first match. CountBookmarks hands
 * it a visitor that only counts bookmarks. ListRowsOf builds a folder's rows in two passes over
 * its children.
 */
#include "store/FolderWalk.h"

#include "store/DocumentWalk.h"

#include <algorithm>
#include <cstring>

namespace quillary {

namespace {

bool HasGid(Node node, std::string_view gid) {
  return std::string_view(AttributeText(node, "gid")) == gid;
}

// The first folder or bookmark, depth first from start and its following siblings, that matches.
template <typename Matches> Node Walk(Node start, const Matches& matches) {
  struct Search {
    const Matches& matches;
    Node found;
    WalkStep Check(Node node) {
      if (!matches(node))
        return WalkStep::Continue;
      // Stop ends the walk, so when two folders share a gid the earlier one in document order is
      // returned.
      found = node;
      return WalkStep::Stop;
    }
    WalkStep EnterFolder(Node folder, std::size_t) { return Check(folder); }
    WalkStep Bookmark(Node bookmark, std::size_t) { return Check(bookmark); }
  } search{matches, {}};
  WalkSiblings(start, search);
  return search.found;
}

} // namespace

Node FindFolder(Node start, std::string_view gid) {
  return Walk(start, [gid](Node node) { return IsFolder(node) && HasGid(node, gid); });
}

Node FindBookmark(Node start, std::string_view gid) {
  return Walk(start, [gid](Node node) { return IsBookmark(node) && HasGid(node, gid); });
}

int CountBookmarks(Node first) {
  struct Count {
    int bookmarks = 0;
    void Bookmark(Node, std::size_t) { ++bookmarks; }
  } count;
  WalkSiblings(first, count);
  return count.bookmarks;
}

std::vector<ListRow> ListRowsOf(Node folder) {
  std::vector<ListRow> rows;
  // The parent row comes first, and only when the node above the listed folder is a folder.
  if (IsFolder(folder.parent()))
    rows.push_back({TRowKind::Parent, folder.parent()});
  for (Node node = folder.first_child(); node; node = node.next_sibling())
    if (IsFolder(node))
      rows.push_back({TRowKind::Folder, node});
  for (Node node = folder.first_child(); node; node = node.next_sibling())
    if (IsBookmark(node))
      rows.push_back({TRowKind::Bookmark, node});
  return rows;
}

bool IsTopFolder(Node node) {
  return node && node.parent().type() == pugi::node_document;
}

bool IsBlankText(std::string_view text) {
  // Bytes are compared unsigned, so UTF-8 bytes above 127 count as text; an empty string is blank,
  // since all_of holds over no characters.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

} // namespace quillary
