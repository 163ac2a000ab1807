#pragma once

#include "store/BookmarkDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The bookmarks file of the Chromium-family browsers: one JSON object per profile with
// "version": 1, a "checksum" and the "roots" bookmark_bar, other and synced, each a folder node.
// Both functions work on bytes alone, so that they can be driven without files.
namespace quillary::chromium {

// The names the browser shows for its three roots; the collection's top-level folders of these
// names go into them on export.
inline constexpr std::string_view kBarName = "Bookmarks bar";
inline constexpr std::string_view kOtherName = "Other bookmarks";
inline constexpr std::string_view kSyncedName = "Mobile bookmarks";

// The deepest element the browser reads: its JSON reader stops at 200 levels of nesting, which
// the root and each folder's children take two of, and a whole file it cannot read it empties.
inline constexpr std::size_t kMaxBrowserLevels = 98;

// The file's folders and bookmarks: each root with children becomes a top-level folder (the
// three as the browser names them, an extra root under its own name), children in file order,
// nodes of unknown type passed over, dates into the added and modified attributes. Fails with a
// message naming subject when the bytes are not JSON or hold no roots.
std::unique_ptr<BookmarkDocument> ReadBookmarks(std::string bytes, std::string_view subject);

// The file with what the collection holds and the file lacks added. What is there stays byte for
// byte, apart from the checksum, which is computed anew; new nodes get the next free ids, fresh
// guids and the given time (microseconds since 1601-01-01 UTC). The same bytes come back when
// nothing is missing. Fails, naming browser, for a file the browser would empty on loading, and
// for a collection nested deeper than the browser reads.
std::string WriteBookmarks(const std::string& original, const BookmarkDocument& collection,
                           std::string_view browser, std::int64_t now);

// A file with the three roots and nothing in them, as a new profile's would be.
std::string NewBookmarksFile(std::int64_t now);

// The checksum the browser writes: MD5 over the roots bar, other and synced, pre-order, of each
// folder its id, its name in UTF-16LE and "folder", of each bookmark its id, name, "url" and
// address. Empty when the bytes are not a bookmarks file.
std::string ChecksumOf(std::string bytes);

// The address in the form the browser keeps it, for the schemes with hosts: scheme and host in
// lower case, the host in its IDNA form, the default port dropped, "/" for the path of a bare
// host, and the characters the browser escapes in path, query and fragment escaped. Other
// addresses only get their scheme in lower case.
std::string BrowserUrlForm(std::string_view url);

// Now, as the browser counts time.
std::int64_t BrowserTimeNow();

} // namespace quillary::chromium
