// The platform implementation for Linux and other systems that follow the XDG folder rules.
#include "base/Error.h"
#include "platform/Files.h"
#include "platform/HomeFolders.h"
#include "platform/Platform.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <langinfo.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>

namespace quillary::platform {

// Takes $HOME when it is set and non-empty, else the effective user's password entry, else "/tmp",
// so callers always get a folder to build under.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
    return entry->pw_dir;
  return "/tmp";
}

// Only an absolute value is used. For example, XDG_CONFIG_HOME="config" with HOME=/home/a falls
// back to "/home/a/.config".
std::string XdgFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/')
    return value;
  return HomeFolder() + "/" + fallbackBelowHome;
}

namespace {

// Examples: "/usr/bin/q" gives "/usr/bin", "/q" gives "/" rather than an empty string, and "q"
// with no slash gives ".".
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class LinuxFolders final : public Folders {
public:
  std::string LocalAppDataFolder() const override {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
  }
  std::string ConfigFolder() const override { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
  std::string ProgramFolder() const override {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so its returned length bounds the string built below. A
    // failed read falls back to ".".
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
      return ".";
    return FolderOf(std::string(buffer, static_cast<size_t>(length)));
  }
  std::string SettingsFile() const override { return ConfigFolder() + "/Quillary/sysinit.ini"; }
};

// GUIDs from the kernel's cryptographic random source, fetched a few hundred at a time: one
// system call per identifier costs a tenth of a large import.
class RandomGuids final : public GuidGenerator {
public:
  // Hands out the next 16 bytes under the mutex and refills after 256 GUIDs (4096 bytes). Because
  // used_ starts at the pool size, the first call fills the pool.
  GuidBytes NewGuid() override {
    std::lock_guard lock(mutex_);
    if (used_ == pool_.size()) {
      Fill();
      used_ = 0;
    }
    GuidBytes bytes{};
    std::memcpy(bytes.data(), pool_.data() + used_, bytes.size());
    used_ += bytes.size();
    // Keeps the low nibble and sets the high one to 4; for example, 0xA7 becomes 0x47.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // Sets the top two bits to 10; for example, 0xFF becomes 0xBF and 0x00 becomes 0x80.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return bytes;
  }

private:
  // getrandom may return fewer bytes than asked or be interrupted, so this loops until the pool is
  // full, retrying on EINTR and throwing on any other failure.
  void Fill() {
    size_t filled = 0;
    while (filled < pool_.size()) {
      ssize_t got = ::getrandom(pool_.data() + filled, pool_.size() - filled, 0);
      if (got < 0) {
        if (errno == EINTR)
          continue;
        throw FileError("getrandom", LastErrorText());
      }
      filled += static_cast<size_t>(got);
    }
  }

  std::mutex mutex_;
  std::array<std::uint8_t, std::size_t{16} * 256> pool_{};
  size_t used_ = pool_.size();
};

class ProcFileSystem final : public ProcessList {
public:
  std::vector<std::string> RunningProcessNames() const override {
    std::vector<std::string> names;
    DIR* proc = ::opendir("/proc");
    if (!proc)
      return names;
    while (const dirent* entry = ::readdir(proc)) {
      std::string pid = entry->d_name;
      // Only all-digit names in /proc are process folders; ".", ".." and "self" are skipped.
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        continue;
      // The executable's file name, as the process table of other systems gives it; the kernel's
      // short command name where the link cannot be read (another user's process).
      char buffer[PATH_MAX];
      ssize_t length = ::readlink(("/proc/" + pid + "/exe").c_str(), buffer, sizeof buffer - 1);
      if (length > 0) {
        std::string exe(buffer, static_cast<size_t>(length));
        const std::string deleted = " (deleted)";
        // The kernel appends " (deleted)" when the executable was removed after start, and that
        // suffix is stripped here. The size test keeps a name that is only the suffix as it is.
        if (exe.size() > deleted.size() && exe.ends_with(deleted))
          exe.resize(exe.size() - deleted.size());
        names.push_back(BaseName(exe));
        continue;
      }
      std::ifstream comm("/proc/" + pid + "/comm");
      std::string name;
      if (std::getline(comm, name) && !name.empty())
        names.push_back(name);
    }
    ::closedir(proc);
    return names;
  }

  bool IsLiveProcess(const std::string& host, std::int64_t pid) const override {
    // The zeroed buffer and the one byte held back keep the host name terminated. Pids outside 1
    // to the pid_t maximum are refused before the cast, and the host must match exactly.
    char name[HOST_NAME_MAX + 1] = {};
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
        ::gethostname(name, sizeof name - 1) != 0 || host != name)
      return false;
    // A process of another user answers EPERM: it runs all the same.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  }
};

class LinuxSystemInfo final : public SystemInfo {
public:
  std::string LogonName() const override {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
      return entry->pw_name;
    if (const char* user = std::getenv("USER"))
      return user;
    return {};
  }

  // Not a Windows system: a platform id no Windows version uses, with the kernel's version.
  OsVersion Version() const override {
    // A release such as "6.8.0-45-generic" gives major 6 and minor 8. If uname fails or the
    // release does not parse, those fields keep 0.
    OsVersion version{3, 0, 0};
    utsname names{};
    if (::uname(&names) == 0)
      std::sscanf(names.release, "%d.%d", &version.major, &version.minor);
    return version;
  }

  std::string ShortDateToday() const override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[128] = {};
    // The user's LC_TIME, without changing the process-wide locale.
    locale_t userLocale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (userLocale) {
      // D_FMT is the locale's date format, for example "%m/%d/%y". An empty format falls back to
      // "%x".
      const char* format = ::nl_langinfo_l(D_FMT, userLocale);
      ::strftime_l(buffer, sizeof buffer, format && *format ? format : "%x", &local, userLocale);
      ::freelocale(userLocale);
    } else {
      std::strftime(buffer, sizeof buffer, "%x", &local);
    }
    return buffer;
  }
};

// IsStart lives in a small file of its own in the configuration folder.
class FileUserState final : public UserState {
public:
  explicit FileUserState(const Folders& folders) : folders_(folders) {}

  // Trailing newlines and carriage returns are stripped, so the "\n" that WriteIsStart appends
  // does not come back. A file that cannot be read gives the empty never-written answer.
  std::string ReadIsStart() const override {
    try {
      std::string value = ReadWholeFile(Path());
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
      return value;
    } catch (const FileError&) {
      return {};
    }
  }

  void WriteIsStart(const std::string& value) override {
    // The parent folder is created before its Quillary subfolder, so the file has a folder to be
    // written into.
    CreateFolder(folders_.ConfigFolder());
    CreateFolder(Folder());
    WriteFileAtomically(Path(), value + "\n");
  }

private:
  std::string Folder() const { return folders_.ConfigFolder() + "/Quillary"; }
  std::string Path() const { return Folder() + "/IsStart"; }
  const Folders& folders_;
};

// The desktop's opener, started in the background by a shell that returns at once: the program
// it starts may run for long, and no child is left unwaited for.
class XdgShell final : public Shell {
public:
  // The address goes in as $1, with "sh" as $0, so the shell never parses it as script text. The
  // shell exits 127 when xdg-open is missing, and otherwise exits 0 as soon as xdg-open is in the
  // background. waitpid reaps it, retrying on EINTR.
  bool OpenWithDefaultProgram(const std::string& addressOrPath) override {
    std::string shell = "/bin/sh";
    std::string option = "-c";
    std::string script = "command -v xdg-open >/dev/null || exit 127; "
                         "xdg-open \"$1\" >/dev/null 2>&1 </dev/null &";
    std::string name = "sh";
    char* arguments[] = {shell.data(),
                         option.data(),
                         script.data(),
                         name.data(),
                         const_cast<char*>(addressOrPath.c_str()),
                         nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, shell.c_str(), nullptr, nullptr, arguments, environ) != 0)
      return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
      if (errno != EINTR)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

class LinuxPlatform final : public Platform {
public:
  Folders& GetFolders() override { return folders_; }
  GuidGenerator& GetGuids() override { return guids_; }
  ProcessList& GetProcesses() override { return processes_; }
  SystemInfo& GetSystemInfo() override { return system_; }
  UserState& GetUserState() override { return state_; }
  Shell& GetShell() override { return shell_; }

private:
  LinuxFolders folders_;
  RandomGuids guids_;
  ProcFileSystem processes_;
  LinuxSystemInfo system_;
  // Holds a reference to folders_, which is declared, and so built, before it.
  FileUserState state_{folders_};
  XdgShell shell_;
};

} // namespace

// A function-local static: built once on the first call and shared by every later caller.
Platform& System() {
  static LinuxPlatform platform;
  return platform;
}

} // namespace quillary::platform
