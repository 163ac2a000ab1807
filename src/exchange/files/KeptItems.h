#pragma once

#include "store/BookmarkDocument.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What the bookmark-file readers keep of a browser's file beyond folders and bookmarks, so that a
// merged export writes back everything the file held: separators, the browser's own attributes
// of each element, and entries no other reader knows. Such elements are neither folders nor
// bookmarks, so the merge and the other readers pass over them.
namespace quillary::files {

// A separator line between the items of a folder.
inline constexpr const char* kSeparatorElement = "separator";

// The root attribute naming the format an imported document was read from ("netscape",
// "hotlist"). A writer writes an element's own attributes back only into that format: a
// converted file carries no other browser's fields.
inline constexpr const char* kFormatAttribute = "format";

void MarkFormat(BookmarkDocument& document, std::string_view format);
bool IsOfFormat(const BookmarkDocument& document, std::string_view format);

// A time written as decimal seconds since 1970; none for anything else.
std::optional<std::int64_t> ParseSeconds(std::string_view text);

// Calls write(node) for the elements that are neither folders nor bookmarks among the siblings
// right before node, back to the previous folder or bookmark, in document order. With the walk
// of the store, which passes over such elements, this lets a writer put them in their place.
template <class Write> void ForOthersBefore(Node node, Write&& write) {
  Node first = node;
  for (Node before = node.previous_sibling(); before && KindOf(before) == ElementKind::Other;
       before = before.previous_sibling())
    first = before;
  for (Node other = first; other != node; other = other.next_sibling())
    if (other.type() == pugi::node_element)
      write(other);
}

// The same for the elements after the last folder or bookmark of a folder.
template <class Write> void ForOthersAtEnd(Node folder, Write&& write) {
  Node first;
  for (Node last = folder.last_child(); last && KindOf(last) == ElementKind::Other;
       last = last.previous_sibling())
    first = last;
  for (Node other = first; other; other = other.next_sibling())
    if (other.type() == pugi::node_element)
      write(other);
}

} // namespace quillary::files
