/*
 * Supplies the window's icons, preferring the desktop's theme and falling back to the style's or
 * bundled pictures. Each shared icon is built once, in a function-local static on first call, so
 * the application and its style must exist by then.
 */
#include "app/Icons.h"

#include <QApplication>
#include <QStyle>

namespace quillary {

QIcon ThemeIcon(const char* name, const QIcon& fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

const QIcon& FolderIcon() {
  static const QIcon icon = [] {
    QStyle* style = QApplication::style();
    const QIcon closed = ThemeIcon("folder", style->standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open = ThemeIcon("folder-open", style->standardIcon(QStyle::SP_DirOpenIcon));
    QIcon folder;
    // At each of 16, 24 and 32 pixels, the closed picture serves only the normal off state; on and
    // both selected states get the open one.
    for (int size : {16, 24, 32}) {
      folder.addPixmap(closed.pixmap(size), QIcon::Normal, QIcon::Off);
      folder.addPixmap(open.pixmap(size), QIcon::Normal, QIcon::On);
      folder.addPixmap(open.pixmap(size), QIcon::Selected, QIcon::Off);
      folder.addPixmap(open.pixmap(size), QIcon::Selected, QIcon::On);
    }
    return folder;
  }();
  return icon;
}

const QIcon& BookmarkIcon() {
  static const QIcon icon =
      ThemeIcon("text-html", QIcon(QStringLiteral(":/quillary/bookmark.svg")));
  return icon;
}

const QIcon& ParentRowIcon() {
  static const QIcon icon =
      ThemeIcon("go-up", QApplication::style()->standardIcon(QStyle::SP_FileDialogToParent));
  return icon;
}

} // namespace quillary
