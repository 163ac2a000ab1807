/*
 * Checks the INI text functions and their file wrappers through table-driven cases.
 * ReadValueFromText is expected to match section and key without regard to letter case, trim
 * blanks around key and value, accept CRLF or LF and a leading byte order mark, and return the
 * first match or an empty string. WriteValueToText must change only the line it targets, add a
 * missing key at the end of its section and a missing section at the end of the text, and keep the
 * text's own line ends. The file tests run ReadValue and WriteValue on real paths: a missing file,
 * refused writes, and (on POSIX) pipes, devices and oversized files.
 */
#include "base/Error.h"
#include "ini/IniFile.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <filesystem>

using namespace quillary;

namespace {

// One read case. The name labels it in listings and becomes its generated test name; expected is
// what looking up section and key in text must return, and it is empty where nothing may match.
struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

// Each case isolates one rule. The last-line case has no line end at all, "key longer than asked"
// shows the key is matched whole rather than as a prefix, and "first of two keys" fixes which
// duplicate wins.
const ReadCase kReadCases[] = {
    {"exact", "[browser]\r\nie=C:\\Fav\r\n", "browser", "ie", "C:\\Fav"},
    {"section in other case", "[Browser]\r\nie=x\r\n", "browser", "ie", "x"},
    {"key in capitals", "[browser]\r\nIE=x\r\n", "browser", "ie", "x"},
    {"blanks around key and value", "[browser]\r\n  ie \t=  x y \r\n", "browser", "ie", "x y"},
    {"LF line ends", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2"},
    {"last line without line end", "[a]\r\nk=v", "a", "k", "v"},
    {"value holding an equals sign", "[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
    {"first of two keys", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
    {"key of another section", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k", ""},
    {"missing section", "[a]\r\nk=1\r\n", "b", "k", ""},
    {"missing key", "[a]\r\nj=1\r\n", "a", "k", ""},
    {"key longer than asked", "[a]\r\nkk=1\r\n", "a", "k", ""},
    {"empty text", "", "a", "k", ""},
    {"key before any section", "k=1\r\n[a]\r\n", "a", "k", ""},
    {"byte order mark before the first section", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "1"},
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue) {
  const ReadCase& c = GetParam();
  // The result is compared as a string, so a missing value must come back empty rather than as an
  // error.
  EXPECT_EQ(ini::ReadValueFromText(c.text, c.section, c.key), c.expected);
}

// Test names may hold only letters, digits and underscores, so every other byte of the case name
// becomes '_'; "LF line ends" becomes "LF_line_ends". The cast to unsigned char keeps isalnum
// defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, IniRead, testing::ValuesIn(kReadCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
});

// One write case: before is the text handed to the write and after is the exact text expected
// back, byte for byte.
struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << '"' << c.name << '"';
}

// The in-place case keeps the matched line's key spelled IE and leaves comments, odd lines and the
// other section's ie untouched. The blank-line case puts the added key ahead of the section's
// trailing blank line, not after it.
const WriteCase kWriteCases[] = {
    {"creates section and line", "", "browser", "ie", "C:\\Fav", "[browser]\r\nie=C:\\Fav\r\n"},
    {"replaces in place, other lines kept byte for byte",
     "; note\r\n[Browser]\r\nopera = /o \r\nIE=old\r\n  odd line\r\n[other]\r\nie=keep\r\n",
     "browser", "ie", "new",
     "; note\r\n[Browser]\r\nopera = /o \r\nIE=new\r\n  odd line\r\n[other]\r\nie=keep\r\n"},
    {"adds the key at the end of its section, before blank lines",
     "[a]\r\nj=1\r\n\r\n[b]\r\nk=2\r\n", "a", "k", "v", "[a]\r\nj=1\r\nk=v\r\n\r\n[b]\r\nk=2\r\n"},
    {"adds a section after the last line", "[a]\r\nj=1", "b", "k", "v",
     "[a]\r\nj=1\r\n[b]\r\nk=v\r\n"},
    {"keeps the file's LF line ends", "[a]\nj=1\n", "a", "k", "v", "[a]\nj=1\nk=v\n"},
    {"section header as the last line", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
    {"stores the value exactly, blanks included", "[a]\r\nk=1\r\n", "a", "k", "  v  ",
     "[a]\r\nk=  v  \r\n"},
    {"writes an empty value", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
    {"byte order mark kept, its section found", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2",
     "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
    {"replaces only the first of two sections of that name", "[a]\r\nj=1\r\n[a]\r\nk=2\r\n", "a",
     "k", "v", "[a]\r\nj=1\r\nk=v\r\n[a]\r\nk=2\r\n"},
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyItsLine) {
  const WriteCase& c = GetParam();
  // The write is given the whole text and returns the whole new text; nothing is read from or
  // written to disk.
  const std::string after = ini::WriteValueToText(c.before, c.section, c.key, c.value);
  EXPECT_EQ(after, c.after);
  // The new value is read back and compared with reading that value from a minimal one-key text,
  // so read trimming applies to both sides alike; for "  v  " both sides read "v".
  EXPECT_EQ(ini::ReadValueFromText(after, c.section, c.key),
            ini::ReadValueFromText(std::string("[x]\r\nk=") + c.value + "\r\n", "x", "k"));
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, testing::ValuesIn(kWriteCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
});

// The first write creates the missing file with CRLF line ends, the second appends a new section
// after it, and the last read shows case-blind lookup also holds through the file functions.
TEST(IniFile, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
  test::TempDir dir;
  const std::string path = dir / "sysinit.ini";
  EXPECT_EQ(ini::ReadValue(path, "browser", "ie"), "");
  ini::WriteValue(path, "browser", "ie", "x");
  ini::WriteValue(path, "system", "sys", "8");
  EXPECT_EQ(test::ReadFile(path), "[browser]\r\nie=x\r\n[system]\r\nsys=8\r\n");
  EXPECT_EQ(ini::ReadValue(path, "BROWSER", "IE"), "x");
}

// Two refusals: a parent folder that does not exist, and a path that is already a directory. Each
// must throw Error whose message is exactly "Unable to write to " followed by the path.
TEST(IniFile, RefusedWritesRaiseTheMessageWithThePath) {
  test::TempDir dir;
  test::MakeDirs(dir / "folder-in-the-way");
  for (const std::string& path : {dir / "missing/sysinit.ini", dir / "folder-in-the-way"}) {
    SCOPED_TRACE(path);
    try {
      ini::WriteValue(path, "browser", "ie", "x");
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
  }
  // The refused write must not have removed or replaced the directory that was in the way.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder-in-the-way"));
}

// Named pipes and devices are POSIX's.
#ifndef _WIN32
// A settings file or shortcut is a few kilobytes of plain file; anything else is not waited on,
// read without end or rewritten.
TEST(IniFile, OnlyRegularFilesOfBoundedSizeAreReadOrRewritten) {
  test::TempDir dir;
  const std::string text = "[browser]\r\nie=x\r\n";
  // The pipe is offered a valid settings text, so an empty read shows the pipe was refused, not
  // that the key was absent.
  test::PipeWithWriter pipe(dir / "pipe.ini", text);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.ini");
  // One section plus kMaxFileBytes semicolons, so the file exceeds the bound by exactly
  // text.size() bytes.
  std::string large = text + std::string(ini::kMaxFileBytes, ';');
  test::WriteFile(dir / "large.ini", large);
  // Padded to exactly kMaxFileBytes, so a file at the bound must still be read.
  test::WriteFile(dir / "limit.ini", text + std::string(ini::kMaxFileBytes - text.size(), ';'));
  for (const char* name : {"pipe.ini", "zero.ini", "large.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ini::ReadValue(dir / name, "browser", "ie"), "");
    EXPECT_THAT([&] { ini::WriteValue(dir / name, "browser", "ie", "y"); },
                testing::ThrowsMessage<Error>(testing::StrEq("Unable to write to " + dir / name)));
  }
  // The refused write left the oversized file unchanged.
  EXPECT_EQ(test::ReadFile(dir / "large.ini"), large);
  // The pipe is still a FIFO, so the refused write did not replace it with a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.ini"));
  EXPECT_EQ(ini::ReadValue(dir / "limit.ini", "browser", "ie"), "x");
}
#endif

} // namespace
