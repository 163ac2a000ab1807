/*
 * Builds the main window around one collection document: the model and the undo stack first, then
 * commands, views, menus, toolbar and status bar. Command handlers run through Guarded, and
 * changes to the collection go onto the undo stack as steps. The first show loads the collection,
 * and on one start condition an import is queued on a timer. Closing saves, and the window stays
 * open if the save fails. Dialogs are attached through setters, and a command whose dialog is
 * missing does nothing.
 */
#include "app/Mainform.h"

#include "app/Application.h"
#include "app/Icons.h"
#include "app/QtText.h"
#include "app/ViewProxies.h"
#include "app/Views.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "settings/untConfig.h"
#include "settings/untSysConfig.h"
#include "store/FolderWalk.h"
#include "store/Reorganise.h"

#include "app/HelpCommands.h"
#include "app/frmAbout.h"
#include "app/frmConfig.h"
#include "app/frmDuplicates.h"
#include "app/frmFindOut.h"
#include "app/frmHelp.h"
#include "app/frmOpList.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace quillary {

namespace {

// The owner parents the action; the caption's ampersand marks its mnemonic.
QAction* NewCommand(QObject* owner, const char* objectName, const char* caption) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  action->setObjectName(QString::fromUtf8(objectName));
  return action;
}

} // namespace

// Order matters here: the undo and redo commands come from UndoStack, the views need Model, and
// the menus and toolbar need the commands.
TfmMainform::TfmMainform(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("fmMainform"));
  setWindowTitle(QStringLiteral("Quillary"));
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // The model reads xmlmain, and this window is its editor, so drops and renames typed into rows
  // come back here to become steps.
  Model = new TBookmarkModel(xmlmain, this);
  Model->SetEditor(this);
  UndoStack = new QUndoStack(this);
  UndoStack->setObjectName(QStringLiteral("UndoStack"));

  CreateCommands();
  CreateViews();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();

  // A one-millisecond single shot: the import starts only after the event loop resumes, once the
  // show in progress has finished.
  Tim = new QTimer(this);
  Tim->setObjectName(QStringLiteral("Tim"));
  Tim->setSingleShot(true);
  Tim->setInterval(1);
  connect(Tim, &QTimer::timeout, this, [this] {
    Tim->stop();
    Guarded([this] { actImportExecute(); });
  });

  // Every do and undo refreshes the commands' enabled states, and so does every clipboard change.
  connect(UndoStack, &QUndoStack::indexChanged, this, &TfmMainform::UpdateCommandStates);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
          &TfmMainform::UpdateCommandStates);
  // The view that takes the keyboard focus is the one the commands act on.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == tviewmain)
      WorkIn(TViewContext::Tree);
    else if (now == lviewmain)
      WorkIn(TViewContext::List);
  });

  resize(1000, 650); // wide enough for long titles; a remembered size replaces it
  RestoreWindowState();
  UpdateCommandStates();
}

TfmMainform::~TfmMainform() {
  // The children go after this body; the application must not call back into a window that is
  // half gone when their focus moves.
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  disconnect(UndoStack, nullptr, this, nullptr);
}

// Calls the member through the pointer inside Guarded, so each command handler runs under Guarded.
void TfmMainform::OnTrigger(QAction* action, void (TfmMainform::*work)()) {
  connect(action, &QAction::triggered, this,
          [this, work] { Guarded([this, work] { (this->*work)(); }); });
}

void TfmMainform::CreateCommands() {
  QStyle* style = this->style();
  // A menu shows the text, a toolbar button the icon text, so each keeps its own caption.
  actImport = NewCommand(this, "actImport", "&Import from...");
  actImport->setIconText(QStringLiteral("Import"));
  actImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  actImport->setIcon(ThemeIcon("document-import", style->standardIcon(QStyle::SP_ArrowDown)));
  actExport = NewCommand(this, "actExport", "&Export to...");
  actExport->setIconText(QStringLiteral("Export"));
  actExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  actExport->setIcon(ThemeIcon("document-export", style->standardIcon(QStyle::SP_ArrowUp)));
  actFindout = NewCommand(this, "actFindout", "&Find out");
  actFindout->setIconText(QStringLiteral("  Find out  "));
  actFindout->setShortcut(QKeySequence::Find);
  actFindout->setIcon(
      ThemeIcon("edit-find", style->standardIcon(QStyle::SP_FileDialogContentsView)));
  actDuplicates = NewCommand(this, "actDuplicates", "Find dupl&icates");
  actSettings = NewCommand(this, "actSettings", "&Settings");
  actSettings->setIcon(
      ThemeIcon("preferences-system", style->standardIcon(QStyle::SP_FileDialogDetailedView)));
  actExit = NewCommand(this, "actExit", "E&xit");
  actExit->setShortcut(QKeySequence::Quit);
  actExit->setIcon(
      ThemeIcon("application-exit", style->standardIcon(QStyle::SP_DialogCloseButton)));
  actAbout = NewCommand(this, "actAbout", "&About...");
  actHelp = NewCommand(this, "actHelp", "&Help");
  actHelp->setShortcut(QKeySequence::HelpContents);
  actHelp->setIcon(ThemeIcon("help-contents", style->standardIcon(QStyle::SP_DialogHelpButton)));
  actWriteToUs = NewCommand(this, "actWriteToUs", "&Write to Us");
  actTellAFriend = NewCommand(this, "actTellAFriend", "Tell a &Friend");
  actCheckForUpdates = NewCommand(this, "actCheckForUpdates", "&Check for Updates");

  // Undo and redo name the step they would take back or do again.
  actUndo = UndoStack->createUndoAction(this, QStringLiteral("&Undo"));
  actUndo->setObjectName(QStringLiteral("actUndo"));
  actUndo->setShortcut(QKeySequence::Undo);
  // An empty fallback leaves the action without an icon where the theme has none.
  actUndo->setIcon(ThemeIcon("edit-undo", {}));
  actRedo = UndoStack->createRedoAction(this, QStringLiteral("&Redo"));
  actRedo->setObjectName(QStringLiteral("actRedo"));
  actRedo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  actRedo->setIcon(ThemeIcon("edit-redo", {}));

  actCut = NewCommand(this, "actCut", "Cu&t");
  actCut->setShortcut(QKeySequence::Cut);
  actCut->setIcon(ThemeIcon("edit-cut", {}));
  actCopy = NewCommand(this, "actCopy", "&Copy");
  actCopy->setShortcut(QKeySequence::Copy);
  actCopy->setIcon(ThemeIcon("edit-copy", {}));
  actPaste = NewCommand(this, "actPaste", "&Paste");
  actPaste->setShortcut(QKeySequence::Paste);
  actPaste->setIcon(ThemeIcon("edit-paste", {}));
  actAddfolder = NewCommand(this, "actAddfolder", "Add &folder");
  actAddfolder->setIcon(
      ThemeIcon("folder-new", style->standardIcon(QStyle::SP_FileDialogNewFolder)));
  actAddbookmark = NewCommand(this, "actAddbookmark", "Add &bookmark");
  actAddbookmark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  actAddbookmark->setIcon(ThemeIcon("bookmark-new", BookmarkIcon()));
  actEdit = NewCommand(this, "actEdit", "&Edit");
  actEdit->setIcon(ThemeIcon("document-properties", {}));
  actRename = NewCommand(this, "actRename", "Re&name");
  actRename->setShortcut(QKeySequence(Qt::Key_F2));
  actDelete = NewCommand(this, "actDelete", "&Delete");
  actDelete->setShortcut(QKeySequence::Delete);
  actDelete->setIcon(ThemeIcon("edit-delete", style->standardIcon(QStyle::SP_TrashIcon)));
  actOpen = NewCommand(this, "actOpen", "&Open");
  actOpen->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  actOpen->setIcon(ThemeIcon("internet-web-browser", {}));
  actUp = NewCommand(this, "actUp", "&Go up");
  actUp->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_Backspace)});
  actUp->setIcon(ThemeIcon("go-up", style->standardIcon(QStyle::SP_FileDialogToParent)));
  actShowGrid = NewCommand(this, "actShowGrid", "Show &Grid Lines");
  actShowGrid->setCheckable(true);
  actAutoSize = NewCommand(this, "actAutoSize", "&Auto Size Columns");
  actAutoSize->setCheckable(true);

  OnTrigger(actImport, &TfmMainform::actImportExecute);
  OnTrigger(actExport, &TfmMainform::actExportExecute);
  OnTrigger(actFindout, &TfmMainform::actFindoutExecute);
  OnTrigger(actDuplicates, &TfmMainform::actDuplicatesExecute);
  OnTrigger(actSettings, &TfmMainform::actSettingsExecute);
  OnTrigger(actAbout, &TfmMainform::actAboutExecute);
  OnTrigger(actHelp, &TfmMainform::actHelpExecute);
  OnTrigger(actCut, &TfmMainform::actCutExecute);
  OnTrigger(actCopy, &TfmMainform::actCopyExecute);
  OnTrigger(actPaste, &TfmMainform::actPasteExecute);
  OnTrigger(actAddfolder, &TfmMainform::actAddfolderExecute);
  OnTrigger(actAddbookmark, &TfmMainform::actAddbookmarkExecute);
  OnTrigger(actEdit, &TfmMainform::actEditExecute);
  OnTrigger(actRename, &TfmMainform::actRenameExecute);
  OnTrigger(actDelete, &TfmMainform::actDeleteExecute);
  OnTrigger(actOpen, &TfmMainform::actOpenExecute);
  OnTrigger(actUp, &TfmMainform::actUpExecute);
  OnTrigger(actShowGrid, &TfmMainform::actShowGridExecute);
  OnTrigger(actAutoSize, &TfmMainform::actAutoSizeExecute);
  // Exit goes through close, so closeEvent's save still runs.
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  // The help commands go straight to the help functions, still through Guarded.
  connect(actWriteToUs, &QAction::triggered, this, [] { Guarded(help::OpenContactPage); });
  connect(actTellAFriend, &QAction::triggered, this, [] { Guarded(help::OpenTellAFriendPage); });
  connect(actCheckForUpdates, &QAction::triggered, this, [] { Guarded(help::OpenUpdatePage); });
}

void TfmMainform::CreateMenus() {
  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFile->addAction(actImport);
  mnuFile->addAction(actExport);
  mnuFile->addSeparator();
  mnuFile->addAction(actFindout);
  mnuFile->addSeparator();
  mnuFile->addAction(actExit);

  mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
  mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
  mnuEdit->addAction(actUndo);
  mnuEdit->addAction(actRedo);
  mnuEdit->addSeparator();
  mnuEdit->addAction(actCut);
  mnuEdit->addAction(actCopy);
  mnuEdit->addAction(actPaste);
  mnuEdit->addSeparator();
  mnuEdit->addAction(actAddfolder);
  mnuEdit->addAction(actAddbookmark);
  mnuEdit->addAction(actEdit);
  mnuEdit->addAction(actRename);
  mnuEdit->addAction(actDelete);
  mnuEdit->addSeparator();
  mnuEdit->addAction(actOpen);
  mnuEdit->addAction(actUp);
  mnuEdit->addSeparator();
  mnuEdit->addAction(actDuplicates);
  mnuEdit->addSeparator();
  mnuEdit->addAction(actSettings);

  mnuView = menuBar()->addMenu(QStringLiteral("&View"));
  mnuView->setObjectName(QStringLiteral("mnuView"));
  mnuView->addAction(actShowGrid);
  mnuView->addSeparator();
  mnuView->addAction(actAutoSize);

  mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelp->addAction(actHelp);
  mnuHelp->addSeparator();
  mnuHelp->addAction(actWriteToUs);
  mnuHelp->addAction(actTellAFriend);
  mnuHelp->addAction(actCheckForUpdates);
  mnuHelp->addSeparator();
  mnuHelp->addAction(actAbout);

  // The popups share the menu bar's actions, so enabled states and shortcuts are the same
  // everywhere.
  PopupTree = new QMenu(this);
  PopupTree->setObjectName(QStringLiteral("PopupTree"));
  PopupTree->addActions({actAddfolder, actAddbookmark});
  PopupTree->addSeparator();
  PopupTree->addActions({actEdit, actRename, actDelete});
  PopupTree->addSeparator();
  PopupTree->addActions({actCut, actCopy, actPaste});

  PopupList = new QMenu(this);
  PopupList->setObjectName(QStringLiteral("PopupList"));
  PopupList->addAction(actOpen);
  PopupList->addSeparator();
  PopupList->addActions({actAddfolder, actAddbookmark});
  PopupList->addSeparator();
  PopupList->addActions({actEdit, actRename, actDelete});
  PopupList->addSeparator();
  PopupList->addActions({actCut, actCopy, actPaste});
  PopupList->addSeparator();
  PopupList->addActions({actShowGrid, actAutoSize});
}

void TfmMainform::CreateToolBar() {
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->setIconSize(QSize(24, 24));
  for (QAction* action : {actImport, actExport, actFindout, actSettings, actHelp, actExit}) {
    ToolBar1->addAction(action);
    // widgetForAction may give null, so only buttons that exist get the minimum size.
    if (QWidget* button = ToolBar1->widgetForAction(action))
      button->setMinimumSize(58, 44);
  }
}

void TfmMainform::CreateViews() {
  // Both proxies sit over the same model, so a change reported to the model reaches the tree and
  // the list.
  TreeRows = new TFolderTreeProxy(*Model, this);
  ListRows = new TListProxy(*Model, this);
  tviewmain = new TFolderTree;
  tviewmain->setModel(TreeRows);
  lviewmain = new TBookmarkListView;
  lviewmain->setModel(ListRows);
  ListRows->SetShownFolder({}); // nothing listed until a folder is chosen

  edtFilter = new QLineEdit;
  edtFilter->setObjectName(QStringLiteral("edtFilter"));
  edtFilter->setPlaceholderText(QStringLiteral("Filter this folder"));
  edtFilter->setClearButtonEnabled(true);
  auto* listPane = new QWidget;
  auto* listLayout = new QVBoxLayout(listPane);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(2);
  listLayout->addWidget(edtFilter);
  listLayout->addWidget(lviewmain, 1);

  QHeaderView* header = lviewmain->horizontalHeader();
  header->setMinimumSectionSize(40);
  // The header's minimum section size is set before the column sizing is applied.
  ApplyColumnSizing();

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(tviewmain);
  Splitter1->addWidget(listPane);
  // On resize only the list pane grows; 240 and 760 are just the starting widths.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({240, 760});
  setCentralWidget(Splitter1);

  // The selection, not the current item: the view makes a node current without selecting it
  // when it gets the focus, and that opens nothing.
  connect(tviewmain->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    Guarded([this] {
      const QModelIndexList selected = tviewmain->selectionModel()->selectedRows();
      // The tree proxy's row is mapped to the model's row before the list is shown; an empty
      // selection lists nothing.
      ShowInList(selected.isEmpty() ? QModelIndex() : TreeRows->mapToSource(selected.first()));
    });
  });
  connect(lviewmain->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TfmMainform::UpdateCommandStates);
  connect(tviewmain, &TFolderTree::EnterPressed, this, [this] {
    lviewmain->setFocus(Qt::OtherFocusReason);
    // The list takes the focus, and its first row becomes current when none is, so the keyboard
    // has a row to work from.
    if (!lviewmain->currentIndex().isValid() && ListRows->rowCount(lviewmain->rootIndex()) > 0)
      lviewmain->setCurrentIndex(ListRows->index(0, 0, lviewmain->rootIndex()));
  });
  // Enter and a double-click both activate a row.
  connect(lviewmain, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { Guarded([&] { ListActivated(index); }); });
  // A header click sorts the list; the filter text goes straight to the list proxy.
  connect(header, &QHeaderView::sectionClicked, this, &TfmMainform::SortListBy);
  connect(edtFilter, &QLineEdit::textChanged, ListRows, &TListProxy::SetFilterText);
  connect(tviewmain, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The context is switched before the popup, so its commands act on the view that was clicked.
    WorkIn(TViewContext::Tree);
    PopupTree->popup(tviewmain->viewport()->mapToGlobal(at));
  });
  connect(lviewmain, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    WorkIn(TViewContext::List);
    PopupList->popup(lviewmain->viewport()->mapToGlobal(at));
  });
  // A press in a view makes it the one the commands act on, even where it takes no focus.
  tviewmain->viewport()->installEventFilter(this);
  lviewmain->viewport()->installEventFilter(this);
}

void TfmMainform::CreateStatusBar() {
  auto* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  pnlToday = new QLabel(bar);
  pnlToday->setObjectName(QStringLiteral("pnlToday"));
  // Today and import panels keep 200 pixels each; the total takes the rest of the bar.
  pnlToday->setFixedWidth(200);
  pnlImport = new QLabel(bar);
  pnlImport->setObjectName(QStringLiteral("pnlImport"));
  pnlImport->setFixedWidth(200);
  pnlTotal = new QLabel(bar);
  pnlTotal->setObjectName(QStringLiteral("pnlTotal"));
  bar->addWidget(pnlToday);
  bar->addWidget(pnlImport);
  bar->addWidget(pnlTotal, 1);
}

void TfmMainform::showEvent(QShowEvent* event) {
  // Runs only on the first show. The window is centred on the primary screen unless a remembered
  // geometry was restored.
  if (!shown_) {
    shown_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !restoredGeometry_) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    // An error ends the start-up steps where it happened; the window opens with what was done.
    Guarded([this] { FormShow(); });
  }
  QMainWindow::showEvent(event);
}

void TfmMainform::hideEvent(QHideEvent* event) {
  // Closing hides the window; a minimised window is hidden by the system, spontaneously.
  if (!event->spontaneous())
    Guarded([this] { SaveWindowState(); });
  QMainWindow::hideEvent(event);
}

void TfmMainform::FormShow() {
  // The count starts at 0 here and is filled again elsewhere.
  BookmarkCount = 0;
  {
    // The braces end the configuration object before the collection loads.
    TSysConfig detection;
    detection.ForceWrite = false;
    detection.DetectBrowsers();
  }
  LoadCollection();
  UpdateStatusBar();
  // The queued import runs only when the user state's ReadIsStart gives an empty string.
  if (platform::Current().GetUserState().ReadIsStart().empty())
    Tim->start();
}

void TfmMainform::closeEvent(QCloseEvent* event) {
  // A failed save keeps the window open, so the user can close it again.
  if (Guarded([this] { TEI().SaveStore(xmlmain); }))
    event->accept();
  else
    event->ignore();
}

void TfmMainform::LoadCollection() {
  // Through the store's session, so that the save at closing merges with whatever another
  // writer put into the file meanwhile instead of overwriting it.
  if (TEI().LoadStore(xmlmain))
    RebuildTree();
}

void TfmMainform::UpdateStatusBar() {
  const std::string importDate = TConfig().GetImportDate();
  // Without an import date the import panel keeps its text.
  if (!importDate.empty())
    pnlImport->setText(QStringLiteral("Last import: ") + Text(importDate));
  pnlToday->setText(QStringLiteral("Today: ") +
                    Text(platform::Current().GetSystemInfo().ShortDateToday()));
  UpdateTotal();
}

void TfmMainform::UpdateTotal() {
  pnlTotal->setText(QStringLiteral("Total Bookmarks: ") + QString::number(BookmarkCount));
}

void TfmMainform::CountBookmarks() {
  // The namespace qualifier picks the free function, not this member of the same name.
  BookmarkCount = quillary::CountBookmarks(Root(xmlmain));
}

void TfmMainform::SetSourceDialog(TfmOpList* dialog) {
  fmOpList = dialog;
  if (!dialog)
    return;
  // A completed import marks importRan_, rebuilds the tree and refreshes the status bar.
  connect(dialog, &TfmOpList::ImportCompleted, this, &TfmMainform::ShowImportedCollection);
  // The collection's total, whatever the targets held before.
  connect(dialog, &TfmOpList::ExportCompleted, this, [this] { ExportedCount = BookmarkCount; });
}

void TfmMainform::SetFindDialog(TfmFindOut* dialog) {
  fmFindOut = dialog;
  if (dialog)
    connect(dialog, &TfmFindOut::ResultChosen, this,
            [this](Node bookmark) { Guarded([&] { GoTo(bookmark); }); });
}

void TfmMainform::SetDuplicatesDialog(TfmDuplicates* dialog) {
  fmDuplicates = dialog;
  if (!dialog)
    return;
  connect(dialog, &TfmDuplicates::MergeChosen, this,
          [this](const DedupeOptions& options) { Guarded([&] { MergeDuplicates(options); }); });
  connect(dialog, &TfmDuplicates::KeepAllChosen, this,
          [this](const DuplicateGroup& group) { Guarded([&] { KeepAllDuplicates(group); }); });
}

void TfmMainform::ShowImportedCollection() {
  importRan_ = true;
  RebuildTree();
  UpdateStatusBar();
}

// A run that reported nothing and left the tree as it was adds no step. A run that changed the
// tree without reporting completion is still shown, and it still becomes a step.
void TfmMainform::actImportExecute() {
  if (!fmOpList)
    return;
  fmOpList->ExportMode = false;
  // The collection before the run, so that the whole run is one step to undo. A run that
  // failed after merging some of its sources changed the collection too.
  std::unique_ptr<BookmarkDocument> before = CopyOf(xmlmain);
  importRan_ = false;
  fmOpList->exec();
  if (!importRan_ && SameTree(*before, xmlmain))
    return;
  if (!importRan_)
    ShowImportedCollection();
  // Before the first import there was no collection at all. Undoing that import leaves an empty
  // one, which the window saves, so that the imported bookmarks do not come back at the next start.
  if (!Root(*before) && Root(xmlmain)) {
    before = CopyOf(xmlmain);
    Root(*before).remove_children();
  }
  // The pushed step's first redo does nothing, since xmlmain already holds the after state.
  Push(std::make_unique<TReplaceStep>(QStringLiteral("import"), StepContext(), std::move(before),
                                      CopyOf(xmlmain)));
}

void TfmMainform::actExportExecute() {
  if (!fmOpList)
    return;
  fmOpList->ExportMode = true;
  // The message comes only for an accepted dialog.
  if (fmOpList->exec() != QDialog::Accepted)
    return;
  QMessageBox::information(
      this, QStringLiteral("Quillary"),
      QStringLiteral("%1 bookmarks were successfully exported!!").arg(ExportedCount));
}

void TfmMainform::actFindoutExecute() {
  if (!fmFindOut)
    return;
  // The dialog gets the current document before every run.
  fmFindOut->SetDocument(&xmlmain);
  fmFindOut->exec();
}

void TfmMainform::actDuplicatesExecute() {
  if (!fmDuplicates)
    return;
  fmDuplicates->SetDocument(&xmlmain);
  fmDuplicates->exec();
}

void TfmMainform::actSettingsExecute() {
  if (fmConfig)
    fmConfig->exec();
}

void TfmMainform::actAboutExecute() {
  if (fmAbout)
    fmAbout->exec();
}

void TfmMainform::actHelpExecute() {
#ifdef Q_OS_WIN
  // Windows hands the help file to the desktop. Elsewhere the help window is made once, on first
  // use, and reused, raised and activated each time.
  help::OpenHelpFile(); // the desktop shows the compiled help file
#else
  // A Linux desktop has no viewer for compiled help: the same pages, in a window of our own.
  if (!fmHelp)
    fmHelp = new TfmHelp(help::HelpPagesFolder(), this);
  fmHelp->ShowPage(QStringLiteral("index.html"));
  fmHelp->show();
  fmHelp->raise();
  fmHelp->activateWindow();
#endif
}

} // namespace quillary
