#include "platform/FileLock.h"

#include "base/Error.h"
#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace quillary::platform {

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout)
    : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644)) {
  const int fd = static_cast<int>(handle_);
  if (fd < 0)
    throw FileError(path, LastErrorText());
  // Polled rather than blocking, so that a writer that hangs cannot hang this one too.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const std::string reason = LastErrorText();
      ::close(fd);
      throw FileError(path, reason);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      throw FileError(path, "Another program holds the lock.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

FileLock::~FileLock() {
  // Closing the file lets go of the lock.
  ::close(static_cast<int>(handle_));
}

} // namespace quillary::platform
