#pragma once

#include "store/Exchanger.h"

#include <string>

namespace quillary {

// The exchanger of the Chromium-family browsers' bookmarks file (<profile>/Bookmarks). Import
// reads every root; export adds to the file what it lacks and keeps all else as it was. It
// refuses to export while the browser runs, because the browser would overwrite the file from
// memory at its next save.
class TChromiumOjb final : public Exchanger {
public:
  explicit TChromiumOjb(std::string browserName);

  std::unique_ptr<BookmarkDocument> ImportBookmarks() override;
  void ExportBookmarks(const BookmarkDocument& document) override;

  const std::string& BrowserName() const { return browserName_; }

private:
  // Fails with "Please close <browser> first." while the user-data folder's lock is held: its
  // SingletonLock names a live process on this host, or on Windows its lockfile is held open.
  void CheckBrowserClosed() const;

  std::string browserName_;
};

} // namespace quillary
