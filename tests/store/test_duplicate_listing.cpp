/*
 * Checks the three ways duplicate groups are written out: as indented JSON, as a tab-separated
 * text listing, and as a report of what a dedupe kept and removed. It also checks how an added
 * time is shown.
 */
#include "store/DuplicateListing.h"

#include <gtest/gtest.h>

using namespace quillary;

namespace {

std::vector<DuplicateGroup> Groups() {
  DuplicateGroup bookmarks;
  bookmarks.key = "http://example.com/";
  bookmarks.members = {{{}, "Home", "http://example.com/", "G1", 1709285400},
                       {{"Tools", "Web"}, "Home \xff", "HTTP://example.com", "G2", std::nullopt}};
  DuplicateGroup folders;
  folders.kind = GroupKind::Folders;
  folders.key = "arduino";
  folders.members = {{{"Bar"}, "Arduino", "", "F1", std::nullopt},
                     {{"Bar"}, "Arduino 1", "", "F2", 0}};
  return {bookmarks, folders};
}

// The JSON holds only the key and the members. An empty address is left out rather than written as
// empty, and the added time is never written. The raw byte in the second name comes out replaced
// here, while the text forms keep it as it is.
TEST(DuplicateListing, JsonHoldsKeyAndMembersInTheirOrder) {
  EXPECT_EQ(DuplicateGroupsJson(Groups()), R"([
  {
    "key": "http://example.com/",
    "members": [
      {
        "path": [],
        "name": "Home",
        "url": "http://example.com/",
        "gid": "G1"
      },
      {
        "path": [
          "Tools",
          "Web"
        ],
        "name": "Home �",
        "url": "HTTP://example.com",
        "gid": "G2"
      }
    ]
  },
  {
    "key": "arduino",
    "members": [
      {
        "path": [
          "Bar"
        ],
        "name": "Arduino",
        "gid": "F1"
      },
      {
        "path": [
          "Bar"
        ],
        "name": "Arduino 1",
        "gid": "F2"
      }
    ]
  }
])");
  EXPECT_EQ(DuplicateGroupsJson({}), "[]");
}

// Each member line is indented two spaces and holds, separated by tabs, the folder path joined
// with slashes ("/" for the top), the name, the address and the added time. A missing time leaves
// the last field empty, and one blank line separates the groups.
TEST(DuplicateListing, TextShowsKeyThenPathNameAddressAndDate) {
  EXPECT_EQ(DuplicateGroupsText(Groups()),
            "http://example.com/\n"
            "  /\tHome\thttp://example.com/\t2024-03-01 09:30:00 UTC\n"
            "  /Tools/Web\tHome \xff\tHTTP://example.com\t\n"
            "\n"
            "arduino\n"
            "  /Bar\tArduino\t\n"
            "  /Bar\tArduino 1\t1970-01-01 00:00:00 UTC\n");
}

// Groups appear in the result's order, with the kept member before the removed ones. Every group
// ends with a blank line, and the closing count uses singular or plural forms as the numbers need.
TEST(DuplicateListing, DedupeTextMarksKeptAndRemovedAndCounts) {
  const std::vector<DuplicateGroup> groups = Groups();
  DedupeResult result;
  result.groups.push_back(
      {GroupKind::Folders, "arduino", groups[1].members[0], {groups[1].members[1]}});
  result.groups.push_back(
      {GroupKind::Bookmarks, "http://example.com/", groups[0].members[0], {groups[0].members[1]}});
  EXPECT_EQ(DedupeText(result), "arduino\n"
                                "  kept\t/Bar\tArduino\t\n"
                                "  removed\t/Bar\tArduino 1\t1970-01-01 00:00:00 UTC\n"
                                "\n"
                                "http://example.com/\n"
                                "  kept\t/\tHome\thttp://example.com/\t2024-03-01 09:30:00 UTC\n"
                                "  removed\t/Tools/Web\tHome \xff\tHTTP://example.com\t\n"
                                "\n"
                                "1 bookmark and 1 folder removed.\n");
  EXPECT_EQ(DedupeText({}), "0 bookmarks and 0 folders removed.\n");
}

// Times are shown in UTC from before the epoch up to the last second of year 9999. Past that
// second, and at INT64_MIN, the raw number is printed instead.
TEST(DuplicateListing, DatesInUtcAndOutOfTheCalendarAsNumbers) {
  EXPECT_EQ(AddedText(-1), "1969-12-31 23:59:59 UTC");
  EXPECT_EQ(AddedText(253402300799), "9999-12-31 23:59:59 UTC");
  EXPECT_EQ(AddedText(253402300800), "253402300800");
  EXPECT_EQ(AddedText(INT64_MIN), std::to_string(INT64_MIN));
}

} // namespace
