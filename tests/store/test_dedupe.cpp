#include "store/AllowedDuplicates.h"
#include "store/Dedupe.h"
#include "store/DocumentWalk.h"
#include "store/FolderWalk.h"
#include "store/untUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillary;

namespace {

BookmarkDocument Parsed(const std::string& xml) {
  BookmarkDocument document;
  Parse(document, xml);
  return document;
}

// The gids of the bookmarks left, in document order.
std::string Remaining(const BookmarkDocument& collection) {
  std::string gids;
  WalkFoldersAndBookmarks(Root(collection), [&](Node node, std::size_t) {
    if (IsBookmark(node))
      gids += GetAttribute(node, "gid");
  });
  return gids;
}

// Every folder and bookmark as element name, name, address and gid: what the tree merge writes.
std::string Shape(Node folder) {
  std::string out;
  for (Node child : folder.children()) {
    if (KindOf(child) == ElementKind::Other)
      continue;
    out += std::string(child.name()) + "(" + GetAttribute(child, "name") + "|" +
           GetAttribute(child, "url") + "|" + GetAttribute(child, "gid");
    if (IsFolder(child))
      out += "|" + Shape(child);
    out += ")";
  }
  return out;
}

// A group at the near level (1 to 4, two of them alike at the normalized level), a group whose
// members have no date (6 and 7, exact copies) and a bookmark of its own (5).
const char* const kGroups = R"xml(<folder gid="R">
  <url name="a" url="http://x.example/" gid="1" added="300" description="first" keyword="x"/>
  <folder name="F" gid="F">
    <url name="b" url="https://x.example" gid="2" added="100" description="second" keyword="xx x"/>
    <url name="z" url="http://z.example/a" gid="6"/>
  </folder>
  <url name="c" url="http://x.example" gid="3" description="first"/>
  <url name="d" url="http://www.x.example/#top" gid="4" added="500" description=" " keyword="y"/>
  <url name="other" url="http://y.example/" gid="5" added="50"/>
  <url name="z again" url="http://z.example/a" gid="7"/>
</folder>)xml";

TEST(Dedupe, EachKeepRuleKeepsItsMemberWithEverythingTheGroupKnew) {
  const struct {
    KeepRule rule;
    const char* kept;
    const char* remaining; // the undated group keeps its first whatever the rule
    const char* description;
    const char* keyword;
  } cases[] = {
      {KeepRule::First, "1", "165", "first\nsecond", "x xx y"},
      {KeepRule::Oldest, "2", "265", "second\nfirst", "xx x y"},
      {KeepRule::Newest, "4", "645", "first\nsecond", "y x xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeepRuleName(c.rule));
    BookmarkDocument collection = Parsed(kGroups);
    const DedupeResult result = Dedupe(collection, {DuplicateLevel::Near, c.rule, false, {}});
    EXPECT_EQ(Remaining(collection), c.remaining);
    const Node kept = FindBookmark(Root(collection), c.kept);
    ASSERT_TRUE(kept);
    EXPECT_EQ(GetTime(kept, kAddedAttribute), 100);
    EXPECT_EQ(GetAttribute(kept, kDescriptionAttribute), c.description);
    EXPECT_EQ(GetAttribute(kept, kKeywordAttribute), c.keyword);
    EXPECT_EQ(result.RemovedBookmarks(), 4u);
    EXPECT_EQ(result.RemovedFolders(), 0u);
    // What a listing offers as the member to keep is the one that stayed.
    const std::vector<DuplicateGroup> groups =
        FindDuplicateBookmarks(Parsed(kGroups), DuplicateLevel::Near);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].members[KeptMember(groups[0].members, c.rule)].gid, c.kept);
    EXPECT_EQ(groups[1].members[KeptMember(groups[1].members, c.rule)].gid, "6");
  }
}

TEST(Dedupe, ReportsWhatStayedAndWhatWent) {
  BookmarkDocument collection = Parsed(kGroups);
  const DedupeResult result =
      Dedupe(collection, {DuplicateLevel::Near, KeepRule::Newest, false, {}});
  ASSERT_EQ(result.groups.size(), 2u);
  const MergedGroup& x = result.groups[0];
  EXPECT_EQ(x.kind, GroupKind::Bookmarks);
  EXPECT_EQ(x.key, "//x.example/");
  EXPECT_EQ(x.kept.gid, "4");
  EXPECT_EQ(x.kept.added, 100); // as it is after the merge
  ASSERT_EQ(x.removed.size(), 3u);
  EXPECT_EQ(x.removed[0].gid, "1");
  EXPECT_EQ(x.removed[0].added, 300);
  EXPECT_EQ(x.removed[1].gid, "2");
  EXPECT_EQ(x.removed[1].path, std::vector<std::string>{"F"});
  EXPECT_EQ(x.removed[1].url, "https://x.example");
  EXPECT_EQ(result.groups[1].kept.gid, "6");
}

TEST(Dedupe, LevelGidsToKeepAndAllowedGroupsDecideWhatGoes) {
  const struct {
    const char* name;
    DedupeOptions options;
    bool allowZ; // the z group was kept whole before
    const char* remaining;
  } cases[] = {
      {"exact", {DuplicateLevel::Exact, KeepRule::First, false, {}}, false, "126345"},
      {"normalized", {DuplicateLevel::Normalized, KeepRule::First, false, {}}, false, "12645"},
      {"extra copy kept",
       {DuplicateLevel::Near, KeepRule::First, false, {"3", "7"}},
       false,
       "16357"},
      {"kept one named too", {DuplicateLevel::Near, KeepRule::First, false, {"1"}}, false, "165"},
      {"allowed group", {DuplicateLevel::Near, KeepRule::First, false, {}}, true, "1657"},
      {"allowed at another level",
       {DuplicateLevel::Normalized, KeepRule::First, false, {}},
       true,
       "126457"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BookmarkDocument collection = Parsed(kGroups);
    if (c.allowZ)
      AllowDuplicates(collection, FindDuplicateBookmarks(collection, DuplicateLevel::Exact).at(0));
    Dedupe(collection, c.options);
    EXPECT_EQ(Remaining(collection), c.remaining);
  }
}

TEST(Dedupe, NothingToMergeChangesNothing) {
  const char* xml = "<folder gid='R'><url url='http://a/' gid='1' added='5'/><folder name='F'>"
                    "<url url='http://b/' gid='2'/></folder><folder name='G'/></folder>";
  BookmarkDocument collection = Parsed(xml);
  const DedupeResult result =
      Dedupe(collection, {DuplicateLevel::Near, KeepRule::Oldest, true, {}});
  EXPECT_TRUE(result.groups.empty());
  EXPECT_EQ(Serialise(collection), Serialise(Parsed(xml)));
  BookmarkDocument empty;
  EXPECT_TRUE(Dedupe(empty, {DuplicateLevel::Near, KeepRule::First, true, {}}).groups.empty());
}

TEST(Dedupe, TooDeepACollectionIsRefusedUnchanged) {
  std::string xml = "<folder><folder name='A'/><folder name='a'/><url url='u'/><url url='u'/>";
  for (std::size_t i = 0; i <= kMaxFolderDepth; ++i)
    xml += "<folder name='d'>";
  for (std::size_t i = 0; i <= kMaxFolderDepth; ++i)
    xml += "</folder>";
  BookmarkDocument collection = Parsed(xml + "</folder>");
  const std::string before = Serialise(collection);
  EXPECT_THROW(Dedupe(collection, {DuplicateLevel::Exact, KeepRule::First, true, {}}),
               NestingError);
  EXPECT_EQ(Serialise(collection), before);
}

TEST(Dedupe, SameNameFoldersMergeIntoTheFirstWithTheirContents) {
  BookmarkDocument collection = Parsed(R"xml(<folder gid="R">
  <folder name="Arduino" gid="A1" added="500">
    <url name="board" url="http://board" gid="b1"/>
    <folder name="Libs" gid="L1"><url name="lib" url="http://lib" gid="l1"/></folder>
    <folder name="tools" gid="T1"/>
  </folder>
  <folder name="Other" gid="O"/>
  <Folder name="arduino 1" gid="A2" added="100" description="copy" toolbar="yes">
    <url name="board again" url="http://board" gid="b2" added="50" keyword="brd"/>
    <URL name="new" url="http://new" gid="n1" icon="data:x"/>
    <folder name="Libs" gid="L2"><url name="lib2" url="http://lib2" gid="l2"/></folder>
    <folder name="Projects" gid="P"><url url="http://p" gid="p1"/><url url="http://p" gid="p2"/></folder>
    <folder name="Tools" gid="T2"><url url="http://t" gid="t1"/></folder>
    <note text="kept too"/>
  </Folder>
</folder>)xml");
  const DedupeResult result =
      Dedupe(collection, {DuplicateLevel::Exact, KeepRule::First, true, {}});
  // Subfolders and bookmarks matched by the merge's exact rules; "tools" and "Tools" then
  // found again as same-name folders inside the merged one.
  EXPECT_EQ(Serialise(collection), Serialise(Parsed(R"xml(<folder gid="R">
  <folder name="Arduino" gid="A1" added="100" description="copy">
    <url name="board" url="http://board" gid="b1" added="50" keyword="brd"/>
    <folder name="Libs" gid="L1"><url name="lib" url="http://lib" gid="l1"/><url name="lib2" url="http://lib2" gid="l2"/></folder>
    <folder name="tools" gid="T1"><url url="http://t" gid="t1"/></folder>
    <url name="new" url="http://new" gid="n1" icon="data:x"/>
    <folder name="Projects" gid="P"><url url="http://p" gid="p1"/></folder>
    <note text="kept too"/>
  </folder>
  <folder name="Other" gid="O"/>
</folder>)xml")));
  EXPECT_EQ(result.RemovedFolders(), 3u); // arduino 1, its Libs and its Tools
  EXPECT_EQ(result.RemovedBookmarks(), 2u);
  ASSERT_FALSE(result.groups.empty());
  EXPECT_EQ(result.groups[0].kind, GroupKind::Folders);
  EXPECT_EQ(result.groups[0].key, "arduino");
  EXPECT_EQ(result.groups[0].kept.gid, "A1");
  ASSERT_EQ(result.groups[0].removed.size(), 1u);
  EXPECT_EQ(result.groups[0].removed[0].gid, "A2");
}

TEST(Dedupe, FolderGidsToKeepAndAllowedFolderGroupsStayApart) {
  const char* xml = R"xml(<folder gid="R">
    <folder name="A" gid="1"><url url="http://u" gid="u1"/></folder>
    <folder name="a" gid="2"><url url="http://u" gid="u2"/></folder>
    <folder name="A 1" gid="3"><url url="http://v" gid="v3"/></folder>
    <folder name="Sub" gid="S"><folder name="B" gid="4"/><folder name="b" gid="5"/></folder>
  </folder>)xml";
  BookmarkDocument collection = Parsed(xml);
  AllowDuplicates(collection, FindDuplicateFolders(collection).at(1));
  Dedupe(collection, {DuplicateLevel::Exact, KeepRule::First, true, {"2"}});
  std::string folders;
  WalkFoldersAndBookmarks(Root(collection), [&](Node node, std::size_t depth) {
    folders += std::to_string(depth) + GetAttribute(node, "gid") + " ";
  });
  // 3 joined 1 and 2 stayed apart, though not its bookmark, a copy of one in 1; the group in
  // Sub was allowed.
  EXPECT_EQ(folders, "0R 11 2u1 2v3 12 1S 24 25 ");
}

// Random folders of a few names (in two spellings and two element names) holding a few
// addresses, for comparing the merge of folders with the tree merge.
void FillRandomly(Node folder, std::mt19937& random, int depth, int& next) {
  const char* names[] = {"A", "B", "a"};
  const char* urls[] = {"u", "v", "w", "U"};
  const int children = static_cast<int>(random() % 6);
  for (int i = 0; i < children; ++i) {
    const std::string gid = std::to_string(next++);
    if (depth < 4 && random() % 3 == 0) {
      Node child = AppendElement(folder, random() % 4 ? "folder" : "Folder");
      SetAttribute(child, "name", names[random() % 3]);
      SetAttribute(child, "gid", gid);
      FillRandomly(child, random, depth + 1, next);
    } else {
      Node child = AppendElement(folder, random() % 4 ? "url" : "URL");
      SetAttribute(child, "name", "n" + gid);
      SetAttribute(child, "url", urls[random() % 4]);
      SetAttribute(child, "gid", gid);
    }
  }
}

TEST(MergeFolderInto, GivesWhatTheTreeMergeGives) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    BookmarkDocument collection = Parsed("<folder gid='R'/>");
    int next = 0;
    for (int i = 0; i < 2; ++i) {
      Node folder = AppendElement(Root(collection), "folder");
      SetAttribute(folder, "name", "X");
      SetAttribute(folder, "gid", "X" + std::to_string(i));
      FillRandomly(folder, random, 1, next);
    }
    BookmarkDocument expected;
    expected.reset(collection);
    Node target = Root(expected).first_child();
    TUtil().MergeChildren(target, target.next_sibling().first_child());
    RemoveElement(target.next_sibling());

    DedupeResult result;
    target = Root(collection).first_child();
    MergeFolderInto(target, target.next_sibling(), result);
    ASSERT_EQ(Shape(Root(collection)), Shape(Root(expected))) << "round " << round;
  }
}

} // namespace
