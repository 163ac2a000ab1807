/*
 * Tests the places-database exchanger TFirefox3Ojb, driven through a Tlite3 module. Import reads
 * moz_bookmarks and moz_places into a BookmarkDocument; export adds the missing folders, bookmarks
 * and places to the database in one transaction. PlacesDb builds a temporary database from a
 * schema and SQL rows, and reads rows back as "|"-joined text. Describe and Dates turn a document
 * into one string, so a whole tree is compared in a single expectation. Each Import or Export call
 * makes a fresh exchanger, but the module lives across calls; most tests end by checking module.DB
 * is closed, so no connection outlives a call.
 */
#include "exchange/db/untFirefox3.h"

#include "exchange/db/PlacesSchemas.h"
#include "platform/SimulatedPlatform.h"
#include "store/DocumentWalk.h"
#include "support/DocumentBuilder.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <thread>

namespace quillary {
namespace {

using sqlite3d::Connection;
using sqlite3d::OpenMode;
using sqlite3d::Statement;
using test::AddBookmark;
using test::AddFolder;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using namespace std::chrono_literals;

// A places database made by the test, in a folder of its own.
class PlacesDb {
public:
  // The file is opened read-write-create, so it comes into being. The connection closes when the
  // constructor returns, so the exchanger always meets a closed file. `rows` goes to a single
  // Execute, and the cases pass several statements at once.
  explicit PlacesDb(const char* schema, const std::string& rows = "") {
    Connection db(path, OpenMode::ReadWriteCreate);
    db.Execute(schema);
    if (!rows.empty())
      db.Execute(rows);
  }

  // The query's rows, one line each, columns separated by "|".
  std::string Rows(const std::string& sql) const {
    // Opened read-only, so the checks cannot change the file they compare. Columns are joined with
    // "|" and every row ends in "\n", so an empty result is "" and one value reads as "7\n".
    Connection db(path, OpenMode::ReadOnly);
    Statement query(db, sql);
    std::string text;
    while (query.Step()) {
      for (int i = 0; i < query.ColumnCount(); ++i)
        text += (i ? "|" : "") + query.ColumnText(i);
      text += "\n";
    }
    return text;
  }

  // Meant for a one-value result. stoll stops at the trailing newline, and throws on an empty
  // result.
  std::int64_t Number(const std::string& sql) const { return std::stoll(Rows(sql)); }

  // Everything the exchanger may touch, to show that a failed run changed nothing.
  std::string Contents() const {
    // Both tables in id order, so two equal strings mean no row was added, removed or changed in
    // either table.
    return Rows("SELECT * FROM moz_bookmarks ORDER BY id") +
           Rows("SELECT * FROM moz_places ORDER BY id");
  }

  test::TempDir dir;
  // `path` is built after `dir` by declaration order, and the constructor body relies on it.
  std::string path = dir / "places.sqlite";
};

// The tree below a node as text: a folder as name[children], a bookmark as name=url.
std::string Describe(Node parent) {
  std::string text;
  for (Node child : parent.children()) {
    if (!text.empty())
      text += ", ";
    if (IsFolder(child))
      text += GetAttribute(child, "name") + "[" + Describe(child) + "]";
    else
      text += GetAttribute(child, "name") + "=" + GetAttribute(child, "url");
  }
  return text;
}

// Every element carries its attributes in the document's order, with a fresh gid; the dates the
// database knows come last.
void ExpectWellFormed(Node parent, std::set<std::string>& gids) {
  // Attribute names are joined with trailing spaces. Matching one of the four strings therefore
  // checks the order and that no other attribute appears; `added` may only come before `modified`.
  // The `gids` set is shared through the recursion and seeded by the caller with the root's gid,
  // so a repeat anywhere in the tree fails.
  for (Node child : parent.children()) {
    std::string names;
    for (pugi::xml_attribute attribute : child.attributes())
      names += std::string(attribute.name()) + " ";
    const std::string expected = IsFolder(child) ? "name gid " : "name url gid ";
    EXPECT_THAT(names, ::testing::AnyOf(expected, expected + "added modified ", expected + "added ",
                                        expected + "modified "));
    // 36 characters is the length of a hyphenated GUID string.
    EXPECT_EQ(GetAttribute(child, "gid").size(), 36u);
    EXPECT_TRUE(gids.insert(GetAttribute(child, "gid")).second);
    ExpectWellFormed(child, gids);
  }
}

std::unique_ptr<BookmarkDocument> Import(const std::string& path, Tlite3& module) {
  TFirefox3Ojb exchanger(module);
  exchanger.SourcePath = path;
  return exchanger.ImportBookmarks();
}

void Export(const std::string& path, const BookmarkDocument& document, Tlite3& module) {
  TFirefox3Ojb exchanger(module);
  exchanger.SourcePath = path;
  exchanger.ExportBookmarks(document);
}

struct ImportCase {
  const char* name;
  const char* schema;
  const char* rows;
  const char* expected;
};

class Firefox3Import : public ::testing::TestWithParam<ImportCase> {};

// The expected string lists the menu's contents, then the roots that sit beside the menu in the
// document (one toolbar folder in the older schema; toolbar, unfiled and mobile in the current
// one).
TEST_P(Firefox3Import, ReadsTheMenuThenTheToolbarFolder) {
  const ImportCase& c = GetParam();
  PlacesDb db(c.schema, c.rows);
  Tlite3 module;
  // The last check shows the import closes its connection on success too.
  const auto document = Import(db.path, module);
  const Node root = Root(*document);
  EXPECT_EQ(GetAttribute(root, "name"), "bookmarks");
  EXPECT_EQ(Describe(root), c.expected);
  std::set<std::string> gids{GetAttribute(root, "gid")};
  ExpectWellFormed(root, gids);
  EXPECT_FALSE(module.DB.IsOpen());
}

// Firefox 3 rows: the built-in ones (ids up to 15) never count; siblings come by `position`.
constexpr const char* Firefox3Rows = R"sql(
INSERT INTO moz_places(id, url, title) VALUES (1, 'http://one/', 'One'), (2, 'http://two/', 'Two'),
  (3, 'http://built-in/', 'B'), (4, 'http://toolbar/', 'T');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title) VALUES
  (7, 2, NULL, 2, 0, 'Built-in folder'), (8, 1, 3, 7, 0, 'Inside built-in'),
  (9, 1, 3, 2, 1, 'Built-in bookmark'), (12, 1, 3, 16, 0, 'Low id in user folder'),
  (16, 2, NULL, 2, 5, 'User folder'), (17, 1, 1, 16, 9, 'One'), (18, 3, NULL, 16, 1, NULL),
  (19, 2, NULL, 16, 0, 'Nested'), (20, 1, 2, 19, 0, 'Two'), (21, 1, 999, 2, 0, 'No place'),
  (22, 1, 4, 3, 0, 'On toolbar'), (23, 4, NULL, 2, 0, 'Other type'), (24, 1, NULL, 2, 1, NULL);
)sql";

// Current rows start at id 7; the tags stay out, the unfiled root and then the mobile root come
// in, and so do no saved searches ("place:" addresses).
constexpr const char* CurrentRows = R"sql(
INSERT INTO moz_places(id, url, title, guid) VALUES (1, 'http://menu/', 'M', 'place0000001'),
  (2, 'http://toolbar/', 'T', 'place0000002'), (3, 'http://unfiled/', 'U', 'place0000003'),
  (4, 'http://mobile/', 'Mo', 'place0000004'), (5, 'place:sort=8&maxResults=10', NULL, 'place0000005'),
  (6, 'PLACE:type=6', NULL, 'place0000006'), (7, 'http://placeholder/place:', NULL, 'place0000007');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (7, 2, NULL, 2, 0, 'First user folder', 'aaaaaaaaaaaa'), (8, 1, 1, 7, 0, 'Menu item', 'bbbbbbbbbbbb'),
  (9, 1, 2, 3, 0, 'Toolbar item', 'cccccccccccc'), (10, 1, 3, 5, 0, 'Unfiled item', 'dddddddddddd'),
  (11, 2, NULL, 4, 0, 'a tag', 'eeeeeeeeeeee'), (12, 1, 1, 11, 0, NULL, 'ffffffffffff'),
  (13, 1, 4, 6, 0, 'Mobile item', 'gggggggggggg'), (14, 3, NULL, 2, 1, NULL, 'hhhhhhhhhhhh'),
  (15, 1, 5, 2, 2, 'Most Visited', 'iiiiiiiiiiii'), (16, 1, 6, 3, 1, 'Recent Tags', 'jjjjjjjjjjjj'),
  (17, 1, 7, 3, 2, 'Not a query', 'kkkkkkkkkkkk');
)sql";

// The browser's order: by position, equal positions by id, a missing position first.
constexpr const char* OrderRows = R"sql(
INSERT INTO moz_places(id, url, guid) VALUES (1, 'http://p/', 'place0000001');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (7, 1, 1, 2, 2, 'c', 'aaaaaaaaaaaa'), (8, 1, 1, 2, 0, 'a', 'bbbbbbbbbbbb'),
  (9, 1, 1, 2, 2, 'd', 'cccccccccccc'), (10, 2, NULL, 2, 1, 'b', 'dddddddddddd'),
  (11, 1, 1, 10, 1, 'b2', 'eeeeeeeeeeee'), (12, 1, 1, 10, 0, 'b1', 'ffffffffffff'),
  (13, 1, 1, 2, NULL, 'first', 'gggggggggggg'), (14, 1, 1, 2, 9, 'e', 'hhhhhhhhhhhh');
)sql";

// A damaged database: the menu lost its root guid and hangs below its own child.
constexpr const char* CycleRows = R"sql(
INSERT INTO moz_places(id, url, title) VALUES (1, 'http://inside/', 'I');
UPDATE moz_bookmarks SET guid = 'damaged_menu', parent = 7 WHERE id = 2;
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (7, 2, NULL, 2, 0, 'Loop', 'aaaaaaaaaaaa'), (8, 1, 1, 7, 0, 'Inside', 'bbbbbbbbbbbb');
)sql";

// Firefox3IdRule traced: the rows with ids 7, 8, 9 and 12 are at most 15 and drop out, even 12
// inside user folder 16. Types 3 and 4 drop out. Menu children by position are 21 (0), 24 (1) and
// 16 (5). Row 21 points to a missing place and row 24 has no fk or title, giving "No place=" and
// "=". Inside 16, Nested (0) comes before One (9). Firefox3WithoutRow3 leaves a single unnamed
// empty folder, which reads as "[]".
INSTANTIATE_TEST_SUITE_P(
    Shapes, Firefox3Import,
    ::testing::Values(
        ImportCase{"Firefox3IdRule", test::Firefox3PlacesSchema, Firefox3Rows,
                   "No place=, =, User folder[Nested[Two=http://two/], One=http://one/], "
                   "Bookmarks Toolbar[On toolbar=http://toolbar/]"},
        ImportCase{"Firefox3OnlyBuiltInRows", test::Firefox3PlacesSchema,
                   "INSERT INTO moz_bookmarks(id, type, parent, title) VALUES (7, 2, 2, 'A'), "
                   "(8, 1, 7, 'B'), (9, 1, 3, 'C')",
                   "Bookmarks Toolbar[]"},
        ImportCase{"Firefox3WithoutRow3", test::Firefox3PlacesSchema,
                   "DELETE FROM moz_bookmarks WHERE id = 3", "[]"},
        ImportCase{"CurrentGuidRuleUnfiledAndMobile", test::CurrentPlacesSchema, CurrentRows,
                   "First user folder[Menu item=http://menu/], toolbar[Toolbar "
                   "item=http://toolbar/, Not a query=http://placeholder/place:], "
                   "unfiled[Unfiled item=http://unfiled/], mobile[Mobile item=http://mobile/]"},
        ImportCase{"BrowserOrder", test::CurrentPlacesSchema, OrderRows,
                   "first=http://p/, a=http://p/, b[b1=http://p/, b2=http://p/], c=http://p/, "
                   "d=http://p/, e=http://p/, toolbar[], unfiled[], mobile[]"},
        ImportCase{"ParentCycle", test::CurrentPlacesSchema, CycleRows,
                   "Loop[Inside=http://inside/], toolbar[], unfiled[], mobile[]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plain form of the walk: filter the whole snapshot by parent for every folder, then put the
// children in the browser's order.
std::string PlainWalk(const std::vector<BookmarkRow>& rows, std::int64_t parent) {
  // A reference version of the walk: it rescans every row for every folder, which is slow but
  // plainly right. It keeps the older id rule (ids above 15, types 1 and 2 only) and orders
  // siblings by (position, id), the same rules the import is expected to follow.
  std::vector<BookmarkRow> children;
  for (const BookmarkRow& row : rows)
    if (row.parent == parent && row.id > 15 && (row.type == 1 || row.type == 2))
      children.push_back(row);
  // Ties on position fall back to id, so siblings 7 and 9, both at position 2, come out as 7 then
  // 9.
  std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
    return std::pair(a.position, a.id) < std::pair(b.position, b.id);
  });
  std::string text;
  for (const BookmarkRow& row : children) {
    if (!text.empty())
      text += ", ";
    text +=
        row.type == 2 ? row.title + "[" + PlainWalk(rows, row.id) + "]" : row.title + "=" + row.url;
  }
  return text;
}

// The fixed seed 7 makes the shuffled tree the same on every run.
TEST(Firefox3ImportIndex, GivesThePlainWalksResultOnAShuffledTree) {
  // Ids are shuffled, so children often come before their folders in row order and the rows
  // of many folders interleave; positions are few, so many siblings share one, and some have
  // none.
  std::mt19937 random(7);
  // The ids are 16 to 415, so every generated row passes the older id rule. Shuffling breaks the
  // link between id order and parent-before-child order.
  std::vector<std::int64_t> ids(400);
  std::iota(ids.begin(), ids.end(), 16);
  std::shuffle(ids.begin(), ids.end(), random);
  // Folders 4 and 9 are parents the walk never reaches from 2 or 3, because 9 has id 9 and 4 is
  // neither start. Their children are extra rows that the index must skip.
  std::vector<std::int64_t> folders{2, 3, 4, 9};
  // moz_places gets ids 1 to 401: the first row, plus i + 1 for i from 1 to 400. Generated
  // bookmark i uses fk i + 2, which is always 2 to 401, so every fk has a place.
  std::string rows =
      "BEGIN; INSERT INTO moz_bookmarks(id, type, fk, parent, title) VALUES (9, 2, NULL, 2, "
      "'low'), (10, 1, 1, 9, 'under low');\n"
      "INSERT INTO moz_places(id, url) VALUES (1, 'http://p/1')";
  for (std::size_t i = 1; i <= ids.size(); ++i)
    rows += ", (" + std::to_string(i + 1) + ", 'http://p/" + std::to_string(i + 1) + "')";
  rows += ";\n";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The type list gives about half bookmarks, a quarter folders and a quarter type 3, which the
    // walk drops. Position 5 stands for NULL, so about one row in six has no position.
    const std::int64_t type = std::array<std::int64_t, 4>{1, 1, 2, 3}[random() % 4];
    const std::int64_t parent = folders[random() % folders.size()];
    const std::uint32_t position = random() % 6;
    rows += "INSERT INTO moz_bookmarks(id, type, fk, parent, position, title) VALUES (" +
            std::to_string(ids[i]) + ", " + std::to_string(type) + ", " + std::to_string(i + 2) +
            ", " + std::to_string(parent) + ", " +
            (position == 5 ? std::string("NULL") : std::to_string(position)) + ", 'n" +
            std::to_string(i) + "');\n";
    // A folder joins the candidate parents only after its own row, so no row can be its own
    // ancestor and the tree has no cycle. Because ids are shuffled, a child's id can still be
    // lower than its parent's.
    if (type == 2)
      folders.push_back(ids[i]);
  }
  // BEGIN and COMMIT wrap roughly 800 inserts into one transaction, so building the database stays
  // fast.
  PlacesDb db(test::Firefox3PlacesSchema, rows + "COMMIT;");
  Tlite3 module;
  const auto document = Import(db.path, module);
  // PlainWalk runs over the snapshot the import kept in module.cdtData, so both sides see the same
  // rows. Its output is shaped like Describe's, with the toolbar folder named "Bookmarks Toolbar".
  const std::string plain = PlainWalk(module.cdtData.Rows(), 2) + ", Bookmarks Toolbar[" +
                            PlainWalk(module.cdtData.Rows(), 3) + "]";
  EXPECT_GT(plain.size(), 2000u); // the tree is not trivially small
  EXPECT_EQ(Describe(Root(*document)), plain);
}

// Each file state is tried with an import and then an export on the same module. The messages are
// SQLite's own error texts, passed through unchanged. The file must keep its exact bytes, and a
// missing file must still be missing afterwards, so neither direction creates it.
TEST(Firefox3ImportFailure, ReportsTheCauseAndLeavesTheFileAlone) {
  struct Case {
    const char* name;
    const char* content; // nullptr: no file at all
    const char* message;
  };
  const Case cases[] = {
      {"missing file", nullptr, "unable to open database file"},
      {"empty file", "", "no such table: moz_bookmarks"},
      {"not a database",
       "<html>bookmarks</html>\n                                            "
       "                                                           x",
       "file is not a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir / "places.sqlite";
    if (c.content)
      test::WriteFile(path, c.content);
    Tlite3 module;
    // The same module serves both directions, so the export also shows that a failed import left
    // no open connection behind.
    for (bool exporting : {false, true}) {
      try {
        if (exporting) {
          auto document = NewBookmarkDocument();
          Export(path, *document, module);
        } else {
          Import(path, module);
        }
        ADD_FAILURE() << "no error";
      } catch (const Error& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
      EXPECT_FALSE(module.DB.IsOpen());
      if (c.content)
        EXPECT_EQ(test::ReadFile(path), c.content);
      else
        EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

// SQLite raises integer overflow for abs of the smallest int64 only when a row is stepped, not
// when the statement is prepared. That steers the failure into the copying of rows, which gets the
// exchanger's own message rather than SQLite's text.
TEST(Firefox3ImportFailure, RowsThatCannotBeCopiedGiveTheCloseTheBrowserMessage) {
  // Prepared fine, fails while its rows are read: the copy, not the query, goes wrong.
  PlacesDb db(R"sql(
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);
CREATE VIEW moz_bookmarks AS SELECT 16 AS id, abs(-9223372036854775807 - 1) AS type, 2 AS parent,
  'x' AS title, NULL AS fk;
)sql");
  Tlite3 module;
  try {
    Import(db.path, module);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "The browser not closed or database does not exist.");
  }
  EXPECT_FALSE(module.DB.IsOpen());
}

// The second connection holds an exclusive lock for the whole test. busyTimeout is cut to 50 ms so
// the failure comes fast, and its text is SQLite's "database is locked".
TEST(Firefox3ImportFailure, DatabaseHeldByTheBrowserFailsAfterTheBusyTimeout) {
  PlacesDb db(test::CurrentPlacesSchema);
  Connection browser(db.path);
  browser.Execute("BEGIN EXCLUSIVE");
  Tlite3 module;
  module.busyTimeout = 50ms;
  EXPECT_THAT([&] { Import(db.path, module); },
              ThrowsMessage<Error>(::testing::StrEq("database is locked")));
  EXPECT_FALSE(module.DB.IsOpen());
}

// The document the export tests write.
std::unique_ptr<BookmarkDocument> ExportDocument() {
  // The root gets Docs, New folder, a separator and Top, in that order. New folder holds a
  // bookmark already in history, one already bookmarked, one with no title, one with no address,
  // Inner and a second Docs.
  auto document = NewBookmarkDocument();
  Node root = Root(*document);
  Node docs = AddFolder(root, "Docs");
  AddBookmark(docs, "Into docs", "http://new-in-docs/");
  Node created = AddFolder(root, "New folder", "Folder");
  AddBookmark(created, "Visited again", "http://visited/");
  AddBookmark(created, "Already", "http://bookmarked/");
  AddBookmark(created, "", "http://no-name/");
  AddBookmark(created, "No address", "");
  Node inner = AddFolder(created, "Inner");
  AddBookmark(inner, "Deep", "http://deep/", "URL");
  // A second folder of that name, deeper down, gets a folder of its own below its parent.
  AddBookmark(AddFolder(created, "Docs"), "Nested docs", "http://nested-docs/");
  AppendElement(root, "separator");
  AddBookmark(root, "Top", "http://top/");
  return document;
}

// A bookmark row titled like the folder comes first; a place is only in history.
constexpr const char* ExportRowsFirefox3 = R"sql(
INSERT INTO moz_places(id, url, title) VALUES (1, 'http://visited/', 'Visited'),
  (2, 'http://bookmarked/', 'B');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title) VALUES
  (16, 1, 2, 2, 0, 'Docs'), (17, 2, NULL, 2, 1, 'Docs'), (18, 1, 2, 17, 0, 'B');
)sql";

// The same rows as ExportRowsFirefox3, plus the current schema's columns. Place 2 counts its two
// bookmark rows (16 and 18) in foreign_count, and place 1, known only from history, counts 0.
constexpr const char* ExportRowsCurrent = R"sql(
INSERT INTO moz_places(id, url, title, guid, foreign_count, url_hash) VALUES
  (1, 'http://visited/', 'Visited', 'place0000001', 0, 1), (2, 'http://bookmarked/', 'B', 'place0000002', 2, 2);
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (16, 1, 2, 2, 0, 'Docs', 'aaaaaaaaaaaa'), (17, 2, NULL, 2, 1, 'Docs', 'bbbbbbbbbbbb'),
  (18, 1, 2, 17, 0, 'B', 'cccccccccccc');
)sql";

// Lists the rows the export adds, which are those above the sample's highest id 18, with the
// parent's title and the place's address or ''. The inner join on parent lists only rows whose
// parent exists.
constexpr const char* NewRowsQuery =
    "SELECT b.type, b.parent, p.title, b.position, b.title, ifnull(pl.url, ''), b.fk FROM "
    "moz_bookmarks b "
    "JOIN moz_bookmarks p ON b.parent = p.id LEFT JOIN moz_places pl ON b.fk = pl.id "
    "WHERE b.id > 18 ORDER BY b.id";

// Microseconds since the epoch, the unit the checks compare dateAdded and lastModified with
// directly.
std::int64_t NowInMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct ExportCase {
  const char* name;
  const char* schema;
  std::string rows;
  const char* menu;
  bool frecency;
  bool current;
};

class Firefox3Export : public ::testing::TestWithParam<ExportCase> {};

// Traced: "Docs" matches folder 17, not bookmark 16 of the same title, so "Into docs" lands in 17
// at position 1, after B. "Already" gets no row, because its address is bookmarked already; the
// untitled bookmark and the one without an address get none either. The separator writes nothing,
// so Top takes menu position 3. New places get ids 3 to 6 in depth-first order.
TEST_P(Firefox3Export, AddsWhatIsMissingWhereItBelongsWithTheBrowsersColumns) {
  const ExportCase& c = GetParam();
  PlacesDb db(c.schema, c.rows);
  // Guards the case table: the frecency column must exist exactly where the case says it does.
  ASSERT_EQ(Connection(db.path).HasColumn("moz_places", "frecency"), c.frecency);
  Tlite3 module;
  const std::int64_t before = NowInMicroseconds();
  Export(db.path, *ExportDocument(), module);
  const std::int64_t after = NowInMicroseconds();
  EXPECT_FALSE(module.DB.IsOpen());

  // Depth first; positions follow the existing siblings and count from 0 in a new folder; the
  // history-only place gets its bookmark (fk 1), the bookmarked one none.
  const std::string menu = c.menu;
  EXPECT_EQ(db.Rows(NewRowsQuery), "1|17|Docs|1|Into docs|http://new-in-docs/|3\n"
                                   "2|2|" +
                                       menu +
                                       "|2|New folder||\n"
                                       "1|20|New folder|0|Visited again|http://visited/|1\n"
                                       "2|20|New folder|1|Inner||\n"
                                       "1|22|Inner|0|Deep|http://deep/|4\n"
                                       "2|20|New folder|2|Docs||\n"
                                       "1|24|Docs|0|Nested docs|http://nested-docs/|5\n"
                                       "1|2|" +
                                       menu + "|3|Top|http://top/|6\n");
  Connection check(db.path, OpenMode::ReadOnly);
  Statement dates(check, "SELECT dateAdded, lastModified FROM moz_bookmarks WHERE id > 18");
  // The document has no dates, so every new row's dateAdded falls between the two clock readings
  // and lastModified equals it.
  while (dates.Step()) {
    EXPECT_GE(dates.ColumnInt64("dateAdded"), before);
    EXPECT_LE(dates.ColumnInt64("dateAdded"), after);
    EXPECT_EQ(dates.ColumnInt64("lastModified"), dates.ColumnInt64("dateAdded"));
  }
  EXPECT_EQ(db.Rows(std::string("SELECT url, title") + (c.frecency ? ", frecency" : "") +
                    " FROM moz_places WHERE id > 2 ORDER BY id"),
            c.frecency ? "http://new-in-docs/|Into docs|140\nhttp://deep/|Deep|140\n"
                         "http://nested-docs/|Nested docs|140\nhttp://top/|Top|140\n"
                       : "http://new-in-docs/|Into docs\nhttp://deep/|Deep\n"
                         "http://nested-docs/|Nested docs\nhttp://top/|Top\n");
  if (!c.current)
    return;

  // Current schema only: each of the 8 new bookmark rows gets a distinct 12-character guid from
  // the URL-safe alphabet. Each new place gets its own guid, foreign_count 1 and a url_hash equal
  // to PlacesUrlHash of its address.
  const std::regex guid("[A-Za-z0-9_-]{12}");
  std::set<std::string> guids;
  Statement bookmarks(check, "SELECT guid FROM moz_bookmarks WHERE id > 18");
  while (bookmarks.Step()) {
    const std::string text = bookmarks.ColumnText("guid");
    EXPECT_TRUE(std::regex_match(text, guid)) << text;
    EXPECT_TRUE(guids.insert(text).second);
  }
  EXPECT_EQ(guids.size(), 8u);
  Statement places(check, "SELECT url, guid, foreign_count, url_hash FROM moz_places "
                          "WHERE id > 2");
  while (places.Step()) {
    const std::string url = places.ColumnText("url");
    SCOPED_TRACE(url);
    EXPECT_TRUE(std::regex_match(places.ColumnText("guid"), guid));
    EXPECT_EQ(places.ColumnInt64("foreign_count"), 1);
    EXPECT_EQ(places.ColumnInt64("url_hash"), PlacesUrlHash(url));
  }
  // The history-only place now has its bookmark; the other keeps its count.
  EXPECT_EQ(db.Rows("SELECT foreign_count FROM moz_places WHERE id <= 2 ORDER BY id"), "1\n2\n");
}

// `frecency` says whether the place columns include frecency, and `current` whether the guid,
// foreign_count and url_hash checks apply.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Firefox3Export,
    ::testing::Values(
        ExportCase{"Firefox3", test::Firefox3PlacesSchema, ExportRowsFirefox3, "Bookmarks Menu",
                   true, false},
        // The oldest Firefox 3 databases have no frecency column: their bookmarks come in too.
        ExportCase{"Firefox3WithoutFrecency", test::Firefox3PlacesSchema,
                   std::string(ExportRowsFirefox3) + "ALTER TABLE moz_places DROP COLUMN frecency;",
                   "Bookmarks Menu", false, false},
        ExportCase{"Current", test::CurrentPlacesSchema, ExportRowsCurrent, "menu", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Within one export, the same new address in two folders makes one place and one bookmark in each
// folder. The second export adds nothing, because both bookmarks are then found.
TEST(Firefox3ExportPlaces, RepeatedAddressMakesOnePlaceAndABookmarkInEachFolder) {
  for (const char* schema : {test::Firefox3PlacesSchema, test::CurrentPlacesSchema}) {
    PlacesDb db(schema);
    Tlite3 module;
    auto document = NewBookmarkDocument();
    AddBookmark(Root(*document), "First", "http://same/");
    AddBookmark(AddFolder(Root(*document), "Elsewhere"), "Second", "http://same/");
    Export(db.path, *document, module);
    EXPECT_EQ(db.Number("SELECT count(*) FROM moz_places"), 1);
    EXPECT_EQ(db.Rows("SELECT title FROM moz_bookmarks WHERE type = 1 ORDER BY id"),
              "First\nSecond\n");
    // The schemas are compared by pointer, which holds because both come from the same constants.
    if (schema == test::CurrentPlacesSchema) {
      EXPECT_EQ(db.Number("SELECT foreign_count FROM moz_places"), 2);
    }
    // Exported again, nothing more arrives.
    Export(db.path, *document, module);
    EXPECT_EQ(db.Number("SELECT count(*) FROM moz_bookmarks WHERE type = 1"), 2);
  }
}

// The two shapes of database, empty but for the browser's own rows.
struct Shape {
  const char* name;
  const char* schema;
  // Firefox 3 kept built-in rows up to id 15, so the user's rows start at 16 there.
  const char* builtIn;
  bool current;
};
// Lets gtest print a Shape parameter by its name.
std::ostream& operator<<(std::ostream& out, const Shape& shape) {
  return out << shape.name;
}

// In the older shape, row 15 makes SQLite hand out id 16 to the first new row, since a new INTEGER
// PRIMARY KEY takes the highest id plus one.
const Shape Shapes[] = {
    {"Firefox3", test::Firefox3PlacesSchema,
     "INSERT INTO moz_bookmarks(id, type, parent, position) VALUES (15, 3, 1, 9)", false},
    {"Current", test::CurrentPlacesSchema, "", true},
};

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
  return info.param.name;
}

// Each element's name with its dates, "-" for a date it does not have; folders with [children].
std::string Dates(Node parent) {
  // Example: "Folder 1552081209 1552081300 [Dated 1 2]"; a date the element lacks shows as "-".
  std::string text;
  for (Node child : parent.children()) {
    if (!text.empty())
      text += ", ";
    text += GetAttribute(child, "name");
    for (const char* name : {kAddedAttribute, kModifiedAttribute}) {
      const std::optional<std::int64_t> time = GetTime(child, name);
      text += " " + (time ? std::to_string(*time) : std::string("-"));
    }
    if (IsFolder(child))
      text += " [" + Dates(child) + "]";
  }
  return text;
}

// Microseconds become seconds by flooring: 1552081209555000 gives 1552081209 and 2999999 gives 2,
// while -1500000 gives -2 and -1 gives -1. A NULL or 0 leaves the attribute out, so Undated reads
// "- -".
TEST(Firefox3Dates, ImportReadsTheDatabasesDatesInSeconds) {
  PlacesDb db(test::CurrentPlacesSchema, R"sql(
INSERT INTO moz_places(id, url, guid) VALUES (1, 'http://dated/', 'place0000001'),
  (2, 'http://undated/', 'place0000002'), (3, 'http://old/', 'place0000003');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid, dateAdded, lastModified)
VALUES (7, 2, NULL, 2, 0, 'Folder', 'aaaaaaaaaaaa', 1552081209555000, 1552081300000000),
  (8, 1, 1, 7, 0, 'Dated', 'bbbbbbbbbbbb', 1000000, 2999999),
  (9, 1, 2, 2, 1, 'Undated', 'cccccccccccc', NULL, 0),
  (10, 1, 3, 2, 2, 'Before 1970', 'dddddddddddd', -1, -1500000);
UPDATE moz_bookmarks SET dateAdded = 1300000000000000 WHERE id = 3;
)sql");
  Tlite3 module;
  const auto document = Import(db.path, module);
  EXPECT_EQ(Dates(Root(*document)),
            "Folder 1552081209 1552081300 [Dated 1 2], Undated - -, Before 1970 -1 -2, "
            "toolbar 1300000000 - [], unfiled - - [], mobile - - []");
}

class Firefox3DatesExport : public ::testing::TestWithParam<Shape> {};

// Seconds are multiplied by 1,000,000. Added only takes now as its modified date. Modified only
// takes its modified date as its added date too. 99999999999999999 seconds times 10^6 is past the
// int64 range, so it counts as missing and gives now. Where modified comes before added (1.4e9 <
// 1.5e9), both columns take the added date, so lastModified never falls before dateAdded.
TEST_P(Firefox3DatesExport, NewRowsTakeTheDocumentsDatesOrNow) {
  PlacesDb db(GetParam().schema, GetParam().builtIn);
  auto document = NewBookmarkDocument();
  Node folder = AddFolder(Root(*document), "Dated folder");
  SetTime(folder, kAddedAttribute, 1700000000);
  SetTime(folder, kModifiedAttribute, 1700000100);
  SetTime(AddBookmark(folder, "Added only", "http://a/"), kAddedAttribute, 1600000000);
  // Known changed earlier than now: added no later than that.
  SetTime(AddBookmark(folder, "Modified only", "http://m/"), kModifiedAttribute, 1650000000);
  AddBookmark(folder, "Neither", "http://n/");
  SetAttribute(AddBookmark(folder, "Out of range", "http://o/"), kAddedAttribute,
               "99999999999999999");
  SetTime(AddBookmark(folder, "Modified before added", "http://b/"), kAddedAttribute, 1500000000);
  SetTime(folder.last_child(), kModifiedAttribute, 1400000000);
  Tlite3 module;
  const std::int64_t before = NowInMicroseconds();
  Export(db.path, *document, module);
  const std::int64_t after = NowInMicroseconds();

  std::string rows;
  Connection check(db.path, OpenMode::ReadOnly);
  // Ids above 6 and types other than 3 leave out the current roots and the older shape's row 15,
  // so only the exported rows are listed.
  Statement query(check,
                  "SELECT title, dateAdded, lastModified FROM moz_bookmarks WHERE id > 6 AND "
                  "type <> 3 "
                  "ORDER BY id");
  const auto time = [&](const char* column) {
    const std::int64_t value = query.ColumnInt64(column);
    return value >= before && value <= after ? std::string("now") : std::to_string(value);
  };
  while (query.Step())
    rows += query.ColumnText("title") + "|" + time("dateAdded") + "|" + time("lastModified") + "\n";
  EXPECT_EQ(rows, "Dated folder|1700000000000000|1700000100000000\n"
                  "Added only|1600000000000000|now\n"
                  "Modified only|1650000000000000|1650000000000000\n"
                  "Neither|now|now\n"
                  "Out of range|now|now\n"
                  "Modified before added|1500000000000000|1500000000000000\n");

  // And they come back.
  const auto imported = Import(db.path, module);
  const Node back = Root(*imported).first_child();
  EXPECT_EQ(GetAttribute(back, kAddedAttribute), "1700000000");
  EXPECT_EQ(GetAttribute(back, kModifiedAttribute), "1700000100");
  EXPECT_EQ(GetAttribute(back.first_child(), kAddedAttribute), "1600000000");
}
INSTANTIATE_TEST_SUITE_P(Shapes, Firefox3DatesExport, ::testing::ValuesIn(Shapes), ShapeName);

class Firefox3RoundTrip : public ::testing::TestWithParam<Shape> {};

// Names holding &, quotes, < and multi-byte UTF-8 must come back byte for byte, and the empty
// folder Empty must come back too. The database's own roots follow the exported tree in the
// imported document.
TEST_P(Firefox3RoundTrip, ImportGivesBackWhatWasExportedAndReexportAddsNothing) {
  PlacesDb db(GetParam().schema, GetParam().builtIn);
  Tlite3 module;
  auto written = NewBookmarkDocument();
  Node root = Root(*written);
  Node work = AddFolder(root, "Work & \"play\"");
  AddBookmark(work, "Caf\xC3\xA9 <menu>", "http://caf\xC3\xA9.example/?a=1&b=2");
  Node deeper = AddFolder(AddFolder(work, "Level 2"), "Level 3 \xE2\x82\xAC");
  AddBookmark(deeper, "Deep", "https://example.com/quillary/one");
  AddFolder(root, "Empty");
  AddBookmark(root, "Last", "https://example.com/quillary/two");
  Export(db.path, *written, module);

  const auto read = Import(db.path, module);
  const std::string toolbar =
      GetParam().current ? ", toolbar[], unfiled[], mobile[]" : ", Bookmarks Toolbar[]";
  EXPECT_EQ(Describe(Root(*read)), Describe(root) + toolbar);

  // What was just imported, and the first document again, are already there.
  const std::string before = db.Contents();
  Export(db.path, *read, module);
  Export(db.path, *written, module);
  EXPECT_EQ(db.Contents(), before);

  // A document without children commits an empty transaction.
  auto empty = NewBookmarkDocument();
  Export(db.path, *empty, module);
  EXPECT_EQ(db.Contents(), before);
  EXPECT_FALSE(module.DB.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Shapes, Firefox3RoundTrip, ::testing::ValuesIn(Shapes), ShapeName);

// A top-level folder of the collection is looked for among the menu's folders and the roots shown
// beside them, never where the browser shows nothing: the places root, the tags, the library's
// left pane, or a folder without a title.
class Firefox3FolderMatch : public ::testing::TestWithParam<Shape> {};

// For the current shape the expected ids show toolbar as 3, unfiled as 5, mobile as 6 and the tags
// root as 4. The older shape has no mobile root, so that name makes a new folder. Rows reach id
// 17, so a new folder gets id 18 below menu row 2.
TEST_P(Firefox3FolderMatch, FindsOnlyFoldersTheBrowserShowsBesideTheMenu) {
  const bool current = GetParam().current;
  struct Case {
    const char* what;
    std::string name;
    std::int64_t folder; // the row that takes the bookmark; 0: a new folder below the menu
  };
  const Case cases[] = {
      {"tag", "news", 0},
      {"tags root", current ? "tags" : "Tags", 0},
      {"no title: the places root, an untitled folder of the menu", "", 0},
      {"left pane, even below the menu", "Organizer", 0},
      {"toolbar", current ? "toolbar" : "Bookmarks Toolbar", 3},
      {"unfiled", current ? "unfiled" : "Unsorted Bookmarks", 5},
      {"mobile", "mobile", current ? 6 : 0},
      {"folder of the menu", "Mine", 13},
  };
  // The tag "news" on one address, as the browser keeps it: a folder below the tags root.
  const std::string rows = std::string(current ? R"sql(
INSERT INTO moz_places(id, url, guid) VALUES (1, 'http://tagged/', 'place0000001');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (16, 2, NULL, 4, 0, 'news', 'aaaaaaaaaaaa'), (17, 1, 1, 16, 0, NULL, 'bbbbbbbbbbbb'),
  (13, 2, NULL, 2, 0, 'Mine', 'cccccccccccc'), (14, 2, NULL, 2, 1, '', 'dddddddddddd'),
  (15, 2, NULL, 2, 2, 'Organizer', 'eeeeeeeeeeee');
)sql"
                                               : R"sql(
INSERT INTO moz_places(id, url) VALUES (1, 'http://tagged/');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title) VALUES
  (16, 2, NULL, 4, 0, 'news'), (17, 1, 1, 16, 0, NULL), (13, 2, NULL, 2, 0, 'Mine'),
  (14, 2, NULL, 2, 1, ''), (15, 2, NULL, 2, 2, 'Organizer');
)sql") + R"sql(
CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
CREATE TABLE moz_items_annos (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL,
  anno_attribute_id INTEGER, content LONGVARCHAR);
INSERT INTO moz_anno_attributes VALUES (1, 'PlacesOrganizer/OrganizerFolder');
INSERT INTO moz_items_annos VALUES (1, 15, 1, '8');
)sql";
  // Each case gets a fresh database, so one probe's new folder cannot be matched by the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacesDb db(GetParam().schema, rows);
    auto document = NewBookmarkDocument();
    AddBookmark(AddFolder(Root(*document), c.name.c_str()), "Probe", "http://probe/");
    Tlite3 module;
    Export(db.path, *document, module);
    const std::string parent =
        db.Rows("SELECT p.id, p.parent, p.title FROM moz_bookmarks b JOIN moz_bookmarks p ON "
                "b.parent = p.id WHERE b.title = 'Probe'");
    if (c.folder != 0)
      EXPECT_EQ(parent, db.Rows("SELECT id, parent, title FROM moz_bookmarks WHERE id = " +
                                std::to_string(c.folder)));
    else
      EXPECT_EQ(parent, "18|2|" + c.name + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Firefox3FolderMatch, ::testing::ValuesIn(Shapes), ShapeName);

// Traced: Work/Docs and Home/Docs reuse rows 8 and 10. Top-level Docs skips bookmark 11 and
// toolbar child 12, and gets a new folder below the menu. toolbar/Docs reuses 12, while Other has
// no Docs and gets a new one. The two Twice folders become a single row.
TEST(Firefox3FolderPlacement, EachFolderGoesBelowItsOwnParent) {
  // Five folders named "Docs" in the collection; the database has three, a bookmark of that name,
  // and a folder "Other" without one.
  PlacesDb db(test::CurrentPlacesSchema, R"sql(
INSERT INTO moz_places(id, url, guid) VALUES (1, 'http://x/', 'place0000001');
INSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES
  (7, 2, NULL, 2, 0, 'Work', 'aaaaaaaaaaaa'), (8, 2, NULL, 7, 0, 'Docs', 'bbbbbbbbbbbb'),
  (9, 2, NULL, 2, 1, 'Home', 'cccccccccccc'), (10, 2, NULL, 9, 0, 'Docs', 'dddddddddddd'),
  (11, 1, 1, 2, 2, 'Docs', 'eeeeeeeeeeee'), (12, 2, NULL, 3, 0, 'Docs', 'ffffffffffff'),
  (13, 2, NULL, 2, 3, 'Other', 'gggggggggggg');
)sql");
  auto document = NewBookmarkDocument();
  const Node root = Root(*document);
  AddBookmark(AddFolder(AddFolder(root, "Work"), "Docs"), "a", "http://a/");
  AddBookmark(AddFolder(AddFolder(root, "Home"), "Docs"), "b", "http://b/");
  AddBookmark(AddFolder(root, "Docs"), "c", "http://c/");
  AddBookmark(AddFolder(AddFolder(root, "toolbar"), "Docs"), "d", "http://d/");
  AddBookmark(AddFolder(AddFolder(root, "Other"), "Docs"), "e", "http://e/");
  // Two new folders of one name at one level become one.
  AddBookmark(AddFolder(root, "Twice"), "f", "http://f/");
  AddBookmark(AddFolder(root, "Twice"), "g", "http://g/");
  // A folder without a name is made only to hold something new.
  AddBookmark(AddFolder(AddFolder(root, ""), "Named"), "u", "http://u/");
  AddFolder(AddFolder(root, ""), "Only an empty folder");
  Tlite3 module;
  Export(db.path, *document, module);
  // Each new bookmark with whether its folder is new, the folder's parent and the folder.
  const char* where =
      "SELECT b.title, p.id > 13, pp.title, p.title FROM moz_bookmarks b JOIN moz_bookmarks p ON "
      "b.parent = p.id JOIN moz_bookmarks pp ON p.parent = pp.id WHERE b.id > 13 AND b.type = 1 "
      "ORDER BY b.title";
  EXPECT_EQ(db.Rows(where), "a|0|Work|Docs\nb|0|Home|Docs\nc|1|menu|Docs\nd|0|toolbar|Docs\n"
                            "e|1|Other|Docs\nf|1|menu|Twice\ng|1|menu|Twice\nu|1||Named\n");
  EXPECT_EQ(db.Rows("SELECT parent FROM moz_bookmarks WHERE title = '' AND id > 13"), "2\n");
  EXPECT_EQ(db.Number("SELECT count(*) FROM moz_bookmarks WHERE title = 'Only an empty folder'"),
            0);
  EXPECT_EQ(db.Number("SELECT count(*) FROM moz_bookmarks WHERE title = 'Twice'"), 1);

  // The new folders are found the next time: nothing more is added, and what is new goes there.
  const std::string before = db.Contents();
  Export(db.path, *document, module);
  EXPECT_EQ(db.Contents(), before);
  AddBookmark(root.find_child_by_attribute("name", "Twice"), "h", "http://h/");
  Export(db.path, *document, module);
  EXPECT_EQ(db.Rows("SELECT p.title, p.parent FROM moz_bookmarks b JOIN moz_bookmarks p ON "
                    "b.parent = p.id WHERE b.title = 'h'"),
            "Twice|2\n");
  EXPECT_EQ(db.Number("SELECT count(*) FROM moz_bookmarks WHERE title = 'Twice'"), 1);
}

// Each failure raises the database's error after the rollback and leaves the file as it was.
class Firefox3Rollback : public ::testing::TestWithParam<Shape> {};

// The triggers refuse, in turn, a bookmark, a folder and a place that come after other rows in the
// same export. The contents must equal the snapshot, which shows the earlier inserts were rolled
// back as well. The error is the SQLite one, carrying the trigger's text.
TEST_P(Firefox3Rollback, AFailedInsertUndoesTheWholeExportAndSaysSo) {
  struct Case {
    const char* what;
    const char* trigger;
  };
  const Case cases[] = {
      {"bookmark insert", "BEFORE INSERT ON moz_bookmarks WHEN NEW.title = 'Boom'"},
      {"folder insert", "BEFORE INSERT ON moz_bookmarks WHEN NEW.type = 2 AND NEW.title = 'Bad'"},
      {"place insert", "BEFORE INSERT ON moz_places WHEN NEW.url = 'http://boom/'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacesDb db(GetParam().schema, std::string("CREATE TRIGGER refuse ") + c.trigger +
                                       " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const std::string before = db.Contents();
    auto document = NewBookmarkDocument();
    AddBookmark(AddFolder(Root(*document), "Written first"), "x", "http://x/");
    AddBookmark(AddFolder(AddFolder(Root(*document), "Good"), "Bad"), "y", "http://y/");
    AddBookmark(Root(*document), "Boom", "http://boom/");
    // "Never reached" comes after Boom in document order, so the failure stops the export part of
    // the way through.
    AddBookmark(Root(*document), "Never reached", "http://after/");
    Tlite3 module;
    EXPECT_THAT([&] { Export(db.path, *document, module); },
                ThrowsMessage<sqlite3d::SqliteError>(HasSubstr("refused")));
    EXPECT_EQ(db.Contents(), before);
    EXPECT_FALSE(module.DB.IsOpen());
    // The connection let go of the file: another writer gets in at once.
    Connection(db.path).Execute("BEGIN IMMEDIATE; ROLLBACK");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Firefox3Rollback, ::testing::ValuesIn(Shapes), ShapeName);

// The export fails with "database is locked" once the 50 ms timeout runs out. After the lock
// holder rolls back, the file must be as before.
TEST(Firefox3Busy, DatabaseHeldByTheBrowserFailsAfterTheTimeoutAndStaysUnchanged) {
  PlacesDb db(test::CurrentPlacesSchema);
  const std::string before = db.Contents();
  Connection browser(db.path);
  browser.Execute("BEGIN EXCLUSIVE");
  auto document = NewBookmarkDocument();
  AddBookmark(Root(*document), "x", "http://x/");
  Tlite3 module;
  module.busyTimeout = 50ms;
  EXPECT_THAT([&] { Export(db.path, *document, module); },
              ThrowsMessage<sqlite3d::SqliteError>(::testing::StrEq("database is locked")));
  EXPECT_FALSE(module.DB.IsOpen());
  browser.Execute("ROLLBACK");
  EXPECT_EQ(db.Contents(), before);
}

// The check runs with both journal modes. In WAL mode a reader can still see the snapshot from
// before the other commit, so only reading after taking the write lock finds row 7.
TEST(Firefox3Busy, ExportWaitsForAnotherWriterAndBuildsOnWhatItCommitted) {
  // Another program is adding the folder "Docs" when the export starts. The export waits for it,
  // and reads the database under its own write lock, so it finds that folder instead of making a
  // second one from what it read before.
  for (const char* journal : {"DELETE", "WAL"}) {
    SCOPED_TRACE(journal);
    PlacesDb db(test::CurrentPlacesSchema);
    Connection other(db.path);
    other.Execute(std::string("PRAGMA journal_mode = ") + journal);
    other.SetBusyTimeout(60s);
    other.Execute("BEGIN IMMEDIATE; INSERT INTO moz_bookmarks(id, type, parent, position, title, "
                  "guid) VALUES (7, 2, 2, 0, 'Docs', 'aaaaaaaaaaaa')");
    // `other` is used only from this thread until join, so the two threads never use the
    // connection at the same time.
    std::thread committer([&other] {
      std::this_thread::sleep_for(300ms);
      other.Execute("COMMIT");
    });
    auto document = NewBookmarkDocument();
    AddBookmark(AddFolder(Root(*document), "Docs"), "Inside", "http://inside/");
    Tlite3 module;
    // The 60 s timeout is far above the 300 ms wait, so the export always outlasts the other
    // writer.
    module.busyTimeout = 60s;
    std::string error;
    try {
      Export(db.path, *document, module);
    } catch (const Error& failure) {
      error = failure.what();
    }
    committer.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(db.Rows("SELECT p.id, p.title FROM moz_bookmarks b JOIN moz_bookmarks p ON "
                      "b.parent = p.id WHERE b.title = 'Inside'"),
              "7|Docs\n");
    EXPECT_EQ(db.Number("SELECT count(*) FROM moz_bookmarks WHERE title = 'Docs'"), 1);
  }
}

// A bookmarks table without its primary key, as a damaged or hand-made file may have it.
constexpr const char* LooseSchema = R"sql(
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT);
CREATE TABLE moz_bookmarks (id INTEGER, type INTEGER, fk INTEGER, parent INTEGER,
  position INTEGER, title TEXT, guid TEXT);
INSERT INTO moz_places(id, url) VALUES (1, 'http://leaf/');
INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),
  (2, 2, NULL, 1, 0, 'menu', 'menu________'), (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____');
)sql";

// The walk also visits `parent` itself, which is why one is taken off the count.
std::size_t CountElements(Node parent) {
  std::size_t count = 0;
  WalkFoldersAndBookmarks(parent, [&](Node, std::size_t) { ++count; });
  return count - 1; // not the parent itself
}

// Case one: every folder id appears twice, and each level points to the id of the level above. A
// walk that followed every row would open level n 2^(n-1) times; here each level shows once,
// giving 18 folders, 18 leaves and the toolbar (37 elements). The ring repeats id 100 below 1099.
// In both cases the rows visited stay within the row count, and A/B/New lands in the row of B (102
// or 101).
TEST(Firefox3DamagedDatabase, RepeatedIdsAndCyclesCostNoMoreThanTheirRows) {
  struct Case {
    const char* what;
    const char* rows;
    std::size_t elements;     // below the root, with the toolbar folder
    std::int64_t writtenInto; // the row the export puts A/B/New into
  };
  const Case cases[] = {
      // Once more than the rows per level, each level's folders open the next level twice.
      {"two rows of every id, 18 levels", R"sql(
WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < 18)
INSERT INTO moz_bookmarks SELECT 100 + n, 2, NULL, CASE n WHEN 1 THEN 2 ELSE 99 + n END, 0,
  CASE n WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE 'L' END, 'folder' || n
  FROM level, (SELECT 1 UNION ALL SELECT 2);
WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < 18)
INSERT INTO moz_bookmarks SELECT 1000 + n, 1, 1, 100 + n, 1, 'leaf', 'leaf' || n FROM level;
)sql",
       18 + 18 + 1, 102},
      // A ring of 1,000 folders: the first one's id comes again below the last.
      {"a cycle of 1,000 folders", R"sql(
WITH RECURSIVE ring(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM ring WHERE n < 999)
INSERT INTO moz_bookmarks SELECT 100 + n, 2, NULL, CASE n WHEN 0 THEN 2 ELSE 99 + n END, 0,
  CASE n WHEN 0 THEN 'A' WHEN 1 THEN 'B' ELSE 'R' END, 'ring' || n FROM ring;
INSERT INTO moz_bookmarks VALUES (100, 2, NULL, 1099, 0, 'A', 'ring0');
)sql",
       1000 + 1, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacesDb db(LooseSchema, c.rows);
    const std::int64_t rows = db.Number("SELECT count(*) FROM moz_bookmarks");
    Tlite3 module;
    TFirefox3Ojb exchanger(module);
    exchanger.SourcePath = db.path;
    const auto document = exchanger.ImportBookmarks();
    // RowsVisited is checked against the table's row count, so any repeat caused by duplicate ids
    // or the ring would show.
    EXPECT_LE(exchanger.RowsVisited(), static_cast<std::size_t>(rows));
    EXPECT_EQ(CountElements(Root(*document)), c.elements);

    auto written = NewBookmarkDocument();
    AddBookmark(AddFolder(AddFolder(Root(*written), "A"), "B"), "New", "http://new/");
    Export(db.path, *written, module);
    EXPECT_EQ(db.Number("SELECT parent FROM moz_bookmarks WHERE title = 'New'"), c.writtenInto);
  }
}

TEST(Firefox3DamagedDatabase, NestingBeyondTheLimitIsRefused) {
  // Exactly the limit imports, with the tree as deep as the chain. One more level raises
  // NestingError, whose message gives the path.
  for (const std::size_t depth : {kMaxFolderDepth, kMaxFolderDepth + 1}) {
    SCOPED_TRACE(depth);
    PlacesDb db(LooseSchema, "WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                             "chain WHERE n < " +
                                 std::to_string(depth) +
                                 ") INSERT INTO moz_bookmarks SELECT 100 + n, 2, NULL, CASE n WHEN "
                                 "1 THEN 2 ELSE 99 + n END, 0, 'd', 'f' || n FROM chain");
    Tlite3 module;
    if (depth == kMaxFolderDepth) {
      EXPECT_EQ(NestingDepth(Root(*Import(db.path, module))), kMaxFolderDepth);
    } else {
      EXPECT_THAT([&] { Import(db.path, module); },
                  ThrowsMessage<NestingError>(::testing::StrEq("The places database \"" + db.path +
                                                               "\" is nested deeper than 10,000 "
                                                               "folders.")));
    }
    EXPECT_FALSE(module.DB.IsOpen());
  }
}

// Three hundred places and three hundred bookmarks fill more than eight 4096-byte pages. The
// damaged copies are truncations at 100 bytes, 4096 bytes, half the file and all but one byte,
// plus one-bit flips at 13 fixed offsets and 60 random ones, 77 files in all.
TEST(Firefox3DamagedDatabase, TruncatedAndBitFlippedFilesFailCleanlyAndStayUnchanged) {
  // Enough rows for several pages, so that damage lands in tables, indexes and free space.
  std::string rows = "INSERT INTO moz_places(id, url, guid) VALUES (1, 'http://p/0', 'p0')";
  for (int i = 1; i < 300; ++i)
    rows += ", (" + std::to_string(i + 1) + ", 'http://p/" + std::to_string(i) + "', 'p" +
            std::to_string(i) + "')";
  rows += ";\nINSERT INTO moz_bookmarks(id, type, fk, parent, position, title, guid) VALUES "
          "(7, 2, NULL, 2, 0, 'Folder', 'f')";
  for (int i = 0; i < 300; ++i)
    rows += ", (" + std::to_string(i + 8) + ", 1, " + std::to_string(i + 1) + ", " +
            (i % 2 ? "7" : "2") + ", " + std::to_string(i) + ", 'Bookmark " + std::to_string(i) +
            "', 'b" + std::to_string(i) + "')";
  PlacesDb original(test::CurrentPlacesSchema, rows + ";");
  const std::string bytes = test::ReadFile(original.path);
  ASSERT_GT(bytes.size(), 8u * 4096);

  std::vector<std::string> damaged;
  for (std::size_t size : {std::size_t{100}, std::size_t{4096}, bytes.size() / 2, bytes.size() - 1})
    damaged.push_back(bytes.substr(0, size));
  std::vector<std::size_t> offsets = {16, 18, 21, 28, 32, 36, 44, 52, 56, 100, 103, 105, 4096};
  std::mt19937 random(14);
  for (int i = 0; i < 60; ++i)
    offsets.push_back(random() % bytes.size());
  for (std::size_t offset : offsets) {
    std::string flipped = bytes;
    // The bit to flip comes from the same seeded generator as the random offsets, so every damaged
    // file is the same on each run.
    flipped[offset] = static_cast<char>(flipped[offset] ^ (1 << (random() % 8)));
    damaged.push_back(std::move(flipped));
  }

  auto document = NewBookmarkDocument();
  AddBookmark(AddFolder(Root(*document), "Folder"), "New", "http://new/");
  std::size_t failures = 0;
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    test::TempDir dir;
    const std::string path = dir / "places.sqlite";
    test::WriteFile(path, damaged[i]);
    Tlite3 module;
    try {
      Import(path, module);
    } catch (const Error&) {
      ++failures;
    }
    // An import must never change the file. An export may change it when it succeeds, but must
    // leave it as it was when it throws.
    EXPECT_EQ(test::ReadFile(path), damaged[i]);
    try {
      Export(path, *document, module);
    } catch (const Error&) {
      ++failures;
      EXPECT_EQ(test::ReadFile(path), damaged[i]);
    }
    EXPECT_FALSE(module.DB.IsOpen());
  }
  // `failures` counts import and export failures across 77 files, so more than 19 are needed.
  EXPECT_GT(failures, damaged.size() / 4); // the damage is seen, not only survived
}

// The expected hashes are fixed values. The two long addresses share their first 1500 bytes (the
// 12-byte prefix and then 1488 x's), so they give the same hash.
TEST(PlacesUrlHash, MatchesTheBrowser) {
  struct Case {
    std::string url;
    std::int64_t hash;
  };
  const Case cases[] = {
      {"https://example.com/quillary/one", 47360102145386},
      {"https://example.com/quillary/two", 47357650162687},
      {"http://xn--mnchen-3ya.de/stra\xC3\x9F"
       "e?q=\xE2\x82\xAC",
       125511215500524},
      {"no-colon-at-all", 1963494533},
      {std::string(60, 'a') + ":b", 3727533158}, // colon too far for the scheme part
      // Only the first 1500 bytes count.
      {"http://long/" + std::string(2000, 'x'), 125511597256952},
      {"http://long/" + std::string(1988, 'x') + std::string(100, 'y'), 125511597256952},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 40));
    EXPECT_EQ(PlacesUrlHash(c.url), c.hash);
  }
}

TEST(NewPlacesGuid, UsesTheRandomBytesOfAGuid) {
  // ScopedPlatform makes the simulated platform serve the process until the end of the test, and
  // each NewPlacesGuid call takes the next queued GUID.
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped(simulated);
  platform::GuidBytes zero{};
  platform::GuidBytes ones;
  ones.fill(0xFF);
  platform::GuidBytes counting{};
  counting[0] = 0x00;
  counting[1] = 0x10;
  counting[2] = 0x83;
  platform::GuidBytes versionOnly{};
  versionOnly[6] = 0x4F;
  versionOnly[8] = 0xBF;
  simulated.queuedGuids = {zero, ones, counting, versionOnly};
  EXPECT_EQ(NewPlacesGuid(), "AAAAAAAAAAAA");
  EXPECT_EQ(NewPlacesGuid(), "____________");
  EXPECT_EQ(NewPlacesGuid(), "ABCDAAAAAAAA");
  // The fourth GUID sets only bytes 6 and 8 yet gives the same result as the all-zero one, so
  // those bytes never reach the output.
  EXPECT_EQ(NewPlacesGuid(), "AAAAAAAAAAAA");
}

// Counts of the samples' folders 2 and 3 (and the unfiled root of current ones), counted by a
// recursive query over each sample: bookmarks, folders below the root including the added ones.
struct SampleCase {
  const char* name;
  const char* file;
  std::size_t bookmarks;
  std::size_t folders;
};

// Folders are counted at every depth. A child that is neither a folder nor a bookmark is not
// counted.
void CountElements(Node parent, std::size_t& bookmarks, std::size_t& folders) {
  for (Node child : parent.children()) {
    if (IsFolder(child)) {
      ++folders;
      CountElements(child, bookmarks, folders);
    } else if (IsBookmark(child)) {
      ++bookmarks;
    }
  }
}

class Firefox3Samples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Firefox3Samples, ImportAndExportIntoACopy) {
  QUILLARY_REQUIRE_SAMPLE(sample, std::string("places/") + GetParam().file);
  test::TempDir dir;
  const std::string path = dir / "places.sqlite";
  // The sample is copied so the export writes only into the copy.
  std::filesystem::copy_file(sample, path);
  Tlite3 module;
  const auto document = Import(path, module);
  std::size_t bookmarks = 0;
  std::size_t folders = 0;
  CountElements(Root(*document), bookmarks, folders);
  EXPECT_EQ(bookmarks, GetParam().bookmarks);
  EXPECT_EQ(folders, GetParam().folders);

  // Importing again after exporting what was imported, plus a new folder, finds it all.
  Node added = AddFolder(Root(*document), "From Quillary");
  AddBookmark(added, "Added", "https://example.com/quillary/added");
  Export(path, *document, module);
  const auto again = Import(path, module);
  std::size_t bookmarksAgain = 0;
  std::size_t foldersAgain = 0;
  CountElements(Root(*again), bookmarksAgain, foldersAgain);
  // Exactly one more bookmark and one more folder after exporting everything that was imported
  // shows the export added no duplicates of what it found.
  EXPECT_EQ(bookmarksAgain, bookmarks + 1);
  EXPECT_EQ(foldersAgain, folders + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Real, Firefox3Samples,
    ::testing::Values(
        // Firefox 3: everything the user had sits below built-in rows.
        SampleCase{"Firefox3", "firefox-history-analyzer__places.sqlite", 0, 1},
        SampleCase{"Firefox57", "csg5126_assignment2_scripts__places.sqlite", 5, 4},
        SampleCase{"Recent", "kali_setup_script__places.sqlite", 32, 9}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillary
