/*
 * Helpers the fuzz targets share. A scratch folder is made once per process on the first
 * ScratchPath call and removed by its static destructor when the program ends. WriteFile and
 * ReadFile pass straight through to the platform file calls. Describe and XmlTree flatten a
 * document into strings, so two trees can be compared as text. Fail prints the broken promise,
 * plus a window around the first differing byte, then aborts.
 */
#include "FuzzSupport.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace quillary::fuzz {

namespace {

class Scratch {
public:
  Scratch() {
    // /dev/shm is used only when it exists as a directory; mkdtemp fills in the XXXXXX in place,
    // hence the writable pattern.data().
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/quillary-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
      Fail("a scratch folder can be made");
    path_ = pattern;
  }
  ~Scratch() {
    // The error_code overload keeps removal from throwing during exit.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// The length prefix keeps fields apart: "ab" becomes "2:ab", so a name holding digits or ':'
// cannot run into the next field.
void AppendField(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

} // namespace

std::string ScratchPath(std::string_view name) {
  // This static is built on the first call and destroyed at exit, which deletes the folder.
  static const Scratch scratch;
  return scratch.Path() + "/" + std::string(name);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  platform::WriteFileAtomically(path, bytes);
}

std::string ReadFile(const std::string& path) {
  return platform::ReadWholeFile(path);
}

std::string Describe(const BookmarkDocument& document,
                     std::initializer_list<const char*> attributes) {
  std::string out;
  const Node root = Root(document);
  if (!root)
    return "(no root)";
  // Without recursion: a tree may be as deep as the nesting limit.
  Node node = root.first_child();
  while (node) {
    const ElementKind kind = KindOf(node);
    if (kind != ElementKind::Other) {
      out += kind == ElementKind::Folder ? "F" : "U";
      for (const char* attribute : attributes)
        AppendField(out, AttributeText(node, attribute));
    }
    // A folder with children writes '{' and descends; an empty folder gets no braces.
    if (kind == ElementKind::Folder && node.first_child()) {
      out += '{';
      node = node.first_child();
      continue;
    }
    // Climb while at a last sibling, writing '}' for each folder left, but stop at the root's
    // children. Example: folder A holding bookmark b, then bookmark c gives "F1:A0:{U…}U…".
    while (node && !node.next_sibling() && node.parent() != root) {
      node = node.parent();
      if (KindOf(node) == ElementKind::Folder)
        out += '}';
    }
    node = node.next_sibling();
  }
  return out;
}

std::string XmlTree(const BookmarkDocument& document) {
  std::ostringstream out;
  for (Node node : document.children()) {
    // The declaration is written by hand so its encoding attribute can be dropped.
    if (node.type() == pugi::node_declaration) {
      out << "<?" << node.name();
      for (pugi::xml_attribute attribute : node.attributes())
        if (std::strcmp(attribute.name(), "encoding") != 0)
          out << " " << attribute.name() << "=" << attribute.value();
      out << "?>";
      continue;
    }
    node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  }
  return out.str();
}

void Fail(std::string_view promise, std::string_view expected, std::string_view actual) {
  std::fprintf(stderr, "\n== Broken: %.*s\n", static_cast<int>(promise.size()), promise.data());
  if (!expected.empty() || !actual.empty()) {
    // Where the two first differ, with some text before and after.
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const std::size_t at = static_cast<std::size_t>(mismatch.first - expected.begin());
    // The window starts up to 300 bytes earlier: at 1000 shows bytes 700 to 1299.
    const std::size_t from = at > 300 ? at - 300 : 0;
    auto show = [&](const char* label, std::string_view text) {
      // The min keeps substr from throwing when from is past a shorter text.
      const std::string_view shown = text.substr(std::min(from, text.size()), 600);
      std::fprintf(stderr, "== %s (%zu bytes, from byte %zu): %.*s\n", label, text.size(), from,
                   static_cast<int>(shown.size()), shown.data());
    };
    std::fprintf(stderr, "== first difference at byte %zu\n", at);
    show("expected", expected);
    show("actual", actual);
  }
  std::abort();
}

} // namespace quillary::fuzz
