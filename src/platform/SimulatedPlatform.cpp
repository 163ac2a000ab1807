/*
 * Implements the two simulated answers that are not plain field reads: GUIDs from the test's
 * queue, else from the system, and the host-and-pid liveness check.
 */
#include "platform/SimulatedPlatform.h"

#include <algorithm>

namespace quillary::platform {

GuidBytes SimulatedPlatform::NewGuid() {
  if (queuedGuids.empty())
    return System().GetGuids().NewGuid();
  GuidBytes next = queuedGuids.front();
  queuedGuids.erase(queuedGuids.begin());
  return next;
}

bool SimulatedPlatform::IsLiveProcess(const std::string& host, std::int64_t pid) const {
  return host == hostName && std::ranges::find(livePids, pid) != livePids.end();
}

} // namespace quillary::platform
