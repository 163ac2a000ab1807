#pragma once

#include "store/Dedupe.h"
#include "store/Duplicates.h"

#include <cstdint>
#include <string>
#include <vector>

// Duplicates as the command line prints them.
namespace quillary {

// The groups as JSON: [{"key": ..., "members": [{"path": [...], "name": ..., "url": ...,
// "gid": ...}]}], indented by two spaces; folder members have no "url". Bytes that are not
// UTF-8 are replaced.
std::string DuplicateGroupsJson(const std::vector<DuplicateGroup>& groups);

// The groups as text: each group's key on a line, then a line per member, indented, with its
// folder path, name, address (bookmarks only) and date added, parted by tabs; a blank line
// between groups.
std::string DuplicateGroupsText(const std::vector<DuplicateGroup>& groups);

// What a merge removed, group by group as above, each member marked "kept" or "removed", and a
// last line that counts the removed bookmarks and folders.
std::string DedupeText(const DedupeResult& result);

// A folder path as the listings show it: "/" for the top level, "/Tools/Web" below it.
std::string PathText(const std::vector<std::string>& path);

// A date added in UTC, "2024-03-01 09:30:00 UTC"; the bare number of seconds outside the years
// 1 to 9999.
std::string AddedText(std::int64_t seconds);

} // namespace quillary
