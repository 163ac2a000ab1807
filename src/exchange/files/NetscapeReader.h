#pragma once

#include "exchange/files/untHtmlpars2.h"
#include "store/BookmarkDocument.h"

#include <cstddef>
#include <string>

namespace quillary::files {

// Reads the tokenizer's items of a Netscape bookmark file into a document, as the browsers read
// such files: "H3" opens a folder whose title is the text up to "</H3>" with inline markup
// dropped, "DL" gives it its list and "/DL" ends that, "A" is a bookmark, "DD" describes the item
// before it and "HR" is a separator. Nothing of the file is dropped: a folder without a title is
// kept untitled, and what follows a stray "/DL" goes on at the level it is at. Only the unnamed
// toolbar folder that every exported file starts with lends its list to the level around it.
//
// Each element keeps the attributes of its tag: dates, keyword and description in the document's
// own attributes, every other one under its name in upper case. One pass over the items; the
// look-aheads for a title, a description and a folder's list never cover an item twice, so the
// work is linear in the items, whatever the file.
class NetscapeReader {
public:
  explicit NetscapeReader(const THTMLParser& parser) : parser_(parser) {}

  // Reads the items from start on into parent and returns the item count. Fails with
  // NestedTooDeep("The bookmark file") where the file nests deeper than the limit.
  std::size_t Read(std::size_t start, Node parent);

  // Items visited by the walk and its look-aheads so far: a measure of the work done.
  std::size_t ItemsVisited() const { return visited_; }

private:
  struct Text {
    std::string text;
    bool found = false;     // at least one text item
    std::size_t resume = 0; // the item after the closing tag, or the tag that ended the text
  };

  Text CollectText(std::size_t from, std::string_view closingTag);
  bool OpensOwnList(std::size_t from);

  const THTMLParser& parser_;
  std::size_t visited_ = 0;
  std::string buffer_;
};

} // namespace quillary::files
