// Main-window speed on the offscreen platform: start-up with a store file of 100,000 bookmarks in
// 5,000 folders, opening a folder of 50,000 bookmarks, each editing command, undoing the delete of
// a folder of 50,000 bookmarks and moving 10,000 selected rows.
#include "BareViews.h"
#include "BareWork.h"
#include "Floor.h"
#include "Generator.h"
#include "app/Application.h"
#include "app/ViewProxies.h"
#include "app/Views.h"
#include "app/Windows.h"
#include "app/frmAddBookmark.h"
#include "app/frmAddFolder.h"
#include "coordinator/untEI.h"
#include "platform/Platform.h"
#include "store/DocumentWalk.h"
#include "store/FolderWalk.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillary;

namespace {

// The name of the other turn: an edit always changes what the dialog showed.
QString Other(const QString& shown, const QString& name) {
  return shown == name ? name + QStringLiteral(" 2") : name;
}

// Answers every dialog the moment it shows: OK in message boxes, accept elsewhere, so a command
// is timed with its dialog but without a person.
class TAutoAnswer : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show)
      return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      QMetaObject::invokeMethod(
          box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    } else if (auto* folder = qobject_cast<TfmAddFolder*>(watched)) {
      QMetaObject::invokeMethod(
          folder,
          [folder] {
            folder->edtFName->setText(
                Other(folder->edtFName->text(), QStringLiteral("Benchmark folder")));
            folder->btnOK->click();
          },
          Qt::QueuedConnection);
    } else if (auto* bookmark = qobject_cast<TfmAddBookmark*>(watched)) {
      QMetaObject::invokeMethod(
          bookmark,
          [bookmark] {
            bookmark->edtName->setText(
                Other(bookmark->edtName->text(), QStringLiteral("Benchmark bookmark")));
            bookmark->edtUrl->setText(QStringLiteral("http://benchmark.example/"));
            bookmark->btnOK->click();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

void WriteStoreFile(const bench::CollectionShape& shape) {
  auto collection = bench::GenerateCollection(shape);
  TEI tei;
  tei.WriteBookmarkFile(*collection, tei.GetStorePath());
}

TWindows StartMainWindow() {
  TWindows windows = CreateWindows();
  windows.Mainform->show();
  QCoreApplication::processEvents();
  return windows;
}

// The last folder in document order, which every depth-first walk reaches last.
Node LastFolder(const BookmarkDocument& document) {
  Node last;
  WalkFoldersAndBookmarks(Root(document), [&last](Node node, std::size_t) {
    if (IsFolder(node))
      last = node;
  });
  return last;
}

Node FolderNamed(const BookmarkDocument& document, const char* name) {
  return Root(document).find_child_by_attribute("name", name);
}

int ShownRows(const TfmMainform& main) {
  return main.lviewmain->model()->rowCount(main.lviewmain->rootIndex());
}

void BM_StartUp(benchmark::State& state) {
  WriteStoreFile({});
  QSize listSize;
  for (auto _ : state) {
    TWindows windows = StartMainWindow();
    state.PauseTiming();
    listSize = windows.Mainform->lviewmain->size();
    if (windows.Mainform->BookmarkCount != 100000 || ShownRows(*windows.Mainform) == 0)
      state.SkipWithError("the collection was not loaded");
    windows.Mainform->close();
    windows = TWindows{};
    state.ResumeTiming();
  }
  const std::string storePath = TEI().GetStorePath();
  BookmarkDocument stored;
  TEI().ReadBookmarkFile(stored, storePath);
  std::unique_ptr<bench::BareFolderTree> tree;
  std::unique_ptr<bench::BareTable> list;
  bench::ReportFloor(
      state,
      [&] {
        benchmark::DoNotOptimize(bench::BareReadStoreFile(storePath));
        tree = std::make_unique<bench::BareFolderTree>(stored);
        list = std::make_unique<bench::BareTable>(listSize);
        list->Show(bench::RowsOf(stored.document_element()));
      },
      [&] {
        tree.reset();
        list.reset();
      });
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenFolderOf50000Bookmarks(benchmark::State& state) {
  bench::CollectionShape shape;
  shape.flatFolder = 50000;
  WriteStoreFile(shape);
  TWindows windows = StartMainWindow();
  TfmMainform& main = *windows.Mainform;
  const Node flat = FolderNamed(main.xmlmain, "Flat");
  const Node root = Root(main.xmlmain);
  for (auto _ : state) {
    main.SelectFolder(flat);
    QCoreApplication::processEvents(); // the list lays out and paints its rows
    state.PauseTiming();
    if (ShownRows(main) != 50001) // the parent row and the bookmarks
      state.SkipWithError("the folder was not listed");
    main.SelectFolder(root);
    main.ListRows->invalidate(); // the list maps the folder's rows anew, as the first time
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  main.close();
  BookmarkDocument stored;
  TEI().ReadBookmarkFile(stored, {});
  const Node flatFolder = stored.document_element().find_child_by_attribute("name", "Flat");
  bench::BareTable list(main.lviewmain->size());
  bench::ReportFloor(
      state, [&] { list.Show(bench::RowsOf(flatFolder)); }, [&] { list.Show({}); });
}
BENCHMARK(BM_OpenFolderOf50000Bookmarks)->Unit(benchmark::kMillisecond);

// One main window for all editing benchmarks; it goes before the application does.
std::unique_ptr<TWindows> editing;
TAutoAnswer answer;

// The editing commands on the last folder of the document, which every lookup reaches last.
class EditingFixture : public benchmark::Fixture {
public:
  void SetUp(benchmark::State&) override {
    if (!editing) {
      WriteStoreFile({});
      editing = std::make_unique<TWindows>(StartMainWindow());
      qApp->installEventFilter(&answer);
    }
  }
  TfmMainform& Main() { return *editing->Mainform; }
  void OpenLastFolder() { Main().SelectFolder(LastFolder(Main().xmlmain)); }
  void PressIn(TViewContext context) { Main().WorkIn(context); }
  void SelectRow(int row) {
    Main().lviewmain->selectRow(row);
    PressIn(TViewContext::List);
  }
  int LastRow() { return ShownRows(Main()) - 1; }
  // Every command answers a dialog and finds its folder or bookmark.
  void TearDown(benchmark::State& state) override {
    const std::string gid = GetAttribute(LastFolder(Main().xmlmain), "gid");
    bench::ReportFloor(state, [&] {
      bench::BareDialogRoundTrip();
      benchmark::DoNotOptimize(bench::BareFindByGid(Main().xmlmain, "folder", gid));
    });
  }
};

BENCHMARK_DEFINE_F(EditingFixture, AddFolder)(benchmark::State& state) {
  OpenLastFolder();
  for (auto _ : state) {
    Main().actAddfolder->trigger();
  }
}

BENCHMARK_DEFINE_F(EditingFixture, AddBookmark)(benchmark::State& state) {
  OpenLastFolder();
  for (auto _ : state)
    Main().actAddbookmark->trigger();
}

BENCHMARK_DEFINE_F(EditingFixture, RenameFolderInTree)(benchmark::State& state) {
  OpenLastFolder();
  PressIn(TViewContext::Tree);
  const int steps = Main().UndoStack->count();
  for (auto _ : state)
    Main().actEdit->trigger();
  if (Main().UndoStack->count() - steps != static_cast<int>(state.iterations()))
    state.SkipWithError("not every rename was a step");
}

BENCHMARK_DEFINE_F(EditingFixture, EditBookmarkRow)(benchmark::State& state) {
  OpenLastFolder();
  const int steps = Main().UndoStack->count();
  for (auto _ : state) {
    SelectRow(LastRow());
    Main().actEdit->trigger();
  }
  if (Main().UndoStack->count() - steps != static_cast<int>(state.iterations()))
    state.SkipWithError("not every edit was a step");
}

BENCHMARK_DEFINE_F(EditingFixture, DeleteBookmarkRow)(benchmark::State& state) {
  OpenLastFolder();
  for (auto _ : state) {
    state.PauseTiming();
    Main().actAddbookmark->trigger();
    SelectRow(LastRow());
    state.ResumeTiming();
    Main().actDelete->trigger();
  }
}

BENCHMARK_DEFINE_F(EditingFixture, DeleteFolderInTree)(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OpenLastFolder();
    Main().actAddfolder->trigger();
    OpenLastFolder(); // the folder just added
    PressIn(TViewContext::Tree);
    state.ResumeTiming();
    Main().actDelete->trigger();
  }
}

BENCHMARK_REGISTER_F(EditingFixture, AddFolder)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditingFixture, AddBookmark)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditingFixture, RenameFolderInTree)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditingFixture, EditBookmarkRow)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditingFixture, DeleteBookmarkRow)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(EditingFixture, DeleteFolderInTree)->Unit(benchmark::kMillisecond);

// Undoing the delete of a folder of 50,000 bookmarks: the folder comes back whole and is shown.
void BM_UndoDeleteFolderOf50000Bookmarks(benchmark::State& state) {
  bench::CollectionShape shape;
  shape.flatFolder = 50000;
  WriteStoreFile(shape);
  TWindows windows = StartMainWindow();
  TfmMainform& main = *windows.Mainform;
  qApp->installEventFilter(&answer); // the delete question
  for (auto _ : state) {
    state.PauseTiming();
    main.SelectFolder(FolderNamed(main.xmlmain, "Flat"));
    main.WorkIn(TViewContext::Tree);
    main.actDelete->trigger();
    QCoreApplication::processEvents();
    if (main.BookmarkCount != 50000)
      state.SkipWithError("the folder was not deleted");
    state.ResumeTiming();
    main.actUndo->trigger();
    QCoreApplication::processEvents(); // the views show it again
    state.PauseTiming();
    if (main.BookmarkCount != 100000 || !FolderNamed(main.xmlmain, "Flat"))
      state.SkipWithError("the folder did not come back");
    state.ResumeTiming();
  }
  qApp->removeEventFilter(&answer);
  // The least an undo does: a copy of the folder back into the collection, one walk over the
  // collection (the total), one row more in a list.
  const Node flat = FolderNamed(main.xmlmain, "Flat");
  BookmarkDocument copy;
  copy.append_copy(flat);
  BookmarkDocument bare;
  bare.reset(main.xmlmain);
  bare.document_element().remove_child(FolderNamed(bare, "Flat"));
  bench::BareTable list(main.lviewmain->size());
  std::vector<bench::TextRow> rows = bench::RowsOf(Root(bare));
  bench::ReportFloor(
      state,
      [&] {
        Root(bare).append_copy(copy.first_child());
        benchmark::DoNotOptimize(bench::BareWalk(bare));
        rows.push_back({"Flat", {}});
        list.Show(rows);
      },
      [&] {
        Root(bare).remove_child(Root(bare).last_child());
        rows.pop_back();
      });
}
BENCHMARK(BM_UndoDeleteFolderOf50000Bookmarks)->Unit(benchmark::kMillisecond)->Iterations(5);

// Moving 10,000 rows selected in the list into a folder of the tree, by drag and drop through
// the model; the move is undone untimed before the next one.
void BM_Move10000SelectedRows(benchmark::State& state) {
  bench::CollectionShape shape;
  shape.flatFolder = 10000;
  WriteStoreFile(shape);
  TWindows windows = StartMainWindow();
  TfmMainform& main = *windows.Mainform;
  for (auto _ : state) {
    state.PauseTiming();
    main.SelectFolder(FolderNamed(main.xmlmain, "Flat"));
    main.lviewmain->selectAll();
    main.WorkIn(TViewContext::List);
    const QModelIndexList selected = main.lviewmain->selectionModel()->selectedRows();
    // The first folder of the collection, far from "Flat" at its end.
    const QModelIndex target =
        main.TreeRows->mapFromSource(main.Model->IndexOf(Root(main.xmlmain).child("folder")));
    state.ResumeTiming();
    std::unique_ptr<QMimeData> dragged(main.lviewmain->model()->mimeData(selected));
    main.TreeRows->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, target);
    QCoreApplication::processEvents(); // both views show the change
    state.PauseTiming();
    if (ShownRows(main) != 1) // the parent row is all that is left
      state.SkipWithError("the rows were not moved");
    main.UndoStack->undo();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  // The least a move does: the elements copied into the target and taken out of their folder,
  // and the list shown without them.
  BookmarkDocument pristine;
  pristine.reset(main.xmlmain);
  BookmarkDocument bare;
  Node flat;
  Node into;
  bench::BareTable list(main.lviewmain->size());
  bench::ReportFloor(
      state,
      [&] {
        while (Node child = flat.first_child()) {
          into.append_copy(child);
          flat.remove_child(child);
        }
        list.Show({});
      },
      [&] {
        bare.reset(pristine);
        flat = FolderNamed(bare, "Flat");
        into = Root(bare).child("folder");
        list.Show(bench::RowsOf(flat));
      });
}
BENCHMARK(BM_Move10000SelectedRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A home of its own, so the store and settings files of the run never touch the user's.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  TApplication application(argc, argv);
  platform::Current().GetUserState().WriteIsStart("TRUE");
  bench::DropSizeHintNotes();
  const int code = bench::RunBenchmarks(argc, argv);
  editing.reset();
  return code;
}
