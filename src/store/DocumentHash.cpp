#include "store/DocumentHash.h"

#include "base/Hash.h"

namespace quillary {

namespace {

// Markers for the tree's shape, so that moving a node changes the hash.
constexpr std::uint64_t kEnter = 0x454e544552ULL;
constexpr std::uint64_t kLeave = 0x4c45415645ULL;

} // namespace

std::uint64_t ContentHash(const BookmarkDocument& document) {
  std::uint64_t hash = 0;
  // Without recursion: a deep document must not exhaust the stack.
  Node node = document.first_child();
  while (node) {
    hash = CombineHash(hash, kEnter + static_cast<std::uint64_t>(node.type()));
    hash = CombineHash(hash, HashBytes(node.name()));
    hash = CombineHash(hash, HashBytes(node.value()));
    for (pugi::xml_attribute attribute : node.attributes()) {
      hash = CombineHash(hash, HashBytes(attribute.name()));
      hash = CombineHash(hash, HashBytes(attribute.value()));
    }
    if (Node child = node.first_child()) {
      node = child;
      continue;
    }
    // Leave the node and every ancestor that has no next sibling.
    while (node && !node.next_sibling()) {
      hash = CombineHash(hash, kLeave);
      node = node.parent();
      if (node == document)
        return hash;
    }
    if (!node)
      break;
    hash = CombineHash(hash, kLeave);
    node = node.next_sibling();
  }
  return hash;
}

} // namespace quillary
