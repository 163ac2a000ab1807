// The Opera hotlist: what an import reads, an export writes and a second import reads back whole,
// in the same order (names on one line and addresses without line breaks, as the hotlist keeps
// them), and exporting that again writes the same bytes but for the identifiers an export makes
// up.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/Text.h"
#include "exchange/files/untOpera.h"

using namespace quillary;

namespace {

std::unique_ptr<BookmarkDocument> Import(const std::string& path) {
  TOperaOjb exchanger;
  exchanger.SourcePath = path;
  return exchanger.ImportBookmarks();
}

void Export(const BookmarkDocument& document, const std::string& path) {
  TOperaOjb exchanger;
  exchanger.SourcePath = path;
  exchanger.ExportBookmarks(document);
}

// The tree as a hotlist can hold it: every name on one line, no address with a line break.
void AsHotlistHoldsIt(BookmarkDocument& document) {
  fuzz::ForEachNode(document, [](Node node, std::size_t) {
    if (pugi::xml_attribute name = node.attribute("name"))
      SetAttribute(node, "name", OnOneLine(name.value()));
    if (pugi::xml_attribute url = node.attribute("url")) {
      std::string text = url.value();
      std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
      SetAttribute(node, "url", text);
    }
  });
}

// The file without the identifiers that an export makes up for elements that had none.
std::string WithoutUniqueIds(std::string text) {
  constexpr std::string_view kField = "UNIQUEID=";
  for (std::size_t at = 0; (at = text.find(kField, at)) != std::string::npos;) {
    at += kField.size();
    text.erase(at, text.find("\r\n", at) - at);
  }
  return text;
}

// Everything the reader takes from the file onto the elements.
constexpr std::initializer_list<const char*> kKept = {"name", "url", "kind", kAddedAttribute,
                                                      kDescriptionAttribute};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::ScratchPath("input.adr");
  static const std::string output = fuzz::ScratchPath("output.adr");
  fuzz::WriteFile(input, fuzz::BytesOf(data, size));
  std::unique_ptr<BookmarkDocument> first;
  try {
    first = Import(input);
  } catch (const Error&) {
    return 0; // nested too deep: one clear error
  }
  Export(*first, output);
  const std::string written = WithoutUniqueIds(fuzz::ReadFile(output));
  const std::unique_ptr<BookmarkDocument> second = Import(output);
  AsHotlistHoldsIt(*first);
  fuzz::CheckEqual(fuzz::Describe(*first, kKept), fuzz::Describe(*second, kKept),
                   "the exported hotlist reads back as the tree imported");
  Export(*second, output);
  fuzz::CheckEqual(written, WithoutUniqueIds(fuzz::ReadFile(output)),
                   "exporting what was read back writes the same");
  return 0;
}
