// Changing the collection in the main window: what the commands act on, the editing dialogs,
// moving by drag and drop and the clipboard, and undoing and redoing every kind of step.
#include "QtSettingsSandbox.h"
#include "test_mainform_support.h"

#include "app/Application.h"
#include "app/frmAddBookmark.h"
#include "app/frmAddFolder.h"
#include "app/frmOpList.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "store/FolderWalk.h"
#include "store/Reorganise.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <algorithm>
#include <memory>

using namespace quillary;
using namespace quillary::guitest;

namespace {

// How the selection is made before Delete.
enum class Selection {
  ListRowByMouse,           // Work open, "Wiki" clicked in the list
  ListRowByKeysAfterTree,   // Work clicked in the tree, then the list reached and "Wiki" chosen by
                            // keys
  ListCurrentNotSelected,   // Work open, the list has the focus but no row is selected
  ListParentRow,            // Work open, the parent row selected
  ListTwoRows,              // Work open, "Projects" and "Wiki" selected
  TreeFolder,               // "Projects" clicked in the tree
  TreeTopFolder,            // "bookmarks" clicked in the tree
  TreeByKeysAfterListClick, // "Wiki" clicked in the list, then the keyboard focus back to the tree
};

QStringList L(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts)
    list << QString::fromUtf8(text);
  return list;
}

// The gids of the folders and bookmarks below a node.
std::string Gids(Node node) {
  std::string gids;
  for (Node child = node.first_child(); child; child = child.next_sibling())
    gids += GetAttribute(child, "gid") + (IsFolder(child) ? "[" + Gids(child) + "]" : "") + " ";
  return gids;
}

} // namespace

class TestEditing : public QObject, protected TWindowFixture {
  Q_OBJECT

private:
  TBookmarkModel& Model() { return *Main().Model; }
  // The model's own row of a list caption.
  QModelIndex SourceRow(const char* caption) {
    return Main().ListRows->mapToSource(ListIndex(caption));
  }
  void Select(Selection selection) {
    TBookmarkListView* list = Main().lviewmain;
    switch (selection) {
    case Selection::ListRowByMouse:
      Open("Work");
      ClickRow(list, ListIndex("Wiki"));
      break;
    case Selection::ListRowByKeysAfterTree:
      Open("Work");
      Key(Main().tviewmain, Qt::Key_Return); // on into the list
      Key(list, Qt::Key_Down);
      Key(list, Qt::Key_Down);
      QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Wiki"));
      break;
    case Selection::ListCurrentNotSelected:
      Open("Work");
      list->setFocus(Qt::TabFocusReason);
      list->selectionModel()->clearSelection();
      break;
    case Selection::ListParentRow:
      Open("Work");
      ClickRow(list, ShownRow(Main(), 0));
      break;
    case Selection::ListTwoRows:
      Open("Work");
      ClickRow(list, ListIndex("Projects"));
      ClickRow(list, ListIndex("Wiki"), Qt::LeftButton, Qt::ControlModifier);
      break;
    case Selection::TreeFolder:
      Open("Projects");
      break;
    case Selection::TreeTopFolder:
      Open("bookmarks");
      break;
    case Selection::TreeByKeysAfterListClick:
      Open("Work");
      ClickRow(list, ListIndex("Wiki"));
      Main().tviewmain->setFocus(Qt::BacktabFocusReason);
      break;
    }
  }

  // An import run from the source dialog, of a backup file holding one folder "Imported".
  void ImportBackupFile() {
    const QString backup = home_->Path() + QStringLiteral("/more.qlf");
    BookmarkDocument more;
    Parse(more, "<folder name='bookmarks' gid='ROOT'><folder name='Imported' gid='IMP'>"
                "<url name='New' url='http://new.example/' gid='NEW'/></folder></folder>");
    TEI::WriteBookmarkFile(more, backup.toStdString());
    OnNextModalOf("quillary::TfmOpList", [backup](QWidget* modal) {
      auto* dialog = static_cast<TfmOpList*>(modal);
      QTreeWidgetItem* backupRow =
          dialog->lviewBrowser->topLevelItem(dialog->lviewBrowser->topLevelItemCount() - 1);
      backupRow->setCheckState(0, Qt::Checked);
      OnNextModalOf("QFileDialog", [backup](QWidget* files) {
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(backup);
        static_cast<QDialog*>(files)->accept();
      });
      dialog->btnOK->click();
    });
    AnswerMessage(QMessageBox::Ok); // the run's report
    Main().actImport->trigger();
    QVERIFY(Tree("Imported").isValid());
  }

private slots:
  void init() { SetUpHome(); }
  void cleanup() {
    QApplication::clipboard()->clear();
    TearDown();
  }

  void deleteOnlyHitsWhatIsSelected_data() {
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("question"); // empty: no question, nothing deleted
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("shownAfter");
    struct Row {
      const char* name;
      Selection selection;
      const char* question;
      QStringList deleted;
      const char* shownAfter;
    };
    const Row rows[] = {
        {"list row by mouse", Selection::ListRowByMouse,
         "Do you really want to delete the bookmark \"Wiki\"?", L({"WB"}), "Work"},
        {"list row by keys after a click in the tree", Selection::ListRowByKeysAfterTree,
         "Do you really want to delete the bookmark \"Wiki\"?", L({"WB"}), "Work"},
        {"list with nothing selected", Selection::ListCurrentNotSelected, "", {}, "Work"},
        {"parent row", Selection::ListParentRow, "", {}, "Work"},
        {"two list rows", Selection::ListTwoRows,
         "Do you really want to delete these 2 items with 2 bookmarks?", L({"PROJ", "PB", "WB"}),
         "Work"},
        {"tree folder", Selection::TreeFolder,
         "Do you really want to delete the folder \"Projects\" and the bookmark in it?",
         L({"PROJ", "PB"}), "Work"},
        {"top folder", Selection::TreeTopFolder, "", {}, "bookmarks"},
        {"tree by keys after a click in the list", Selection::TreeByKeysAfterListClick,
         "Do you really want to delete the folder \"Work\" and the 2 bookmarks in it?",
         L({"WORK", "PROJ", "PB", "WB"}), "bookmarks"},
    };
    for (const Row& row : rows)
      for (bool byKey : {false, true})
        QTest::addRow("%s, %s", row.name, byKey ? "Delete key" : "Edit menu")
            << row.selection << byKey << QString::fromUtf8(row.question) << row.deleted
            << QString::fromUtf8(row.shownAfter);
  }

  void deleteOnlyHitsWhatIsSelected() {
    QFETCH(Selection, selection);
    QFETCH(bool, byKey);
    QFETCH(QString, question);
    QFETCH(QStringList, deleted);
    QFETCH(QString, shownAfter);
    StartWithCollection();
    Select(selection);
    QString asked;
    AnswerMessage(QMessageBox::Ok, nullptr, &asked);
    if (byKey)
      Key(QApplication::focusWidget(), Qt::Key_Delete);
    else
      Main().actDelete->trigger(); // as the Edit menu does
    QTest::qWait(20);
    CancelModalHands();
    QCOMPARE(asked, question);
    for (const char* gid : {"WORK", "PROJ", "PB", "WB", "RB", "EMPTY", "T1"}) {
      const bool gone = !FindFolder(DocRoot(), gid) && !FindBookmark(DocRoot(), gid);
      QVERIFY2(gone == deleted.contains(QString::fromLatin1(gid)), gid);
    }
    // After a folder is deleted the list shows the folder now selected in the tree.
    QCOMPARE(ShownName(Main()), shownAfter);
    QCOMPARE(Main().tviewmain->currentIndex(), Tree(shownAfter.toUtf8().constData()));
    // The status bar follows.
    QCOMPARE(Main().pnlTotal->text(),
             QStringLiteral("Total Bookmarks: %1").arg(CountBookmarks(DocRoot())));
  }

  void cancellingTheQuestionDeletesNothing() {
    StartWithCollection();
    Select(Selection::TreeFolder);
    const std::string before = Serialise(Main().xmlmain);
    AnswerMessage(QMessageBox::Cancel);
    Main().actDelete->trigger();
    QCOMPARE(Serialise(Main().xmlmain), before);
    QCOMPARE(Main().UndoStack->count(), 0);
  }

  void editingDialogsKeepWhatIsTyped() {
    StartWithCollection();
    Open("Work");
    TfmAddFolder& folder = *windows_.AddFolder;
    QWidget* firstFocus = nullptr;
    QList<QWidget*> tabs;
    bool refused = false;
    OnNextModal([&](QWidget*) {
      firstFocus = QApplication::focusWidget();
      for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabs << QApplication::focusWidget();
      }
      folder.edtFName->setFocus();
      QTest::keyClicks(folder.edtFName, QStringLiteral("   "));
      QTest::keyClick(folder.edtFName, Qt::Key_Return);
      refused = folder.isVisible(); // blank: Enter does not end it
      folder.edtFName->setText(QStringLiteral("Typed"));
      QTest::keyClick(folder.edtFName, Qt::Key_Return);
    });
    Main().actAddfolder->trigger();
    QCOMPARE(firstFocus, static_cast<QWidget*>(folder.edtFName));
    QCOMPARE(tabs, (QList<QWidget*>{folder.btnOK, folder.btnCancel, folder.edtFName}));
    QVERIFY(refused);
    QCOMPARE(GetAttribute(FindFolder(DocRoot(), "WORK").last_child(), "name"), "Typed");

    // Escape is Cancel.
    const std::string before = Serialise(Main().xmlmain);
    OnNextModal([&](QWidget*) {
      QTest::keyClicks(folder.edtFName, QStringLiteral("Dropped"));
      QTest::keyClick(folder.edtFName, Qt::Key_Escape);
    });
    Main().actAddfolder->trigger();
    QVERIFY(!folder.isVisible());
    QCOMPARE(Serialise(Main().xmlmain), before);

    TfmAddBookmark& bookmark = *windows_.AddBookmark;
    tabs.clear();
    OnNextModal([&](QWidget*) {
      firstFocus = QApplication::focusWidget();
      for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabs << QApplication::focusWidget();
      }
      bookmark.edtName->setFocus();
      QTest::keyClicks(bookmark.edtName, QStringLiteral("News"));
      QTest::keyClick(bookmark.edtName, Qt::Key_Tab);
      QTest::keyClicks(bookmark.edtUrl, QStringLiteral("http://news.example/"));
      QTest::keyClick(bookmark.edtUrl, Qt::Key_Enter);
    });
    Main().actAddbookmark->trigger();
    QCOMPARE(firstFocus, static_cast<QWidget*>(bookmark.edtName));
    QCOMPARE(tabs, (QList<QWidget*>{bookmark.edtUrl, bookmark.btnOK, bookmark.btnCancel,
                                    bookmark.edtName}));
    const Node added = FindFolder(DocRoot(), "WORK").last_child();
    QCOMPARE(GetAttribute(added, "name"), "News");
    QCOMPARE(GetAttribute(added, "url"), "http://news.example/");
    // A new bookmark knows when it was added, and is the row selected.
    QVERIFY(GetTime(added, kAddedAttribute).has_value());
    QCOMPARE(Main().SelectedElements(TViewContext::List), std::vector<Node>{added});
  }

  void editAndRenameActOnTheFocusedView() {
    StartWithCollection();
    // The top folder is never edited or renamed.
    Open("bookmarks");
    QVERIFY(!AnyModalOpens([&] {
      Main().actEdit->trigger();
      Main().actRename->trigger();
    }));
    QVERIFY(!Main().tviewmain->findChild<QLineEdit*>());
    // In the tree, Edit renames the selected folder; the list keeps showing it.
    Open("Projects");
    AnswerFolder(QStringLiteral("Plans"), true);
    Main().actEdit->trigger();
    QCOMPARE(GetAttribute(FindFolder(DocRoot(), "PROJ"), "name"), "Plans");
    QCOMPARE(Main().tviewmain->currentIndex().data().toString(), QStringLiteral("Plans"));
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Tracker"}));

    // In the list, Edit edits the selected bookmark.
    Open("Work");
    ClickRow(Main().lviewmain, ListIndex("Wiki"));
    AnswerBookmark(QStringLiteral("Wiki home"), QStringLiteral("http://wiki.example/home"), true);
    Main().actEdit->trigger();
    const Node wiki = FindBookmark(DocRoot(), "WB");
    QCOMPARE(GetAttribute(wiki, "name"), "Wiki home");
    QCOMPARE(GetAttribute(wiki, "url"), "http://wiki.example/home");
    QVERIFY(GetTime(wiki, kModifiedAttribute).has_value());
    QCOMPARE(Captions(Main()), L({"[ .. ]", "Plans", "Wiki home"}));
    // A folder row renamed in the list is renamed in the tree too: both show one model.
    ClickRow(Main().lviewmain, ListIndex("Plans"));
    Key(Main().lviewmain, Qt::Key_F2);
    auto* editor = Main().lviewmain->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Ideas"));
    QTest::keyClick(editor, Qt::Key_Return); // the view takes the name on its next round
    QTRY_COMPARE(GetAttribute(FindFolder(DocRoot(), "PROJ"), "name"), "Ideas");
    QVERIFY(Tree("Ideas").isValid());
    // F2 in the tree renames the tree's folder; a blank name is refused.
    Main().tviewmain->setFocus();
    Key(Main().tviewmain, Qt::Key_F2);
    editor = Main().tviewmain->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("  "));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!Main().tviewmain->findChild<QLineEdit*>());
    QCOMPARE(GetAttribute(FindFolder(DocRoot(), "WORK"), "name"), "Work");
    QCOMPARE(Main().UndoStack->count(), 3);
  }

  void undoAndRedoEveryKindOfStep_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("add folder") << 0 << "&Undo add folder \"New\"";
    QTest::newRow("add bookmark") << 1 << "&Undo add bookmark \"News\"";
    QTest::newRow("rename in place") << 2 << "&Undo rename \"Wiki\" to \"Wiki 2\"";
    QTest::newRow("edit bookmark") << 3 << "&Undo edit \"Wiki\"";
    QTest::newRow("delete from the tree") << 4 << "&Undo delete \"Work\"";
    QTest::newRow("delete rows") << 5 << "&Undo delete 2 items";
    QTest::newRow("move by drop") << 6 << "&Undo move 2 items";
    QTest::newRow("paste copies") << 7 << "&Undo paste \"Work\"";
    QTest::newRow("cut and paste") << 8 << "&Undo move \"Wiki\"";
    QTest::newRow("import") << 9 << "&Undo import";
  }

  void undoAndRedoEveryKindOfStep() {
    QFETCH(int, step);
    QFETCH(QString, undoText);
    StartWithCollection();
    const std::string before = Serialise(Main().xmlmain);
    TBookmarkListView* list = Main().lviewmain;
    switch (step) {
    case 0:
      Open("Work");
      AnswerFolder(QStringLiteral("New"), true);
      Main().actAddfolder->trigger();
      break;
    case 1:
      Open("Empty");
      AnswerBookmark(QStringLiteral("News"), QStringLiteral("http://news.example/"), true);
      Main().actAddbookmark->trigger();
      break;
    case 2: {
      Open("Work");
      ClickRow(list, ListIndex("Wiki"));
      Main().actRename->trigger();
      auto* editor = list->findChild<QLineEdit*>();
      QVERIFY(editor);
      editor->setText(QStringLiteral("Wiki 2"));
      QTest::keyClick(editor, Qt::Key_Return);
      QTRY_COMPARE(Main().UndoStack->count(), 1);
      break;
    }
    case 3:
      Open("Work");
      ClickRow(list, ListIndex("Wiki"));
      AnswerBookmark(QStringLiteral("Wiki"), QStringLiteral("http://wiki.example/2"), true);
      Main().actEdit->trigger();
      break;
    case 4:
      Open("Work");
      AnswerMessage(QMessageBox::Ok);
      Key(Main().tviewmain, Qt::Key_Delete);
      break;
    case 5:
      Select(Selection::ListTwoRows);
      AnswerMessage(QMessageBox::Ok);
      Key(list, Qt::Key_Delete);
      break;
    case 6: {
      Select(Selection::ListTwoRows);
      std::unique_ptr<QMimeData> dragged(
          list->model()->mimeData(list->selectionModel()->selectedRows()));
      QVERIFY(Main().TreeRows->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, Tree("Empty")));
      break;
    }
    case 7:
      Open("Work");
      Key(Main().tviewmain, Qt::Key_C, Qt::ControlModifier);
      Open("Empty");
      Key(Main().tviewmain, Qt::Key_V, Qt::ControlModifier);
      break;
    case 8:
      Open("Work");
      ClickRow(list, ListIndex("Wiki"));
      Key(list, Qt::Key_X, Qt::ControlModifier);
      Open("Twin");
      Key(Main().tviewmain, Qt::Key_V, Qt::ControlModifier);
      break;
    case 9:
      ImportBackupFile();
      break;
    }
    QVERIFY(!ModalHandPending());
    const std::string after = Serialise(Main().xmlmain);
    QVERIFY(after != before);
    QCOMPARE(Main().UndoStack->count(), 1);
    QCOMPARE(Main().actUndo->text(), undoText);
    const auto totalShown = [&] {
      return Main().pnlTotal->text() ==
             QStringLiteral("Total Bookmarks: %1").arg(CountBookmarks(DocRoot()));
    };
    QVERIFY(totalShown());

    Main().tviewmain->setFocus();
    Key(Main().tviewmain, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Serialise(Main().xmlmain), before);
    QVERIFY(totalShown());
    QCOMPARE(Main().actRedo->text(), QStringLiteral("&Redo") + undoText.mid(5));
    Key(Main().tviewmain, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Serialise(Main().xmlmain), after);
    Main().actUndo->trigger();
    Key(Main().tviewmain, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Serialise(Main().xmlmain), after);
    QVERIFY(totalShown());
    // The tree shows what the collection holds, whichever way it went.
    Main().actUndo->trigger();
    QCOMPARE(Main().tviewmain->model()->rowCount(Tree("bookmarks")),
             static_cast<int>(std::count_if(DocRoot().begin(), DocRoot().end(),
                                            [](Node child) { return IsFolder(child); })));
    // What was undone is what the store keeps.
    Main().close();
    QCOMPARE(Stored(), before);
  }

  // Before the first import there is no collection and no store file: undoing that import leaves
  // an empty collection, and the imported bookmarks do not come back at the next start.
  void undoingTheFirstImportKeepsItUndone() {
    Start();
    QVERIFY(!DocRoot());
    ImportBackupFile();
    QVERIFY(platform::FileExists(StorePath()));
    Main().actUndo->trigger();
    QVERIFY(!Tree("Imported").isValid());
    QVERIFY(DocRoot() && !DocRoot().first_child());
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 0"));
    Main().actRedo->trigger();
    QVERIFY(Tree("Imported").isValid());
    Main().actUndo->trigger();
    Main().close();
    BookmarkDocument saved;
    TEI().ReadBookmarkFile(saved, {});
    QVERIFY(Root(saved) && !Root(saved).first_child());
  }

  void undoingADeleteBringsTheFolderBackWithItsContents() {
    StartWithCollection();
    Open("Work");
    AnswerMessage(QMessageBox::Ok);
    Key(Main().tviewmain, Qt::Key_Delete);
    QCOMPARE(Main().BookmarkCount, 4);
    Main().actUndo->trigger();
    QCOMPARE(Main().BookmarkCount, 6);
    // Shown where it was, with the same gids inside.
    QCOMPARE(ShownName(Main()), QStringLiteral("bookmarks"));
    QCOMPARE(Main().SelectedElements(TViewContext::List),
             std::vector<Node>{FindFolder(DocRoot(), "WORK")});
    QCOMPARE(Gids(FindFolder(DocRoot(), "WORK")), "WB PROJ[PB ] NOTE ");
    QVERIFY(Tree("Projects").isValid());
    QCOMPARE(Main().actRedo->text(), QStringLiteral("&Redo delete \"Work\""));
  }

  void dragAndDropMovesThroughTheModel() {
    StartWithCollection();
    Open("Work");
    const QAbstractItemModel& listRows = *Main().lviewmain->model();
    const auto drag = [&](std::initializer_list<const char*> captions) {
      QModelIndexList rows;
      for (const char* caption : captions)
        rows << ListIndex(caption);
      return std::unique_ptr<QMimeData>(listRows.mimeData(rows));
    };
    // Nothing moves into itself or below it.
    Open("bookmarks");
    std::unique_ptr<QMimeData> work = drag({"Work"});
    QVERIFY(
        !Main().TreeRows->canDropMimeData(work.get(), Qt::MoveAction, -1, -1, Tree("Projects")));
    QVERIFY(!Main().TreeRows->canDropMimeData(work.get(), Qt::MoveAction, -1, -1, Tree("Work")));
    QVERIFY(Main().TreeRows->canDropMimeData(work.get(), Qt::MoveAction, -1, -1, Tree("Empty")));

    // Rows onto a tree folder: moved with their gids.
    Open("Work");
    std::unique_ptr<QMimeData> rows = drag({"Projects", "Wiki"});
    QVERIFY(Main().TreeRows->dropMimeData(rows.get(), Qt::MoveAction, -1, -1, Tree("Empty")));
    QCOMPARE(Gids(FindFolder(DocRoot(), "EMPTY")), "WB PROJ[PB ] "); // in the document's order
    QCOMPARE(Gids(FindFolder(DocRoot(), "WORK")), "NOTE ");          // what no view shows stays
    QCOMPARE(Captions(Main()), L({"[ .. ]"}));                       // the list stays where it was

    // A drop between rows sets the order, and it is the order the store keeps.
    Open("bookmarks");
    std::unique_ptr<QMimeData> twinCopy = drag({"Twin copy"});
    QVERIFY(listRows.canDropMimeData(twinCopy.get(), Qt::MoveAction, Row("[ .. ]"), 0,
                                     Main().lviewmain->rootIndex()));
    QVERIFY(const_cast<QAbstractItemModel&>(listRows).dropMimeData(
        twinCopy.get(), Qt::MoveAction, Row("[ .. ]"), 0, Main().lviewmain->rootIndex()));
    QCOMPARE(Captions(Main()),
             L({"Work", "Twin copy", "[ .. ]", "Empty", "Twin", "Root bookmark"}));
    QCOMPARE(Main().SelectedElements(TViewContext::List),
             std::vector<Node>{FindBookmark(DocRoot(), "T2").parent()});

    // Onto the parent row: up one folder.
    Open("Projects");
    std::unique_ptr<QMimeData> tracker = drag({"Tracker"});
    QVERIFY(const_cast<QAbstractItemModel&>(listRows).dropMimeData(tracker.get(), Qt::MoveAction,
                                                                   -1, -1, ShownRow(Main(), 0)));
    QCOMPARE(Gids(FindFolder(DocRoot(), "EMPTY")), "WB PROJ[] PB ");

    // A copying drop makes new elements; addresses from another program become bookmarks.
    Open("Empty");
    std::unique_ptr<QMimeData> wiki = drag({"Wiki"});
    QVERIFY(Main().TreeRows->dropMimeData(wiki.get(), Qt::CopyAction, -1, -1, Tree("Twin")));
    // "Twin copy" now comes first of the two folders with the gid "TWIN".
    const Node twin = Model().NodeOf(Main().TreeRows->mapToSource(Tree("Twin")));
    const Node copy = twin.last_child();
    QCOMPARE(GetAttribute(copy, "name"), "Wiki");
    QVERIFY(GetAttribute(copy, "gid") != "WB" && GetAttribute(copy, "gid").size() == 36);
    QVERIFY(FindBookmark(DocRoot(), "WB"));
    QMimeData outside;
    outside.setUrls({QUrl(QStringLiteral("https://outside.example/page"))});
    QVERIFY(Main().TreeRows->dropMimeData(&outside, Qt::CopyAction, -1, -1, Tree("Twin")));
    QCOMPARE(GetAttribute(twin.last_child(), "url"), "https://outside.example/page");
    // What another program calls elements but is not, drops nothing.
    const std::string before = Serialise(Main().xmlmain);
    QMimeData junk;
    junk.setData(QString::fromLatin1(kElementsMimeType), "<folder><url>");
    QVERIFY(!Main().TreeRows->dropMimeData(&junk, Qt::CopyAction, -1, -1, Tree("Twin")));
    QCOMPARE(Serialise(Main().xmlmain), before);
    QCOMPARE(Main().UndoStack->count(), 5);
  }

  void cutCopyAndPaste() {
    StartWithCollection();
    // Copies get new gids, everything inside them too.
    Open("Work");
    Main().actCopy->trigger();
    Open("Empty");
    Main().actPaste->trigger();
    const Node copy = FindFolder(DocRoot(), "EMPTY").first_child();
    QCOMPARE(GetAttribute(copy, "name"), "Work");
    const std::string gids = GetAttribute(copy, "gid") + " " + Gids(copy);
    QCOMPARE(std::count(gids.begin(), gids.end(), '['), 1L); // Projects came along
    for (const char* old : {"WORK", "WB", "PROJ", "PB"})
      QVERIFY2(gids.find(old) == std::string::npos, gids.c_str());
    QVERIFY(FindFolder(DocRoot(), "WORK"));

    // What is cut is drawn so, and moves with its gid when pasted.
    Open("Work");
    ClickRow(Main().lviewmain, ListIndex("Wiki"));
    Key(Main().lviewmain, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(ListIndex("Wiki").data(Qt::ForegroundRole).isValid());
    QVERIFY(!ListIndex("Projects").data(Qt::ForegroundRole).isValid());
    QVERIFY(FindBookmark(FindFolder(DocRoot(), "WORK"), "WB"));
    Open("Twin");
    Main().actPaste->trigger();
    QCOMPARE(GetAttribute(FindFolder(DocRoot(), "TWIN").last_child(), "gid"), "WB");
    const QMimeData* left = QApplication::clipboard()->mimeData();
    QVERIFY(!left || !left->hasFormat(QString::fromLatin1(kElementsMimeType)));

    // A folder cut cannot be pasted into itself.
    Open("Work");
    Key(Main().tviewmain, Qt::Key_X, Qt::ControlModifier);
    Open("Projects");
    const std::string before = Serialise(Main().xmlmain);
    QString refusal;
    AnswerMessage(QMessageBox::Ok, nullptr, &refusal);
    Main().actPaste->trigger();
    QCOMPARE(refusal,
             QStringLiteral("A folder cannot be moved into itself or into a folder inside it."));
    QCOMPARE(Serialise(Main().xmlmain), before);
  }
};

int main(int argc, char** argv) {
  quillary::test::QtSettingsSandbox settings;
  TApplication application(argc, argv);
  TestEditing test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_editing.moc"
