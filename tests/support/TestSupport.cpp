/*
 * Provides test helpers: temporary folders deleted with their contents, environment variables
 * restored on destruction, a POSIX named pipe fed by a writer thread, whole-file reads and writes,
 * fixture and sample paths, and on Windows a child-process runner that captures output. Paths are
 * held as UTF-8 strings and converted through FsPath at each filesystem call. Each scoped object
 * undoes its setup in its destructor, and the destructors ignore errors rather than throw.
 */
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include "platform/WindowsText.h"

#include <windows.h>

#include <atomic>
#else
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillary::test {

// The bytes are copied unchanged into a u8string, so the path reads them as UTF-8 and not in the
// native narrow encoding.
std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32
TempDir::TempDir() {
  // The static counter is shared by every TempDir in the process and is combined with the process
  // id. create_directory returns false when the name already exists, so the loop moves to the next
  // number and gives up after 1000 tries.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::filesystem::path candidate =
        base / ("quillary-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = Utf8Path(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}
#else
TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place and creates the folder. data() is writable
  // since C++17.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillary-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  // Cleanup is best-effort: every call takes this error_code, so a destructor never throws.
  std::error_code ignored;
  const std::filesystem::path path = FsPath(path_);
  // Undo read-only permissions a test may have set, so that everything can be removed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // The root gets write permission first so it can be entered and emptied. Symlinks are skipped so
  // that permissions are not changed on their targets.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (!it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

#ifndef _WIN32
PipeWithWriter::PipeWithWriter(std::string path, std::string text) : path_(std::move(path)) {
  // mkfifo fails when something already exists at the path.
  if (::mkfifo(path_.c_str(), 0644) != 0)
    throw std::runtime_error("cannot create a named pipe");
  // The thread holds its own copies of the path and text and never touches this object.
  writer_ = std::thread([path = path_, text = std::move(text)] {
    // A reader that leaves early must give this thread EPIPE, not end the whole test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = ::open(path.c_str(), O_WRONLY); // waits for a reader
    if (fd < 0)
      return;
    // A single write is enough. Its result is ignored because a reader that left early only causes
    // EPIPE here.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
  });
}

PipeWithWriter::~PipeWithWriter() {
  // Opening the reading end releases a writer still waiting; what it writes fits the pipe.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  writer_.join();
  if (fd >= 0)
    ::close(fd);
  ::unlink(path_.c_str());
}
#endif

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

ScopedEnv::~ScopedEnv() {
#ifdef _WIN32
  // An empty value removes the variable.
  ::_putenv_s(name_.c_str(), had_ ? old_.c_str() : "");
#else
  // POSIX tells an unset variable from an empty one, so the previous state is restored exactly.
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
#endif
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // trunc replaces any existing content, and binary mode stops newline translation on Windows.
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // Streaming rdbuf copies the whole file, including any zero bytes.
  content << in.rdbuf();
  return content.str();
}

void MakeDirs(const std::string& path) {
  // This overload throws on failure and does nothing when the folders already exist.
  std::filesystem::create_directories(FsPath(path));
}

std::string MissingFileReason() {
#ifdef _WIN32
  return platform::WindowsErrorText(ERROR_FILE_NOT_FOUND);
#else
  // strerror's text matches what the code under test puts in its errors for a missing file.
  return std::strerror(ENOENT);
#endif
}

std::string DataPath(std::string_view name) {
  // Unlike SamplePath, this path is not checked for existence.
  return std::string(QUILLARY_TEST_DATA) + "/" + std::string(name);
}

std::string SamplePath(std::string_view relative) {
  std::string path = std::string(QUILLARY_SAMPLES) + "/" + std::string(relative);
  // The empty result is what QUILLARY_REQUIRE_SAMPLE tests for before it skips.
  return std::filesystem::exists(FsPath(path)) ? path : std::string();
}

#ifdef _WIN32
namespace {

// One argument as the C runtime splits a command line: quoted, with the backslashes before a
// quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

class OwnedHandle {
public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    // CreateFileW signals failure with INVALID_HANDLE_VALUE and other calls with null, so both are
    // skipped.
    if (handle_ && handle_ != INVALID_HANDLE_VALUE)
      ::CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

HANDLE InheritableFile(const std::wstring& path) {
  // An inheritable handle is needed for the child to use it as a standard handle.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  using platform::Widen;
  // The output files live in a temporary folder that is removed when the function returns, after
  // they have been read.
  TempDir output;
  const std::wstring outPath = Widen(output / "out");
  const std::wstring errPath = Widen(output / "err");
  ProgramResult result;
  {
    // The handles live in this block, so the parent's copies are closed before the files are read
    // back below.
    OwnedHandle out(InheritableFile(outPath));
    OwnedHandle err(InheritableFile(errPath));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Standard input comes from NUL, so a child that reads input gets end-of-file instead of
    // waiting.
    OwnedHandle in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr));
    std::wstring commandLine = Quoted(Widen(program));
    for (const std::string& argument : arguments)
      commandLine += L" " + Quoted(Widen(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    // A null application name makes the system find the program from the command line's first,
    // quoted word. The TRUE argument passes the inheritable handles on, and the command-line
    // buffer must be writable.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process))
      throw std::runtime_error("cannot start " + program);
    OwnedHandle processHandle(process.hProcess);
    OwnedHandle threadHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    result.status = static_cast<int>(status);
  }
  result.out = ReadFile(output / "out");
  result.err = ReadFile(output / "err");
  return result;
}
#endif

} // namespace quillary::test
