/*
 * Derives Places identifiers: a URL hash that puts a 16-bit scheme hash above a 32-bit hash of the
 * URL's first 1500 bytes, and a 12-character id spelled from nine random GUID bytes.
 */
#include "exchange/db/PlacesIds.h"

#include "platform/Platform.h"

#include <array>

namespace quillary {

namespace {

std::uint32_t GoldenRatioHash(std::string_view bytes) {
  std::uint32_t h = 0;
  for (unsigned char b : bytes) {
    // Rotates h left by 5 bits; the product wraps modulo 2^32.
    const std::uint32_t rotated = (h << 5) | (h >> 27);
    h = 0x9E3779B9u * (rotated ^ b);
  }
  return h;
}

} // namespace

std::int64_t PlacesUrlHash(std::string_view url) {
  const std::uint64_t hash = GoldenRatioHash(url.substr(0, 1500));
  const std::size_t colon = url.find(':');
  // With no colon among the first 50 characters the result is the 32-bit hash alone.
  if (colon == std::string_view::npos || colon >= 50)
    return static_cast<std::int64_t>(hash);
  const std::uint64_t scheme = GoldenRatioHash(url.substr(0, colon)) & 0xFFFFu;
  // The result uses at most 48 bits, so it is never negative.
  return static_cast<std::int64_t>((scheme << 32) + hash);
}

std::string NewPlacesGuid() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const platform::GuidBytes guid = platform::Current().GetGuids().NewGuid();
  // Bytes 6 and 8 carry the GUID's version and variant bits; the other nine are random.
  static constexpr std::array<std::size_t, 9> randomBytes = {0, 1, 2, 3, 4, 5, 9, 10, 11};
  std::string text;
  text.reserve(12);
  // Each pass packs three bytes into 24 bits and emits four 6-bit characters, so three passes give
  // 12.
  for (std::size_t i = 0; i < randomBytes.size(); i += 3) {
    const std::uint32_t bits = (std::uint32_t{guid[randomBytes[i]]} << 16) |
                               (std::uint32_t{guid[randomBytes[i + 1]]} << 8) |
                               guid[randomBytes[i + 2]];
    for (int shift = 18; shift >= 0; shift -= 6)
      text.push_back(alphabet[(bits >> shift) & 0x3F]);
  }
  return text;
}

} // namespace quillary
