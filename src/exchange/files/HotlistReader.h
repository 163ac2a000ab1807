#pragma once

#include "store/BookmarkDocument.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillary::files {

// The trash folder of a hotlist: kept under a name of its own, with what it holds, so that the
// merge and the other readers pass over the bookmarks the user deleted while a merged export
// still writes them back.
inline constexpr const char* kTrashElement = "trash";

// A hotlist entry the document has no other word for ("#DELETED", which keeps the browser from
// bringing deleted default bookmarks back): its keyword without "#" in kind, its field lines in
// lines, one per line.
inline constexpr const char* kHotlistEntryElement = "hotlist-entry";

// Reads a hotlist line by line, in one pass, as the browser reads it: a "#FOLDER" line opens a
// folder whose items follow its field lines, a line "-" closes the innermost open folder, "#URL"
// is a bookmark, "#SEPERATOR" a separator, a blank line ends an entry's field lines. Items stay
// in the file's order. Line ends may be CR LF, LF or CR, and field lines may be indented with
// any blanks and tabs.
//
// Each element keeps its fields: NAME and URL as name and url, CREATED as added, DESCRIPTION as
// description (the browser's "\x02\x02" line breaks as LF), SHORT NAME as keyword, and every
// other field under its key with each blank written "-" ("ON-PERSONALBAR").
class HotlistReader {
public:
  explicit HotlistReader(Node parent) : open_{parent} {}

  // Reads the whole text into the parent. Fails with NestedTooDeep("The hotlist") where the
  // text nests deeper than the limit.
  void Read(std::string_view text);

  // Lines read so far: each line is read once, so this measures the work done.
  std::size_t LinesRead() const { return lines_; }

private:
  enum class Entry { None, Folder, Bookmark, Separator, Other };

  void Line(std::string_view line);
  void StartEntry(std::string_view keyword);
  void Field(std::string_view line);
  void EndEntry();
  void CloseFolder();
  Node Append(const char* tag);

  std::vector<Node> open_;     // the parent, then every folder still open, innermost last
  std::size_t trashLevel_ = 0; // the index in open_ of the open trash folder; 0 when none
  Entry entry_ = Entry::None;
  Node element_; // the element of the entry whose field lines are being read
  std::vector<std::string_view> seenKeys_; // of the current entry, in the text being read
  std::string name_;
  std::string otherLines_;
  std::size_t lines_ = 0;
};

} // namespace quillary::files
