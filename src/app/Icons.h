#pragma once

#include <QIcon>

// The pictures of the window: the desktop's icon theme where it has them, the ones Quillary
// brings (or the style's) where it does not.
namespace quillary {

QIcon ThemeIcon(const char* name, const QIcon& fallback);

// A closed folder, open while expanded or selected.
const QIcon& FolderIcon();
const QIcon& BookmarkIcon();
const QIcon& ParentRowIcon();

} // namespace quillary
