/*
 * A top-level window that shows HTML help pages from a folder in a text browser, with Contents,
 * Back and Forward buttons. ShowPage loads a page by its file path within the folder, or shows an
 * inline message when no folder was given. The browser's own history sets whether Back and Forward
 * are enabled, through its availability signals.
 */
#include "app/frmHelp.h"

#include "app/Icons.h"
#include "app/QtText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace quillary {

TfmHelp::TfmHelp(std::string pagesFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), pagesFolder_(std::move(pagesFolder)) {
  setObjectName(QStringLiteral("fmHelp"));
  setWindowTitle(QStringLiteral("Quillary Help"));

  txtHelp = new QTextBrowser(this);
  txtHelp->setObjectName(QStringLiteral("txtHelp"));
  txtHelp->setOpenExternalLinks(true); // web addresses go to the web browser
  // The search path lets relative links between the pages resolve inside the folder.
  if (!pagesFolder_.empty())
    txtHelp->setSearchPaths({Text(pagesFolder_)});

  btnContents = new QPushButton(QStringLiteral("&Contents"), this);
  btnContents->setObjectName(QStringLiteral("btnContents"));
  btnBack = new QPushButton(ThemeIcon("go-previous", style()->standardIcon(QStyle::SP_ArrowBack)),
                            QStringLiteral("&Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnForward = new QPushButton(ThemeIcon("go-next", style()->standardIcon(QStyle::SP_ArrowForward)),
                               QStringLiteral("&Forward"), this);
  btnForward->setObjectName(QStringLiteral("btnForward"));
  // Both buttons start disabled until the browser reports history in that direction.
  btnBack->setEnabled(false);
  btnForward->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnContents);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnForward);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(txtHelp, 1);
  resize(640, 520);

  connect(btnContents, &QPushButton::clicked, this,
          [this] { ShowPage(QStringLiteral("index.html")); });
  connect(btnBack, &QPushButton::clicked, txtHelp, &QTextBrowser::backward);
  connect(btnForward, &QPushButton::clicked, txtHelp, &QTextBrowser::forward);
  connect(txtHelp, &QTextBrowser::backwardAvailable, btnBack, &QPushButton::setEnabled);
  connect(txtHelp, &QTextBrowser::forwardAvailable, btnForward, &QPushButton::setEnabled);
}

void TfmHelp::ShowPage(const QString& page) {
  if (pagesFolder_.empty()) {
    txtHelp->setHtml(QStringLiteral("<h1>Quillary Help</h1><p>The help pages were not found. "
                                    "They are installed with Quillary, in the folder "
                                    "<i>share/quillary/help</i> beside the program's own.</p>"));
    return;
  }
  // For example, the page "index.html" loads "<folder>/index.html" as a local file URL.
  txtHelp->setSource(QUrl::fromLocalFile(Text(pagesFolder_) + QLatin1Char('/') + page));
}

} // namespace quillary
