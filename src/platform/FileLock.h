#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quillary::platform {

// An exclusive lock on a lock file, held for the object's lifetime, so that writers of the same
// file take turns. The system lets go of it when the process ends however it ends, so a killed
// writer never leaves it held. The lock file itself stays: removing it would let a waiting
// writer and a new one lock two different files.
class FileLock {
public:
  // Creates the lock file when it is missing and waits up to timeout for the lock; raises
  // FileError when the file cannot be opened or the lock does not come in time.
  FileLock(const std::string& path, std::chrono::milliseconds timeout);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  std::intptr_t handle_; // the lock file's descriptor, or on Windows its HANDLE
};

} // namespace quillary::platform
