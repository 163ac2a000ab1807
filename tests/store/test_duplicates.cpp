/*
 * Tests finding duplicate bookmarks and like-named sibling folders in a bookmark document, and
 * remembering the groups a user chose to keep. Two fixed collections give their expected groupings
 * as one-line outlines built by Outline. Marks written by AllowDuplicates are checked to survive a
 * save and reload, to hide only the groups they cover, and to stay out of counting, row listing
 * and merging. A random document finally compares FindDuplicateBookmarks with a plain scan at
 * every level.
 */
#include "store/AllowedDuplicates.h"
#include "store/DocumentWalk.h"
#include "store/Duplicates.h"
#include "store/FolderWalk.h"
#include "store/untUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillary;

namespace {

// Bookmarks that are duplicates at some levels only, in several folders, with a bookmark hidden
// in an element no reader looks into.
const char* const kCollection = R"xml(<folder name="bookmarks" gid="ROOT">
  <url name="Home" url="http://example.com/" gid="B1" added="300"/>
  <folder name="Tools" gid="F1">
    <url name="Home again" url="https://www.example.com" gid="B2" added="100"/>
    <url name="Docs" url="http://example.com/docs?utm_source=x" gid="B3"/>
    <folder name="Web" gid="F2">
      <url name="Home exact" url="http://example.com/" gid="B4" added="200"/>
      <URL name="Docs" url="HTTP://Example.com/docs" gid="B5"/>
    </folder>
  </folder>
  <url name="Script" url="javascript:go()" gid="B6"/>
  <url name="Script 2" url="javascript:go()" gid="B7"/>
  <url name="No address" url="" gid="B8"/>
  <url name="No address either" url=" " gid="B9"/>
  <notes><url name="Hidden" url="http://example.com/" gid="B10"/></notes>
</folder>)xml";

// Groups in one line: "key: gid gid | key: gid gid".
std::string Outline(const std::vector<DuplicateGroup>& groups) {
  std::string out;
  for (const DuplicateGroup& group : groups) {
    // The separator goes only between groups, so an empty list gives an empty string.
    out += (out.empty() ? "" : " | ") + group.key + ":";
    for (const DuplicateMember& member : group.members)
      out += " " + member.gid;
  }
  return out;
}

BookmarkDocument Parsed(const char* xml) {
  BookmarkDocument document;
  Parse(document, xml);
  return document;
}

// B8 and B9 get no key and join no group, B10 inside notes is never seen, and the upper-case URL
// element B5 counts as a bookmark. Each level's groups lie inside the coarser level's groups, and
// B2 joins the home group only at Near.
TEST(FindDuplicateBookmarks, GroupsEachLevelInOrderOfFirstAppearance) {
  const BookmarkDocument collection = Parsed(kCollection);
  const struct {
    DuplicateLevel level;
    const char* groups;
  } cases[] = {
      {DuplicateLevel::Exact, "http://example.com/: B1 B4 | javascript:go(): B6 B7"},
      {DuplicateLevel::Normalized,
       "http://example.com/: B1 B4 | http://example.com/docs: B3 B5 | javascript:go(): B6 B7"},
      {DuplicateLevel::Near,
       "//example.com/: B1 B2 B4 | //example.com/docs: B3 B5 | javascript:go(): B6 B7"},
  };
  for (const auto& c : cases) {
    const std::vector<DuplicateGroup> groups = FindDuplicateBookmarks(collection, c.level);
    EXPECT_EQ(Outline(groups), c.groups) << LevelName(c.level);
    for (const DuplicateGroup& group : groups) {
      EXPECT_EQ(group.kind, GroupKind::Bookmarks);
      EXPECT_EQ(group.level, c.level);
    }
  }
}

// Members come in document order, so the Near home group runs B1 at the top, B2 in Tools and B4 in
// Tools/Web. The path lists folder names below the root. A bookmark without an added attribute has
// no time.
TEST(FindDuplicateBookmarks, MembersCarryTheirFolderPathNameAddressAndDate) {
  const BookmarkDocument collection = Parsed(kCollection);
  const std::vector<DuplicateGroup> groups =
      FindDuplicateBookmarks(collection, DuplicateLevel::Near);
  ASSERT_EQ(groups.size(), 3u);
  const std::vector<DuplicateMember>& home = groups[0].members;
  ASSERT_EQ(home.size(), 3u);
  EXPECT_EQ(home[0].path, std::vector<std::string>{});
  EXPECT_EQ(home[1].path, std::vector<std::string>{"Tools"});
  EXPECT_EQ(home[2].path, (std::vector<std::string>{"Tools", "Web"}));
  EXPECT_EQ(home[1].name, "Home again");
  EXPECT_EQ(home[1].url, "https://www.example.com");
  EXPECT_EQ(home[2].added, 200);
  EXPECT_EQ(groups[1].members[0].added, std::nullopt);
}

TEST(FindDuplicateBookmarks, EmptyDocumentHasNone) {
  BookmarkDocument empty;
  EXPECT_TRUE(FindDuplicateBookmarks(empty, DuplicateLevel::Near).empty());
  EXPECT_TRUE(FindDuplicateFolders(empty).empty());
}

// A trailing copy number comes off when it follows whitespace and has one or two digits, or when
// it is a number in parentheses. A four-digit year stays, and so do a three-digit number, digits
// joined to the name, a name that is only the number, and empty or non-numeric parentheses.
TEST(FolderNames, CopyNumbersComeOffOnlyInTheirUsualForms) {
  const struct {
    const char* key;
    const char* base;
  } cases[] = {
      {"arduino 1", "arduino"},
      {"arduino  12", "arduino"},
      {"arduino (2)", "arduino"},
      {"arduino(2)", "arduino"},
      {"arduino 123", "arduino 123"},
      {"windows 2000", "windows 2000"},
      {"arduino1", "arduino1"},
      {"(2)", "(2)"},
      {" 1", " 1"},
      {"arduino (x)", "arduino (x)"},
      {"arduino ()", "arduino ()"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithoutCopyNumber(c.key), c.base) << c.key;
  // Folder names are compared after trimming and case folding, and the folding also covers letters
  // beyond ASCII.
  EXPECT_EQ(FolderNameKey("  ÄRGER\t"), "ärger");
}

// Sibling folders named alike, with a nested group that comes first in the document.
const char* const kFolders = R"xml(<folder name="bookmarks" gid="ROOT">
  <folder name="Music" gid="M">
    <folder name="Season 1" gid="S1"/><folder name="Season 2" gid="S2"/>
    <folder name="Taxes" gid="T"/><folder name="Taxes 2024" gid="T24"/>
    <folder name=" " gid="E1"/><folder name="" gid="E2"/>
    <folder name="Музыка" gid="U1"/><url name="Музыка" url="u" gid="U0"/>
    <folder name="МУЗЫКА (2)" gid="U2"/>
  </folder>
  <folder name="Arduino" gid="A1"/>
  <Folder name=" arduino " gid="A2"/>
  <folder name="ARDUINO 1" gid="A3"/>
  <folder name="Arduino (2)" gid="A4"/>
  <folder name="Elsewhere" gid="O"><folder name="Arduino" gid="A5"/></folder>
</folder>)xml";

// Only siblings group, and groups follow their first member's place in the document, so the group
// under Music comes first. Season 1 and Season 2, Taxes and Taxes 2024, the blank names, the
// bookmark named like a folder and the Arduino under Elsewhere all stay out. The capitalised
// Folder element counts. parentGid is the gid of the folder that holds the group.
TEST(FindDuplicateFolders, GroupsSiblingsByTrimmedFoldedNameAndCopyNumber) {
  const BookmarkDocument collection = Parsed(kFolders);
  const std::vector<DuplicateGroup> groups = FindDuplicateFolders(collection);
  EXPECT_EQ(Outline(groups), "музыка: U1 U2 | arduino: A1 A2 A3 A4");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].kind, GroupKind::Folders);
  EXPECT_EQ(groups[0].parentGid, "M");
  EXPECT_EQ(groups[0].members[1].path, std::vector<std::string>{"Music"});
  EXPECT_EQ(groups[0].members[1].name, "МУЗЫКА (2)");
  EXPECT_EQ(groups[1].parentGid, "ROOT");
}

TEST(AllowedDuplicates, AGroupKeptWholeIsNotOfferedAgainAtAnyLevel) {
  BookmarkDocument collection = Parsed(kCollection);
  // Keeps the exact group of B1 and B4.
  AllowDuplicates(collection, FindDuplicateBookmarks(collection, DuplicateLevel::Exact).at(0));
  // Remembered in the document, through the store's text form.
  BookmarkDocument reloaded = Parsed(Serialise(collection).c_str());
  // The Normalized home group has the same two members, so the mark covers it too.
  EXPECT_EQ(Outline(FindDuplicateBookmarks(reloaded, DuplicateLevel::Exact)),
            "javascript:go(): B6 B7");
  EXPECT_EQ(Outline(FindDuplicateBookmarks(reloaded, DuplicateLevel::Normalized)),
            "http://example.com/docs: B3 B5 | javascript:go(): B6 B7");
  // A coarser group with more members is something new.
  EXPECT_EQ(Outline(FindDuplicateBookmarks(reloaded, DuplicateLevel::Near)),
            "//example.com/: B1 B2 B4 | //example.com/docs: B3 B5 | javascript:go(): B6 B7");

  // A group kept at a coarse level covers its parts at the finer ones.
  const DuplicateGroup docs = FindDuplicateBookmarks(reloaded, DuplicateLevel::Near).at(1);
  AllowDuplicates(reloaded, docs);
  AllowDuplicates(reloaded, docs); // remembered once
  EXPECT_EQ(Outline(FindDuplicateBookmarks(reloaded, DuplicateLevel::Normalized)),
            "javascript:go(): B6 B7");
  EXPECT_EQ(DuplicateBookmarkElements(reloaded, DuplicateLevel::Normalized, true).size(), 3u);

  // Two groups were remembered, since the second call for docs added nothing. Forgetting them
  // brings back all three Near groups and text equal to the untouched collection, so no trace is
  // left.
  EXPECT_EQ(ForgetAllowedDuplicates(reloaded), 2u);
  EXPECT_EQ(FindDuplicateBookmarks(reloaded, DuplicateLevel::Near).size(), 3u);
  EXPECT_EQ(Serialise(reloaded), Serialise(Parsed(kCollection)));
}

TEST(AllowedDuplicates, AFolderGroupIsKeptInItsOwnFolderOnly) {
  BookmarkDocument collection = Parsed(R"xml(<folder gid="R">
    <folder name="A" gid="1"/><folder name="a" gid="2"/>
    <folder name="Sub" gid="S"><folder name="A" gid="3"/><folder name="A 1" gid="4"/></folder>
  </folder>)xml");
  // Keeping the group of A and a under R leaves the group of A and A 1 in Sub still offered, under
  // the key "a".
  AllowDuplicates(collection, FindDuplicateFolders(collection)[0]);
  EXPECT_EQ(Outline(FindDuplicateFolders(collection)), "a: 3 4");
}

TEST(AllowedDuplicates, TheMarksAreNothingAnyReaderShows) {
  BookmarkDocument collection = Parsed(kCollection);
  const std::string before = Serialise(collection);
  // Counting bookmarks and listing rows must give the same numbers after every Near group is kept.
  const int bookmarks = CountBookmarks(Root(collection).first_child());
  const std::size_t rows = ListRowsOf(Root(collection)).size();
  for (const DuplicateGroup& group : FindDuplicateBookmarks(collection, DuplicateLevel::Near))
    AllowDuplicates(collection, group);
  EXPECT_EQ(CountBookmarks(Root(collection).first_child()), bookmarks);
  EXPECT_EQ(ListRowsOf(Root(collection)).size(), rows);
  // The merge into another document passes them over too.
  BookmarkDocument other = Parsed("<folder gid='X'/>");
  // Merging the marked collection into another document must not carry the mark element across,
  // even though the collection's own text has changed.
  TUtil().MergeDocuments(other, collection);
  EXPECT_EQ(Serialise(other).find(kAllowedDuplicatesElement), std::string::npos);
  EXPECT_NE(Serialise(collection), before);

  BookmarkDocument empty;
  // A document with no root element has nowhere to hold a mark, so the call throws.
  EXPECT_THROW(AllowDuplicates(empty, DuplicateGroup{}), Error);
}

// The grouping as a plain scan: every bookmark in document order, each compared with the groups
// found so far.
std::string PlainOutline(const BookmarkDocument& collection, DuplicateLevel level) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  std::vector<Node> bookmarks;
  WalkFoldersAndBookmarks(Root(collection), [&](Node node, std::size_t) {
    if (IsBookmark(node))
      bookmarks.push_back(node);
  });
  for (Node bookmark : bookmarks) {
    const std::string key = DuplicateKey(GetAttribute(bookmark, "url"), level);
    if (key.empty())
      continue;
    // A linear search keeps the groups in order of first appearance, the order
    // FindDuplicateBookmarks is expected to match.
    auto group =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (group == groups.end())
      groups.push_back({key, {}}), group = groups.end() - 1;
    group->second.push_back(GetAttribute(bookmark, "gid"));
  }
  std::string out;
  for (const auto& [key, gids] : groups) {
    // A key seen only once is not a group.
    if (gids.size() < 2)
      continue;
    out += (out.empty() ? "" : " | ") + key + ":";
    for (const std::string& gid : gids)
      out += " " + gid;
  }
  return out;
}

TEST(FindDuplicateBookmarks, TheIndexFindsWhatAPlainScanFinds) {
  const char* variants[] = {"http://a.example/",
                            "https://a.example",
                            "http://A.example:80",
                            "http://a.example/#x",
                            "https://www.a.example",
                            "http://b.example/p",
                            "http://b.example/p/",
                            "http://b.example/P",
                            "javascript:x()",
                            "",
                            "http://c.example/?b=1&a=2",
                            "http://c.example/?a=2&b=1&utm_medium=m"};
  // A fixed seed makes the generated document the same on every run.
  std::mt19937 random(7);
  BookmarkDocument collection = Parsed("<folder gid='R'/>");
  std::vector<Node> folders{Root(collection)};
  // About one item in six becomes a folder, in either element case, that later items may go into.
  // Bookmarks get one of the variant addresses, and a third of them get a digit from 0 to 3
  // appended to make near-misses.
  for (int i = 0; i < 600; ++i) {
    Node parent = folders[random() % folders.size()];
    if (random() % 6 == 0) {
      Node folder = AppendElement(parent, random() % 2 ? "folder" : "Folder");
      SetAttribute(folder, "name", "f" + std::to_string(i));
      folders.push_back(folder);
      continue;
    }
    Node bookmark = AppendElement(parent, random() % 5 ? "url" : "URL");
    SetAttribute(bookmark, "url",
                 variants[random() % std::size(variants)] +
                     std::string(random() % 3 ? "" : std::to_string(i % 4)));
    SetAttribute(bookmark, "gid", std::to_string(i));
  }
  for (DuplicateLevel level :
       {DuplicateLevel::Exact, DuplicateLevel::Normalized, DuplicateLevel::Near}) {
    const std::string expected = PlainOutline(collection, level);
    // Fails if the document is too sparse to form groups, since an empty comparison would pass
    // with nothing to test.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(Outline(FindDuplicateBookmarks(collection, level)), expected);
  }
}

} // namespace
