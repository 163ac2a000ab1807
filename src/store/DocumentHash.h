#pragma once

#include "store/BookmarkDocument.h"

#include <cstdint>

namespace quillary {

// A hash of all the document holds: every node's type, name and value and every attribute, in
// document order and with the tree's shape, so that two documents that serialise alike hash
// alike and any edit changes it. Cheaper than serialising; for use within one run only.
std::uint64_t ContentHash(const BookmarkDocument& document);

} // namespace quillary
