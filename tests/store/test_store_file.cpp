#include "base/Error.h"
#include "store/StoreFile.h"
#include "store/untBase64.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace quillary;

namespace {

std::string StoreFileOf(std::string_view xml) {
  return "header\r\n" + Base64Encode(xml) + "\r\n";
}

std::string PayloadOf(const std::string& file) {
  return Base64Decode(
      file.substr(file.find("\r\n") + 2, file.rfind("\r\n") - file.find("\r\n") - 2));
}

struct EncodingCase {
  const char* name;
  std::string xml;
  const char* text; // the name it reads as, in UTF-8
};

// A file read by its declaration is written as UTF-8 under a declaration that says so: it reads
// the same after every save, and the bytes stop changing after the first.
TEST(StoreFileFormat, TextReadsByItsDeclarationAndStaysTheSameOverSaves) {
  const auto xml = [](std::string_view declaration, std::string_view name) {
    return std::string(declaration) + "<folder name=\"" + std::string(name) + "\"/>";
  };
  std::string utf16 = "\xFF\xFE";
  for (char c : xml("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "caf\xE9"))
    utf16.append({c, '\0'});
  const EncodingCase cases[] = {
      {"Latin-1", xml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "caf\xE9"), "caf\xC3\xA9"},
      {"Windows-1252", xml("<?xml version='1.0' encoding='windows-1252'?>", "caf\xE9 \x80 &#233;"),
       "caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9"},
      {"UTF-8", xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "caf\xC3\xA9"), "caf\xC3\xA9"},
      {"no declaration", xml("", "caf\xC3\xA9"), "caf\xC3\xA9"},
      {"unknown encoding read as UTF-8",
       xml("<?xml version=\"1.0\" encoding=\"x-unknown\"?>", "caf\xC3\xA9"), "caf\xC3\xA9"},
      {"UTF-16 with its byte order mark", utf16, "caf\xC3\xA9"},
  };
  test::TempDir dir;
  const std::string path = dir / "b.qlf";
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, StoreFileOf(c.xml));
    BookmarkDocument document;
    ReadStoreFile(document, path);
    EXPECT_EQ(GetAttribute(Root(document), "name"), c.text);
    WriteStoreFile(document, path);
    const std::string once = test::ReadFile(path);
    const std::string payload = PayloadOf(once);
    EXPECT_TRUE(payload.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") ||
                payload.starts_with("<folder"))
        << payload;
    ReadStoreFile(document, path);
    EXPECT_EQ(GetAttribute(Root(document), "name"), c.text);
    WriteStoreFile(document, path);
    EXPECT_EQ(test::ReadFile(path), once);
  }
}

struct HostileCase {
  const char* name;
  std::string file;
  const char* error;         // empty when the file reads
  const char* rootName = ""; // what the root's name reads as, when it reads
};

std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  std::string deep;
  for (std::size_t i = 0; i <= kMaxFolderDepth + 1; ++i)
    deep += "<folder>";
  for (std::size_t i = 0; i <= kMaxFolderDepth + 1; ++i)
    deep += "</folder>";
  cases.push_back({"nested deeper than the limit", StoreFileOf(deep),
                   "The collection is nested deeper than 10,000 folders."});
  // Entities are not expanded: their references stay text.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE folder [<!ENTITY lol \"lol\">";
  for (int i = 1; i <= 9; ++i)
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int j = 0; j < 10; ++j)
        refs += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
      return refs;
    }() + "\">";
  laughs += "]><folder name=\"&lol9;\">&lol9;</folder>";
  cases.push_back({"entity expansion", StoreFileOf(laughs), "", "&lol9;"});
  cases.push_back({"a 50 MB line that reads",
                   StoreFileOf("<folder name=\"" + std::string(37'000'000, 'n') + "\"/>"), ""});
  cases.push_back({"a 50 MB line of nothing", "h\r\n" + std::string(50'000'000, '!') + "\r\n",
                   "No document element found"});
  std::string siblings = "<folder name=\"bookmarks\">";
  for (int i = 0; i < 1'000'000; ++i)
    siblings += "<url/>";
  siblings += "</folder>";
  cases.push_back({"a million siblings", StoreFileOf(siblings), ""});
  return cases;
}

// Hostile files end in one clear error, or read with references left as text, in time and
// memory that follow their size.
TEST(StoreFileFormat, HostileFilesReadOrFailClearly) {
  test::TempDir dir;
  const std::string path = dir / "b.qlf";
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, c.file);
    BookmarkDocument document;
    if (*c.error) {
      EXPECT_THAT([&] { ReadStoreFile(document, path); },
                  testing::ThrowsMessage<Error>(testing::HasSubstr(c.error)));
      EXPECT_FALSE(Root(document));
      continue;
    }
    ReadStoreFile(document, path);
    if (*c.rootName) {
      EXPECT_EQ(GetAttribute(Root(document), "name"), c.rootName);
    }
    WriteStoreFile(document, dir / "again.qlf");
    BookmarkDocument again;
    ReadStoreFile(again, dir / "again.qlf");
    EXPECT_EQ(std::distance(Root(again).begin(), Root(again).end()),
              std::distance(Root(document).begin(), Root(document).end()));
    EXPECT_EQ(GetAttribute(Root(again), "name"), GetAttribute(Root(document), "name"));
    EXPECT_LE(test::ReadFile(dir / "again.qlf").size(), 2 * c.file.size());
  }
}

// Named pipes and devices are POSIX's.
#ifndef _WIN32
// A pipe, a device or a folder in place of the file fails at once and leaves the document as it
// was.
TEST(StoreFileFormat, WhatIsNotARegularFileIsNotRead) {
  test::TempDir dir;
  test::PipeWithWriter pipe(dir / "pipe.qlf", StoreFileOf("<folder name=\"pipe\"/>"));
  std::filesystem::create_symlink("/dev/zero", dir / "zero.qlf");
  for (const std::string& path : {dir / "pipe.qlf", dir / "zero.qlf", dir.Path()}) {
    SCOPED_TRACE(path);
    BookmarkDocument document;
    document.append_child("folder").append_attribute("name").set_value("kept");
    EXPECT_THAT([&] { ReadStoreFile(document, path); },
                testing::ThrowsMessage<Error>(testing::StartsWith("Cannot open file")));
    EXPECT_EQ(GetAttribute(Root(document), "name"), "kept");
  }
}
#endif

} // namespace
