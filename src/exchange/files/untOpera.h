#pragma once

#include "store/Exchanger.h"

#include <string>
#include <string_view>

namespace quillary {

// The Opera hotlist: a UTF-8 text file of "#FOLDER" and "#URL" blocks with TAB-indented field
// lines, a line "-" closing the innermost open folder.
class TOperaOjb final : public Exchanger {
public:
  std::unique_ptr<BookmarkDocument> ImportBookmarks() override;
  void ExportBookmarks(const BookmarkDocument& document) override;

  // A new GUID in the NewGid form without its hyphens: 32 upper-case hexadecimal digits.
  static std::string NewUniqueId();

  // Reads a hotlist's text into parent (see files::HotlistReader).
  static void ReadLevel(std::string_view text, Node parent);

  // Appends the hotlist entries of node and of each following sibling, with the fields the
  // browser gave them when ownFields (the document was read from a hotlist).
  static void WriteEntries(Node node, std::string& out, bool ownFields = false);
};

} // namespace quillary
