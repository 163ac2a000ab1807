/*
 * Builds the help file address, the folder of the HTML help pages and the site addresses, and
 * opens the addresses through one opener kept in a function-local static. ScopedUrlOpener swaps
 * that opener for its own lifetime and restores the earlier one in its destructor, so nested
 * scopes must end in reverse order.
 */
#include "app/HelpCommands.h"
#include "app/QtText.h"

#include "platform/Platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace quillary::help {

namespace {

// Made on first call; the default ignores what openUrl returns.
UrlOpener& Opener() {
  static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}

// The page is appended to the site address unchanged, so it may carry a query.
QUrl SitePage(const char* page) {
  return QUrl(QString::fromLatin1(kSiteAddress) + QString::fromLatin1(page));
}

} // namespace

QUrl HelpFileUrl() {
  // The program's own folder, never the working folder: the program may be started from anywhere.
  const std::string folder = platform::Current().GetFolders().ProgramFolder();
  return QUrl::fromLocalFile(Text(folder + "/help.chm"));
}

// The build folder is tried before the installation folder; the first one with an index.html wins,
// and neither gives an empty string.
std::string HelpPagesFolder() {
  const QString program = Text(platform::Current().GetFolders().ProgramFolder());
  for (const QString& folder :
       {program + QStringLiteral("/help"),
        QDir::cleanPath(program + QStringLiteral("/../share/quillary/help"))})
    if (QFileInfo::exists(folder + QStringLiteral("/index.html")))
      return Text(folder);
  return {};
}

QUrl ContactUrl() {
  return SitePage("contactus.html");
}

QUrl TellAFriendUrl() {
  return SitePage("tellafriend.html?product=quillary");
}

// Version and build go into the query as ver and bd.
QUrl UpdateUrl() {
  return QUrl(QString::fromLatin1(kSiteAddress) +
              QStringLiteral("update.html?product=quillary&ver=%1&bd=%2")
                  .arg(QString::fromLatin1(kVersion), QString::fromLatin1(kBuild)));
}

void OpenHelpFile() {
  Opener()(HelpFileUrl());
}
void OpenContactPage() {
  Opener()(ContactUrl());
}
void OpenTellAFriendPage() {
  Opener()(TellAFriendUrl());
}
void OpenUpdatePage() {
  Opener()(UpdateUrl());
}

// The current opener is moved into previous_ before the new one replaces it.
ScopedUrlOpener::ScopedUrlOpener(UrlOpener opener) : previous_(std::move(Opener())) {
  Opener() = std::move(opener);
}

ScopedUrlOpener::~ScopedUrlOpener() {
  Opener() = std::move(previous_);
}

} // namespace quillary::help
