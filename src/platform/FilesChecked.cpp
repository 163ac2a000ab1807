// The checked forms of the file calls, the same on every system.
#include "platform/Files.h"

#include "base/Error.h"

namespace quillary::platform {

std::string ReadFileChecked(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const FileError& error) {
    throw CannotOpenFile(path, error.Reason());
  }
}

void WriteFileChecked(const std::string& path, std::string_view bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const FileError& error) {
    throw CannotCreateFile(path, error.Reason());
  }
}

} // namespace quillary::platform
