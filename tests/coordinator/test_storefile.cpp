/*
 * Tests how TEI reads and writes the bookmark store file. A file is a header line and then a
 * Base64 line holding the serialised XML. Each fixture points the simulated platform's data and
 * config folders into a temporary folder, so TEI's store path lands under it. Reads tolerate any
 * line ending and fail in two ways: before parsing, the document is left as it was, while a failed
 * parse empties it. Writes either replace the target whole or leave the old file and no stray
 * files behind.
 */
#include "base/Error.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "platform/SimulatedPlatform.h"
#include "store/untBase64.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace quillary;
using test::ReadFile;
using test::WriteFile;

namespace {

// The root has gid "R" and one bookmark whose name mixes non-ASCII letters with escaped entities,
// so a read must decode it to "Ünïcode & <x>".
const char* kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folder name=\"bookmarks\" "
                   "gid=\"R\"><url name=\"Ünïcode &amp; &lt;x&gt;\" url=\"u\" gid=\"G\"/></folder>";

class StoreFile : public testing::Test {
protected:
  // TEI is built after this runs, so the store path it derives falls under dir/data.
  void SetUp() override {
    simulated.localAppData = dir / "data";
    simulated.config = dir / "config";
  }
  std::string Settings() const { return dir / "sysinit.ini"; }
  test::TempDir dir;
  platform::SimulatedPlatform simulated;
  // Declared after simulated, so it is built after it and destroyed before it.
  platform::ScopedPlatform scoped{simulated};
};

} // namespace

TEST_F(StoreFile, StorePathIsInTheDataFolderWhichIsCreated) {
  TEI tei(Settings());
  const char separator = platform::kPathSeparator;
  EXPECT_EQ(tei.GetStorePath(),
            dir / "data" + separator + "Quillary" + separator + "pwbookmarks.qlf");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data/Quillary"));
}

TEST_F(StoreFile, WritesTwoCrLfLinesWithHeaderAndBase64) {
  BookmarkDocument document;
  Parse(document, kXml);
  TEI tei(Settings());
  tei.WriteBookmarkFile(document, dir / "b.qlf");
  std::string file = ReadFile(dir / "b.qlf");
  // Header, CRLF, Base64 of the serialised document, then a closing CRLF.
  std::string expected =
      std::string(kStoreFileHeader) + "\r\n" + Base64Encode(Serialise(document)) + "\r\n";
  EXPECT_EQ(file, expected);
}

// Every line-ending style and any first line read the same; later lines are ignored.
TEST_F(StoreFile, LenientLineSplitting) {
  const std::string payload = Base64Encode(kXml);
  // In order: CRLF, LF with an empty header, CR only, no final line ending, and an extra third
  // line.
  for (const std::string& file :
       {"header\r\n" + payload + "\r\n", "\n" + payload + "\n", "x\r" + payload + "\r",
        "anything\r\n" + payload, "h\r\n" + payload + "\r\nthird line\r\n"}) {
    BookmarkDocument document;
    WriteFile(dir / "f.qlf", file);
    TEI(Settings()).ReadBookmarkFile(document, dir / "f.qlf");
    EXPECT_EQ(GetAttribute(Root(document).first_child(), "name"), "Ünïcode & <x>");
  }
}

TEST_F(StoreFile, OneLineOrMissingFileFailsWithoutTouchingTheDocument) {
  WriteFile(dir / "one.qlf", "only a header\r\n");
  // A one-line file, an absent file and a directory all fail before any parse, so the root keeps
  // gid "R".
  for (const std::string& path : {dir / "one.qlf", dir / "missing.qlf", dir.Path()}) {
    BookmarkDocument document;
    Parse(document, kXml);
    EXPECT_THROW(TEI(Settings()).ReadBookmarkFile(document, path), std::runtime_error) << path;
    EXPECT_EQ(GetAttribute(Root(document), "gid"), "R") << path;
  }
}

TEST_F(StoreFile, PayloadThatIsNotXmlEmptiesTheDocument) {
  WriteFile(dir / "bad.qlf", "h\r\n" + Base64Encode("<folder") + "\r\n");
  BookmarkDocument document;
  Parse(document, kXml);
  EXPECT_THROW(TEI(Settings()).ReadBookmarkFile(document, dir / "bad.qlf"), std::runtime_error);
  // Unlike the cases above, the Base64 decodes but the XML parse fails, so the document is left
  // without a root.
  EXPECT_FALSE(Root(document));
}

TEST_F(StoreFile, FoldersNestedBeyondTheLimitAreRefused) {
  std::string xml;
  // Running i from 0 to kMaxFolderDepth + 1 inclusive nests kMaxFolderDepth + 2 folders, two past
  // the limit.
  for (size_t i = 0; i <= kMaxFolderDepth + 1; ++i)
    xml += "<folder>";
  for (size_t i = 0; i <= kMaxFolderDepth + 1; ++i)
    xml += "</folder>";
  WriteFile(dir / "deep.qlf", "h\r\n" + Base64Encode(xml) + "\r\n");
  BookmarkDocument document;
  EXPECT_THROW(TEI(Settings()).ReadBookmarkFile(document, dir / "deep.qlf"), std::runtime_error);
  EXPECT_FALSE(Root(document));
}

TEST_F(StoreFile, EmptyPathReadsTheStoreFile) {
  TEI tei(Settings());
  BookmarkDocument document;
  Parse(document, kXml);
  tei.SaveStore(document);
  BookmarkDocument loaded;
  // An empty path falls back to GetStorePath, which SaveStore wrote just before.
  tei.ReadBookmarkFile(loaded, "");
  EXPECT_EQ(Serialise(loaded), Serialise(document));
}

TEST_F(StoreFile, SaveStoreWithoutRootWritesNothingAndKeepsAnExistingFile) {
  TEI tei(Settings());
  BookmarkDocument empty;
  tei.SaveStore(empty);
  EXPECT_FALSE(std::filesystem::exists(tei.GetStorePath()));
  WriteFile(tei.GetStorePath(), "kept");
  tei.SaveStore(empty);
  EXPECT_EQ(ReadFile(tei.GetStorePath()), "kept");
}

#ifndef _WIN32
// Files may grow only to a few bytes while it lives: a write beyond fails with EFBIG, for every
// user, root included, the way a full disk fails it.
class ScopedFileSizeLimit {
public:
  // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
  // again. SIGXFSZ is ignored, so an oversized write returns EFBIG instead of killing the test
  // process.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  // Copies are deleted so the limit and handler are restored exactly once.
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

TEST_F(StoreFile, FailedWriteLeavesTheOldFileWhole) {
  const std::string folder = dir / "full";
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/b.qlf", "old content");
  BookmarkDocument document;
  Parse(document, kXml);
  {
    // 16 bytes is smaller than the header plus its payload, so the write must fail partway.
    ScopedFileSizeLimit full(16);
    EXPECT_THAT([&] { TEI(Settings()).WriteBookmarkFile(document, folder + "/b.qlf"); },
                testing::ThrowsMessage<Error>(testing::StartsWith("Cannot create file")));
  }
  EXPECT_EQ(ReadFile(folder + "/b.qlf"), "old content");
  // Any temporary file from the failed write would show up here as a second entry.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "b.qlf") << "left behind: " << entry.path();
  // The same write goes through once the disk has room again.
  TEI(Settings()).WriteBookmarkFile(document, folder + "/b.qlf");
  EXPECT_NE(ReadFile(folder + "/b.qlf"), "old content");
}
#endif

TEST_F(StoreFile, WriteWithoutRootFailsWithoutCreatingAFile) {
  BookmarkDocument empty;
  // A document without a root throws before any file is opened.
  EXPECT_THROW(TEI(Settings()).WriteBookmarkFile(empty, dir / "x.qlf"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.qlf"));
}
