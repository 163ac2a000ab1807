#pragma once

#include "store/BookmarkDocument.h"

#include <cstddef>
#include <ostream>

namespace quillary {

// Lines of the JSON tree deeper than this many levels are indented no further: every folder
// takes two levels, and indenting by depth makes a deep collection's text grow with the square
// of its depth.
inline constexpr std::size_t kMaxJsonIndentLevels = 64;

// The tree below root as JSON, written as it is walked: every folder an object with its name,
// gid and children, every bookmark one with its name, url and gid, laid out with two spaces a
// level as nlohmann::json's dump(2) lays it out, up to kMaxJsonIndentLevels. Text that is not
// UTF-8 has U+FFFD in its place.
void WriteTreeJson(Node root, std::ostream& out);

} // namespace quillary
