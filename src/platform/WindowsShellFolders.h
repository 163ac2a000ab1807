#pragma once

#include <windows.h>

#include <knownfolders.h>
#include <string>

namespace quillary::platform {

// The path of one of the shell's known folders (FOLDERID_LocalAppData, FOLDERID_Favorites, ...),
// without a trailing separator; empty when the shell has none.
std::string KnownFolder(const GUID& id);

} // namespace quillary::platform
