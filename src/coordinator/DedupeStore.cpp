#include "coordinator/DedupeStore.h"

namespace quillary {

DedupeResult DedupeStore(StoreSession& store, const DedupeOptions& options) {
  BookmarkDocument collection;
  if (!store.Load(collection) || !Root(collection))
    return {};
  // The bytes just loaded, shared: the undo state is the file as it was, byte for byte.
  const std::shared_ptr<const std::string> before = store.BytesOf(collection);
  DedupeResult result = Dedupe(collection, options);
  if (!result.groups.empty())
    store.Save(collection, before.get());
  return result;
}

} // namespace quillary
