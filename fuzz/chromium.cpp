// The Chromium-family bookmarks file: an export of what was read, into the same file, keeps
// everything the file held and writes the browser's checksum; a second export adds nothing and
// gives the same bytes.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/Text.h"
#include "exchange/files/ChromiumFile.h"

#include <set>
#include <vector>

using namespace quillary;

namespace {

constexpr std::int64_t kNow = 13'400'000'000'000'000; // a fixed time, as the browser counts it

// Every folder and bookmark as the path of names that leads to it.
std::set<std::string> Paths(const BookmarkDocument& document) {
  std::set<std::string> paths;
  std::vector<std::pair<Node, std::string>> open{{Root(document), ""}};
  while (!open.empty()) {
    auto [folder, prefix] = std::move(open.back());
    open.pop_back();
    for (Node child : folder.children()) {
      const std::string name = GetAttribute(child, "name");
      const std::string entry = prefix + std::to_string(name.size()) + ":" + name;
      if (IsFolder(child)) {
        paths.insert(entry + "/");
        open.emplace_back(child, entry + "/");
      } else if (IsBookmark(child)) {
        paths.insert(entry + "<" + GetAttribute(child, "url") + ">");
      }
    }
  }
  return paths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz::BytesOf(data, size));
  std::unique_ptr<BookmarkDocument> read;
  std::string once;
  try {
    read = chromium::ReadBookmarks(bytes, "The file");
    once = chromium::WriteBookmarks(bytes, *read, "Chromium", kNow);
  } catch (const Error&) {
    return 0; // not a bookmarks file, or one the browser would empty: one clear error
  }
  fuzz::Check(once.find("\"" + chromium::ChecksumOf(once) + "\"") != std::string::npos,
              "the file written carries the browser's checksum");
  const std::set<std::string> after = Paths(*chromium::ReadBookmarks(once, "The file"));
  for (const std::string& entry : Paths(*read))
    if (!after.contains(entry))
      fuzz::Fail("the export keeps everything the file held", entry, "(missing)");
  fuzz::CheckEqual(once, chromium::WriteBookmarks(once, *read, "Chromium", kNow),
                   "a second export adds nothing");
  return 0;
}
