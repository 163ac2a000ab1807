#pragma once

#include "store/BookmarkDocument.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// What the fuzz targets share: files of their own and a way to tell two trees apart.
namespace quillary::fuzz {

// The bytes libFuzzer hands over.
inline std::string_view BytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A path in a folder of the run's own, in memory where the system offers that; the folder goes
// when the program ends.
std::string ScratchPath(std::string_view name);

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The folders and bookmarks below the root with the given attributes, in order, and nothing
// made up on reading (gids): equal for documents that hold the same tree.
std::string Describe(const BookmarkDocument& document,
                     std::initializer_list<const char*> attributes = {"name", "url"});

// Every node of the document without any layout, the declaration's encoding left out: equal
// for documents that read the same.
std::string XmlTree(const BookmarkDocument& document);

// Calls visit(node, depth) for every node below the document, depth 1 for its children, in
// document order and without recursion.
template <class Visit> void ForEachNode(const BookmarkDocument& document, Visit&& visit) {
  std::size_t depth = 1;
  Node node = document.first_child();
  while (node) {
    visit(node, depth);
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node)
      node = node.next_sibling();
  }
}

// A broken promise: prints what was expected and what came, and aborts so that libFuzzer keeps
// the input as a reproducer.
[[noreturn]] void Fail(std::string_view promise, std::string_view expected = {},
                       std::string_view actual = {});

inline void Check(bool holds, std::string_view promise) {
  if (!holds)
    Fail(promise);
}

inline void CheckEqual(std::string_view expected, std::string_view actual,
                       std::string_view promise) {
  if (expected != actual)
    Fail(promise, expected, actual);
}

} // namespace quillary::fuzz
