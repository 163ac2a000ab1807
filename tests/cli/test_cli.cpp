// quillary-cli end to end, as a separate process on backup files.
#include "coordinator/untEI.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace quillary;

namespace {

// status is the exit code, or -1 when the process did not exit normally.
struct Result {
  int status;
  std::string out;
  std::string err;
};

#ifdef _WIN32
// The arguments as the POSIX shell splits them: blanks separate, single quotes keep together.
std::vector<std::string> SplitLikeShell(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  // Example: "backup='a b' x" gives "backup=a b" and "x"; a quote marks the start of a word, so ''
  // gives an empty word.
  for (char c : text) {
    if (c == '\'') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

std::string WithoutCarriageReturns(std::string text) {
  // Output on Windows ends lines with "\r\n"; dropping '\r' lets the expected texts be written as
  // on POSIX.
  std::erase(text, '\r');
  return text;
}
#endif

class Cli : public testing::Test {
protected:
#ifdef _WIN32
  // Windows takes the data folder from the shell, not the environment: the run's own store and
  // settings go on the command line, before the test's own options.
  Result Run(const std::string& arguments) {
    // The data folder must exist before the run writes its store there.
    test::MakeDirs(dir / "data/Quillary");
    std::vector<std::string> argv = {"--store", Store(), "--settings",
                                     dir / "config/Quillary/sysinit.ini"};
    for (std::string& word : SplitLikeShell(arguments))
      argv.push_back(std::move(word));
    test::ProgramResult run = test::RunProgram(QUILLARY_CLI, argv);
    return {run.status, WithoutCarriageReturns(run.out), WithoutCarriageReturns(run.err)};
  }
#else
  Result Run(const std::string& arguments, const std::string& environment = {}) {
    // Standard error goes to a file, while popen reads standard output from the pipe.
    const std::string errFile = dir / "stderr";
    // Exported, so that every command of a line runs with the test's own folders.
    const std::string command = "export " + environment + " XDG_DATA_HOME='" + (dir / "data") +
                                "' XDG_CONFIG_HOME='" + (dir / "config") + "'; '" + QUILLARY_CLI +
                                "' " + arguments + " 2>'" + errFile + "'";
    Result result{};
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      result.out.append(buffer.data(), got);
    int status = ::pclose(pipe);
    // WIFEXITED is false when a signal ended the shell, and that case is reported as -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The file is read only after pclose, so everything the process wrote to it is there.
    result.err = test::ReadFile(errFile);
    return result;
  }
#endif

  std::string Backup(const std::string& name, const std::string& xml) {
    BookmarkDocument document;
    Parse(document, xml);
    const std::string path = dir / name;
    // The backup is written through a TEI given a settings file under the test folder, so the
    // test's own settings stay apart from the runs.
    TEI(dir / "none.ini").WriteBookmarkFile(document, path);
    return path;
  }

  std::string Store() const {
    // The store's default place under the XDG_DATA_HOME that Run sets.
    return dir / "data/Quillary/pwbookmarks.qlf";
  }

  test::TempDir dir;
};

// Two bookmarks and one folder, one of them with entity-escaped characters that list must print
// unescaped.
const char* kBackup =
    "<folder name='bookmarks' gid='R'>"
    "<folder name='Tools' gid='T'><url name='Search' url='https://search.example/' "
    "gid='S'/></folder>"
    "<url name='Café &amp; \"quotes\"' url='https://cafe.example/?a=1&amp;b=2' gid='C'/>"
    "</folder>";

TEST_F(Cli, ImportBackupThenListAsTreeAndJson) {
  const std::string backup = Backup("in.qlf", kBackup);
  Result imported = Run("import backup='" + backup + "'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(std::filesystem::exists(Store()));

  Result tree = Run("list");
  ASSERT_EQ(tree.status, 0) << tree.err;
  // The tree prints two spaces per level, with a trailing "/" on folders and a tab before each
  // URL.
  EXPECT_EQ(tree.out, "bookmarks/\n"
                      "  Tools/\n"
                      "    Search\thttps://search.example/\n"
                      "  Café & \"quotes\"\thttps://cafe.example/?a=1&b=2\n");

  Result json = Run("list --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"name\": \"Tools\",\n      \"gid\": \"T\",\n      \"children\": ["),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"Café & \\\"quotes\\\"\",\n      \"url\": "
                          "\"https://cafe.example/?a=1&b=2\",\n      \"gid\": \"C\""),
            std::string::npos)
      << json.out;
}

// nlohmann::json's own layout with every line's indentation cut at 64 levels.
std::string LibraryJsonCappedAt64(const std::string& text) {
  // ordered_json keeps the keys in the tool's order; dump(2) has no trailing newline, but the
  // tool's output does.
  const std::string pretty = nlohmann::ordered_json::parse(text).dump(2) + "\n";
  std::string capped;
  for (std::size_t at = 0; at < pretty.size();) {
    // Every line, the last one included, ends with '\n', so end always lies within the text.
    const std::size_t end = pretty.find('\n', at) + 1;
    const std::string_view line(pretty.data() + at, end - at);
    const std::size_t indent = line.find_first_not_of(' ');
    // 64 levels of two spaces each give the cap of 128; deeper lines keep their text and lose only
    // the extra spaces.
    capped.append(std::min<std::size_t>(indent, 128), ' ').append(line.substr(indent));
    at = end;
  }
  return capped;
}

// The JSON tree is laid out as the JSON library lays it out, except that a deep collection's
// lines stop moving right after 64 levels instead of growing with the square of its depth.
TEST_F(Cli, ListAsJsonIsLaidOutAsTheLibraryDoesUpTo64Levels) {
  std::string deep = "<folder name='bookmarks' gid='R'>";
  // 300 nested folders, each holding one bookmark; the closing loop runs 301 times, one more for
  // the root.
  for (int i = 0; i < 300; ++i)
    deep += "<folder name='f" + std::to_string(i) + "' gid='g'><url name='u' url='x' gid='h'/>";
  for (int i = 0; i <= 300; ++i)
    deep += "</folder>";
  for (const std::string& xml : {std::string(kBackup), deep}) {
    Result imported = Run("import backup='" + Backup("in.qlf", xml) + "'");
    ASSERT_EQ(imported.status, 0) << imported.err;
    Result json = Run("list --json");
    ASSERT_EQ(json.status, 0) << json.err;
    // The output is compared with itself re-laid out, so the test checks its layout only, not its
    // content.
    EXPECT_EQ(json.out, LibraryJsonCappedAt64(json.out));
    // Removing the store makes the next case import into an empty collection.
    std::filesystem::remove(test::FsPath(Store()));
  }
}

// A path as a JSON string holds it: Windows' backslashes escaped.
std::string Json(std::string text) {
  // The search starts again two places on, past the backslash just inserted and the one it
  // doubles. Example: a\b becomes a\\b.
  for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2))
    text.insert(at, 1, '\\');
  return text;
}

TEST_F(Cli, ImportSaysWhatEachSourceAddedPlainOrAsJson) {
  const std::string backup = Backup("in.qlf", kBackup);
  Result plain = Run("import backup='" + backup + "'");
  ASSERT_EQ(plain.status, 0) << plain.err;
  // One folder and two bookmarks are new, so nothing counts as already there.
  EXPECT_EQ(plain.out, "backup " + backup +
                           ": 2 bookmarks and 1 folder added, 0 bookmarks already there\n"
                           "2 bookmarks in the collection.\n");
  const std::string more =
      Backup("more.qlf", "<folder><folder name='Tools'><url url='https://search.example/'/>"
                         "<url name='n' url='https://new.example/'/></folder></folder>");
  // Sources are reported in command-line order: more.qlf adds the new page and finds the search
  // page already there, then the first backup adds nothing to the now three bookmarks.
  Result json = Run("import backup='" + more + "' backup='" + backup + "' --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "{\"sources\":[{\"kind\":\"backup\",\"path\":\"" + Json(more) +
                          "\",\"added_bookmarks\":1,\"added_folders\":0,\"present_bookmarks\":1},"
                          "{\"kind\":\"backup\",\"path\":\"" +
                          Json(backup) +
                          "\",\"added_bookmarks\":0,\"added_folders\":0,\"present_bookmarks\":2}],"
                          "\"total_bookmarks\":3}\n");
  EXPECT_EQ(json.err, "");
}

// A places database that cannot be read costs only that source; any other source that fails
// ends the run unsaved. Either way it is named, and the status is 1.
TEST_F(Cli, AFailingSourceIsNamedOnStandardError) {
  const std::string backup = Backup("in.qlf", kBackup);
  const std::string places = dir / "places.sqlite";
  // Four kilobytes of 'x' are not a database, so that source fails to open.
  test::WriteFile(places, std::string(4096, 'x'));
  Result skipped = Run("import firefox3='" + places + "' backup='" + backup + "' --json");
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.err, "firefox3 " + places + ": file is not a database\n");
  EXPECT_NE(skipped.out.find("\"kind\":\"backup\""), std::string::npos) << skipped.out;
  // The failed source stays out of the JSON report, while the backup read after it is both
  // reported and saved.
  EXPECT_EQ(skipped.out.find("firefox3"), std::string::npos) << skipped.out;
  EXPECT_NE(Run("list").out.find("Search\thttps://search.example/"), std::string::npos);

  const std::string missing = dir / "missing.html";
  Result ended =
      Run("import backup='" + Backup("other.qlf", "<folder><url url='only-other'/></folder>") +
          "' netscape='" + missing + "'");
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.out, "");
  EXPECT_NE(ended.err.find("netscape " + missing + ": Cannot open file"), std::string::npos)
      << ended.err;
  // Exactly one line on standard error: the source that failed ends the run there.
  EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1);
  EXPECT_EQ(Run("find only-other").out, ""); // nothing of the run was saved
}

TEST_F(Cli, UndoGoesBackOneImportRunAtATime) {
  ASSERT_EQ(Run("import backup='" +
                Backup("one.qlf", "<folder><url name='one' url='u1'/></folder>") + "'")
                .status,
            0);
  ASSERT_EQ(Run("import backup='" +
                Backup("two.qlf", "<folder><url name='two' url='u2'/></folder>") + "'")
                .status,
            0);
  Result undone = Run("undo");
  ASSERT_EQ(undone.status, 0) << undone.err;
  // "... run of YYYY-MM-DD HH:MM:SS: 1 bookmark."
  const std::string restored = "Restored the collection as it was before the import or dedupe of ";
  ASSERT_TRUE(undone.out.starts_with(restored)) << undone.out;
  // The 19 characters skipped are the "YYYY-MM-DD HH:MM:SS" time of the run (10 + 1 + 8).
  EXPECT_EQ(undone.out.substr(restored.size() + 19),
            ": 1 bookmark.\n1 earlier import or dedupe can still be undone.\n");
  EXPECT_EQ(Run("list").out, "bookmarks/\n  one\tu1\n");
  ASSERT_EQ(Run("undo").status, 0);
  // After two undos the store holds just the empty root folder.
  EXPECT_EQ(Run("list").out, "bookmarks/\n");
  Result nothing = Run("undo");
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "There is no import or dedupe to undo.\n");
}

// The runs go to the background through the shell.
#ifndef _WIN32
// Two runs at once: each one's save merges with what the other saved.
TEST_F(Cli, ConcurrentImportsLoseNothing) {
  // Each run in the background; the line fails when any of them did, with its error kept.
  std::string runs;
  // The waits begin with "true", so each wait can be joined with " && "; the line fails as soon as
  // one background run did.
  std::string waits = "true";
  for (int i = 0; i < 4; ++i) {
    const std::string url = "u" + std::to_string(i);
    // Each run goes to the background with "&", and its PID is kept in p0 to p3 for its wait;
    // errors are appended to one shared file.
    runs += "'" + std::string(QUILLARY_CLI) + "' import backup='" +
            Backup(url + ".qlf", "<folder><url name='" + url + "' url='" + url + "'/></folder>") +
            "' >/dev/null 2>>'" + (dir / "errors") + "' & p" + std::to_string(i) + "=$!; ";
    waits += " && wait $p" + std::to_string(i);
  }
  // Run always puts the tool's path first, so the line begins with a harmless --version call
  // before the background runs.
  Result all = Run("--version >/dev/null; " + runs + waits);
  ASSERT_EQ(all.status, 0) << test::ReadFile(dir / "errors");
  Result found = Run("find u --target url");
  // All four bookmarks must be found, one per line, whatever order the saves happened in.
  EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '\n'), 4) << found.out;
}
#endif

TEST_F(Cli, ImportTwiceAddsNothingAndExportWritesABackup) {
  const std::string backup = Backup("in.qlf", kBackup);
  // The second import of the same file in one run finds both bookmarks already there.
  ASSERT_EQ(Run("import backup='" + backup + "' backup='" + backup + "'").status, 0);
  Result exported = Run("export backup='" + (dir / "out.qlf") + "'");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "2 bookmarks were successfully exported!!\n");
  BookmarkDocument back;
  TEI(dir / "none.ini").ReadBookmarkFile(back, dir / "out.qlf");
  EXPECT_EQ(back.select_nodes("//url").size(), 2u);
  // A browser file the export changes: the tool says where the file as it was is kept.
  const std::string html = dir / "bookmarks.html";
  test::WriteFile(html, "<DL><p>\n</DL><p>\n");
  Result intoBrowser = Run("export netscape='" + html + "'");
  ASSERT_EQ(intoBrowser.status, 0) << intoBrowser.err;
  const std::string kept = "The file as it was before is kept in ";
  ASSERT_THAT(intoBrowser.out, testing::HasSubstr(kept));
  // The path of the kept copy runs from the end of the message up to the line break.
  const std::size_t at = intoBrowser.out.find(kept) + kept.size();
  EXPECT_EQ(test::ReadFile(intoBrowser.out.substr(at, intoBrowser.out.find('\n', at) - at)),
            "<DL><p>\n</DL><p>\n");
}

TEST_F(Cli, RepeatedKindsReadTheirOwnPaths) {
  const std::string first =
      Backup("one.qlf", "<folder><url name='one' url='u1' gid='1'/></folder>");
  const std::string second =
      Backup("two.qlf", "<folder><url name='two' url='u2' gid='2'/></folder>");
  Result imported = Run("import backup='" + first + "' backup='" + second + "'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Each backup= argument reads its own path, and the bookmarks keep the order of the arguments.
  EXPECT_EQ(Run("list").out, "bookmarks/\n  one\tu1\n  two\tu2\n");
  ASSERT_EQ(Run("export backup='" + (dir / "a.qlf") + "' backup='" + (dir / "b.qlf") + "'").status,
            0);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.qlf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b.qlf"));
}

TEST_F(Cli, StoreOptionNamesAnotherFile) {
  const std::string backup = Backup("in.qlf", kBackup);
  const std::string other = dir / "other.qlf";
  ASSERT_EQ(Run("--store '" + other + "' import backup='" + backup + "'").status, 0);
  EXPECT_TRUE(std::filesystem::exists(other));
  // With --store, the default store is never created.
  EXPECT_FALSE(std::filesystem::exists(Store()));
  EXPECT_EQ(Run("--store '" + other + "' find search").out, "Search\thttps://search.example/\n");
}

TEST_F(Cli, FindFollowsTheSearchRules) {
  ASSERT_EQ(Run("import backup='" + Backup("in.qlf", kBackup) + "'").status, 0);
  EXPECT_EQ(Run("find SEARCH").out, "Search\thttps://search.example/\n");
  // The search ignores case unless --match-case is given; --target name leaves addresses out, so
  // "example" finds nothing.
  EXPECT_EQ(Run("find SEARCH --match-case").out, "");
  EXPECT_EQ(Run("find example --target name").out, "");
  EXPECT_EQ(Run("find search --whole-word").out, "Search\thttps://search.example/\n");
  EXPECT_EQ(Run("find sea --whole-word").out, "");
  EXPECT_EQ(
      Run("find Search --match-case --json").out,
      "[\n  {\n    \"name\": \"Search\",\n    \"url\": \"https://search.example/\"\n  }\n]\n");
}

TEST_F(Cli, ConvertLeavesTheCollectionAlone) {
  const std::string backup = Backup("in.qlf", kBackup);
  Result converted = Run("convert backup='" + backup + "' backup='" + (dir / "copy.qlf") + "'");
  ASSERT_EQ(converted.status, 0) << converted.err;
  // Convert reads one file and writes the other without creating the store.
  EXPECT_FALSE(std::filesystem::exists(Store()));
  BookmarkDocument copy;
  TEI(dir / "none.ini").ReadBookmarkFile(copy, dir / "copy.qlf");
  EXPECT_EQ(copy.select_nodes("//url").size(), 2u);
}

// The homes are Linux's.
#ifndef _WIN32
// A Chromium-family browser found in its homes, written to and read back by its kind's name.
TEST_F(Cli, DetectFindsTheChromiumFamilyAndTheirKindsExchange) {
  test::MakeDirs(dir / "config/vivaldi/Default");
  test::MakeDirs(dir / "home/snap/chromium/common/chromium/Default");
  // CHROME_CONFIG_HOME is set to empty, and HOME points to the test's own folder, where the snap
  // home below is made.
  const std::string home = "HOME='" + (dir / "home") + "' CHROME_CONFIG_HOME=";
  const std::string detected = Run("detect", home).out;
  EXPECT_THAT(detected, testing::HasSubstr("\nvivaldi\t" +
                                           (dir / "config/vivaldi/Default/Bookmarks") + "\n"));
  EXPECT_THAT(detected, testing::HasSubstr(
                            "\nchromium\t" +
                            (dir / "home/snap/chromium/common/chromium/Default/Bookmarks") + "\n"));
  // A kind not found is still listed, with an empty path.
  EXPECT_THAT(detected, testing::HasSubstr("\nchrome\t\n"));
  ASSERT_EQ(Run("import backup='" + Backup("in.qlf", kBackup) + "'").status, 0);
  ASSERT_EQ(Run("export vivaldi").status, 0);
  // The collection's top level went into "Other bookmarks", which comes back as a folder of its
  // own; a second import of the file adds nothing.
  const std::string file = "chrome='" + (dir / "config/vivaldi/Default/Bookmarks") + "'";
  Result again = Run("import " + file + " " + file);
  EXPECT_EQ(again.status, 0) << again.err;
  const std::string bookmarks = dir / "config/vivaldi/Default/Bookmarks";
  // The first read adds the two bookmarks and two folders; the second finds both already there,
  // giving the two stored before plus two.
  EXPECT_EQ(again.out, "chrome " + bookmarks +
                           ": 2 bookmarks and 2 folders added, 0 bookmarks already there\n"
                           "chrome " +
                           bookmarks +
                           ": 0 bookmarks and 0 folders added, 2 bookmarks already there\n"
                           "4 bookmarks in the collection.\n");
}
#endif

// Two copies of one page in a folder and its same-name sibling and at the top, alike at the
// exact level only where written alike; two of another page alike only at the near level.
const char* kCopies =
    "<folder name='bookmarks' gid='R'>"
    "<folder name='Tools' gid='T'>"
    "<url name='A1' url='https://a.example/page' gid='a1' added='1700000000'/>"
    "<url name='B1' url='http://b.example/x?utm_source=m&amp;q=1' gid='b1' added='1600000000'/>"
    "</folder>"
    "<folder name='tools ' gid='T2'>"
    "<url name='A2' url='HTTPS://A.example/page/' gid='a2' added='1500000000'/>"
    "</folder>"
    "<url name='A3' url='https://a.example/page' gid='a3' added='1800000000'/>"
    "<url name='B2' url='https://www.b.example/x?q=1#top' gid='b2'/>"
    "</folder>";

// The groups of `duplicates --json` as their members' gids: "a1 a2|b1 b2".
std::string GroupGids(const std::string& json) {
  // Groups are joined with '|' and members with spaces, in the JSON's order.
  std::string groups;
  for (const nlohmann::json& group : nlohmann::json::parse(json)) {
    if (!groups.empty())
      groups += '|';
    std::string members;
    for (const nlohmann::json& member : group.at("members"))
      members += (members.empty() ? "" : " ") + member.at("gid").get<std::string>();
    groups += members;
  }
  return groups;
}

TEST_F(Cli, DuplicatesListsTheGroupsOfEachLevel) {
  test::MakeDirs(dir / "data/Quillary");
  // The copies are written straight into the default store path, so the runs work on them without
  // an import.
  Backup("data/Quillary/pwbookmarks.qlf", kCopies);
  const struct {
    const char* options;
    const char* groups;
  } cases[] = {
      {"--level exact", "a1 a3"},
      {"--level normalized", "a1 a2 a3"},
      {"", "a1 a2 a3"}, // normalized unless told
      {"--level near", "a1 a2 a3|b1 b2"},
      {"--folders", "T T2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Result listed = Run(std::string("duplicates --json ") + c.options);
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(GroupGids(listed.out), c.groups);
  }

  // In the order the listing gives its fields.
  const nlohmann::ordered_json near =
      nlohmann::ordered_json::parse(Run("duplicates --level near --json").out);
  EXPECT_EQ(near[1].dump(), R"({"key":"//b.example/x?q=1","members":[)"
                            R"({"path":["Tools"],"name":"B1","url":"http://b.example/x?)"
                            R"(utm_source=m&q=1","gid":"b1"},)"
                            R"({"path":[],"name":"B2","url":"https://www.b.example/x?q=1#top",)"
                            R"("gid":"b2"}]})");
  // The folder key is lowered and trimmed, which joins "Tools" and "tools ".
  EXPECT_EQ(nlohmann::ordered_json::parse(Run("duplicates --folders --json").out)[0].dump(),
            R"({"key":"tools","members":[{"path":[],"name":"Tools","gid":"T"},)"
            R"({"path":[],"name":"tools ","gid":"T2"}]})");
  // Plain output gives each group's key, then one line per member: path, name, URL and the added
  // time in UTC.
  EXPECT_EQ(Run("duplicates --level exact").out,
            "https://a.example/page\n"
            "  /Tools\tA1\thttps://a.example/page\t2023-11-14 22:13:20 UTC\n"
            "  /\tA3\thttps://a.example/page\t2027-01-15 08:00:00 UTC\n");
}

TEST_F(Cli, DedupeKeepsTheMemberItsRuleNamesAndSaysWhatWent) {
  const struct {
    const char* options;
    const char* tree;
  } cases[] = {
      {"--keep first", "bookmarks/\n  Tools/\n    A1\thttps://a.example/page\n"
                       "    B1\thttp://b.example/x?utm_source=m&q=1\n  tools /\n"
                       "  B2\thttps://www.b.example/x?q=1#top\n"},
      {"--keep oldest", "bookmarks/\n  Tools/\n    B1\thttp://b.example/x?utm_source=m&q=1\n"
                        "  tools /\n    A2\tHTTPS://A.example/page/\n"
                        "  B2\thttps://www.b.example/x?q=1#top\n"},
      {"--keep newest --level exact",
       "bookmarks/\n  Tools/\n    B1\thttp://b.example/x?utm_source=m&q=1\n  tools /\n"
       "    A2\tHTTPS://A.example/page/\n  A3\thttps://a.example/page\n"
       "  B2\thttps://www.b.example/x?q=1#top\n"},
      // The folders first: A2 moves into Tools, then the near groups keep their first.
      {"--keep first --level near --folders",
       "bookmarks/\n  Tools/\n    A1\thttps://a.example/page\n"
       "    B1\thttp://b.example/x?utm_source=m&q=1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // The store is written again for each case, since the previous case's dedupe changed it.
    test::MakeDirs(dir / "data/Quillary");
    Backup("data/Quillary/pwbookmarks.qlf", kCopies);
    Result deduped = Run(std::string("dedupe ") + c.options);
    ASSERT_EQ(deduped.status, 0) << deduped.err;
    EXPECT_EQ(Run("list").out, c.tree);
    EXPECT_THAT(deduped.out, testing::HasSubstr("\n  removed\t"));
    // A second run of the same options finds nothing left to remove.
    EXPECT_EQ(Run(std::string("dedupe ") + c.options).out,
              "No duplicates found; nothing was saved.\n");
  }
  test::MakeDirs(dir / "data/Quillary");
  Backup("data/Quillary/pwbookmarks.qlf", kCopies);
  // oldest keeps A2, the member with the smallest added value, wherever it sits in the tree.
  EXPECT_EQ(Run("dedupe --keep oldest").out,
            "https://a.example/page\n"
            "  kept\t/tools \tA2\tHTTPS://A.example/page/\t2017-07-14 02:40:00 UTC\n"
            "  removed\t/Tools\tA1\thttps://a.example/page\t2023-11-14 22:13:20 UTC\n"
            "  removed\t/\tA3\thttps://a.example/page\t2027-01-15 08:00:00 UTC\n"
            "\n"
            "2 bookmarks and 0 folders removed.\n");
}

TEST_F(Cli, UndoAfterDedupeGivesBackTheIdenticalStore) {
  test::MakeDirs(dir / "data/Quillary");
  Backup("data/Quillary/pwbookmarks.qlf", kCopies);
  const std::string before = test::ReadFile(Store());
  // The strongest settings change both bookmarks and folders, so undo must restore every byte of
  // the file.
  ASSERT_EQ(Run("dedupe --level near --keep newest --folders").status, 0);
  ASSERT_NE(test::ReadFile(Store()), before);
  Result undone = Run("undo");
  ASSERT_EQ(undone.status, 0) << undone.err;
  EXPECT_THAT(undone.out, testing::HasSubstr(": 5 bookmarks.\n"));
  EXPECT_EQ(test::ReadFile(Store()), before);
  // A dedupe that finds nothing keeps nothing to undo: one undo goes back past it.
  ASSERT_EQ(Run("dedupe --level exact --keep first").status, 0);
  EXPECT_EQ(Run("dedupe --level exact --keep first").out,
            "No duplicates found; nothing was saved.\n");
  ASSERT_EQ(Run("undo").status, 0);
  EXPECT_EQ(test::ReadFile(Store()), before);
  EXPECT_EQ(Run("undo").err, "There is no import or dedupe to undo.\n");
  EXPECT_EQ(test::ReadFile(Store()), before);
}

TEST_F(Cli, ExitCodesAndOneLineErrors) {
  struct Case {
    std::string arguments;
    int status;
  };
  // 2 is the status for bad usage (unknown commands, options or values); 1 for a run that fails
  // (no store, a missing file).
  for (const Case& c : {Case{"--help", 0},
                        Case{"--version", 0},
                        Case{"", 2},
                        Case{"frobnicate", 2},
                        Case{"import", 2},
                        Case{"import opera9", 2},
                        Case{"import backup --merge", 2},
                        Case{"export backup --json", 2},
                        Case{"list --merge", 2},
                        Case{"convert a=b c=d --target url", 2},
                        Case{"undo --json", 2},
                        Case{"undo now", 2},
                        Case{"find x --target all2", 2},
                        Case{"--bogus list", 2},
                        Case{"find x", 1},
                        Case{"duplicates --level fuzzy", 2},
                        Case{"duplicates --keep first", 2},
                        Case{"duplicates x", 2},
                        Case{"dedupe --level exact", 2},
                        Case{"dedupe --keep last", 2},
                        Case{"dedupe --keep first --json", 2},
                        Case{"dedupe --keep", 2},
                        Case{"import backup='" + (dir / "missing.qlf") + "'", 1}}) {
    SCOPED_TRACE(c.arguments);
    Result result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    if (c.status == 1) {
      // A failing run says why on exactly one line of standard error.
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
  // With no store, find has nothing to search and fails.
  EXPECT_EQ(Run("find x").err, "No active document\n");
  EXPECT_EQ(Run("--version").out, "quillary-cli 2.0 (Build 75)\n");
  EXPECT_NE(Run("--help").out.find("convert KIND=IN KIND=OUT"), std::string::npos);
  // A usage error gives two lines on standard error, the second pointing to --help.
  EXPECT_EQ(Run("dedupe").err, "quillary-cli: dedupe needs --keep first, oldest or newest\n"
                               "Try 'quillary-cli --help'.\n");
}

} // namespace
