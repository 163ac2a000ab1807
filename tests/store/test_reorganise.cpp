/*
 * Tests moving, copying and undoing folders and bookmarks. It covers which moves CanMoveInto
 * allows, how chosen elements reduce to the outermost ones in document order, and how
 * TakenElements takes them out, keeps copies and puts them back. A place is a parent path of child
 * indexes plus an index, counted over every child, and NodeAt turns a path back into a node. The
 * transfer tests turn elements into XML and back, and check the nesting limit and SameTree's
 * comparison.
 */
#include "base/Error.h"
#include "store/FolderWalk.h"
#include "store/Reorganise.h"
#include "support/DocumentBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillary;
using quillary::test::Outline;

namespace {

// A comment and an element of another name sit among the folders: places count every child.
constexpr const char* kCollection = R"(<?xml version="1.0" encoding="UTF-8"?>
<folder name="bookmarks" gid="R">
  <folder name="A" gid="A">
    <url name="a1" url="http://a1/" gid="A1"/>
    <folder name="B" gid="B">
      <url name="b1" url="http://b1/" gid="B1"/>
      <url name="b2" url="http://b2/" gid="B2"/>
    </folder>
    <url name="a2" url="http://a2/" gid="A2"/>
  </folder>
  <other name="o"/>
  <folder name="C" gid="C"><url name="c1" url="http://c1/" gid="C1"/></folder>
  <url name="r1" url="http://r1/" gid="R1"/>
</folder>)";

// Parses kCollection afresh for each test, so one test's changes never reach another.
class Reorganise : public ::testing::Test {
protected:
  void SetUp() override { Parse(document, kCollection); }
  Node root() const { return Root(document); }
  // Both lookups give a null node for a gid they don't find, which lets the tests try one and then
  // the other.
  Node Folder(const char* gid) const { return FindFolder(root(), gid); }
  Node Bookmark(const char* gid) const { return FindBookmark(root(), gid); }
  BookmarkDocument document;
};

// Keeps the nodes' order, so comparisons check order as well as membership.
std::vector<std::string> Gids(const std::vector<Node>& nodes) {
  std::vector<std::string> gids;
  for (Node node : nodes)
    gids.push_back(GetAttribute(node, "gid"));
  return gids;
}

} // namespace

TEST_F(Reorganise, NoFolderGoesIntoItselfOrBelowAndTheTopFolderStays) {
  struct Case {
    std::vector<const char*> moved; // gids; folders first looked up as folders
    const char* target;
    bool allowed;
  };
  // A folder can't go into itself or any folder below it (A into B), nor can a set holding such a
  // folder (C with A into B). The top folder R can't move, and a bookmark can't take itself as
  // target. B may move into A, which already holds it.
  const Case cases[] = {
      {{"A"}, "A", false}, {{"A"}, "B", false},      {{"B"}, "A", true},
      {{"B"}, "C", true},  {{"A1", "C"}, "B", true}, {{"C", "A"}, "B", false},
      {{"R"}, "C", false}, {{"B1"}, "B1", false},    {{"B1"}, "R", true},
  };
  for (const Case& c : cases) {
    std::vector<Node> moved;
    for (const char* gid : c.moved)
      moved.push_back(Folder(gid) ? Folder(gid) : Bookmark(gid));
    Node target = Folder(c.target) ? Folder(c.target) : Bookmark(c.target);
    EXPECT_EQ(CanMoveInto(moved, target), c.allowed) << c.moved.front() << " into " << c.target;
  }
  // IsInside holds at any depth below, and a node counts as inside itself.
  EXPECT_TRUE(IsInside(Bookmark("B2"), Folder("A")));
  EXPECT_TRUE(IsInside(Folder("A"), Folder("A")));
  EXPECT_FALSE(IsInside(Folder("A"), Folder("B")));
}

TEST_F(Reorganise, OutermostElementsComeOnceInDocumentOrder) {
  // B2 lies inside the chosen B and C1 inside the chosen C, C is given twice, and <other> has no
  // gid. The result drops B2 and C1 for their ancestors, keeps C once, leaves <other> out and
  // sorts by position.
  const std::vector<Node> chosen{Bookmark("R1"), Bookmark("B2"),       Folder("C"),
                                 Folder("B"),    Bookmark("A1"),       Bookmark("C1"),
                                 Folder("C"),    root().child("other")};
  EXPECT_EQ(Gids(OutermostInDocumentOrder(chosen)),
            (std::vector<std::string>{"A1", "B", "C", "R1"}));
}

TEST_F(Reorganise, CountsAndNewGidsReachEveryElementInside) {
  // Counts url elements at any depth: a1, b1, b2 and a2 under A give 4; a bookmark counts as one
  // itself, an element of another name as none.
  EXPECT_EQ(CountBookmarksIn(Folder("A")), 4);
  EXPECT_EQ(CountBookmarksIn(Bookmark("C1")), 1);
  EXPECT_EQ(CountBookmarksIn(root().child("other")), 0);

  // Every gid under A, A's own included, is replaced, so none of the old values is found
  // afterwards.
  GiveNewGids(Folder("A"));
  for (const char* gid : {"A", "A1", "B", "B1", "B2", "A2"}) {
    EXPECT_FALSE(Folder(gid)) << gid;
    EXPECT_FALSE(Bookmark(gid)) << gid;
  }
  // A is the root's first child, so this reads A's new gid; only its length, 36, is checked.
  const std::string fresh = GetAttribute(root().first_child(), "gid");
  EXPECT_EQ(fresh.size(), 36U);
  EXPECT_TRUE(Folder("C")); // outside: kept
}

TEST_F(Reorganise, TakenElementsGoBackWhereTheyWere) {
  const std::string before = Serialise(document);
  // Elements in several folders, one of them inside another chosen one.
  TakenElements taken({Bookmark("R1"), Bookmark("B1"), Folder("B"), Bookmark("A2"), Folder("C")});
  // Four, not five: B1 lies inside the chosen B and travels with it.
  EXPECT_EQ(taken.Count(), 4U);
  // Only A, holding a1, and the <other> element remain after the taking.
  EXPECT_EQ(Outline(root()), "A[a1<http://a1/>],o<>");
  // Copies come in document order, with b1 and b2 carried inside B's copy.
  EXPECT_EQ(Outline(taken.Copies()), "B[b1<http://b1/>,b2<http://b2/>],a2<http://a2/>,"
                                     "C[c1<http://c1/>],r1<http://r1/>");
  const std::vector<Node> put = taken.PutBack(document);
  // PutBack returns the restored nodes in the same order, and the document serialises exactly as
  // before.
  EXPECT_EQ(Gids(put), (std::vector<std::string>{"B", "A2", "C", "R1"}));
  EXPECT_EQ(Serialise(document), before);

  // Taken again from the same places, as a step done once more.
  const std::vector<Node> found = taken.Find(document);
  // Find locates the restored elements again from their recorded places; Remove then deletes them,
  // giving the same outline as the first taking.
  EXPECT_EQ(Gids(found), (std::vector<std::string>{"B", "A2", "C", "R1"}));
  TakenElements::Remove(found);
  EXPECT_EQ(Outline(root()), "A[a1<http://a1/>],o<>");
}

TEST_F(Reorganise, AMoveAndItsUndoRestoreTheDocument) {
  // A move as the window makes it: take the elements out, copy them into the target before one of
  // its children; undone: take that run out again and put the originals back. The target lies
  // before the elements' folders, so its new children shift their places while the move stands.
  const std::string before = Serialise(document);
  Node target = root();
  const std::vector<Node> moved{Bookmark("B2"), Bookmark("C1"), Folder("B")};
  ASSERT_TRUE(CanMoveInto(moved, target));
  TakenElements taken(moved);
  // Index 0 puts the copies first in the root: B, which holds B2, comes before C1 by document
  // order, so two copies arrive.
  const std::vector<Node> put = InsertCopies(target, 0, taken.Copies());
  EXPECT_EQ(Gids(put), (std::vector<std::string>{"B", "C1"})); // gids kept
  EXPECT_EQ(Outline(root()), "B[b1<http://b1/>,b2<http://b2/>],c1<http://c1/>,"
                             "A[a1<http://a1/>,a2<http://a2/>],o<>,C[],r1<http://r1/>");

  // The first inserted node's place and the run's length are enough to take the whole inserted run
  // out again for the undo.
  const Placement first = PlacementOf(put.front());
  TakenElements run = TakeRun(NodeAt(document, first.parent), first.index, put.size());
  // The run must come out before PutBack, because the places TakenElements recorded count the
  // root's children without the inserted copies.
  taken.PutBack(document);
  EXPECT_EQ(Serialise(document), before);
  // And done again from the recorded places.
  EXPECT_EQ(Gids(InsertCopies(NodeAt(document, first.parent), first.index, run.Copies())),
            (std::vector<std::string>{"B", "C1"}));
}

TEST_F(Reorganise, PlacesCountEveryChildAndLeadBack) {
  const Placement place = PlacementOf(Folder("C"));
  EXPECT_EQ(place.index, 2U); // after A and <other>
  EXPECT_EQ(NodeAt(document, place.parent), root());
  // The parent path plus C's index is C's own path, so NodeAt finds C; an index of 5 below C,
  // which has one child, gives a null node.
  std::vector<std::uint32_t> path = place.parent;
  path.push_back(place.index);
  EXPECT_EQ(NodeAt(document, path), Folder("C"));
  path.push_back(5);
  EXPECT_FALSE(NodeAt(document, path));
}

// R1, B and B1 reduce to B and r1 in document order, since B1 goes along inside B, and gids
// survive the round trip.
TEST_F(Reorganise, ElementsTravelAsXmlWithTheirGids) {
  const std::string xml = ElementsToXml({Bookmark("R1"), Folder("B"), Bookmark("B1")});
  auto back = ElementsFromXml(xml);
  EXPECT_EQ(Outline(Root(*back)), "B[b1<http://b1/>,b2<http://b2/>],r1<http://r1/>");
  EXPECT_EQ(GetAttribute(Root(*back).first_child(), "gid"), "B");

  // Only folders and bookmarks are taken from what another program put there.
  auto mixed = ElementsFromXml("<folder><note/><url name='u' url='http://u/'/>text</folder>");
  // The <note> element and the text are dropped; only the url remains.
  EXPECT_EQ(Outline(Root(*mixed)), "u<http://u/>");
}

TEST(ReorganiseInput, BadTransferDataFailsCleanly) {
  using testing::HasSubstr;
  using testing::ThrowsMessage;
  // Each bad input throws Error: text that isn't XML, broken markup with a message naming the
  // offset, and a lone url with no folder around it. The 10002 nested folders give a NestingError
  // naming the 10,000 limit.
  EXPECT_THROW(ElementsFromXml("not xml"), Error);
  EXPECT_THAT([] { ElementsFromXml("<folder><url></folder>"); },
              ThrowsMessage<Error>(HasSubstr("offset")));
  EXPECT_THAT([] { ElementsFromXml("<url name='u'/>"); },
              ThrowsMessage<Error>("There are no bookmarks in what was pasted."));
  std::string deep;
  for (int i = 0; i < 10002; ++i)
    deep += "<folder>";
  for (int i = 0; i < 10002; ++i)
    deep += "</folder>";
  EXPECT_THAT([&] { ElementsFromXml(deep); },
              ThrowsMessage<NestingError>("What was pasted is nested deeper than 10,000 folders."));
}

// The target chain is the document's folder plus 9998 more, and holder's contents go below its
// innermost folder. Each addition puts the deepest element one level lower, and only the third
// passes the limit and throws.
TEST(ReorganiseInput, NoPasteNestsBeyondTheLimit) {
  BookmarkDocument target;
  Node folder = target.append_child("folder");
  for (int i = 0; i < 9998; ++i)
    folder = folder.append_child("folder");
  BookmarkDocument source;
  Node holder = source.append_child("folder");
  holder.append_child("url"); // lands at level 9999: fits
  CheckRoomBelow(folder, ElementsBelow(holder));
  holder.append_child("folder").append_child("url"); // its bookmark would land at 10,000
  CheckRoomBelow(folder, ElementsBelow(holder));
  holder.last_child().append_child("folder").append_child("url");
  EXPECT_THROW(CheckRoomBelow(folder, ElementsBelow(holder)), Error);
}

// Each case changes one thing from base: the folder's name, the attribute order, the text, an
// added gid, the tag's letter case, or an extra child. SameTree must report each as different.
TEST(ReorganiseInput, SameTreeSeesEveryDifference) {
  const char* base = "<folder name='x'><url name='a' url='u'/>t</folder>";
  const char* cases[] = {
      "<folder name='y'><url name='a' url='u'/>t</folder>",
      "<folder name='x'><url url='u' name='a'/>t</folder>",
      "<folder name='x'><url name='a' url='u'/></folder>",
      "<folder name='x'><url name='a' url='u' gid='g'/>t</folder>",
      "<Folder name='x'><url name='a' url='u'/>t</Folder>",
      "<folder name='x'><url name='a' url='u'/>t<url/></folder>",
  };
  BookmarkDocument a;
  Parse(a, base);
  BookmarkDocument same;
  Parse(same, base);
  // A second parse of the same text counts as the same tree.
  EXPECT_TRUE(SameTree(a, same));
  for (const char* other : cases) {
    BookmarkDocument b;
    Parse(b, other);
    EXPECT_FALSE(SameTree(a, b)) << other;
  }
}
