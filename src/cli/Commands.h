#pragma once

#include "cli/CliOptions.h"

#include <iosfwd>

namespace quillary::cli {

// Runs the command and returns its exit status; output goes to out, what went wrong in a run
// that still completed (a source that could not be read) to err. Failures raise
// quillary::Error, wrong usage UsageError.
int RunCommand(const Options& options, std::ostream& out, std::ostream& err);

} // namespace quillary::cli
