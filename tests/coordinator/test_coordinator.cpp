/*
 * Checks TEI's import, export and convert runs against fake exchangers instead of real browser
 * files. FakeExchangers gives every kind a FakeExchanger over one shared Browsers record. That
 * record holds each browser's bookmarks as XML under its path, a set of paths whose import throws,
 * and a log of every import and export in call order. The fixture points local application data
 * into a temp folder and sets each kind's path setting to its settings key, so a kind's source
 * path is that key. Tests then inspect the log, the fake contents, the returned reports and the
 * store file under data/Quillary, read back through StoredCollection.
 */
#include "base/Error.h"
#include "coordinator/ExchangerRegistry.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "platform/SimulatedPlatform.h"
#include "settings/untConfig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>

using namespace quillary;

namespace {

// A value no kind has, as a damaged caller might pass.
constexpr SourceKind kUnknownKind = static_cast<SourceKind>(200);

// Test exchangers: each browser is a document held in memory under its path; the log records
// every call in order.
struct Browsers {
  // Read with at in the import, so importing a path with no entry throws std::out_of_range instead
  // of yielding an empty document.
  std::map<std::string, std::string> content; // path -> XML
  // Only imports consult this set; exports to a failing path still succeed.
  std::set<std::string> failing;              // paths whose import fails
  std::vector<std::string> log;
};

class FakeExchanger final : public Exchanger {
public:
  explicit FakeExchanger(Browsers& browsers) : browsers_(browsers) {}
  // The call is logged before the failure check, so a failed import still shows in the log.
  std::unique_ptr<BookmarkDocument> ImportBookmarks() override {
    browsers_.log.push_back("import " + SourcePath);
    if (browsers_.failing.contains(SourcePath))
      throw Error("cannot read " + SourcePath);
    auto document = std::make_unique<BookmarkDocument>();
    Parse(*document, browsers_.content.at(SourcePath));
    return document;
  }
  void ExportBookmarks(const BookmarkDocument& document) override {
    browsers_.log.push_back("export " + SourcePath);
    // An export replaces the path's content with the serialised document, so a later import reads
    // it back.
    browsers_.content[SourcePath] = Serialise(document);
  }

private:
  // A reference only: browsers must outlive every exchanger, which the fixture ensures by
  // declaring browsers before fakes.
  Browsers& browsers_;
};

// Every browser kind gets a fake exchanger over the same browsers.
class FakeExchangers final : public ExchangerFactory {
public:
  explicit FakeExchangers(Browsers& browsers) : browsers_(browsers) {}
  // The kind is ignored; which browser is meant comes only from SourcePath.
  std::unique_ptr<Exchanger> Make(SourceKind) const override {
    return std::make_unique<FakeExchanger>(browsers_);
  }

private:
  Browsers& browsers_;
};

class Coordinator : public testing::Test {
protected:
  void SetUp() override {
    simulated.localAppData = dir / "data";
    // Netscape's path, for example, becomes "netscape", so a report's source path equals
    // SettingsKeyOf(kind).
    for (SourceKind kind : kBrowserKinds) {
      TConfig(Settings()).SetBrowserPath(kind, std::string(SettingsKeyOf(kind)));
    }
    // Only these three paths hold content at the start; the one test importing opera adds its own.
    browsers.content["ie"] = "<folder><url name='i' url='ie-url' gid='I'/></folder>";
    browsers.content["firefox3"] = "<folder><url name='f' url='ff-url' gid='F'/></folder>";
    browsers.content["netscape"] =
        "<folder><folder name='N' gid='N1'><url name='n' url='ns-url' gid='N2'/></folder></folder>";
  }

  std::string Settings() const { return dir / "sysinit.ini"; }
  // Each TEI built here reads the settings anew and takes its exchangers from fakes.
  TEI MakeTei() const { return TEI(Settings(), {}, fakes); }
  std::string StorePath() const { return dir / "data/Quillary/pwbookmarks.qlf"; }

  BookmarkDocument StoredCollection() const {
    BookmarkDocument stored;
    // An empty path reads the store, which is how the tests compare with what Import saved.
    MakeTei().ReadBookmarkFile(stored, "");
    return stored;
  }

  // XPath //url walks the document in order, so tests compare URL order as well as content.
  static std::vector<std::string> Urls(const BookmarkDocument& document) {
    std::vector<std::string> urls;
    for (auto found : Root(document).select_nodes("//url"))
      urls.push_back(GetAttribute(found.node(), "url"));
    return urls;
  }

  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  platform::ScopedPlatform scoped{simulated};
  Browsers browsers;
  FakeExchangers fakes{browsers};
};

TEST_F(Coordinator, ConstructionReadsTheBrowserPaths) {
  TEI tei = MakeTei();
  EXPECT_EQ(tei.IEPath, "ie");
  EXPECT_EQ(tei.Firefox2Path, "firefox2");
  EXPECT_EQ(tei.Firefox3Path, "firefox3");
  EXPECT_EQ(tei.OperaPath, "opera");
  EXPECT_EQ(tei.SafariPath, "safari");
  EXPECT_EQ(tei.NetscapePath, "netscape");
  EXPECT_EQ(tei.SeaMonkeyPath, "seamonkey");
  EXPECT_EQ(tei.ChromePath, "chrome");
  EXPECT_EQ(tei.ChromiumPath, "chromium");
  EXPECT_EQ(tei.EdgePath, "edge");
  EXPECT_EQ(tei.BravePath, "brave");
  EXPECT_EQ(tei.VivaldiPath, "vivaldi");
  // BackupPath has no browser setting behind it and starts empty.
  EXPECT_EQ(tei.BackupPath, "");
}

TEST_F(Coordinator, EmptyImportWithoutStoreFileStoresOnlyTheRoot) {
  BookmarkDocument collection;
  // With no store file and no kinds, Import still writes a store holding only the root, named
  // bookmarks.
  MakeTei().Import({}, collection);
  BookmarkDocument stored = StoredCollection();
  EXPECT_EQ(GetAttribute(Root(stored), "name"), "bookmarks");
  EXPECT_FALSE(Root(stored).first_child());
}

TEST_F(Coordinator, ImportMergesInListOrderRepeatsAndPassesOverUnknownKinds) {
  BookmarkDocument collection;
  // The unknown kind is passed over without a log entry, BackupFile does nothing while BackupPath
  // is empty, and Netscape imported twice adds its bookmark once, so only ns-url and ie-url
  // remain, in list order.
  MakeTei().Import({SourceKind::Netscape, kUnknownKind, SourceKind::InternetExplorer,
                    SourceKind::Netscape, SourceKind::BackupFile},
                   collection);
  EXPECT_EQ(browsers.log,
            (std::vector<std::string>{"import netscape", "import ie", "import netscape"}));
  EXPECT_EQ(Urls(collection), (std::vector<std::string>{"ns-url", "ie-url"}));
  EXPECT_EQ(Urls(StoredCollection()), Urls(collection));
}

TEST_F(Coordinator, TheReportSaysWhatEachSourceAddedAndFoundThere) {
  browsers.content["opera"] = "<folder><folder name='N' gid='X'><url url='ns-url'/>"
                              "<url url='op-url'/></folder><url url='ie-url'/></folder>";
  BookmarkDocument collection;
  const ImportReport report = MakeTei().Import(
      {SourceKind::Netscape, SourceKind::InternetExplorer, SourceKind::Opera, kUnknownKind},
      collection);
  ASSERT_EQ(report.sources.size(), 3u);
  // Netscape adds folder N and ns-url; ie adds ie-url; Opera's folder N joins the existing one
  // despite its other gid, so op-url is its one added bookmark while ns-url and ie-url count as
  // present. The unknown kind gets no entry, leaving three reports and three bookmarks.
  const std::pair<SourceKind, std::array<int, 3>> expected[] = {
      {SourceKind::Netscape, {1, 1, 0}},
      {SourceKind::InternetExplorer, {1, 0, 0}},
      {SourceKind::Opera, {1, 0, 2}}};
  for (std::size_t i = 0; i < 3; ++i) {
    const SourceReport& source = report.sources[i];
    EXPECT_EQ(source.source.kind, expected[i].first);
    EXPECT_EQ(source.source.path, SettingsKeyOf(expected[i].first));
    EXPECT_EQ((std::array<int, 3>{source.counts.addedBookmarks, source.counts.addedFolders,
                                  source.counts.presentBookmarks}),
              expected[i].second);
    EXPECT_FALSE(source.Failed());
  }
  EXPECT_EQ(report.totalBookmarks, 3);
  EXPECT_TRUE(report.Changed());
}

TEST_F(Coordinator, FailedPlacesImportIsAbsorbedAndReported) {
  // A failed places import is recorded on its source and the run goes on: ie still imports and the
  // store is saved with its bookmark.
  browsers.failing.insert("firefox3");
  BookmarkDocument collection;
  const ImportReport report =
      MakeTei().Import({SourceKind::Firefox3, SourceKind::InternetExplorer}, collection);
  EXPECT_EQ(Urls(StoredCollection()), (std::vector<std::string>{"ie-url"}));
  ASSERT_EQ(report.sources.size(), 2u);
  EXPECT_EQ(report.sources[0].source.kind, SourceKind::Firefox3);
  EXPECT_EQ(report.sources[0].failure, "cannot read firefox3");
  EXPECT_TRUE(report.AnyFailed());
  EXPECT_FALSE(report.sources[1].Failed());
}

TEST_F(Coordinator, OtherFailureEndsTheRunWithTheMergedPartUnsaved) {
  browsers.failing.insert("netscape");
  BookmarkDocument collection;
  try {
    MakeTei().Import({SourceKind::InternetExplorer, SourceKind::Netscape, SourceKind::Firefox3},
                     collection);
    // Reaching this line means Import returned instead of throwing.
    ADD_FAILURE() << "the run went on";
  } catch (const SourceFailure& failure) {
    // A failure from any other kind is thrown as a SourceFailure naming the kind and its path.
    EXPECT_STREQ(failure.what(), "cannot read netscape");
    EXPECT_EQ(failure.Source().kind, SourceKind::Netscape);
    EXPECT_EQ(failure.Source().path, "netscape");
  }
  // What ie merged before the failure stays in the collection, but no store is written, and
  // firefox3, later in the list, is never imported.
  EXPECT_EQ(Urls(collection), (std::vector<std::string>{"ie-url"}));
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
  EXPECT_EQ(browsers.log.back(), "import netscape");
}

TEST_F(Coordinator, BackupFileImportsWhenChosen) {
  BookmarkDocument backup;
  Parse(backup, "<folder><url name='b' url='backup-url' gid='B'/></folder>");
  TEI tei = MakeTei();
  tei.WriteBookmarkFile(backup, dir / "backup.qlf");
  // BackupFile imports from BackupPath; a path with no file behind it throws Error.
  tei.BackupPath = dir / "backup.qlf";
  BookmarkDocument collection;
  tei.Import({SourceKind::BackupFile}, collection);
  EXPECT_EQ(Urls(collection), (std::vector<std::string>{"backup-url"}));
  tei.BackupPath = dir / "missing.qlf";
  EXPECT_THROW(tei.Import({SourceKind::BackupFile}, collection), Error);
}

TEST_F(Coordinator, StoreFileWithoutLoadedCollectionFailsAtTheFirstMerge) {
  BookmarkDocument collection;
  MakeTei().Import({}, collection); // creates the store file
  BookmarkDocument notLoaded;
  // The store now exists but this document was never loaded from it, so the first merge throws,
  // and the document still has no root.
  EXPECT_THROW(MakeTei().Import({SourceKind::InternetExplorer}, notLoaded), Error);
  EXPECT_FALSE(Root(notLoaded));
}

// Two runs at once: this one found no store file, and the other one made it meanwhile.
TEST_F(Coordinator, AStoreMadeAfterLoadingIsMergedWith) {
  TEI tei = MakeTei();
  BookmarkDocument collection;
  // LoadStore returns false while no store file exists.
  EXPECT_FALSE(tei.LoadStore(collection));
  BookmarkDocument theirs;
  Parse(theirs, "<folder name='bookmarks' gid='T'><url url='theirs' gid='X'/></folder>");
  tei.WriteBookmarkFile(theirs, StorePath());
  // Import merges with the store now on disk instead of overwriting it: the other run's bookmark
  // comes first, then ie's.
  tei.Import({SourceKind::InternetExplorer}, collection);
  EXPECT_EQ(Urls(StoredCollection()), (std::vector<std::string>{"theirs", "ie-url"}));
}

TEST_F(Coordinator, CollectionWithoutStoreFileIsLeftUntouched) {
  BookmarkDocument collection;
  Parse(collection, "<folder name='bookmarks'><url url='mine'/></folder>");
  const std::string before = Serialise(collection);
  // A collection with content but no store file behind it is refused, and Import leaves it exactly
  // as it was.
  EXPECT_THROW(MakeTei().Import({SourceKind::InternetExplorer}, collection), Error);
  EXPECT_EQ(Serialise(collection), before);
}

TEST_F(Coordinator, ExportWithoutMergeWritesTheCollectionItself) {
  BookmarkDocument collection;
  Parse(collection, "<folder name='bookmarks'><url name='c' url='coll-url' gid='C'/></folder>");
  MakeTei().Export({SourceKind::Netscape, SourceKind::InternetExplorer}, collection, false);
  // Without merge no import is made; each target gets the collection as it is, in list order.
  EXPECT_EQ(browsers.log, (std::vector<std::string>{"export netscape", "export ie"}));
  EXPECT_EQ(browsers.content["netscape"], Serialise(collection));
  EXPECT_EQ(browsers.content["ie"], Serialise(collection));
}

TEST_F(Coordinator, ExportWithMergeKeepsTheBrowsersBookmarksForFileKindsOnly) {
  BookmarkDocument collection;
  Parse(collection,
        "<folder name='bookmarks'><folder name='N'><url url='coll-url'/></folder></folder>");
  MakeTei().Export({SourceKind::Netscape, SourceKind::InternetExplorer, SourceKind::Vivaldi},
                   collection, true);
  // The JSON browsers add what they lack themselves, like Favorites.
  EXPECT_EQ(browsers.log, (std::vector<std::string>{"import netscape", "export netscape",
                                                    "export ie", "export vivaldi"}));
  BookmarkDocument netscape;
  Parse(netscape, browsers.content["netscape"]);
  // Netscape was imported and merged before its export, so its own ns-url stays ahead of coll-url,
  // while ie gets the collection unchanged.
  EXPECT_EQ(Urls(netscape), (std::vector<std::string>{"ns-url", "coll-url"}));
  EXPECT_EQ(browsers.content["ie"], Serialise(collection));
}

TEST_F(Coordinator, ExportFailureStopsTheRemainingKinds) {
  browsers.failing.insert("netscape");
  BookmarkDocument collection;
  Parse(collection, "<folder name='bookmarks'/>");
  EXPECT_THROW(
      MakeTei().Export({SourceKind::InternetExplorer, SourceKind::Netscape, SourceKind::SeaMonkey},
                       collection, true),
      Error);
  // ie is exported before the failure, netscape's import fails during the merge, and SeaMonkey is
  // never reached, not even logged.
  EXPECT_EQ(browsers.log, (std::vector<std::string>{"export ie", "import netscape"}));
}

TEST_F(Coordinator, ExportToBackupFileOnlyWhenChosenAndNeverToTheStore) {
  BookmarkDocument collection;
  Parse(collection, "<folder name='bookmarks'><url url='coll-url'/></folder>");
  TEI tei = MakeTei();
  // BackupFile with an empty BackupPath and an unknown kind export nothing and call no exchanger.
  tei.Export({SourceKind::BackupFile, kUnknownKind}, collection, false);
  EXPECT_TRUE(browsers.log.empty());
  tei.BackupPath = dir / "out.qlf";
  tei.Export({SourceKind::BackupFile}, collection, false);
  BookmarkDocument back;
  tei.ReadBookmarkFile(back, tei.BackupPath);
  EXPECT_EQ(Serialise(back), Serialise(collection));
  // An export never writes the store.
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(Coordinator, ExportOfACollectionNeverLoadedFailsBeforeAnyTarget) {
  BookmarkDocument collection;
  // A collection with no root fails before any exchanger is called.
  EXPECT_THROW(MakeTei().Export({SourceKind::Netscape}, collection, false), Error);
  EXPECT_TRUE(browsers.log.empty());
}

// A conversion reads with one kind's exchanger and writes with another's, through backup files
// too, and leaves the collection's store alone.
TEST_F(Coordinator, ConvertGoesFromOneExchangerToAnother) {
  TEI tei = MakeTei();
  // Convert returns 1 here, where each source holds one bookmark; it imports with the first kind's
  // exchanger and exports with the second's.
  EXPECT_EQ(tei.Convert({SourceKind::Netscape, "netscape"}, {SourceKind::Opera, "opera"}), 1);
  EXPECT_EQ(browsers.log, (std::vector<std::string>{"import netscape", "export opera"}));
  EXPECT_NE(browsers.content["opera"].find("url=\"ns-url\""), std::string::npos);

  const std::string backup = dir / "converted.qlf";
  // A backup file can be either end: ie's bookmark goes into converted.qlf and from there to
  // safari.
  EXPECT_EQ(tei.Convert({SourceKind::InternetExplorer, "ie"}, {SourceKind::BackupFile, backup}), 1);
  EXPECT_EQ(tei.Convert({SourceKind::BackupFile, backup}, {SourceKind::Safari, "safari"}), 1);
  // The lambda parses safari's content into a fresh document; its unique_ptr lives to the end of
  // the full expression, so the dereferenced document stays valid for Urls.
  EXPECT_EQ(Urls(*[&] {
              auto document = std::make_unique<BookmarkDocument>();
              Parse(*document, browsers.content["safari"]);
              return document;
            }()),
            (std::vector<std::string>{"ie-url"}));
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
  // An empty source path throws Error.
  EXPECT_THROW(tei.Convert({SourceKind::Netscape, ""}, {SourceKind::Opera, "opera"}), Error);
}

} // namespace
