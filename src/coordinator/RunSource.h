#pragma once

#include "base/SourceKind.h"

#include <string>

namespace quillary {

// One source or target of a run with its own location.
struct RunSource {
  SourceKind kind;
  std::string path;
};

} // namespace quillary
