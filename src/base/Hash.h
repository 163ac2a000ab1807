#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quillary {

// A 64-bit hash of the bytes, to tell within one run of the program whether a file or a
// document changed. Not stable across builds: never stored.
inline std::uint64_t HashBytes(std::string_view bytes) {
  return std::hash<std::string_view>{}(bytes);
}

// Folds a value into a running hash; the order of the values counts.
inline std::uint64_t CombineHash(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace quillary
