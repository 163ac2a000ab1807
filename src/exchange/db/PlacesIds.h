#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The identifiers the browser keeps on the rows it adds itself.
namespace quillary {

// The browser's hash of an address, as it keeps it in moz_places.url_hash.
std::int64_t PlacesUrlHash(std::string_view url);

// A browser-style row guid: 12 characters of A-Z a-z 0-9 "-" "_" from 72 random bits.
std::string NewPlacesGuid();

} // namespace quillary
