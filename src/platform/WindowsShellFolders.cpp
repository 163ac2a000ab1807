/*
 * Asks the shell for a known folder's path and returns it as UTF-8, or empty when the shell fails.
 */
#include "platform/WindowsShellFolders.h"

#include "platform/WindowsText.h"

#include <shlobj.h>

namespace quillary::platform {

std::string KnownFolder(const GUID& id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path)) && path)
    folder = Narrow(path);
  ::CoTaskMemFree(path);
  return folder;
}

} // namespace quillary::platform
