/*
 * Tests the three-way bookmark merge by building base, mine and theirs documents from XML
 * fragments under a root folder, merging into mine, and comparing a compact outline of mine with
 * the expected string. A table of named cases gives one rule per case. A second test checks that
 * nodes kept in mine stay the same node objects and checks the returned counts. A randomized test
 * builds a base tree, applies disjoint edits on each side and compares the merged gid-to-name map
 * with the one the edits predict.
 */
#include "store/DocumentWalk.h"
#include "store/ThreeWayMerge.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace quillary;

namespace {

// The tree in short: a bookmark as gid=name, a folder as gid{children}, anything else as "#".
std::string Outline(Node parent) {
  // Children are joined by single spaces and folders recurse, so a folder F holding bookmark a
  // reads "F{a=A}". An element without a gid yields an empty gid, which is why the expected
  // outlines contain "=old".
  std::string text;
  for (Node child : parent.children()) {
    if (!text.empty())
      text += ' ';
    // Other kinds are tested first, so an element such as <note/> prints as "#" whatever
    // attributes it has.
    if (KindOf(child) == ElementKind::Other) {
      text += '#';
    } else if (IsFolder(child)) {
      text += GetAttribute(child, "gid") + "{" + Outline(child) + "}";
    } else {
      text += GetAttribute(child, "gid") + "=" + GetAttribute(child, "name");
    }
  }
  return text;
}

// "-" leaves the document without any root, for the no-base case. Any other text, even empty, gets
// the root folder R, which Outline never prints because it lists only children.
BookmarkDocument Doc(const std::string& inside) {
  BookmarkDocument document;
  if (inside != "-")
    Parse(document, "<folder name='bookmarks' gid='R'>" + inside + "</folder>");
  return document;
}

struct Case {
  const char* name;
  const char* base;
  const char* mine;
  const char* theirs;
  const char* merged;
};

class ThreeWay : public testing::TestWithParam<Case> {};

// Only mine is changed by the merge, so its outline alone is the result.
TEST_P(ThreeWay, MergesByTheRules) {
  const Case& c = GetParam();
  const BookmarkDocument base = Doc(c.base);
  BookmarkDocument mine = Doc(c.mine);
  const BookmarkDocument theirs = Doc(c.theirs);
  MergeThreeWays(base, mine, theirs);
  EXPECT_EQ(Outline(Root(mine)), c.merged);
}

// Adjacent string literals concatenate, so A B is one fragment holding both bookmarks.
#define A "<url gid='a' name='A' url='ua'/>"
#define B "<url gid='b' name='B' url='ub'/>"

// gtest test names may contain only letters, digits and underscores, so each Case name must keep
// to those.
INSTANTIATE_TEST_SUITE_P(
    Rules, ThreeWay,
    testing::Values(
        Case{"TheirAdditionsAreKeptAfterTheSiblingTheyFollow", A, A "<url gid='m' name='M'/>",
             A "<url gid='t' name='T'/>", "a=A t=T m=M"},
        Case{"TheirAdditionAtTheFrontStaysThere", A, A, "<url gid='t' name='T'/>" A, "t=T a=A"},
        Case{"MyDeletionStaysDeleted", A B, A, A B "<url gid='t' name='T'/>", "a=A t=T"},
        Case{"MyDeletionWinsOverTheirChange", A B, A, A "<url gid='b' name='B2' url='ub'/>", "a=A"},
        Case{"TheirDeletionOfWhatIKeptAsItWasGoes", A B, A B, A, "a=A"},
        Case{"TheirDeletionOfWhatIChangedIsOverruled", A B, A "<url gid='b' name='Mine'/>", A,
             "a=A b=Mine"},
        Case{"BothChangedTakesMine", A, "<url gid='a' name='Mine' url='ua'/>",
             "<url gid='a' name='Theirs' url='ua'/>", "a=Mine"},
        Case{"OnlyTheirChangeIsTaken", A, A, "<url gid='a' name='Theirs' url='ua'/>", "a=Theirs"},
        Case{"TheirMoveIsFollowed", "<folder gid='F'/>" A, "<folder gid='F'/>" A,
             "<folder gid='F'>" A "</folder>", "F{a=A}"},
        Case{"TheirAdditionInAFolderIDeletedGoesToItsParent",
             "<folder gid='G'><folder gid='F'>" A "</folder></folder>", "<folder gid='G'/>",
             "<folder gid='G'><folder gid='F'>" A "<url gid='x' name='X'/></folder></folder>",
             "G{x=X}"},
        Case{"MyAdditionInAFolderTheyDeletedGoesToItsParent", "<folder gid='F'>" A "</folder>",
             "<folder gid='F'>" A "<url gid='x' name='X'/></folder>", "", "x=X"},
        Case{"FoldersMovedIntoEachOtherHangFromTheRoot", "<folder gid='P'/><folder gid='Q'/>",
             "<folder gid='Q'><folder gid='P'/></folder>",
             "<folder gid='P'><folder gid='Q'/></folder>", "Q{P{}}"},
        Case{"RepeatedGidsMatchInTheirOrder", "<url gid='d' name='one'/><url gid='d' name='two'/>",
             "<url gid='d' name='one'/>",
             "<url gid='d' name='one'/><url gid='d' name='two'/><url gid='d' name='three'/>",
             "d=one d=three"},
        Case{"WithoutABaseBothSidesAreKept", "-", "<url gid='m' name='M'/>",
             "<url gid='t' name='T'/>", "t=T m=M"},
        Case{"ElementsWithoutGidsAreToldApartByWhatTheyAre", "<url name='old' url='o'/>",
             "<url name='old' url='o'/><url name='mine' url='m'/>",
             "<url name='old' url='o'/><url name='theirs' url='t'/>", "=old =theirs =mine"},
        Case{"AnElementWithoutAGidThatIRenamedIsMine", "<url name='old' url='o'/>",
             "<url name='new' url='o'/>", "<url name='old' url='o'/>", "=new"},
        Case{"MyOtherElementsStay", A, "<note/>" A, A B, "# a=A b=B"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The folder and bookmark are captured before the merge, and the equality checks afterwards show
// that theirs' rename was applied to the existing node in place.
TEST(ThreeWayIdentity, MyNodesThatStayAreTheSameNodes) {
  const BookmarkDocument base = Doc("<folder gid='F'>" A "</folder>" B);
  BookmarkDocument mine = Doc("<folder gid='F'>" A "</folder>" B);
  const BookmarkDocument theirs =
      Doc("<folder gid='F'><url gid='a' name='Renamed' url='ua'/></folder>" B "<url gid='n'/>");
  const Node folder = Root(mine).first_child();
  const Node a = folder.first_child();
  const ThreeWayCounts counts = MergeThreeWays(base, mine, theirs);
  EXPECT_EQ(Root(mine).first_child(), folder);
  EXPECT_EQ(folder.first_child(), a);
  EXPECT_EQ(GetAttribute(a, "name"), "Renamed");
  EXPECT_EQ(GetAttribute(a, "url"), "ua");
  // Theirs renamed a and added n and deleted nothing, which the counts are expected to report as
  // two and zero.
  EXPECT_EQ(counts.takenFromTheirs, 2u);
  EXPECT_EQ(counts.removedByTheirs, 0u);
}

// Random edits on both sides, each on elements of its own, so that the rules say exactly what
// the result holds: everything added on either side, nothing deleted on either side, and each
// renamed element under its new name.
TEST(ThreeWayRandom, DisjointEditsAllArriveAndNothingElse) {
  // The fixed seed makes every round reproducible when a failure names its round.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    BookmarkDocument base = Doc("");
    std::vector<std::string> gids;
    // Starting with the root lets the first node have a parent. Folders join the list as they are
    // made, so later nodes may nest inside them.
    std::vector<Node> folders{Root(base)};
    for (int i = 0; i < 60; ++i) {
      const bool folder = random() % 4 == 0;
      Node parent = folders[random() % folders.size()];
      Node node = AppendElement(parent, folder ? "folder" : "url");
      const std::string gid = "g" + std::to_string(i);
      SetAttribute(node, "gid", gid);
      SetAttribute(node, "name", "n");
      if (folder)
        folders.push_back(node);
      else
        gids.push_back(gid); // only bookmarks are renamed or deleted, so no subtree goes along
    }
    BookmarkDocument mine;
    mine.reset(base);
    BookmarkDocument theirs;
    theirs.reset(base);
    std::map<std::string, std::string> expected; // gid -> name
    // Depth 0 is the root, which has no gid. Every generated element starts out expected under the
    // name "n".
    WalkFoldersAndBookmarks(Root(base), [&](Node node, std::size_t depth) {
      if (depth > 0)
        expected[GetAttribute(node, "gid")] = "n";
    });
    // After the shuffle, mine edits gids[0..9] and theirs gids[10..19], so neither side touches an
    // element the other edits.
    std::shuffle(gids.begin(), gids.end(), random);
    auto find = [](BookmarkDocument& document, const std::string& gid) {
      return document.find_node([&](Node node) { return GetAttribute(node, "gid") == gid; });
    };
    // i % 3 picks the edit. For mine (i from 0), indices 0, 3, 6 and 9 delete, 1, 4 and 7 rename,
    // and 2, 5 and 8 add a sibling. For theirs (i from 10), 10, 13, 16 and 19 rename, 11, 14 and
    // 17 add, and 12, 15 and 18 delete.
    auto edit = [&](BookmarkDocument& side, const std::string& who, std::size_t from) {
      for (std::size_t i = from; i < from + 10; ++i) {
        Node node = find(side, gids[i]);
        switch (i % 3) {
        case 0:
          RemoveElement(node);
          expected.erase(gids[i]);
          break;
        case 1:
          SetAttribute(node, "name", who);
          expected[gids[i]] = who;
          break;
        default: {
          // The new element goes at position 0, 1 or 2 of the parent's children. Its gid, for
          // example "mineg5", carries the side's name, so additions from the two sides never share
          // a gid.
          Node added = InsertElementAt(node.parent(), "url", random() % 3);
          SetAttribute(added, "gid", who + gids[i]);
          SetAttribute(added, "name", who);
          expected[who + gids[i]] = who;
        }
        }
      }
    };
    edit(mine, "mine", 0);
    edit(theirs, "theirs", 10);
    MergeThreeWays(base, mine, theirs);
    std::map<std::string, std::string> merged;
    WalkFoldersAndBookmarks(Root(mine), [&](Node node, std::size_t depth) {
      if (depth > 0) {
        // emplace reports false for a gid already seen, so any element duplicated by the merge
        // fails here.
        EXPECT_TRUE(merged.emplace(GetAttribute(node, "gid"), GetAttribute(node, "name")).second);
      }
    });
    // ASSERT stops at the first wrong round and reports which round it was.
    ASSERT_EQ(merged, expected) << "round " << round;
  }
}

} // namespace
