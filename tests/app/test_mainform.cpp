// The main window against real widgets: start-up and closing, the layout, moving about with the
// mouse and the keys, the list, Find, Help and what the window remembers.
#include "QtSettingsSandbox.h"
#include "test_mainform_support.h"

#include "app/Application.h"
#include "app/HelpCommands.h"
#include "app/frmFindOut.h"
#include "app/frmHelp.h"
#include "app/frmOpList.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "settings/untConfig.h"
#include "store/FolderWalk.h"

#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>

#include <filesystem>
#include <memory>

using namespace quillary;
using namespace quillary::guitest;

namespace {

// Turns a menu's actions into their captions, with "-" for each separator, so a whole menu can be
// checked against one list in a single QCOMPARE. The mnemonic ampersands stay in the texts.
QStringList ItemTexts(const QList<QAction*>& actions) {
  QStringList texts;
  for (QAction* action : actions)
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

// Builds a QStringList from UTF-8 literals. It is shorthand for the expected lists compared
// against Captions and ItemTexts.
QStringList L(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts)
    list << QString::fromUtf8(text);
  return list;
}

} // namespace

// Qt Test class in which each private slot is one test case, run in declaration order by
// QTest::qExec in main. The window, its dialogs and the helpers that answer them come from the
// fixture base and the guitest namespace.
class TestMainform : public QObject, protected TWindowFixture {
  Q_OBJECT

private slots:
  // init runs before every test slot and cleanup after each one, so every case starts from a fresh
  // home and leaves nothing for the next.
  void init() { SetUpHome(); }
  void cleanup() { TearDown(); }

  // exportMode starts as true, so the later check that it is false proves the dialog itself was
  // put in import mode.
  void firstRunWithoutStoreFileOpensEmptyAndTheImportDialog() {
    int shows = 0;
    bool exportMode = true;
    Create(true);
    // The cancelling handler is registered before show(), so the source dialog that appears after
    // showing is caught and counted in shows.
    CancelSourceDialog(&shows, &exportMode);
    Main().show();
    // Tim runs only on this path: after a normal start it is inactive, and after a broken file as
    // well.
    QVERIFY(Main().Tim->isActive());
    QTRY_COMPARE(shows, 1);
    QVERIFY(!exportMode);
    QCOMPARE(Main().tviewmain->model()->rowCount(), 0);
    QCOMPARE(Captions(Main()), QStringList());
    QVERIFY(!DocRoot());
    // The expected date uses the platform's own short-date formatting, so the check holds in any
    // locale.
    const QString today =
        QString::fromStdString(platform::Current().GetSystemInfo().ShortDateToday());
    QCOMPARE(Main().pnlToday->text(), QStringLiteral("Today: ") + today);
    QCOMPARE(Main().pnlImport->text(), QString());
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 0"));
    // Cancelling the import records nothing in IsStart, which is what makes the next start ask
    // again.
    QVERIFY(platform::Current().GetUserState().ReadIsStart().empty());
    // The window opens large enough for long titles.
    QCOMPARE(Main().size(), QSize(1000, 650));

    // Nothing can be added without a folder: no dialog opens.
    QVERIFY(!AnyModalOpens([&] {
      // AnyModalOpens reports whether any modal dialog appeared while the lambda ran. Neither add
      // command may open one while no folder is current.
      Main().actAddfolder->trigger();
      Main().actAddbookmark->trigger();
    }));

    // Closing without a collection leaves no store file behind.
    Main().close();
    // With no collection loaded, closing must not create the store file.
    QVERIFY(!platform::FileExists(StorePath()));

    // The cancelled import leaves IsStart empty, so the next start asks again.
    Create(true);
    // shows is not reset, so reaching 2 proves that the second window asked once more.
    CancelSourceDialog(&shows, &exportMode);
    Main().show();
    QTRY_COMPARE(shows, 2);
  }

  // The first run is cancelled, and no count message may follow it. The second run goes through
  // the source list and a file dialog, and must report the count.
  void exportReportsTheCountAfterASuccessfulRunOnly() {
    StartWithCollection();
    int shows = 0;
    bool exportMode = false;
    bool message = false;
    CancelSourceDialog(&shows, &exportMode);
    OnNextModalOf("QMessageBox", [&](QWidget* modal) {
      message = true;
      modal->close();
    });
    Main().actExport->trigger();
    QCOMPARE(shows, 1);
    QVERIFY(exportMode);
    // The short wait gives a wrongly raised message box time to appear before the test asserts
    // that none did.
    QTest::qWait(30);
    QVERIFY(!message);
    // Clears the handlers still pending, so the unused QMessageBox handler cannot answer the
    // success message of the second run.
    CancelModalHands();

    const QString backup = home_->Path() + QStringLiteral("/backup.qlf");
    // The nested QFileDialog handler is registered before btnOK is clicked, because the click
    // opens the file dialog modally and only returns once it closes. The last row of lviewBrowser
    // is checked before confirming.
    OnNextModalOf("quillary::TfmOpList", [backup](QWidget* modal) {
      auto* dialog = static_cast<TfmOpList*>(modal);
      QTreeWidgetItem* backupRow =
          dialog->lviewBrowser->topLevelItem(dialog->lviewBrowser->topLevelItemCount() - 1);
      backupRow->setCheckState(0, Qt::Checked);
      OnNextModalOf("QFileDialog", [backup](QWidget* files) {
        // Finding "fileNameEdit" depends on Qt's widget-based QFileDialog, whose line edit carries
        // that object name.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(backup);
        static_cast<QDialog*>(files)->accept();
      });
      dialog->btnOK->click();
    });
    QString title;
    QString text;
    AnswerMessage(QMessageBox::Ok, &title, &text);
    Main().actExport->trigger();
    // QTRY_COMPARE waits for the message. The count of 6 matches BookmarkCount for the same
    // collection, since all of its bookmarks are exported.
    QTRY_COMPARE(text, QStringLiteral("6 bookmarks were successfully exported!!"));
    QCOMPARE(title, QStringLiteral("Quillary"));
    QVERIFY(platform::FileExists(backup.toStdString()));
  }

  void startWithStoreFileSelectsTheRootListsItAndExpandsTheTree() {
    // The import date is stored before the start, so pnlImport can be compared with what TConfig
    // returns.
    TConfig().SetImportDate();
    StartWithCollection();
    // With a store file present, the start-up import timer is not started.
    QVERIFY(!Main().Tim->isActive());
    const QAbstractItemModel& tree = *Main().tviewmain->model();
    QCOMPARE(tree.rowCount(), 1);
    const QModelIndex root = tree.index(0, 0);
    QCOMPARE(root.data().toString(), QStringLiteral("bookmarks"));
    QCOMPARE(Main().tviewmain->currentIndex(), root);
    QVERIFY(Main().tviewmain->isExpanded(root));
    QVERIFY(Main().tviewmain->isExpanded(Tree("Work")));
    // The tree holds folders only: the "Folder" tag is one, the <note> element and bookmarks not.
    QCOMPARE(tree.rowCount(Tree("Work")), 1);
    // The tree model has one column, the name. The list model carries the URL and the date.
    QCOMPARE(tree.columnCount(root), 1);
    // Folders first, in document order, then bookmarks; no parent row at the root. A folder
    // named "[ .. ]" is listed as the folder it is.
    QCOMPARE(Captions(Main()),
             L({"Work", "[ .. ]", "Empty", "Twin", "Twin copy", "Root bookmark"}));
    // Row 1 is the folder literally named "[ .. ]". It has the Folder kind, not Parent, because
    // the root lists no parent row.
    QCOMPARE(ShownRow(Main(), 1).data(kKindRole).toInt(), int(TRowKind::Folder));
    QCOMPARE(ShownRow(Main(), 5).data(kKindRole).toInt(), int(TRowKind::Bookmark));
    QCOMPARE(ShownRow(Main(), 5, kColumnUrl).data().toString(),
             QStringLiteral("http://root.example/"));
    // BookmarkCount counts bookmarks across the whole document (6), not only the single bookmark
    // shown at the root.
    QCOMPARE(Main().BookmarkCount, 6);
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 6"));
    QCOMPARE(Main().pnlImport->text(),
             QStringLiteral("Last import: ") + QString::fromStdString(TConfig().GetImportDate()));
  }

  // The root is named "Other", not "bookmarks", so it is built into the tree but neither selected
  // nor expanded, and the list stays empty. BookmarkCount is 1 for the single url. Opening it
  // lists Sub and u but not Deep, which lives inside Sub, and shows no parent row because Other is
  // a top-level folder.
  void aRootWithAnotherNameIsBuiltButNotSelected() {
    WriteStore("<folder name='Other' gid='R'><folder name='Sub' gid='S'>"
               "<folder name='Deep' gid='D'/></folder><url name='u' url='http://u/' gid='U'/>"
               "</folder>");
    Start();
    QCOMPARE(Main().tviewmain->model()->rowCount(), 1);
    QVERIFY(Main().tviewmain->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!Main().tviewmain->isExpanded(Tree("Other")));
    QCOMPARE(Captions(Main()), QStringList());
    QCOMPARE(Main().BookmarkCount, 1);
    Open("Other");
    QCOMPARE(Captions(Main()), L({"Sub", "u"}));
  }

  void menusToolbarAndKeys() {
    StartWithCollection();
    QCOMPARE(Main().windowTitle(), QStringLiteral("Quillary"));
    QCOMPARE(ItemTexts(Main().menuBar()->actions()), L({"&File", "&Edit", "&View", "&Help"}));
    QCOMPARE(ItemTexts(Main().mnuFile->actions()),
             L({"&Import from...", "&Export to...", "-", "&Find out", "-", "E&xit"}));
    QCOMPARE(ItemTexts(Main().mnuEdit->actions()),
             L({"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "-", "Add &folder",
                "Add &bookmark", "&Edit", "Re&name", "&Delete", "-", "&Open", "&Go up", "-",
                "Find dupl&icates", "-", "&Settings"}));
    QCOMPARE(ItemTexts(Main().mnuView->actions()),
             L({"Show &Grid Lines", "-", "&Auto Size Columns"}));
    QCOMPARE(ItemTexts(Main().mnuHelp->actions()),
             L({"&Help", "-", "&Write to Us", "Tell a &Friend", "&Check for Updates", "-",
                "&About..."}));
    // Every item of a menu has a letter of its own.
    for (QMenu* menu : {Main().mnuFile, Main().mnuEdit, Main().mnuView, Main().mnuHelp}) {
      // The loop takes the character after the first '&' in lower case. An item fails if it has no
      // '&' or repeats a letter. Example: "&Copy" takes 'c', so "Cu&t" must use 't'.
      QSet<QChar> letters;
      for (QAction* item : menu->actions()) {
        if (item->isSeparator())
          continue;
        const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0, qPrintable(item->text()));
        const QChar letter = item->text().at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(item->text()));
        letters.insert(letter);
      }
    }
    // actUp and actRedo each appear twice because each has two shortcuts. contains() is used
    // rather than equality, so extra shortcuts on an action do not fail the check.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {Main().actDelete, QKeySequence(Qt::Key_Delete)},
        {Main().actRename, QKeySequence(Qt::Key_F2)},
        {Main().actOpen, QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {Main().actUp, QKeySequence(Qt::ALT | Qt::Key_Up)},
        {Main().actUp, QKeySequence(Qt::Key_Backspace)},
        {Main().actFindout, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {Main().actImport, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {Main().actExport, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {Main().actUndo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {Main().actRedo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {Main().actRedo, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {Main().actCut, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {Main().actCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {Main().actPaste, QKeySequence(Qt::CTRL | Qt::Key_V)},
    };
    for (const auto& [command, key] : keys)
      QVERIFY2(command->shortcuts().contains(key), qPrintable(key.toString()));

    // The toolbar shows captions under 24 x 24 images, in order, with the blanks of "Find out".
    QStringList captions;
    for (QAction* action : Main().ToolBar1->actions()) {
      // widgetForAction gives the button the toolbar made for each action. Every action must have
      // a button with text under its icon and a non-null icon.
      auto* button = qobject_cast<QToolButton*>(Main().ToolBar1->widgetForAction(action));
      QVERIFY(button);
      QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
      QVERIFY(!button->icon().isNull());
      captions << button->text();
    }
    QCOMPARE(captions, L({"Import", "Export", "  Find out  ", "Settings", "Help", "Exit"}));
    // Import leads the toolbar.
    QCOMPARE(Main().ToolBar1->actions().first(), Main().actImport);
    // The system's font, not a fixed one.
    QCOMPARE(Main().lviewmain->font(), QApplication::font());
  }

  void keysOpenTheirDialogs() {
    // The store is written once. Each case then starts a new window from it, so a dialog left by
    // one key cannot affect the next.
    WriteStore(kCollection);
    struct Case {
      QKeySequence key;
      const char* dialogClass;
      bool exportMode;
    };
    const Case cases[] = {{QKeySequence(Qt::CTRL | Qt::Key_F), "quillary::TfmFindOut", false},
                          {QKeySequence(Qt::CTRL | Qt::Key_I), "quillary::TfmOpList", false},
                          {QKeySequence(Qt::CTRL | Qt::Key_E), "quillary::TfmOpList", true}};
    for (const Case& c : cases) {
      Start(); // a window of its own for each key, active as a person would find it
      bool opened = false;
      // Seeded with the opposite of the expected mode, so the comparison proves that the dialog
      // set ExportMode. Only TfmOpList has that field; qobject_cast yields null for the find
      // dialog.
      bool exportMode = !c.exportMode;
      OnNextModalOf(c.dialogClass, [&](QWidget* modal) {
        opened = true;
        if (auto* sources = qobject_cast<TfmOpList*>(modal))
          exportMode = sources->ExportMode;
        modal->close();
      });
      // Focus is placed in the window first, so the key sequence reaches its shortcuts as it would
      // for a user.
      Main().tviewmain->setFocus();
      QTest::keySequence(Main().tviewmain, c.key);
      QTRY_VERIFY2(opened, c.dialogClass);
      if (QByteArray(c.dialogClass) == "quillary::TfmOpList")
        QCOMPARE(exportMode, c.exportMode);
    }
  }

  void navigatingWithTheMouse() {
    StartWithCollection();
    // Opening Work puts the parent row "[ .. ]" at the top of its list, with the Parent kind.
    DoubleClickRow(Main().lviewmain, ListIndex("Work"));
    QCOMPARE(Main().tviewmain->currentIndex(), Tree("Work"));
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Projects", "Wiki"}));
    QCOMPARE(ShownRow(Main(), 0).data(kKindRole).toInt(), int(TRowKind::Parent));
    DoubleClickRow(Main().lviewmain, ListIndex("Projects"));
    QCOMPARE(ShownName(Main()), QStringLiteral("Projects"));
    // The parent row goes up, and the folder left is the one selected.
    DoubleClickRow(Main().lviewmain, ShownRow(Main(), 0));
    QCOMPARE(ShownName(Main()), QStringLiteral("Work"));
    // After going up, SelectedElements must hold exactly the folder element that was just left.
    QCOMPARE(Main().SelectedElements(TViewContext::List),
             std::vector<Node>{FindFolder(DocRoot(), "PROJ")});
    // An empty folder lists only the parent row.
    Open("Empty");
    QCOMPARE(Captions(Main()), L({"[ .. ]"}));
    // A folder named "[ .. ]" opens like any other.
    Open("bookmarks");
    // At the root, "[ .. ]" is a real folder row, so double-clicking it opens that folder rather
    // than going up.
    DoubleClickRow(Main().lviewmain, ListIndex("[ .. ]"));
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Inside dots"}));
    QCOMPARE(Main().tviewmain->currentIndex(), Tree("[ .. ]"));
  }

  void navigatingWithTheKeys() {
    StartWithCollection();
    TFolderTree* tree = Main().tviewmain;
    TBookmarkListView* list = Main().lviewmain;
    tree->setFocus();
    // Down in the tree opens the next folder; Enter goes on into the list.
    Key(tree, Qt::Key_Down);
    QCOMPARE(ShownName(Main()), QStringLiteral("Work"));
    Key(tree, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    // Enter on a folder row opens it.
    Key(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Projects"));
    Key(list, Qt::Key_Return);
    QCOMPARE(ShownName(Main()), QStringLiteral("Projects"));
    // Backspace and Alt+Up go up, selecting the folder left.
    Key(list, Qt::Key_Backspace);
    QCOMPARE(ShownName(Main()), QStringLiteral("Work"));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Projects"));
    Key(list, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(ShownName(Main()), QStringLiteral("bookmarks"));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Work"));
    // At the top there is nothing above.
    Key(list, Qt::Key_Backspace);
    QCOMPARE(ShownName(Main()), QStringLiteral("bookmarks"));

    // Enter on a bookmark edits it; Ctrl+Enter opens its address.
    QList<QUrl> opened;
    // OpenUrl is replaced by a recorder, so no address is handed to the desktop during the test.
    Main().OpenUrl = [&](const QUrl& url) { opened << url; };
    Key(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Root bookmark"));
    QString caption;
    // The bookmark dialog's answer is registered before Enter is pressed, because Enter opens it
    // modally. caption receives the dialog's title.
    AnswerBookmark(QStringLiteral("Root bookmark"), QStringLiteral("http://root.example/"), false,
                   &caption);
    Key(list, Qt::Key_Return);
    QCOMPARE(caption, QStringLiteral("Edit bookmark"));
    QVERIFY(opened.isEmpty());
    Key(list, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://root.example/"))});
  }

  void openHandsOnlyBookmarkAddresses() {
    StartWithCollection();
    QList<QUrl> opened;
    Main().OpenUrl = [&](const QUrl& url) { opened << url; };
    // Work is a folder, so Open with only it selected hands nothing on.
    ClickRow(Main().lviewmain, ListIndex("Work"));
    Main().actOpen->trigger();
    QVERIFY(opened.isEmpty());
    // Several selected bookmarks open together; folders among them are passed over.
    Open("Twin");
    ClickRow(Main().lviewmain, ListIndex("First twin"));
    // Ctrl-click adds row 0, the parent row, to the selection. Only the one bookmark's address is
    // opened.
    ClickRow(Main().lviewmain, ShownRow(Main(), 0), Qt::LeftButton, Qt::ControlModifier);
    Main().actOpen->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://twin1.example/"))});
    // From the tree, Open has nothing to open.
    opened.clear();
    Main().tviewmain->setFocus();
    Main().actOpen->trigger();
    QVERIFY(opened.isEmpty());
  }

  void twoFoldersWithOneGidAreEachTheirOwn() {
    // The merge can leave two folders with one gid; each row is its own element all the same.
    StartWithCollection();
    Open("Twin copy");
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Second twin"}));
    // The folder dialog is answered with "Renamed" before Edit is triggered from the tree. Only
    // the current folder, "Twin copy", changes, and "Twin" keeps its name although it shares the
    // gid.
    AnswerFolder(QStringLiteral("Renamed"), true);
    Main().tviewmain->setFocus();
    Main().actEdit->trigger();
    QCOMPARE(Main().tviewmain->currentIndex().data().toString(), QStringLiteral("Renamed"));
    QVERIFY(DocRoot().find_child_by_attribute("name", "Twin"));
    QVERIFY(DocRoot().find_child_by_attribute("name", "Renamed"));
    QVERIFY(!DocRoot().find_child_by_attribute("name", "Twin copy"));
  }

  void theListFitsTheWindow() {
    StartWithCollection();
    QHeaderView* header = Main().lviewmain->horizontalHeader();
    QCOMPARE(Main().Model->headerData(kColumnAdded, Qt::Horizontal).toString(),
             QStringLiteral("Added"));
    // The address takes the width the window gives.
    QCOMPARE(header->sectionResizeMode(kColumnUrl), QHeaderView::Stretch);
    const int before = header->sectionSize(kColumnUrl);
    Main().resize(Main().width() + 200, Main().height());
    // The URL column is the only stretching one, so widening the window by 200 widens it by
    // exactly 200. The three sections then fill the viewport with no gap.
    QTRY_COMPARE(header->sectionSize(kColumnUrl), before + 200);
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2),
             Main().lviewmain->viewport()->width());

    // Only a cell that cuts its text off shows it as a tooltip.
    const QModelIndex name = ListIndex("Root bookmark");
    // At 300 pixels "Root bookmark" fits. At 45 it is cut off, which IsCutOff must report.
    header->resizeSection(kColumnName, 300);
    QVERIFY(!TCutOffTipDelegate::IsCutOff(*Main().lviewmain, name));
    header->resizeSection(kColumnName, 45);
    QVERIFY(TCutOffTipDelegate::IsCutOff(*Main().lviewmain, name));
    const QPoint at = Main().lviewmain->visualRect(name).center();
    // A ToolTip help event is sent straight to the viewport at the cell's centre, which is what
    // hovering would deliver.
    QHelpEvent tip(QEvent::ToolTip, at, Main().lviewmain->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Main().lviewmain->viewport(), &tip);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Root bookmark"));
    // Hiding the tooltip keeps it from lingering into later test cases.
    QToolTip::hideText();
  }

  void headerSortsAndTheDocumentOrderComesBack() {
    // The entries mix case and leave Alpha without an added date, so both orders below can be told
    // apart.
    WriteStore("<folder name='bookmarks' gid='R'>"
               "<url name='beta' url='http://c/' gid='B' added='300'/>"
               "<folder name='Zeta' gid='Z'/>"
               "<url name='Alpha' url='http://b/' gid='A'/>"
               "<url name='gamma' url='http://a/' gid='G' added='100'/>"
               "<folder name='eta' gid='E'/></folder>");
    Start();
    QHeaderView* header = Main().lviewmain->horizontalHeader();
    const QStringList documentOrder = L({"Zeta", "eta", "beta", "Alpha", "gamma"});
    QCOMPARE(Captions(Main()), documentOrder);
    // beta has a date shown while Alpha's is blank.
    QVERIFY(!ShownRow(Main(), 2, kColumnAdded).data().toString().isEmpty());
    QVERIFY(ShownRow(Main(), 3, kColumnAdded).data().toString().isEmpty());
    struct Click {
      int column;
      QStringList rows; // folders stay before bookmarks in either direction
    };
    // The first click on a column sorts ascending, the second descending, and the third restores
    // document order. "eta" comes before "Zeta", so names compare without regard to case. By URL,
    // gamma (a), Alpha (b), beta (c). By date, Alpha's missing date sorts before gamma's 100 and
    // beta's 300. In every order the folders keep their document order.
    const Click clicks[] = {
        {kColumnName, L({"eta", "Zeta", "Alpha", "beta", "gamma"})},
        {kColumnName, L({"Zeta", "eta", "gamma", "beta", "Alpha"})},
        {kColumnName, documentOrder},
        {kColumnUrl, L({"Zeta", "eta", "gamma", "Alpha", "beta"})},
        {kColumnAdded, L({"Zeta", "eta", "Alpha", "gamma", "beta"})},
    };
    for (const Click& click : clicks) {
      QTest::mouseClick(
          header->viewport(), Qt::LeftButton, {},
          QPoint(header->sectionViewportPosition(click.column) + 10, header->height() / 2));
      QCOMPARE(Captions(Main()), click.rows);
    }
  }

  void theFilterNarrowsTheShownFolder() {
    StartWithCollection();
    // "TWIN" matches "Twin" and "Twin copy" without regard to case. "root.example" matches only by
    // address, so the filter also looks at URLs.
    QTest::keyClicks(Main().edtFilter, QStringLiteral("TWIN"));
    QCOMPARE(Captions(Main()), L({"Twin", "Twin copy"}));
    Main().edtFilter->setText(QStringLiteral("root.example"));
    QCOMPARE(Captions(Main()), L({"Root bookmark"}));
    // The parent row stays; another folder starts unfiltered.
    Open("Work");
    QCOMPARE(Main().edtFilter->text(), QString());
    QTest::keyClicks(Main().edtFilter, QStringLiteral("wiki"));
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Wiki"}));
    // The tree is not filtered.
    QVERIFY(Tree("Projects").isValid());
  }

  void theWindowRemembersItsSizeSplitterAndColumns() {
    StartWithCollection();
    // First start size, before anything was remembered.
    QCOMPARE(Main().size(), QSize(1000, 650));
    Main().resize(900, 500);
    Main().Splitter1->setSizes({300, 600});
    Main().lviewmain->horizontalHeader()->resizeSection(kColumnName, 222);
    Main().lviewmain->horizontalHeader()->resizeSection(kColumnAdded, 111);
    Main().close();
    // Closing writes window.ini under the sandboxed home's config folder. The next Start reads the
    // size, the splitter's first pane and both column widths back from it.
    QVERIFY(QFileInfo::exists(home_->Path() + QStringLiteral("/config/Quillary/window.ini")));
    Start();
    QCOMPARE(Main().size(), QSize(900, 500));
    QCOMPARE(Main().Splitter1->sizes().first(), 300);
    QCOMPARE(Main().lviewmain->horizontalHeader()->sectionSize(kColumnName), 222);
    QCOMPARE(Main().lviewmain->horizontalHeader()->sectionSize(kColumnAdded), 111);
  }

  void gridLinesAndColumnSizing() {
    StartWithCollection();
    // The viewport is grabbed before and after, to prove the grid is actually drawn and not only
    // flagged. The action's caption switches between Show and Hide.
    const QImage withoutGrid = Main().lviewmain->viewport()->grab().toImage();
    Main().actShowGrid->trigger();
    QVERIFY(Main().lviewmain->showGrid());
    QVERIFY(Main().lviewmain->viewport()->grab().toImage() != withoutGrid);
    QCOMPARE(Main().actShowGrid->text(), QStringLiteral("Hide &Grid Lines"));
    Main().actShowGrid->trigger();
    QVERIFY(!Main().lviewmain->showGrid());
    QCOMPARE(Main().actShowGrid->text(), QStringLiteral("Show &Grid Lines"));

    QHeaderView* header = Main().lviewmain->horizontalHeader();
    // The user's width of 250 is set before Auto Size. Turning Auto Size off must bring back
    // exactly that width, while the URL column keeps stretching throughout.
    header->resizeSection(kColumnName, 250);
    Main().actAutoSize->trigger();
    QCOMPARE(header->sectionResizeMode(kColumnName), QHeaderView::ResizeToContents);
    QCOMPARE(header->sectionResizeMode(kColumnUrl), QHeaderView::Stretch);
    QVERIFY(header->sectionSize(kColumnName) < 250);
    Main().actAutoSize->trigger();
    QCOMPARE(header->sectionResizeMode(kColumnName), QHeaderView::Interactive);
    QCOMPARE(header->sectionSize(kColumnName), 250); // the user's width again
  }

  void findShowsTheTextsAndTakesYouToTheResult() {
    StartWithCollection();
    // The fixture's find dialog instance. Its handler runs while the dialog is modal, so
    // everything it checks finishes before Ctrl+F returns.
    TfmFindOut& find = *windows_.FindOut;
    QStringList rows;
    QString none;
    OnNextModalOf("quillary::TfmFindOut", [&](QWidget*) {
      // A search with no hits must leave the "No bookmarks found." status. "TRACKER" then matches
      // the one bookmark without regard to case.
      find.edtCon->setText(QStringLiteral("nowhere"));
      QTest::keyClick(find.edtCon, Qt::Key_Return);
      none = find.lblStatus->text();
      find.edtCon->setText(QStringLiteral("TRACKER"));
      QTest::keyClick(find.edtCon, Qt::Key_Return);
      for (const FoundBookmark& row : find.Results->Rows())
        rows << QString::fromStdString(row.name + "|" + row.url);
      // Enter on the result takes the user there.
      find.lviewSearch->setFocus();
      find.lviewSearch->setCurrentIndex(find.Results->index(0, 0));
      // Enter on a result closes the dialog and moves the main window there: the tree to the
      // bookmark's folder, the list selection to the bookmark, and focus to the list.
      QTest::keyClick(find.lviewSearch, Qt::Key_Return);
    });
    Key(Main().tviewmain, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(none, QStringLiteral("No bookmarks found."));
    QCOMPARE(rows, L({"Tracker|http://tracker.example/"}));
    QVERIFY(!find.isVisible());
    QCOMPARE(Main().tviewmain->currentIndex(), Tree("Projects"));
    QCOMPARE(Main().SelectedElements(TViewContext::List),
             std::vector<Node>{FindBookmark(DocRoot(), "PB")});
    QCOMPARE(Main().focusWidget(), static_cast<QWidget*>(Main().lviewmain));

    // A double-click does the same.
    OnNextModalOf("quillary::TfmFindOut", [&](QWidget*) {
      find.edtCon->setText(QStringLiteral("twin"));
      find.btnFind->click();
      // The search for "twin" gives at least two rows. The second belongs to "Twin copy". It is
      // clicked first, so the double-click acts on a current row.
      const QModelIndex second = find.Results->index(1, 0);
      const QPoint at = find.lviewSearch->visualRect(second).center();
      QTest::mouseClick(find.lviewSearch->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(find.lviewSearch->viewport(), Qt::LeftButton, {}, at);
    });
    Main().actFindout->trigger();
    QCOMPARE(ShownName(Main()), QStringLiteral("Twin copy"));
    QCOMPARE(Main().SelectedElements(TViewContext::List),
             std::vector<Node>{FindBookmark(DocRoot(), "T2")});
  }

  void helpShowsThePagesInAWindowOfItsOwn() {
    StartWithCollection();
    QList<QUrl> opened;
    // ScopedUrlOpener records every URL handed to the desktop while it lives. Help must open in
    // its own window and hand nothing over.
    help::ScopedUrlOpener opener([&](const QUrl& url) { opened << url; });
    Main().actHelp->trigger();
    QVERIFY(Main().fmHelp);
    QVERIFY(Main().fmHelp->isVisible());
    QVERIFY(opened.isEmpty()); // nothing handed to the desktop
    QTextBrowser* browser = Main().fmHelp->txtHelp;
    QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Welcome to Quillary")));
    // Its links lead to the other pages.
    browser->setSource(QUrl(QStringLiteral("find.html")));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Find")));
    QVERIFY(Main().fmHelp->btnBack->isEnabled());

    const std::pair<QAction*, QUrl> pages[] = {{Main().actWriteToUs, help::ContactUrl()},
                                               {Main().actTellAFriend, help::TellAFriendUrl()},
                                               {Main().actCheckForUpdates, help::UpdateUrl()}};
    // Each of the three commands must hand exactly its own URL to the opener, and nothing else.
    for (const auto& [command, url] : pages) {
      opened.clear();
      command->trigger();
      QCOMPARE(opened, QList<QUrl>{url});
    }
  }

  void closingSavesEveryChange() {
    StartWithCollection();
    Open("Work");
    // The folder dialog is answered with "Kept" before Add folder, so the new folder is added
    // inside Work.
    AnswerFolder(QStringLiteral("Kept"), true);
    Main().actAddfolder->trigger();
    Main().close();
    QVERIFY(!Main().isVisible());
    BookmarkDocument saved;
    // The saved file is read back through TEI, independent of the window. The new folder must be
    // the last child of Work's element.
    TEI().ReadBookmarkFile(saved, {});
    quillary::Node kept = FindFolder(Root(saved), "WORK").last_child();
    QCOMPARE(GetAttribute(kept, "name"), std::string("Kept"));
  }

  void aFailedSaveKeepsTheWindowOpen() {
    StartWithCollection();
    const std::string store = StorePath();
    // The store file is replaced by a directory holding a child, so the save on close fails. The
    // window must stay open after reporting it.
    std::filesystem::remove(store);
    std::filesystem::create_directories(store + "/blocker");
    QString title;
    QString text;
    AnswerMessage(QMessageBox::Ok, &title, &text);
    Main().close();
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("Quillary"));
    QVERIFY(Main().isVisible());
    // Once the blocker is gone, a second close saves, hides the window and leaves a store file.
    std::filesystem::remove_all(store);
    Main().close();
    QVERIFY(!Main().isVisible());
    QVERIFY(platform::FileExists(store));
  }

  void aBrokenStoreFileIsReportedAndTheWindowOpensEmpty() {
    // The store's folder is created first, so the file can be written before the window starts.
    platform::CreateFolders(std::filesystem::path(StorePath()).parent_path().string());
    // The file has a header line, but its content does not form a readable document.
    platform::WriteFileAtomically(StorePath(), "header\r\nbm90IHhtbA==\r\n"); // "not xml"
    QString title;
    QString text;
    AnswerMessage(QMessageBox::Ok, &title, &text);
    Create(true);
    Main().show();
    QTRY_VERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("Quillary"));
    QCOMPARE(Main().tviewmain->model()->rowCount(), 0);
    // The steps after the failure were skipped.
    QCOMPARE(Main().pnlTotal->text(), QString());
    QVERIFY(!Main().Tim->isActive());
  }
};

int main(int argc, char** argv) {
  // The settings sandbox is built before the application and outlives it, so it covers every test
  // case.
  quillary::test::QtSettingsSandbox settings;
  TApplication application(argc, argv);
  TestMainform test;
  // qExec runs all slots with init and cleanup around each, and returns the number of failures as
  // the exit code.
  return QTest::qExec(&test, argc, argv);
}

#include "test_mainform.moc"
