// Store and backup files, and their Base64: any text decodes without failing and to as many
// bytes as its groups hold; encoding then decoding gives the bytes back; a file that reads is
// written, read back as the same document and written again byte for byte; a file that does
// not read leaves the document untouched or empty.
#include "FuzzSupport.h"
#include "base/Error.h"
#include "store/StoreFile.h"
#include "store/untBase64.h"

using namespace quillary;

namespace {

void CheckBase64(std::string_view bytes) {
  fuzz::CheckEqual(bytes, Base64Decode(Base64Encode(bytes)), "decoding undoes encoding");
  const std::string decoded = Base64Decode(bytes);
  std::size_t padding = 0;
  while (padding < bytes.size() && bytes[bytes.size() - 1 - padding] == '=')
    ++padding;
  const std::size_t full = bytes.size() < 4 ? 0 : bytes.size() / 4 * 3;
  fuzz::Check(decoded.size() == (padding < full ? full - padding : 0),
              "the decoded length follows the groups and the padding");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("store.qlf");
  const std::string_view bytes = fuzz::BytesOf(data, size);
  CheckBase64(bytes);
  fuzz::WriteFile(path, bytes);
  BookmarkDocument document;
  document.append_child("folder").append_attribute("name").set_value("before");
  try {
    ReadStoreFile(document, path);
  } catch (const Error&) {
    fuzz::Check(!Root(document) || GetAttribute(Root(document), "name") == "before",
                "a file that does not read leaves the document untouched or empty");
    return 0;
  }
  WriteStoreFile(document, path);
  const std::string written = fuzz::ReadFile(path);
  BookmarkDocument back;
  ReadStoreFile(back, path);
  fuzz::CheckEqual(fuzz::XmlTree(document), fuzz::XmlTree(back),
                   "the store file reads back as the same document");
  WriteStoreFile(back, path);
  fuzz::CheckEqual(written, fuzz::ReadFile(path), "the store file is written the same again");
  return 0;
}
