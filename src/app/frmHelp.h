#pragma once

#include <QWidget>

#include <string>

class QPushButton;
class QTextBrowser;

namespace quillary {

// The help window of the program's own: the HTML help pages in a browser, for systems where the
// desktop has no viewer for the compiled help file. It stays open beside the main window.
class TfmHelp : public QWidget {
  Q_OBJECT
public:
  // pagesFolder holds index.html and the pages it links to; empty when none was found.
  TfmHelp(std::string pagesFolder, QWidget* parent = nullptr);

  // Shows a page of the folder, or says that the pages are missing.
  void ShowPage(const QString& page);

  QTextBrowser* txtHelp = nullptr;
  QPushButton* btnContents = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnForward = nullptr;

private:
  std::string pagesFolder_;
};

} // namespace quillary
