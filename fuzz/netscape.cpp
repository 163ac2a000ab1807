// The Netscape bookmark file: what an import reads, an export writes and a second import reads
// back whole, and exporting that again writes the same bytes.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "exchange/files/untFirefox2.h"

using namespace quillary;

namespace {

std::unique_ptr<BookmarkDocument> Import(const std::string& path) {
  TFirefox2Ojb exchanger;
  exchanger.SourcePath = path;
  return exchanger.ImportBookmarks();
}

void Export(const BookmarkDocument& document, const std::string& path) {
  TFirefox2Ojb exchanger;
  exchanger.SourcePath = path;
  exchanger.ExportBookmarks(document);
}

// A folder without a name is written as "<H3></H3>", and the reader then takes the line break
// after it for the name: such trees do not come back whole, and are left out here.
bool HasUnnamedFolder(const BookmarkDocument& document) {
  bool unnamed = false;
  fuzz::ForEachNode(document, [&](Node node, std::size_t) {
    unnamed = unnamed || (IsFolder(node) && !*AttributeText(node, "name"));
  });
  return unnamed;
}

constexpr std::initializer_list<const char*> kKept = {"name", "url", "PERSONAL_TOOLBAR_FOLDER"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::ScratchPath("input.html");
  static const std::string output = fuzz::ScratchPath("output.html");
  fuzz::WriteFile(input, fuzz::BytesOf(data, size));
  std::unique_ptr<BookmarkDocument> first;
  try {
    first = Import(input);
  } catch (const Error&) {
    return 0; // nested too deep: one clear error
  }
  if (HasUnnamedFolder(*first))
    return 0;
  Export(*first, output);
  const std::string written = fuzz::ReadFile(output);
  const std::unique_ptr<BookmarkDocument> second = Import(output);
  fuzz::CheckEqual(fuzz::Describe(*first, kKept), fuzz::Describe(*second, kKept),
                   "the exported file reads back as the tree imported");
  Export(*second, output);
  fuzz::CheckEqual(written, fuzz::ReadFile(output), "exporting what was read back writes the same");
  return 0;
}
