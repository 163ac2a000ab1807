#include "store/FolderWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillary;

namespace {

// Tags in mixed letter case, a bookmark before a subfolder, a non-folder element holding a url,
// whitespace and a comment; gid "D" is carried by two folders.
constexpr const char* kCollection = R"(<?xml version="1.0" encoding="UTF-8"?>
<folder name="bookmarks" gid="R">
  <url name="b1" url="http://one/" gid="B1"/>
  <Folder name="A" gid="A">
    <URL name="a1" url="http://a1/" gid="A1"/>
    <folder name="D" gid="D"><url name="d1" url="http://d1/" gid="D1"/></folder>
  </Folder>
  <!-- a comment -->
  <other gid="X"><url name="hidden" url="http://hidden/" gid="H"/><folder gid="XF"/></other>
  <url name="nested" url="http://n/" gid="N"><folder name="inbookmark" gid="IB"/></url>
  <folder name="D again" gid="D"><url name="d2" url="http://d2/" gid="D2"/></folder>
  <folder name="[ .. ]" gid="P"/>
</folder>)";

class FolderWalkTest : public ::testing::Test {
protected:
  void SetUp() override { Parse(document, kCollection); }
  Node root() const { return Root(document); }
  // Each row as its kind's letter and the name of its node: P parent, F folder, B bookmark.
  static std::vector<std::string> Rows(Node folder) {
    std::vector<std::string> rows;
    for (const ListRow& row : ListRowsOf(folder)) {
      const char* kind = row.kind == TRowKind::Parent   ? "P "
                         : row.kind == TRowKind::Folder ? "F "
                                                        : "B ";
      rows.push_back(kind + GetAttribute(row.node, "name"));
    }
    return rows;
  }
  BookmarkDocument document;
};

} // namespace

TEST_F(FolderWalkTest, FindsOnlyThroughFoldersAndTakesTheFirstMatch) {
  struct Case {
    const char* gid;
    bool folder;
    const char* expectedName; // nullptr: not found
  };
  const Case cases[] = {
      {"R", true, "bookmarks"}, {"A", true, "A"},      {"D", true, "D"},    {"XF", true, nullptr},
      {"IB", true, nullptr},    {"A1", true, nullptr}, {"A1", false, "a1"}, {"D2", false, "d2"},
      {"H", false, nullptr},    {"A", false, nullptr}, {"", true, nullptr}, {"d", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gid) + (c.folder ? " folder" : " bookmark"));
    Node found = c.folder ? FindFolder(root(), c.gid) : FindBookmark(root(), c.gid);
    if (c.expectedName)
      EXPECT_EQ(GetAttribute(found, "name"), c.expectedName);
    else
      EXPECT_FALSE(found);
  }
}

TEST_F(FolderWalkTest, ListsFoldersBeforeBookmarksWithTheirKinds) {
  // No parent row at the top; a folder named "[ .. ]" is a folder.
  EXPECT_EQ(Rows(root()),
            (std::vector<std::string>{"F A", "F D again", "F [ .. ]", "B b1", "B nested"}));
  // The parent row's node is the folder above.
  Node a = FindFolder(root(), "A");
  EXPECT_EQ(Rows(a), (std::vector<std::string>{"P bookmarks", "F D", "B a1"}));
  EXPECT_EQ(Rows(FindFolder(root(), "P")), (std::vector<std::string>{"P bookmarks"}));
  EXPECT_TRUE(IsTopFolder(root()));
  EXPECT_FALSE(IsTopFolder(a));
  EXPECT_FALSE(IsTopFolder(Node()));
}

TEST_F(FolderWalkTest, CountsBookmarksReachedThroughFolders) {
  // b1, nested, a1, d1, d2; not the url inside <other>.
  EXPECT_EQ(CountBookmarks(root()), 5);
  EXPECT_EQ(CountBookmarks(Node()), 0);
}

TEST(FolderWalkRules, BlankText) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText(" \t\r\n"));
  EXPECT_FALSE(IsBlankText("  a "));
  EXPECT_FALSE(IsBlankText("\xC2\xA0")); // a no-break space is text
}
