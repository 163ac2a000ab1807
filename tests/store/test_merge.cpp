/*
 * Tests TUtil::MergeDocuments, which copies a source document's folders and bookmarks into a
 * destination. Parameter cases pin the rules: a source folder joins the first destination child
 * spelled exactly "folder" with the same name. A bookmark is skipped when its folder already holds
 * one with the same url, and anything new is appended in source order. Further tests check the
 * returned counts, that repeated merges change nothing, the failure on a root-less document and
 * the nesting limit. The last compares the indexed merge with PlainMerge on random trees.
 */
#include "base/Error.h"
#include "store/untUtil.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <random>

using namespace quillary;

namespace {

// The merge as a plain scan of the destination folder's children, kept here to check that the
// indexed merge gives exactly the same documents.
struct PlainMerge {
  // Walks source siblings from first; lower-casing the tag lets FOLDER and Url count, while
  // comments, text and other elements fall through both branches and are dropped.
  static void Children(Node target, Node first) {
    for (Node node = first; node; node = node.next_sibling()) {
      std::string name = node.name();
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (node.type() == pugi::node_element && name == "folder") {
        // The matching or new folder becomes the target for the source folder's children, so
        // same-named source folders unite into one.
        Node match = Folder(target, node);
        // A childless source folder has still had its folder created above, as the
        // EmptySourceFolderStillCreatesItsFolder case expects.
        if (node.first_child())
          Children(match, node.first_child());
      } else if (node.type() == pugi::node_element && name == "url") {
        Url(target, node);
      }
    }
  }
  static Node Folder(Node target, Node source) {
    // Only target children spelled exactly "folder" qualify and names compare exactly, so "a" and
    // "A" differ; the first match in child order wins.
    for (Node child : target.children())
      if (std::strcmp(child.name(), "folder") == 0 &&
          GetAttribute(child, "name") == GetAttribute(source, "name"))
        return child;
    Node folder = target.append_child("folder");
    SetAttribute(folder, "name", GetAttribute(source, "name"));
    SetAttribute(folder, "gid", GetAttribute(source, "gid"));
    // Only what CopyCarriedAttributes picks follows; the NewElementsCarry case expects added,
    // description and keyword to arrive and icon, toolbar and extra to stay behind.
    CopyCarriedAttributes(source, folder);
    return folder;
  }
  static void Url(Node target, Node source) {
    for (Node child : target.children())
      if (std::strcmp(child.name(), "url") == 0 &&
          GetAttribute(child, "url") == GetAttribute(source, "url"))
        return;
    // Name, url and gid are always written, so a source url lacking them still gets them; the
    // SourceSpellings case expects name='' and gid=''.
    Node url = target.append_child("url");
    SetAttribute(url, "name", GetAttribute(source, "name"));
    SetAttribute(url, "url", GetAttribute(source, "url"));
    SetAttribute(url, "gid", GetAttribute(source, "gid"));
    CopyCarriedAttributes(source, url);
  }
};

// Each call merges with a fresh TUtil, so nothing from earlier cases carries over.
std::string Merged(const std::string& destination, const std::string& source) {
  BookmarkDocument into, from;
  Parse(into, destination);
  Parse(from, source);
  TUtil().MergeDocuments(into, from);
  return Serialise(into);
}

// Running the expected text through the same parse and serialise makes both sides compare in the
// serialiser's form rather than as typed.
std::string Normal(const std::string& xml) {
  BookmarkDocument document;
  Parse(document, xml);
  return Serialise(document);
}

struct MergeCase {
  const char* name;
  const char* destination;
  const char* source;
  const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MergeCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

class MergeRules : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, GiveTheExpectedDocument) {
  const MergeCase& c = GetParam();
  EXPECT_EQ(Merged(c.destination, c.source), Normal(c.expected));
}

// Folders match by name, not gid: in the last case a folder renamed "New" and its "Old" copy both
// keep gid G and end up side by side.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRules,
    testing::Values(
        MergeCase{"EverythingPresentChangesNothing",
                  "<folder gid='R'><folder name='A' gid='1'><url name='x' url='u' "
                  "gid='2'/></folder></folder>",
                  "<folder gid='S'><folder name='A' gid='9'><url name='other' url='u' "
                  "gid='8'/></folder></folder>",
                  "<folder gid='R'><folder name='A' gid='1'><url name='x' url='u' "
                  "gid='2'/></folder></folder>"},
        MergeCase{"NewElementsAppendInSourceOrderWithGidsCopied",
                  "<folder gid='R'><url name='a' url='1' gid='A'/></folder>",
                  "<folder gid='S'><url name='c' url='3' gid='C'/><folder name='F' gid='G' "
                  "extra='no'/><url name='b' url='2' gid='B'/></folder>",
                  "<folder gid='R'><url name='a' url='1' gid='A'/><url name='c' url='3' "
                  "gid='C'/><folder name='F' gid='G'/><url name='b' url='2' gid='B'/></folder>"},
        MergeCase{"NewElementsCarryDatesAndDescriptionsExistingOnesKeepTheirOwn",
                  "<folder><url name='a' url='1' gid='A' added='5'/></folder>",
                  "<folder><url name='a' url='1' gid='S' added='9' modified='9'/><folder name='F' "
                  "gid='G' added='3' icon='x'/><url name='b' url='2' gid='B' added='7' "
                  "description='d' keyword='k' toolbar='y'/></folder>",
                  "<folder><url name='a' url='1' gid='A' added='5'/><folder name='F' gid='G' "
                  "added='3'/><url name='b' url='2' gid='B' added='7' description='d' "
                  "keyword='k'/></folder>"},
        MergeCase{"AddressInAnotherFolderIsAddedAgain",
                  "<folder><folder name='A'><url url='u'/></folder><folder name='B'/></folder>",
                  "<folder><folder name='B'><url name='n' url='u' gid='g'/></folder></folder>",
                  "<folder><folder name='A'><url url='u'/></folder><folder name='B'><url name='n' "
                  "url='u' gid='g'/></folder></folder>"},
        MergeCase{
            "CaseAndTrailingSlashMakeDifferentItems",
            "<folder><folder name='a'/><url url='http://x'/></folder>",
            "<folder><folder name='A' gid='1'/><url name='' url='http://X' gid='2'/><url name='' "
            "url='http://x/' gid='3'/></folder>",
            "<folder><folder name='a'/><url url='http://x'/><folder name='A' gid='1'/><url name='' "
            "url='http://X' gid='2'/><url name='' url='http://x/' gid='3'/></folder>"},
        MergeCase{
            "CapitalFolderIsNeverACandidate", "<folder><Folder name='A' gid='1'/></folder>",
            "<folder><folder name='A' gid='2'><url name='n' url='u' gid='3'/></folder></folder>",
            "<folder><Folder name='A' gid='1'/><folder name='A' gid='2'><url name='n' url='u' "
            "gid='3'/></folder></folder>"},
        MergeCase{"SourceSpellingsMergeAsLowerCase", "<folder/>",
                  "<folder><FOLDER name='F' gid='1'><URL name='n' url='u' gid='2'/></FOLDER><Url "
                  "url='v'/><link url='w'/>text</folder>",
                  "<folder><folder name='F' gid='1'><url name='n' url='u' gid='2'/></folder><url "
                  "name='' url='v' gid=''/></folder>"},
        MergeCase{"EmptySourceFolderStillCreatesItsFolder", "<folder/>",
                  "<folder><folder name='' gid='1'/></folder>",
                  "<folder><folder name='' gid='1'/></folder>"},
        MergeCase{"SameNamedSourceFoldersUniteAndRepeatedAddressesArriveOnce", "<folder/>",
                  "<folder><folder name='F' gid='1'><url name='a' url='u' "
                  "gid='2'/></folder><folder name='F' gid='3'><url name='b' url='u' gid='4'/><url "
                  "name='c' url='v' gid='5'/></folder></folder>",
                  "<folder><folder name='F' gid='1'><url name='a' url='u' gid='2'/><url name='c' "
                  "url='v' gid='5'/></folder></folder>"},
        MergeCase{"FirstOfTwoSameNamedDestinationFoldersWins",
                  "<folder><folder name='F' gid='1'/><folder name='F' gid='2'/></folder>",
                  "<folder><folder name='F'><url name='n' url='u' gid='3'/></folder></folder>",
                  "<folder><folder name='F' gid='1'><url name='n' url='u' "
                  "gid='3'/></folder><folder name='F' gid='2'/></folder>"},
        MergeCase{
            "RenamedFolderAndItsBackupCopyShareAGid",
            "<folder><folder name='New' gid='G'><url name='n' url='u' gid='1'/></folder></folder>",
            "<folder><folder name='Old' gid='G'><url name='n' url='u' gid='1'/></folder></folder>",
            "<folder><folder name='New' gid='G'><url name='n' url='u' gid='1'/></folder><folder "
            "name='Old' gid='G'><url name='n' url='u' gid='1'/></folder></folder>"}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(Merge, TwiceGivesTheSameAsOnceCountsWhatItAddedAndLeavesTheSourceAlone) {
  const char* source =
      "<folder><folder name='A' gid='1'><url name='n' url='u' gid='2'/>"
      "<folder name='B' gid='3'/></folder><url name='m' url='v' gid='4'/></folder>";
  BookmarkDocument into, from;
  Parse(into, "<folder gid='R'><url url='v'/></folder>");
  Parse(from, source);
  TUtil util;
  // Traced: the destination holds only url v, and the source brings folders A and B and urls u and
  // v. So u is new, v is present, and both folders are added.
  const MergeCounts first = util.MergeDocuments(into, from);
  EXPECT_EQ(first.addedBookmarks, 1); // "v" was there already
  EXPECT_EQ(first.addedFolders, 2);
  EXPECT_EQ(first.presentBookmarks, 1);
  const std::string once = Serialise(into);
  // The second run finds u and v both present; folders already there are counted in neither field.
  const MergeCounts second = util.MergeDocuments(into, from);
  EXPECT_EQ(second.addedBookmarks + second.addedFolders, 0);
  EXPECT_EQ(second.presentBookmarks, 2);
  EXPECT_EQ(Serialise(into), once);
  // A new TUtil gives the same document, so the outcome does not depend on state kept between
  // calls of one TUtil.
  TUtil().MergeDocuments(into, from);
  EXPECT_EQ(Serialise(into), once);
  // The source must stay exactly as parsed.
  EXPECT_EQ(Serialise(from), Normal(source));
}

TEST(Merge, DocumentWithoutRootFailsAndChangesNothing) {
  BookmarkDocument empty, full;
  Parse(full, "<folder><url url='u'/></folder>");
  const std::string before = Serialise(full);
  // Both argument orders must throw before writing anything, and the root-less document must still
  // have no root.
  EXPECT_THROW(TUtil().MergeDocuments(full, empty), std::runtime_error);
  EXPECT_THROW(TUtil().MergeDocuments(empty, full), std::runtime_error);
  EXPECT_EQ(Serialise(full), before);
  EXPECT_FALSE(Root(empty));
}

TEST(Merge, NestingUpToTheLimitMergesAndDeeperIsRefusedUnchanged) {
  // nested(n) gives the root folder, n folders named 'd' each inside the last, and one url at the
  // bottom.
  auto nested = [](std::size_t depth) {
    std::string xml = "<folder>";
    for (std::size_t i = 0; i < depth; ++i)
      xml += "<folder name='d'>";
    xml += "<url url='deep'/>";
    for (std::size_t i = 0; i < depth; ++i)
      xml += "</folder>";
    return xml + "</folder>";
  };
  BookmarkDocument into, from;
  Parse(into, "<folder/>");
  // With kMaxFolderDepth - 1 folders under the root, the merged destination reaches exactly
  // kMaxFolderDepth as NestingDepth measures it, so the limit itself is accepted.
  Parse(from, nested(kMaxFolderDepth - 1));
  TUtil().MergeDocuments(into, from);
  EXPECT_EQ(NestingDepth(Root(into)), kMaxFolderDepth);

  BookmarkDocument empty, tooDeep;
  Parse(empty, "<folder/>");
  // 200000 levels are far past the limit; the throw must come before anything is appended, since
  // the destination root stays childless.
  Parse(tooDeep, nested(200000));
  EXPECT_THROW(TUtil().MergeDocuments(empty, tooDeep), Error);
  EXPECT_FALSE(Root(empty).first_child());
}

// Random trees with repeated names and addresses, every spelling, empty names and missing
// attributes: the indexed merge must give exactly what the plain scans give.
class RandomTree {
public:
  // A fixed seed makes each tree reproducible, so a failing seed can be rerun alone.
  explicit RandomTree(unsigned seed) : random_(seed) {}

  // Gives folder up to six children. About three in ten become folders while depth is under 4, one
  // in ten a non-folder element holding a bare url, and the rest urls. The repeated lowercase
  // spelling makes the canonical tag the most common.
  void Fill(Node folder, int depth) {
    for (int n = Pick(7); n > 0; --n) {
      int kind = Pick(10);
      if (kind < 3 && depth < 4) {
        Node child = folder.append_child(Spelling({"folder", "folder", "Folder", "FOLDER"}));
        MaybeSet(child, "name", {"", "a", "b", "A", "c"});
        MaybeSet(child, "gid", {"1", "2", "3"});
        Fill(child, depth + 1);
      } else if (kind < 9) {
        Node child = folder.append_child(Spelling({"url", "url", "URL", "Url"}));
        MaybeSet(child, "name", {"", "x", "y"});
        MaybeSet(child, "url", {"u", "v", "U", "u/", ""});
        MaybeSet(child, "gid", {"4", "5"});
      } else {
        // "folders" is close to "folder" but, like "other", is an element the merge must skip
        // along with its url.
        folder.append_child(Pick(2) ? "other" : "folders").append_child("url");
      }
    }
  }

private:
  // Returns a value from 0 to n-1.
  int Pick(int n) { return static_cast<int>(random_() % n); }
  const char* Spelling(std::initializer_list<const char*> options) {
    return options.begin()[Pick(static_cast<int>(options.size()))];
  }
  // Leaves the attribute out one time in six, so merges also meet missing names, urls and gids.
  void MaybeSet(Node node, const char* name, std::initializer_list<const char*> values) {
    if (Pick(6) != 0)
      SetAttribute(node, name, values.begin()[Pick(static_cast<int>(values.size()))]);
  }
  std::mt19937 random_;
};

TEST(Merge, IndexedMergeEqualsThePlainScans) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    BookmarkDocument destination, source;
    Parse(destination, "<folder name='bookmarks' gid='R'/>");
    Parse(source, "<folder name='bookmarks' gid='S'/>");
    RandomTree(seed).Fill(Root(destination), 0);
    // Multiplying the seed gives the source a sequence different from its destination's.
    RandomTree(seed * 7919).Fill(Root(source), 0);
    BookmarkDocument plain;
    // plain copies destination before any merge, so PlainMerge starts from the same tree.
    plain.reset(destination);

    TUtil util;
    util.MergeDocuments(destination, source);
    // Merging the same source twice through one TUtil checks that whatever it keeps between calls
    // agrees with fresh scans.
    util.MergeDocuments(destination, source); // a second source in the same run
    // The scan starts at the source root's first child, since the roots themselves are not merged.
    PlainMerge::Children(Root(plain), Root(source).first_child());
    PlainMerge::Children(Root(plain), Root(source).first_child());
    // ASSERT stops at the first differing seed and names it.
    ASSERT_EQ(Serialise(destination), Serialise(plain)) << "seed " << seed;
  }
}

} // namespace
