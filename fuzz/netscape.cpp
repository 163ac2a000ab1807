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

// Everything the reader takes from the file onto the elements.
constexpr std::initializer_list<const char*> kKept = {"name",
                                                      "url",
                                                      "PERSONAL_TOOLBAR_FOLDER",
                                                      kAddedAttribute,
                                                      kModifiedAttribute,
                                                      kKeywordAttribute,
                                                      kDescriptionAttribute};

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
  Export(*first, output);
  const std::string written = fuzz::ReadFile(output);
  const std::unique_ptr<BookmarkDocument> second = Import(output);
  fuzz::CheckEqual(fuzz::Describe(*first, kKept), fuzz::Describe(*second, kKept),
                   "the exported file reads back as the tree imported");
  Export(*second, output);
  fuzz::CheckEqual(written, fuzz::ReadFile(output), "exporting what was read back writes the same");
  return 0;
}
