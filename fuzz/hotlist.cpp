// The Opera hotlist: what an import reads, an export writes and a second import reads back whole
// (names and addresses on one line, as the hotlist keeps them), and exporting that again writes
// the same bytes.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/Text.h"
#include "exchange/files/untOpera.h"

#include <algorithm>
#include <vector>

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

// The tree as a hotlist can hold it: every name and address on one line.
void OnOneLineEach(BookmarkDocument& document) {
  fuzz::ForEachNode(document, [](Node node, std::size_t) {
    if (pugi::xml_attribute name = node.attribute("name"))
      SetAttribute(node, "name", OnOneLine(name.value()));
    if (pugi::xml_attribute url = node.attribute("url"))
      SetAttribute(node, "url", AddressOnOneLine(url.value()));
  });
}

// The file without the identifiers that every export makes up anew.
std::string WithoutUniqueIds(std::string text) {
  constexpr std::string_view kField = "UNIQUEID=";
  for (std::size_t at = 0; (at = text.find(kField, at)) != std::string::npos;) {
    at += kField.size();
    text.erase(at, text.find("\r\n", at) - at);
  }
  return text;
}

// The tree with every folder's entries in sorted order: the reader takes a level's folders
// before its bookmarks, so an import may reorder what it exported. Hotlists nest at most a few
// hundred levels, so recursion is safe here.
std::string Unordered(Node folder) {
  std::vector<std::string> entries;
  for (Node child : folder.children()) {
    if (IsFolder(child))
      entries.push_back("F" + GetAttribute(child, "name") + "{" + Unordered(child) + "}");
    else if (IsBookmark(child))
      entries.push_back("U" + GetAttribute(child, "name") + "<" + GetAttribute(child, "url") + ">");
  }
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const std::string& entry : entries)
    out += std::to_string(entry.size()) + ":" + entry;
  return out;
}

// A hotlist has no escapes, and the reader finds its markers anywhere in a block: a name or an
// address holding "#FOLDER" or "#URL" reads back as more blocks, and a name holding "URL=" gives
// its bookmark another address. Such trees are left out here.
bool HoldsHotlistMarkers(const BookmarkDocument& document) {
  bool holds = false;
  fuzz::ForEachNode(document, [&](Node node, std::size_t) {
    const std::string_view name = AttributeText(node, "name");
    const std::string_view url = AttributeText(node, "url");
    for (std::string_view marker : {"#FOLDER", "#URL"})
      holds = holds || name.find(marker) != name.npos || url.find(marker) != url.npos;
    holds = holds || name.find("URL=") != name.npos;
  });
  return holds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::ScratchPath("input.adr");
  static const std::string output = fuzz::ScratchPath("output.adr");
  fuzz::WriteFile(input, fuzz::BytesOf(data, size));
  std::unique_ptr<BookmarkDocument> first;
  try {
    first = Import(input);
  } catch (const Error&) {
    return 0;
  }
  Export(*first, output);
  OnOneLineEach(*first);
  if (HoldsHotlistMarkers(*first))
    return 0;
  const std::unique_ptr<BookmarkDocument> second = Import(output);
  fuzz::CheckEqual(Unordered(Root(*first)), Unordered(Root(*second)),
                   "the exported hotlist reads back as the tree imported");
  Export(*second, output);
  const std::string again = WithoutUniqueIds(fuzz::ReadFile(output));
  const std::unique_ptr<BookmarkDocument> third = Import(output);
  fuzz::CheckEqual(fuzz::Describe(*second), fuzz::Describe(*third),
                   "a hotlist read back reads back again in the same order");
  Export(*third, output);
  fuzz::CheckEqual(again, WithoutUniqueIds(fuzz::ReadFile(output)),
                   "exporting what was read back writes the same");
  return 0;
}
