// The lock file on Windows: a byte range locked with LockFileEx, which the system releases when
// the handle closes or the process ends.
#include "platform/FileLock.h"

#include "base/Error.h"
#include "platform/WindowsText.h"

#include <windows.h>

#include <thread>

namespace quillary::platform {

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout) {
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw FileError(path, WindowsErrorText(::GetLastError()));
  // Polled rather than blocking, so that a writer that hangs cannot hang this one too.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    OVERLAPPED range{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range))
      break;
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      ::CloseHandle(file);
      throw FileError(path, WindowsErrorText(error));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::CloseHandle(file);
      throw FileError(path, "Another program holds the lock.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

FileLock::~FileLock() {
  // Closing the handle lets go of the lock.
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

} // namespace quillary::platform
