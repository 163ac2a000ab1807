/*
 * Marks and checks the import format on a document's root, and parses plain decimal timestamps.
 */
#include "exchange/files/KeptItems.h"

#include <charconv>

namespace quillary::files {

void MarkFormat(BookmarkDocument& document, std::string_view format) {
  if (const Node root = Root(document))
    SetAttribute(root, kFormatAttribute, format);
}

bool IsOfFormat(const BookmarkDocument& document, std::string_view format) {
  const Node root = Root(document);
  return root && std::string_view(AttributeText(root, kFormatAttribute)) == format;
}

std::optional<std::int64_t> ParseSeconds(std::string_view text) {
  std::int64_t seconds = 0;
  const char* end = text.data() + text.size();
  // A leading digit is required because from_chars would accept "-5". Trailing bytes ("12x") or an
  // overflowing value also give none.
  if (text.empty() || text.front() < '0' || text.front() > '9')
    return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (error != std::errc() || stop != end)
    return std::nullopt;
  return seconds;
}

} // namespace quillary::files
