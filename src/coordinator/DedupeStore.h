#pragma once

#include "coordinator/StoreSession.h"
#include "store/Dedupe.h"

namespace quillary {

// Merges the duplicates of the store file's collection and saves it, keeping the collection as
// it was as an undo state first, so that StoreSession::Undo brings back its very bytes. A store
// without duplicates (or without a store file) is neither changed nor written; the result then
// holds no group.
DedupeResult DedupeStore(StoreSession& store, const DedupeOptions& options);

} // namespace quillary
