#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one key by which addresses count as duplicates of each other, at three levels, each
// coarser than the one before: two addresses with the same key at one level have the same key
// at every coarser level too. Importing keeps its own exact rule; this is for finding
// duplicates.
namespace quillary {

enum class DuplicateLevel {
  Exact,      // the address as stored
  Normalized, // what a browser would open as the same page
  Near        // also across http and https, with or without "www.", whatever the fragment
};

std::string_view LevelName(DuplicateLevel level); // "exact", "normalized", "near"
std::optional<DuplicateLevel> ParseDuplicateLevel(std::string_view name);

// The address's key at the level; empty for a blank address, which is nobody's duplicate.
//
// normalized, for an address of the form scheme://authority/path?query#fragment:
//   scheme and host in lower case, the host in its IDNA (punycode) form; the default port
//   dropped; an empty path becomes "/" and a longer one loses a trailing "/"; an empty query or
//   fragment dropped; the tracking parameters (utm_*, fbclid, gclid, dclid, mc_cid, mc_eid,
//   igshid, yclid, _hsenc, _hsmi) and empty parameters removed and the rest sorted by name,
//   equal names in their order; percent-encoded unreserved characters decoded and the hex
//   digits of the other escapes in upper case.
// near: normalized, with "http" and "https" written as "//host..." alike, a leading "www."
//   dropped from the host and no fragment.
// Any other address (javascript:, mailto:, data:, place:, text without a scheme) is only
// trimmed, with its scheme in lower case, at both levels: what follows the scheme is code or an
// opaque name that a change could turn into something else.
std::string DuplicateKey(std::string_view address, DuplicateLevel level);

// The port a lower-case scheme implies when an address names none; empty when it implies none.
std::string_view DefaultPort(std::string_view scheme);

} // namespace quillary
