/*
 * Checks FindBookmarks against one small collection: each parameter case gives search options and
 * the exact "name|url" rows expected, and two plain tests cover blank search text and a document
 * with nothing parsed. The cases show that only url elements reached through folder elements are
 * searched, whatever the tags' letter case. So the url under <other> and every folder name stay
 * unseen.
 */
#include "base/Error.h"
#include "store/Find.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace quillary;

namespace {

// Holds "news" in several letter cases in names and urls, a folder named with it, a non-ASCII
// name, a name padded with blanks and a url under a non-folder element, so each option has
// something to include or leave out.
const char* kCollection =
    "<folder name='bookmarks'>"
    "<url name='News Today' url='http://Example.com/News'/>"
    "<folder name='news folder'>"
    "<URL name='Café' url='http://cafe.example/'/>"
    "<Folder name='deep'><url name='news' url='http://deep.example/x'/></Folder>"
    "</folder>"
    "<url name='  spaced  ' url='http://s.example/'/>"
    "<other><url name='news hidden' url='news'/></other>"
    "</folder>";

// options is brace-initialised in the order text, target, whole-word flag, match-case flag, as the
// case names show.
struct FindCase {
  const char* name;
  FindOptions options;
  std::vector<std::string> rows; // "name|url"
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FindCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

class FindRules : public testing::TestWithParam<FindCase> {};

// Each row's element must carry the row's own name, so results point at the document's nodes, not
// just at copies of their text.
TEST_P(FindRules, ListTheMatchesInDocumentOrder) {
  BookmarkDocument collection;
  Parse(collection, kCollection);
  auto found = FindBookmarks(collection, GetParam().options);
  ASSERT_TRUE(found.has_value());
  std::vector<std::string> rows;
  for (const FoundBookmark& row : *found) {
    rows.push_back(row.name + "|" + row.url);
    // The row leads to the bookmark it was found in.
    EXPECT_EQ(GetAttribute(row.element, "name"), row.name);
  }
  EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindRules,
    testing::Values(
        FindCase{"PartOfAFieldIgnoringCaseShowsTheTextsAsTheyAre",
                 {"NEWS", FindTarget::All, false, false},
                 {"News Today|http://Example.com/News", "news|http://deep.example/x"}},
        FindCase{"MatchCaseShowsTheTextsUnchanged",
                 {"News", FindTarget::All, false, true},
                 {"News Today|http://Example.com/News"}},
        FindCase{"WholeWordComparesWholeFields",
                 {"news", FindTarget::All, true, false},
                 {"news|http://deep.example/x"}},
        FindCase{"SearchTextIsTrimmedButFieldsAreNot",
                 {" \t spaced \n", FindTarget::All, true, false},
                 {}},
        FindCase{"FieldWithBlanksFoundByPart",
                 {"spaced", FindTarget::Name, false, false},
                 {"  spaced  |http://s.example/"}},
        FindCase{"TargetNameOnly", {"example", FindTarget::Name, false, false}, {}},
        FindCase{"TargetUrlOnly",
                 {"deep", FindTarget::Url, false, false},
                 {"news|http://deep.example/x"}},
        FindCase{"TargetNothingFindsNothing", {"news", FindTarget::Nothing, false, false}, {}},
        FindCase{"NonAsciiLettersKeepTheirCase", {"CAFÉ", FindTarget::All, false, false}, {}},
        FindCase{"NonAsciiLettersMatchThemselves",
                 {"CAFé", FindTarget::All, false, false},
                 {"Café|http://cafe.example/"}},
        FindCase{"FolderNamesNeverMatch", {"folder", FindTarget::All, false, false}, {}}),
    [](const testing::TestParamInfo<FindCase>& info) { return info.param.name; });

// Text of only blanks gives no result at all rather than an empty list.
TEST(Find, BlankTextDoesNothing) {
  BookmarkDocument collection;
  Parse(collection, kCollection);
  EXPECT_FALSE(FindBookmarks(collection, {" \t", FindTarget::All}).has_value());
}

// The empty-text call on the same empty document returns nothing instead of throwing, so blank
// text is checked before the missing document is noticed.
TEST(Find, WithoutCollectionFailsWithNoActiveDocument) {
  BookmarkDocument empty;
  try {
    FindBookmarks(empty, {"x", FindTarget::All});
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "No active document");
  }
  EXPECT_FALSE(FindBookmarks(empty, {"", FindTarget::All}).has_value());
}

} // namespace
