/*
 * Tests the POSIX platform layer and the file helpers against the real system. Folder lookups are
 * checked against the XDG variables and HOME, GUIDs against their version and variant bits, and
 * the process list and liveness checks against this running test. IsStart is checked against a
 * temporary config folder, and the shell is checked with a fake xdg-open that is found first on
 * PATH and records the address it receives. The Files tests cover atomic replacement through
 * symlinks, hard linking, rename-based replacement that keeps the target's mode, refusal across
 * file systems, and the path and reason each FileError carries.
 */
#include "base/Error.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace quillary;
using namespace quillary::platform;

// The inner scope restores both XDG variables before the second half. A relative XDG_DATA_HOME is
// expected to be ignored and an unset XDG_CONFIG_HOME to fall back, both to folders under HOME.
TEST(LinuxPlatform, FoldersFollowXdgVariablesWithHomeDefaults) {
  test::ScopedEnv home("HOME", "/home/someone");
  {
    test::ScopedEnv data("XDG_DATA_HOME", "/x/data");
    test::ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
    EXPECT_EQ(System().GetFolders().LocalAppDataFolder(), "/x/data");
    EXPECT_EQ(System().GetFolders().ConfigFolder(), "/x/config");
  }
  test::ScopedEnv relative("XDG_DATA_HOME", "relative/ignored");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(System().GetFolders().LocalAppDataFolder(), "/home/someone/.local/share");
  EXPECT_EQ(System().GetFolders().ConfigFolder(), "/home/someone/.config");
}

// The executable of this test is named test_platform, so the program folder must be the one
// holding it.
TEST(LinuxPlatform, ProgramFolderHoldsThisTest) {
  const std::string folder = System().GetFolders().ProgramFolder();
  EXPECT_TRUE(std::filesystem::exists(folder + "/test_platform"));
}

// Byte 6's high nibble holds the version, 4 for random GUIDs, and byte 8's top two bits hold the
// variant, binary 10. A hundred draws make an accidental pass unlikely.
TEST(LinuxPlatform, GuidsHaveVersionAndVariantBits) {
  for (int i = 0; i < 100; ++i) {
    GuidBytes bytes = System().GetGuids().NewGuid();
    EXPECT_EQ(bytes[6] >> 4, 4);
    EXPECT_EQ(bytes[8] >> 6, 2);
  }
}

TEST(LinuxPlatform, ProcessListHoldsThisProcess) {
  auto names = System().GetProcesses().RunningProcessNames();
  // The list holds bare process names, so this test appears under its executable name.
  EXPECT_NE(std::find(names.begin(), names.end(), "test_platform"), names.end());
}

TEST(LinuxPlatform, SystemInfoAnswers) {
  EXPECT_FALSE(System().GetSystemInfo().LogonName().empty());
  EXPECT_FALSE(System().GetSystemInfo().ShortDateToday().empty());
}

TEST(LinuxPlatform, IsStartStartsEmptyAndSurvives) {
  test::TempDir dir;
  // A fresh config folder means the state starts absent and reads as empty; the write must then
  // land in Quillary/IsStart under it.
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
  UserState& state = System().GetUserState();
  EXPECT_EQ(state.ReadIsStart(), "");
  state.WriteIsStart("TRUE");
  EXPECT_EQ(state.ReadIsStart(), "TRUE");
  EXPECT_TRUE(std::filesystem::exists(dir / "Quillary/IsStart"));
}

TEST(LinuxPlatform, ShellHandsTheAddressToTheDesktopOpener) {
  test::TempDir dir;
  // The fake opener writes its first argument to a temporary file and renames it, so the .opened
  // file appears only once complete.
  test::WriteFile(dir / "xdg-open",
                  "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.opened\"\n");
  // Owner read, write and execute, so the script can be run.
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  // The temporary folder comes first on PATH, so this script is the xdg-open found.
  test::ScopedEnv path("PATH", dir.Path() + ":/usr/bin:/bin");
  // The spaces, ampersand and quotes show the address arrives as one argument, unchanged.
  const std::string address = "https://a.example/?q=one two&x='y'";
  ASSERT_TRUE(System().GetShell().OpenWithDefaultProgram(address));
  // The opener runs in the background; it has seconds to finish.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir / "xdg-open.opened"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::ReadFile(dir / "xdg-open.opened"), address);

  // A PATH naming an absent folder leaves no opener to find, so the call must report failure.
  test::ScopedEnv noOpener("PATH", (dir / "empty"));
  EXPECT_FALSE(System().GetShell().OpenWithDefaultProgram(address));
}

// The write through link replaces the file it points to and keeps link a symlink. Two entries left
// in the folder, f and link, show the atomic writes left no temporary file behind.
TEST(Files, AtomicWriteReplacesAndFollowsLinks) {
  test::TempDir dir;
  WriteFileAtomically(dir / "f", "one");
  WriteFileAtomically(dir / "f", "two");
  EXPECT_EQ(ReadWholeFile(dir / "f"), "two");
  std::filesystem::create_symlink(dir / "f", dir / "link");
  WriteFileAtomically(dir / "link", "three");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(ReadWholeFile(dir / "f"), "three");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

// LinkFile through a symlink links the file the symlink names, so second is a plain hard link
// sharing f's identity and raising its link count to 2. An existing destination or a missing
// source makes it return false and change nothing.
TEST(Files, LinkingGivesTheFileASecondNameOrNothing) {
  test::TempDir dir;
  WriteFileAtomically(dir / "f", "one");
  std::filesystem::create_symlink(dir / "f", dir / "link");
  ASSERT_TRUE(LinkFile(dir / "link", dir / "second")); // the file the link names
  EXPECT_FALSE(IsLink(dir / "second"));
  EXPECT_EQ(StatusOf(dir / "second").identity, StatusOf(dir / "f").identity);
  EXPECT_EQ(StatusOf(dir / "f").links, 2u);
  WriteFileAtomically(dir / "taken", "two");
  EXPECT_FALSE(LinkFile(dir / "f", dir / "taken"));
  EXPECT_EQ(ReadWholeFile(dir / "taken"), "two");
  EXPECT_FALSE(LinkFile(dir / "missing", dir / "third"));
  EXPECT_FALSE(PathExists(dir / "third"));
}

// The target is made owner-only first; after the replacement through the link, the target must
// hold the new content with that same mode, and the link must remain a link. The source name is
// gone afterwards, so a second rename from it fails and leaves the target as it was.
TEST(Files, ARenameReplacesTheFileALinkNamesAndKeepsItsPermissions) {
  test::TempDir dir;
  const auto privateMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  WriteFileAtomically(dir / "target", "old");
  std::filesystem::permissions(dir / "target", privateMode);
  std::filesystem::create_symlink(dir / "target", dir / "link");
  WriteFileAtomically(dir / "from", "new");
  ASSERT_TRUE(ReplaceFileByRename(dir / "from", dir / "link"));
  EXPECT_TRUE(IsLink(dir / "link"));
  EXPECT_EQ(ReadWholeFile(dir / "target"), "new");
  EXPECT_EQ(std::filesystem::status(dir / "target").permissions(), privateMode);
  EXPECT_FALSE(PathExists(dir / "from"));
  EXPECT_FALSE(ReplaceFileByRename(dir / "from", dir / "target"));
  EXPECT_EQ(ReadWholeFile(dir / "target"), "new");
}

// Where a caller copies instead: nothing is linked or renamed from one file system to another.
TEST(Files, NeitherLinksNorRenamesCrossFileSystems) {
  // Skips unless /dev/shm is a directory on another device than the temporary folder. The process
  // id in the file name keeps concurrent runs apart.
  test::TempDir dir;
  const std::string other = "/dev/shm";
  if (StatusOf(other).kind != FileKind::Directory ||
      StatusOf(other).identity.device == StatusOf(dir.Path()).identity.device)
    GTEST_SKIP() << other << " is not another file system here";
  const std::string there = other + "/quillary-test-" + std::to_string(::getpid());
  WriteFileAtomically(there, "there");
  WriteFileAtomically(dir / "here", "here");
  // Both calls must return false and leave both files as they were.
  EXPECT_FALSE(LinkFile(there, dir / "link"));
  EXPECT_FALSE(PathExists(dir / "link"));
  EXPECT_FALSE(ReplaceFileByRename(there, dir / "here"));
  EXPECT_EQ(ReadWholeFile(dir / "here"), "here");
  EXPECT_EQ(ReadWholeFile(there), "there");
  // This file lies outside the temporary folder, so it is removed explicitly.
  RemoveFile(there);
}

// FileError keeps path and reason apart, while ReadFileChecked and WriteFileChecked raise an Error
// whose message joins them as "Cannot open file" or "Cannot create file", the quoted path, then
// the reason.
TEST(Files, ErrorsCarryPathAndReason) {
  using testing::AllOf;
  using testing::Property;
  EXPECT_THAT(
      [] { ReadWholeFile("/nonexistent/file"); },
      testing::Throws<FileError>(AllOf(Property(&FileError::Path, "/nonexistent/file"),
                                       Property(&FileError::Reason, "No such file or directory"))));
  EXPECT_THAT([] { ReadFileChecked("/nonexistent/file"); },
              testing::ThrowsMessage<Error>(
                  "Cannot open file \"/nonexistent/file\". No such file or directory"));
  EXPECT_THAT([] { WriteFileChecked("/nonexistent/dir/file", "x"); },
              testing::ThrowsMessage<Error>(
                  testing::StartsWith("Cannot create file \"/nonexistent/dir/file\". ")));
  EXPECT_THROW(WriteFileAtomically("/nonexistent/dir/file", "x"), FileError);
}

// What a browser's lock names: a process on this machine.
TEST(LivePlatform, TheRunningTestIsALiveProcessHere) {
  char host[256] = {};
  // One byte less than the buffer is passed, so the zeroed last byte ends the string even if the
  // name is cut short.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const auto& processes = quillary::platform::System().GetProcesses();
  // Liveness needs both this host's name and a running pid; another host name, pid 0 and the
  // largest int64 must all be refused.
  EXPECT_TRUE(processes.IsLiveProcess(host, getpid()));
  EXPECT_FALSE(processes.IsLiveProcess(std::string(host) + "-elsewhere", getpid()));
  EXPECT_FALSE(processes.IsLiveProcess(host, 0));
  EXPECT_FALSE(processes.IsLiveProcess(host, std::numeric_limits<std::int64_t>::max()));
}

// Whatever a path names, reading it whole ends at once: a pipe is not waited on, a device not
// read without end, and a file larger than the bound is refused before it is read.
TEST(Files, OnlyRegularFilesOfBoundedSizeAreReadWhole) {
  test::TempDir dir;
  test::PipeWithWriter pipe(dir / "pipe", "from the pipe");
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  // One byte over kMaxWholeFileBytes is enough to be refused by size before any data is read.
  test::WriteFile(dir / "huge", "");
  std::filesystem::resize_file(dir / "huge", kMaxWholeFileBytes + 1); // sparse: no disk used
  struct Case {
    std::string path;
    const char* reason;
  };
  // Each path must fail from both readers with the given reason; for the directory the reason is
  // the system's own message text.
  const Case cases[] = {{dir / "pipe", "It is not a regular file."},
                        {dir / "zero", "It is not a regular file."},
                        {dir.Path(), "Is a directory"},
                        {dir / "huge", "The file is larger than 536870912 bytes."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_THAT([&] { ReadWholeFile(c.path); },
                testing::Throws<FileError>(testing::Property(&FileError::Reason, c.reason)));
    EXPECT_THAT([&] { ReadFileChecked(c.path); },
                testing::ThrowsMessage<Error>("Cannot open file \"" + c.path + "\". " + c.reason));
  }
  // The failed reads neither consumed nor replaced the pipe.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
}
