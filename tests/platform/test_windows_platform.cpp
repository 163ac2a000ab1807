// The Windows platform layer against the system's own registry, shell folders and files.
#include "base/Error.h"
#include "platform/Charsets.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/WindowsBrowserProbe.h"
#include "platform/WindowsText.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

using namespace quillary;
using namespace quillary::platform;

namespace {

// A name that no ANSI code page holds whole.
const std::string kUnicodeName = "Zürich Ωμέγα 書籤 ✓";

// Reads a REG_SZ value into a 512-character buffer; bytes starts as the buffer's size in bytes, as
// RegGetValueW expects. Any failure, including an absent value, yields the text "(missing)".
std::string RegistryString(HKEY root, const wchar_t* key, const wchar_t* value) {
  wchar_t buffer[512];
  DWORD bytes = sizeof buffer;
  if (::RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
    return "(missing)";
  return Narrow(buffer);
}

// Opens the key only to learn whether it exists, then closes it at once.
bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

// Subkeys of HKEY_LOCAL_MACHINE that the test writes and removes again.
class MachineKeys {
public:
  // Deletes each written key in the registry view it was written in; RegDeleteKeyExW removes only
  // a key without subkeys, and its result is not checked.
  ~MachineKeys() {
    for (const auto& [path, view] : written_)
      ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
  }
  // Creates or opens the key in the given 32- or 64-bit view and stores each pair as a REG_SZ
  // value whose byte count includes the terminating NUL. ASSERT_EQ returns from this function on
  // failure, so a key that was not created is never recorded for deletion.
  void Write(const std::wstring& path, REGSAM view,
             std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE | view,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
      ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    written_.emplace_back(path, view);
  }

private:
  std::vector<std::pair<std::wstring, REGSAM>> written_;
};

// The uninstall entries the probe reads sit under this path; test keys are appended to it.
const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

TEST(WindowsPlatform, FoldersComeFromTheShellAndTheProgramFile) {
  Folders& folders = System().GetFolders();
  // Both shell folders must exist, hold no forward slashes, and differ from each other.
  for (const std::string& folder : {folders.LocalAppDataFolder(), folders.ConfigFolder()}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(folder.find('/'), std::string::npos);
  }
  EXPECT_NE(folders.LocalAppDataFolder(), folders.ConfigFolder());
  EXPECT_TRUE(FileExists(folders.ProgramFolder() + "\\test_windows_platform.exe"));
  // The settings file is sysinit.ini in the program folder.
  EXPECT_EQ(folders.SettingsFile(), folders.ProgramFolder() + "\\sysinit.ini");
}

TEST(WindowsPlatform, IsStartLivesUnderTheCurrentUsersKey) {
  const wchar_t* key = L"SOFTWARE\\Quillary";
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key);
  UserState& state = System().GetUserState();
  EXPECT_EQ(state.ReadIsStart(), "");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key)); // reading creates the key
  state.WriteIsStart("TRUE");
  // The value is checked straight from the registry before it is read back through UserState.
  EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, key, L"IsStart"), "TRUE");
  EXPECT_EQ(state.ReadIsStart(), "TRUE");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

TEST(WindowsPlatform, GuidsAreRandomVersion4) {
  // As on Linux, the version and variant bits are checked; 100 draws giving 100 set members also
  // shows no GUID repeated.
  std::set<GuidBytes> seen;
  for (int i = 0; i < 100; ++i) {
    GuidBytes bytes = System().GetGuids().NewGuid();
    EXPECT_EQ(bytes[6] >> 4, 4);
    EXPECT_EQ(bytes[8] >> 6, 2);
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(WindowsPlatform, ProcessListHoldsThisProgramByItsFileName) {
  auto names = System().GetProcesses().RunningProcessNames();
  // Windows processes are listed by executable file name, extension included.
  EXPECT_THAT(names, testing::Contains("test_windows_platform.exe"));
}

TEST(WindowsPlatform, LiveProcessesAreThoseOfThisMachineThatRun) {
  wchar_t host[256];
  DWORD length = static_cast<DWORD>(std::size(host));
  ASSERT_TRUE(::GetComputerNameExW(ComputerNameDnsHostname, host, &length));
  // GetComputerNameExW sets length to the characters written, so the view holds exactly the name.
  const std::string name = Narrow(std::wstring_view(host, length));
  ProcessList& processes = System().GetProcesses();
  EXPECT_TRUE(processes.IsLiveProcess(name, ::GetCurrentProcessId()));
  EXPECT_FALSE(processes.IsLiveProcess(name + "-elsewhere", ::GetCurrentProcessId()));
  // A process that has ended.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::wstring command = L"cmd.exe /c exit 0";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &child));
  ::WaitForSingleObject(child.hProcess, INFINITE);
  ::CloseHandle(child.hThread);
  EXPECT_FALSE(processes.IsLiveProcess(name, child.dwProcessId));
  ::CloseHandle(child.hProcess);
  EXPECT_FALSE(processes.IsLiveProcess(name, 0));
}

TEST(WindowsPlatform, SystemInfoAnswersForTheLoggedOnUser) {
  SystemInfo& info = System().GetSystemInfo();
  wchar_t name[257];
  DWORD length = static_cast<DWORD>(std::size(name));
  ASSERT_TRUE(::GetUserNameW(name, &length));
  // The logon name must match what GetUserNameW reports for this process.
  EXPECT_EQ(info.LogonName(), Narrow(name));
  const OsVersion version = info.Version();
  EXPECT_EQ(version.platformId, VER_PLATFORM_WIN32_NT);
  // platformId must be the NT family and the major version at least 6.
  EXPECT_GE(version.major, 6);
  const std::time_t now = std::time(nullptr);
  const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
  // Either the four-digit year or its last two digits is accepted in the short date.
  EXPECT_THAT(info.ShortDateToday(),
              testing::AnyOf(testing::HasSubstr(year), testing::HasSubstr(year.substr(2))));
}

// Creates a key under HKEY_CLASSES_ROOT and sets its unnamed default value, with a byte count that
// includes the NUL.
void SetDefaultValue(const wchar_t* path, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(
      ::RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// The shell starts the program registered for the file's type; here a command that copies the
// file beside itself.
TEST(WindowsPlatform, ShellOpensAFileWithItsProgram) {
  test::TempDir dir;
  // The file name holds characters outside every ANSI code page, so the path must reach the shell
  // intact for the command to find it.
  const std::string file = dir / (kUnicodeName + ".quillarytest");
  test::WriteFile(file, "opened");
  // Maps the extension to a file type whose open command copies the file to the same name plus
  // ".copy".
  SetDefaultValue(L".quillarytest", L"QuillaryTest.File");
  SetDefaultValue(L"QuillaryTest.File\\shell\\open\\command",
                  L"cmd.exe /c copy \"%1\" \"%1.copy\"");

  EXPECT_TRUE(System().GetShell().OpenWithDefaultProgram(file));
  // The program runs on its own; it has seconds to finish.
  for (int i = 0; i < 1000 && !FileExists(file + ".copy"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(FileExists(file + ".copy"));
  // A file that does not exist must be reported as a failure.
  EXPECT_FALSE(System().GetShell().OpenWithDefaultProgram(dir / "missing.quillarytest"));

  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"QuillaryTest.File");
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L".quillarytest");
}

TEST(WindowsFiles, NamesOutsideTheAnsiCodePageSurviveEveryOperation) {
  test::TempDir dir;
  const std::string folder = dir / kUnicodeName;
  // Every file helper below is run on a folder and a file whose names no ANSI code page holds.
  ASSERT_TRUE(CreateFolders(folder + "\\inner"));
  const std::string file = folder + "\\" + kUnicodeName + ".txt";
  WriteFileAtomically(file, "one");
  WriteFileAtomically(file, "two");
  EXPECT_EQ(ReadWholeFile(file), "two");
  // A bound of exactly the file's 3 bytes is still accepted.
  EXPECT_EQ(ReadRegularFile(file, 3), "two");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_EQ(StatusOf(file).kind, FileKind::Regular);
  EXPECT_EQ(StatusOf(file).size, 3u);
  // The atomic write left nothing of its own behind.
  EXPECT_THAT(FolderEntryNames(folder), testing::ElementsAre(kUnicodeName + ".txt", "inner"));
  // The system holds the name itself, not a code page's approximation of it.
  WIN32_FIND_DATAW found{};
  // The wide pattern finds the file, and the name the system returns is compared with Widen of the
  // expected UTF-8 name.
  HANDLE search = ::FindFirstFileW(Widen(folder + "\\*.txt").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  ::FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), Widen(kUnicodeName + ".txt"));
  // The canonical path must be the canonical temporary folder with both Unicode components joined
  // by backslashes.
  EXPECT_EQ(CanonicalPath(file),
            CanonicalPath(dir.Path()) + "\\" + kUnicodeName + "\\" + kUnicodeName + ".txt");
}

TEST(WindowsFiles, StatusTellsKindsAndIdentities) {
  test::TempDir dir;
  test::WriteFile(dir / "a", "12345");
  EXPECT_EQ(StatusOf(dir / "a").kind, FileKind::Regular);
  EXPECT_EQ(StatusOf(dir.Path()).kind, FileKind::Directory);
  EXPECT_EQ(StatusOf(dir / "missing").kind, FileKind::Missing);
  // One file by two spellings of its path is one identity; another file is another.
  test::WriteFile(dir / "b", "");
  // The second spelling differs in letter case and holds a "." component, yet must name the same
  // file.
  EXPECT_EQ(StatusOf(dir / "a").identity, StatusOf(dir.Path() + "\\.\\A").identity);
  EXPECT_NE(StatusOf(dir / "a").identity, StatusOf(dir / "b").identity);
  EXPECT_FALSE(IsLink(dir / "a"));
}

// After the rename, file holds the new content while second still holds the old, because the
// rename gives the name file another file and the hard link keeps the original.
TEST(WindowsFiles, AFileTakesASecondNameAndIsReplacedByRename) {
  test::TempDir dir;
  const std::string file = dir / (kUnicodeName + ".qlf");
  WriteFileAtomically(file, "old");
  ASSERT_TRUE(LinkFile(file, dir / "second"));
  EXPECT_EQ(StatusOf(dir / "second").identity, StatusOf(file).identity);
  EXPECT_EQ(StatusOf(file).links, 2u);
  // A taken destination makes LinkFile return false rather than replace it.
  EXPECT_FALSE(LinkFile(file, dir / "second")); // the name is taken
  WriteFileAtomically(dir / "from", "new");
  ASSERT_TRUE(ReplaceFileByRename(dir / "from", file));
  EXPECT_EQ(ReadWholeFile(file), "new");
  EXPECT_EQ(ReadWholeFile(dir / "second"), "old");
  EXPECT_FALSE(PathExists(dir / "from"));
  // The source is gone after the first rename, so a second one fails and leaves file as it was.
  EXPECT_FALSE(ReplaceFileByRename(dir / "from", file));
  EXPECT_EQ(ReadWholeFile(file), "new");
}

// FileError keeps the path, and the checked readers and writers put it, quoted, at the start of
// their message.
TEST(WindowsFiles, FailuresCarryTheSystemsReason) {
  test::TempDir dir;
  const std::string missing = dir / "missing\\file";
  EXPECT_THAT([&] { ReadWholeFile(missing); },
              testing::Throws<FileError>(testing::Property(&FileError::Path, missing)));
  EXPECT_THAT([&] { ReadFileChecked(missing); }, testing::ThrowsMessage<Error>(testing::StartsWith(
                                                     "Cannot open file \"" + missing + "\". ")));
  EXPECT_THAT([&] { WriteFileChecked(missing, "x"); },
              testing::ThrowsMessage<Error>(
                  testing::StartsWith("Cannot create file \"" + missing + "\". ")));
  try {
    ReadWholeFile(missing);
  } catch (const FileError& error) {
    EXPECT_FALSE(error.Reason().empty());
    // The reason must be the system's message text, not a bare numbered "Error " fallback.
    EXPECT_EQ(error.Reason().find("Error "), std::string::npos) << error.Reason();
  }
  // ReadRegularFile refuses a directory, and a file larger than its size argument; here 5 bytes
  // against a bound of 4.
  EXPECT_THAT([&] { ReadRegularFile(dir.Path(), 100); },
              testing::ThrowsMessage<FileError>(testing::HasSubstr("not a regular file")));
  test::WriteFile(dir / "big", "12345");
  EXPECT_THAT([&] { ReadRegularFile(dir / "big", 4); },
              testing::ThrowsMessage<FileError>(testing::HasSubstr("larger than 4 bytes")));
  // A file another program holds open for writing is still read.
  HANDLE held =
      ::CreateFileW(Widen(dir / "big").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(ReadWholeFile(dir / "big"), "12345");
  ::CloseHandle(held);
}

// charset is the name passed in, in whatever letter case, bytes is the input, and utf8 the exact
// expected output.
struct DecodeCase {
  const char* name;
  std::string charset;
  std::string bytes;
  std::string utf8;
};

TEST(WindowsCharsets, LegacyBytesDecodeWithTheirCodePage) {
  // Charset names come in mixed case to show the lookup ignores case. Undefined bytes, a cut-off
  // lead byte and an odd trailing byte each become one UTF-8 replacement character, and UTF-16
  // takes its byte order from the mark, which is not kept in the output.
  const DecodeCase cases[] = {
      {"Windows-1252", "WINDOWS-1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"bytes Windows-1252 leaves undefined", "windows-1252", "a\x81z\x8D",
       "a\xEF\xBF\xBDz\xEF\xBF\xBD"},
      {"Mac Roman", "MACINTOSH", "Caf\x8E", "Caf\xC3\xA9"},
      {"KOI8-R", "koi8-r", "\xE1", "\xD0\x90"},
      {"Shift JIS, and a lead byte cut off", "Shift_JIS", "\x93\xFA\x96\x7B\x93",
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBF\xBD"},
      {"UTF-16 little-endian by its mark", "UTF-16",
       std::string("\xFF\xFE"
                   "A\0\xE9\0",
                   6),
       "A\xC3\xA9"},
      {"UTF-16 big-endian by its mark, odd byte", "UTF-16", std::string("\xFE\xFF\0A\0", 5),
       "A\xEF\xBF\xBD"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeToUtf8(c.bytes, c.charset), c.utf8);
  }
  // An unknown charset name yields nullopt rather than an exception.
  EXPECT_EQ(DecodeToUtf8("x", "x-nonsense"), std::nullopt);
}

TEST(WindowsCharsets, Utf7ConvertsBothWaysAndRefusesBrokenInput) {
  EXPECT_EQ(Convert("+AOk-", "UTF-7", "UTF-8"), "\xC3\xA9");
  EXPECT_EQ(Convert("http://+ZeVnLA-/", "UTF-7", "UTF-8"), "http://\xE6\x97\xA5\xE6\x9C\xAC/");
  EXPECT_EQ(Convert("+2AA-x", "UTF-7", "UTF-8"), std::nullopt); // a lone surrogate
  const std::string text = "http://\xE6\x97\xA5\xE6\x9C\xAC/?a=1";
  // The UTF-7 form is not compared byte for byte; it is checked only by converting it back to the
  // original text.
  std::optional<std::string> utf7 = Convert(text, "UTF-8", "UTF-7");
  ASSERT_TRUE(utf7);
  EXPECT_EQ(Convert(*utf7, "UTF-7", "UTF-8"), text);
  // A lone UTF-8 lead byte is incomplete input and must be refused.
  EXPECT_EQ(Convert("\xC3", "UTF-8", "UTF-7"), std::nullopt);
  // Unlike DecodeToUtf8, Convert throws Error for an unknown charset, while broken input only
  // gives nullopt.
  EXPECT_THROW(Convert("x", "x-nonsense", "UTF-8"), Error);
}

// What detection reads: the uninstall entries of both registry views, Internet Explorer's version
// and the shell's folders.
TEST(WindowsBrowserProbe, ReadsTheMachinesRegistryAndTheShellsFolders) {
  const WindowsBrowserProbe probe;
  // The count is taken before any test keys are written, so entries already on the machine do not
  // affect the checks.
  const auto before = probe.UninstallEntries().size();
  {
    // One key is written in each registry view; MachineKeys deletes both when this scope ends,
    // after which the count must be back where it was.
    MachineKeys keys;
    keys.Write(kUninstall + L"QuillaryTest64", KEY_WOW64_64KEY,
               {{L"DisplayName", L"Quillary Test 64 Ω"}, {L"DisplayVersion", L"1.0"}});
    keys.Write(kUninstall + L"QuillaryTest32", KEY_WOW64_32KEY,
               {{L"DisplayName", L"Quillary Test 32"}});
    auto entries = probe.UninstallEntries();
    ASSERT_EQ(entries.size(), before + 2);
    auto at = [&](const std::string& name) {
      return std::find_if(entries.begin(), entries.end(),
                          [&](const UninstallEntry& entry) { return entry.displayName == name; });
    };
    ASSERT_NE(at("Quillary Test 64 Ω"), entries.end());
    ASSERT_NE(at("Quillary Test 32"), entries.end());
    EXPECT_EQ(at("Quillary Test 64 Ω")->displayVersion, "1.0");
    EXPECT_EQ(at("Quillary Test 32")->displayVersion, "");       // a missing value reads as empty
    EXPECT_LT(at("Quillary Test 64 Ω"), at("Quillary Test 32")); // the native view first
  }
  EXPECT_EQ(probe.UninstallEntries().size(), before);

  // The probe's version must equal the value read straight from the registry.
  EXPECT_EQ(
      probe.InternetExplorerVersion(),
      RegistryString(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", L"Version"));
  EXPECT_TRUE(DirectoryExists(probe.FavoritesFolder()));
  // Roaming application data must be the same folder as the platform's config folder.
  EXPECT_EQ(probe.RoamingAppDataFolder(), System().GetFolders().ConfigFolder());
}

TEST(WindowsBrowserProbe, ListingMarksHiddenSystemAndFolders) {
  const WindowsBrowserProbe probe;
  test::TempDir dir;
  test::MakeDirs(dir / "folder");
  for (const char* name : {"plain", "hidden", "system"})
    test::WriteFile(dir / name, "");
  ::SetFileAttributesW(Widen(dir / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(Widen(dir / "system").c_str(), FILE_ATTRIBUTE_SYSTEM);
  // The *.* pattern lists every entry of the folder.
  auto entries = probe.ListFolder(dir.Path() + "\\*.*");
  ASSERT_TRUE(entries);
  std::map<std::string, FolderEntry> byName;
  for (const FolderEntry& entry : *entries)
    byName[entry.name] = entry;
  EXPECT_TRUE(byName["folder"].directory);
  EXPECT_FALSE(byName["plain"].directory || byName["plain"].hidden || byName["plain"].system);
  EXPECT_TRUE(byName["hidden"].hidden);
  EXPECT_TRUE(byName["system"].system);
  // A folder that does not exist gives nullopt rather than an empty list.
  EXPECT_EQ(probe.ListFolder(dir / "missing\\*.*"), std::nullopt);
}

} // namespace
