#pragma once

// The main window: the folder tree and the list of the folder it shows, both over one model of
// the collection; the menus, the toolbar, the commands and the undo stack.
#include "app/BookmarkModel.h"
#include "app/EditSteps.h"
#include "store/BookmarkDocument.h"

#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QUndoStack;

namespace quillary {

class TBookmarkListView;
class TFolderTree;
class TFolderTreeProxy;
class TListProxy;
class TfmAbout;
class TfmAddBookmark;
class TfmAddFolder;
class TfmConfig;
class TfmDuplicates;
struct DedupeOptions;
struct DuplicateGroup;
class TfmFindOut;
class TfmHelp;
class TfmOpList;

// The view the user last worked in, by mouse or keyboard: the commands of the menus and the
// toolbar act on its selection.
enum class TViewContext : int { None = 0, Tree = 1010, List = 1011 };

class TfmMainform : public QMainWindow, private TModelEditor, private TStepView {
  Q_OBJECT
public:
  explicit TfmMainform(QWidget* parent = nullptr);
  ~TfmMainform() override;

  BookmarkDocument xmlmain; // the collection
  TBookmarkModel* Model = nullptr;
  TFolderTreeProxy* TreeRows = nullptr;
  TListProxy* ListRows = nullptr;
  TFolderTree* tviewmain = nullptr;
  TBookmarkListView* lviewmain = nullptr;
  QLineEdit* edtFilter = nullptr; // narrows the shown folder as the user types
  QSplitter* Splitter1 = nullptr;
  QUndoStack* UndoStack = nullptr;
  int BookmarkCount = 0;
  int ExportedCount = 0;
  TViewContext ViewContext = TViewContext::None;

  // The dialogs, made once by CreateWindows and owned as children of this window. A dialog
  // that is not there leaves its command doing nothing.
  TfmAbout* fmAbout = nullptr;
  TfmAddBookmark* fmAddBookmark = nullptr;
  TfmAddFolder* fmAddFolder = nullptr;
  TfmConfig* fmConfig = nullptr;
  TfmFindOut* fmFindOut = nullptr;
  TfmDuplicates* fmDuplicates = nullptr;
  TfmOpList* fmOpList = nullptr;
  TfmHelp* fmHelp = nullptr; // made when help is first asked for

  // Hands the window its source dialog and follows the runs it makes.
  void SetSourceDialog(TfmOpList* dialog);
  // Hands the window its find dialog, whose chosen result the window then shows.
  void SetFindDialog(TfmFindOut* dialog);
  // Hands the window its duplicates dialog, whose merges and "keep all" become undo steps.
  void SetDuplicatesDialog(TfmDuplicates* dialog);

  // The commands; one object each, shared by menu items, toolbar buttons and popup items.
  QAction* actImport = nullptr;
  QAction* actExport = nullptr;
  QAction* actFindout = nullptr;
  QAction* actDuplicates = nullptr;
  QAction* actSettings = nullptr;
  QAction* actExit = nullptr;
  QAction* actAbout = nullptr;
  QAction* actUndo = nullptr;
  QAction* actRedo = nullptr;
  QAction* actCut = nullptr;
  QAction* actCopy = nullptr;
  QAction* actPaste = nullptr;
  QAction* actAddfolder = nullptr;
  QAction* actAddbookmark = nullptr;
  QAction* actEdit = nullptr;
  QAction* actRename = nullptr;
  QAction* actDelete = nullptr;
  QAction* actOpen = nullptr;
  QAction* actUp = nullptr;
  QAction* actShowGrid = nullptr;
  QAction* actAutoSize = nullptr;
  QAction* actHelp = nullptr;
  QAction* actWriteToUs = nullptr;
  QAction* actTellAFriend = nullptr;
  QAction* actCheckForUpdates = nullptr;

  QMenu* mnuFile = nullptr;
  QMenu* mnuEdit = nullptr;
  QMenu* mnuView = nullptr;
  QMenu* mnuHelp = nullptr;
  QMenu* PopupTree = nullptr; // the right-click menus of the two views
  QMenu* PopupList = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QLabel* pnlToday = nullptr;
  QLabel* pnlImport = nullptr;
  QLabel* pnlTotal = nullptr;
  QTimer* Tim = nullptr; // the first-start import

  // Where actOpen sends an address; the desktop's default handler unless a test replaces it.
  std::function<void(const QUrl&)> OpenUrl;

  // Builds the views anew from the collection: the top folder "bookmarks" is selected, listed
  // and expanded with everything below it.
  void RebuildTree();
  void UpdateStatusBar();
  void LoadCollection();
  // After an import run: the views built again from the collection, and the status bar.
  void ShowImportedCollection();

  // The start-up steps; run once, when the window is first shown.
  void FormShow();

  // The folder the list shows (the one selected in the tree); empty when none.
  Node ShownFolder() const;
  // Selects a folder in the tree, which the list then shows.
  void SelectFolder(Node folder);
  // Shows a folder or bookmark: its folder in both views, itself selected in the list.
  void GoTo(Node element);
  // Makes a view the one the commands act on, as a press or the focus in it does.
  void WorkIn(TViewContext context);
  // The folders and bookmarks selected in a view (the top folder and the parent row are never
  // among them), in the order of the view.
  std::vector<Node> SelectedElements(TViewContext context) const;

  void actImportExecute();
  void actExportExecute();
  void actFindoutExecute();
  void actDuplicatesExecute();
  void actSettingsExecute();
  void actAboutExecute();
  void actHelpExecute();
  void actCutExecute();
  void actCopyExecute();
  void actPasteExecute();
  void actAddfolderExecute();
  void actAddbookmarkExecute();
  void actEditExecute();
  void actRenameExecute();
  void actDeleteExecute();
  void actOpenExecute();
  void actUpExecute();
  void actShowGridExecute();
  void actAutoSizeExecute();
  void ApplyColumnSizing();

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // TModelEditor: what the user changed through the model becomes a step.
  bool RenameElement(Node element, const std::string& name) override;
  bool MoveElements(const std::vector<Node>& elements, TDropTarget target) override;
  bool CopyElements(const BookmarkDocument& transfer, TDropTarget target) override;
  // TStepView
  void ElementsLeaving(const std::vector<Node>& elements) override;
  void ShowElements(const std::vector<Node>& elements, bool switchFolder) override;
  void CollectionReplaced() override;
  void BookmarksAdded(int count) override;

  void CreateCommands();
  void CreateMenus();
  void CreateToolBar();
  void CreateViews();
  void CreateStatusBar();
  // Connects a command to its work through the default error handler.
  void OnTrigger(QAction* action, void (TfmMainform::*work)());
  void Push(std::unique_ptr<QUndoCommand> step);
  TStepContext StepContext();
  void ShowInList(const QModelIndex& folder);
  void SortListBy(int column);
  void ListActivated(const QModelIndex& index);
  void EditElement(Node element);
  void EditFolder(Node folder);
  void EditBookmark(Node bookmark);
  bool AskDelete(const std::vector<Node>& elements);
  void PutOnClipboard(bool cut);
  // Merges the duplicates the options name, as one step.
  void MergeDuplicates(const DedupeOptions& options);
  // Remembers the group as kept whole, as one step.
  void KeepAllDuplicates(const DuplicateGroup& group);
  // The element Edit and Rename act on: the current row when selected, else the first selected.
  Node SingleSelected() const;
  void UpdateCommandStates();
  void CountBookmarks();
  void UpdateTotal();
  void RestoreWindowState();
  void SaveWindowState() const;

  bool shown_ = false;
  bool importRan_ = false;
  bool restoredGeometry_ = false;
  int sortColumn_ = -1; // the list's sort column; -1: the document's order
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  int nameWidth_ = 300;
  int addedWidth_ = 140;
};

} // namespace quillary
