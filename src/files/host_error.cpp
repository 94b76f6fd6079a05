/*
 * Classifies a host's error number by scanning the tables its caller passes, for errno and Windows
 * alike.
 */
#include "files/host_error.h"

namespace bw::platform {
namespace {

const HostReason* Find(std::span<const HostReason> table, long long error) {
  for (const HostReason& entry : table) {
    // The first match wins, as when EWOULDBLOCK repeats EAGAIN's value.
    if (entry.error == error) return &entry;
  }
  return nullptr;
}

}  // namespace

FileFailure LookUpFailure(long long error, HostCall call, std::span<const HostReason> reasons,
                          std::span<const HostReason> createReasons) {
  if (call == HostCall::kCreate) {
    // During kCreate, ENOENT ends here as kPathNotFound; EACCES has no entry and falls through to
    // `reasons`.
    if (const HostReason* entry = Find(createReasons, error)) return entry->failure;
  }
  if (const HostReason* entry = Find(reasons, error)) return entry->failure;
  return FileFailure::kOther;
}

}  // namespace bw::platform
