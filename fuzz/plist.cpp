// Safari's property list, XML and binary: an export of what was imported, into the same file,
// loses nothing that the file held and keeps the file's form; a second export adds nothing, and
// from then on the bytes stay the same. A failed export leaves the file as it was.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "exchange/db/untSafari.h"

#include <cstring>
#include <set>
#include <vector>

using namespace quillary;

namespace {

std::unique_ptr<BookmarkDocument> Import(const std::string& path) {
  TSafariOjb exchanger;
  exchanger.SourcePath = path;
  return exchanger.ImportBookmarks();
}

void Export(const BookmarkDocument& document, const std::string& path) {
  TSafariOjb exchanger;
  exchanger.SourcePath = path;
  exchanger.ExportBookmarks(document);
}

// Every folder and bookmark as the path of names that leads to it.
std::set<std::string> Paths(const BookmarkDocument& document) {
  std::set<std::string> paths;
  std::vector<std::pair<Node, std::string>> open{{Root(document), ""}};
  while (!open.empty()) {
    auto [folder, prefix] = std::move(open.back());
    open.pop_back();
    for (Node child : folder.children()) {
      const std::string name = std::to_string(std::strlen(AttributeText(child, "name"))) + ":" +
                               AttributeText(child, "name");
      if (IsFolder(child)) {
        paths.insert(prefix + "F" + name);
        open.emplace_back(child, prefix + "F" + name + "/");
      } else if (IsBookmark(child)) {
        paths.insert(prefix + "U" + name + "<" + AttributeText(child, "url") + ">");
      }
    }
  }
  return paths;
}

// Exports into the file; on failure the file must be as it was.
bool ExportKeepingTheFileOnFailure(const BookmarkDocument& document, const std::string& path) {
  const std::string before = fuzz::ReadFile(path);
  try {
    Export(document, path);
    return true;
  } catch (const Error&) {
    fuzz::CheckEqual(before, fuzz::ReadFile(path), "a failed export leaves the file as it was");
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("Bookmarks.plist");
  const std::string_view bytes = fuzz::BytesOf(data, size);
  fuzz::WriteFile(path, bytes);
  std::unique_ptr<BookmarkDocument> imported;
  try {
    imported = Import(path);
  } catch (const Error&) {
    auto small = NewBookmarkDocument();
    SetAttribute(AppendElement(Root(*small), "url"), "url", "http://a/");
    ExportKeepingTheFileOnFailure(*small, path);
    return 0;
  }
  if (!ExportKeepingTheFileOnFailure(*imported, path))
    return 0;
  const std::string once = fuzz::ReadFile(path);
  fuzz::Check(once.starts_with("bplist") == bytes.starts_with("bplist"), "the file keeps its form");
  const std::set<std::string> before = Paths(*imported);
  const std::unique_ptr<BookmarkDocument> afterOnce = Import(path);
  for (const std::string& entry : before)
    if (!Paths(*afterOnce).contains(entry))
      fuzz::Fail("the export keeps everything the file held", entry, "(missing)");
  Export(*imported, path);
  const std::string twice = fuzz::ReadFile(path);
  fuzz::CheckEqual(fuzz::Describe(*afterOnce), fuzz::Describe(*Import(path)),
                   "a second export adds nothing");
  // A damaged key that the library shortens on writing settles with the first rewrite.
  Export(*imported, path);
  fuzz::CheckEqual(twice, fuzz::ReadFile(path),
                   "from the second export on the file stays the same");
  return 0;
}
