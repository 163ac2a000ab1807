// The import/export source dialog over a simulated platform (settings, store, running processes)
// and the real coordinator, on a collection of its own.
#include "app/frmOpList.h"
#include "coordinator/untEI.h"
#include "platform/Files.h"
#include "platform/SimulatedPlatform.h"
#include "settings/untConfig.h"
#include "test_dialogs_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace quillary;

namespace {

// Writes one source location through a TConfig of its own, with ForceWrite on. It lands in the
// simulated config and is seen the next time the dialog is shown.
void Store(SourceKind kind, const std::string& value) {
  TConfig config;
  config.ForceWrite = true;
  config.SetBrowserPath(kind, value);
}

std::unique_ptr<BookmarkDocument> Collection(int bookmarks) {
  auto document = NewBookmarkDocument();
  Node folder = AppendElement(Root(*document), "folder");
  SetAttribute(folder, "name", "Saved");
  SetAttribute(folder, "gid", NewGid());
  for (int i = 0; i < bookmarks; ++i) {
    Node url = AppendElement(folder, "url");
    SetAttribute(url, "name", "Site " + std::to_string(i));
    SetAttribute(url, "url", "http://site" + std::to_string(i) + ".example/");
    SetAttribute(url, "gid", NewGid());
  }
  return document;
}

int CountBookmarks(const BookmarkDocument& document) {
  int count = 0;
  for (pugi::xpath_node node : Root(document).select_nodes(".//*"))
    count += IsBookmark(node.node());
  return count;
}

// The defaulted equality lets whole row lists be compared with QCOMPARE.
struct Row {
  QString caption;
  bool ticked;
  bool operator==(const Row&) const = default;
};

QList<Row> Rows(const TfmOpList& dialog) {
  QList<Row> rows;
  for (int i = 0; i < dialog.lviewBrowser->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog.lviewBrowser->topLevelItem(i);
    rows << Row{item->text(0), item->checkState(0) == Qt::Checked};
  }
  return rows;
}

// The caption must match exactly one row. If it does not, the QVERIFY returns from Tick alone: the
// test is marked failed, but the caller goes on.
void Tick(TfmOpList& dialog, const char* caption, bool ticked) {
  const auto items = dialog.lviewBrowser->findItems(QString::fromLatin1(caption), Qt::MatchExactly);
  QVERIFY(items.size() == 1);
  items[0]->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// What the modal dialogs of one press of OK looked like, and how they were answered.
struct Seen {
  QStringList dialogs; // "open", "save" or the message box's text
  QString messageTitle;
  QMessageBox::Icon messageIcon = QMessageBox::NoIcon;
  QStringList filters;
  QString suffix;
  bool cursorOverridden = false; // the busy cursor steps aside for the dialogs
};

// Answers file dialogs with the path (typed into the name field, as a user would) or cancels
// them when it is empty; message boxes with OK.
std::function<void(QWidget*)> Hand(Seen& seen, const QString& path = {}) {
  // seen is captured by reference, so it must outlive the ModalHands that holds this handler.
  return [&seen, path](QWidget* modal) {
    // Records whether a busy cursor was still overriding when any modal appeared.
    seen.cursorOverridden |= QApplication::overrideCursor() != nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.dialogs << box->text();
      seen.messageTitle = box->windowTitle();
      seen.messageIcon = box->icon();
      // Message boxes are always answered with OK.
      box->button(QMessageBox::Ok)->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      seen.dialogs << (files->acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("open")
                                                                      : QStringLiteral("save"));
      seen.filters = files->nameFilters();
      seen.suffix = files->defaultSuffix();
      if (path.isEmpty()) {
        files->reject();
      } else {
        // Types into the name field of Qt's own file dialog, found by its object name
        // "fileNameEdit".
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(files)->accept(); // QFileDialog hides its override
      }
    } else {
      // Any other modal is closed, so an unexpected dialog cannot block the test.
      modal->close();
    }
  };
}

} // namespace

// Each test gets a fresh temporary home, a simulated platform whose config, data and program paths
// lie inside it, an empty collection, and a dialog parented to a plain window. Two spies count
// ImportCompleted and ExportCompleted.
class SourceDialogTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<platform::SimulatedPlatform> platform_;
  std::unique_ptr<platform::ScopedPlatform> scope_;
  std::unique_ptr<BookmarkDocument> collection_;
  std::unique_ptr<QWidget> window_; // the dialog's parent
  // Owned by window_ through Qt's parent, and deleted with it.
  TfmOpList* dialog_ = nullptr;
  std::unique_ptr<QSignalSpy> imported_;
  std::unique_ptr<QSignalSpy> exported_;

  QString File(const char* name) const {
    return home_->path() + QLatin1Char('/') + QString::fromLatin1(name);
  }

  // ExportMode is set before show(), since the caption, the merge text and the rows are checked
  // right after showing.
  void Show(bool exportMode) {
    dialog_->ExportMode = exportMode;
    dialog_->show();
  }

  // The hands answer every modal only for the duration of the click. Afterwards no override cursor
  // may remain.
  void PressOK(Seen& seen, const QString& path = {}) {
    test::ModalHands hands(Hand(seen, path));
    QTest::mouseClick(dialog_->btnOK, Qt::LeftButton);
    QCOMPARE(QApplication::overrideCursor(), nullptr); // the busy cursor is gone again
  }

private slots:
  // The ScopedPlatform is made after the platform it refers to, and before the dialog, so the
  // dialog sees the simulated paths from the start.
  void init() {
    home_ = std::make_unique<QTemporaryDir>();
    platform_ = std::make_unique<platform::SimulatedPlatform>();
    platform_->config = File("config").toStdString();
    platform_->localAppData = File("data").toStdString();
    platform_->program = File("program").toStdString();
    scope_ = std::make_unique<platform::ScopedPlatform>(*platform_);
    collection_ = std::make_unique<BookmarkDocument>();
    window_ = std::make_unique<QWidget>();
    dialog_ = new TfmOpList(*collection_, window_.get());
    imported_ = std::make_unique<QSignalSpy>(dialog_, &TfmOpList::ImportCompleted);
    exported_ = std::make_unique<QSignalSpy>(dialog_, &TfmOpList::ExportCompleted);
  }

  // The order matters. Spies go before the dialog they watch. window_ deletes the dialog before
  // the collection it holds goes. The scope goes before its platform, and the temporary home goes
  // last.
  void cleanup() {
    imported_.reset();
    exported_.reset();
    window_.reset();
    collection_.reset();
    scope_.reset();
    platform_.reset();
    home_.reset();
  }

  void rowsAndCaptionsByMode_data() {
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("merge");
    QTest::newRow("import") << false << "Import Bookmarks"
                            << "Merge bookmarks with current base";
    QTest::newRow("export") << true << "Export Bookmarks"
                            << "Merge with source bookmarks";
  }

  // All kinds get a location, yet only nine browser rows appear, each ticked, followed by the
  // unticked backup row. Cancel must give Rejected. After Internet Explorer's location is cleared,
  // the next show drops that row (expected.mid(1)) and restores the default ticks and the merge
  // box.
  void rowsAndCaptionsByMode() {
    QFETCH(bool, exportMode);
    QFETCH(QString, caption);
    QFETCH(QString, merge);
    // Kinds the dialog does not list (Opera, Firefox 2, Safari) are left out whatever they hold.
    for (SourceKind kind : kBrowserKinds)
      Store(kind, "/somewhere/" + std::to_string(IndexOf(kind)));
    Show(exportMode);
    QCOMPARE(dialog_->windowTitle(), caption);
    QCOMPARE(dialog_->cbxMegre->text(), merge);
    QVERIFY(dialog_->cbxMegre->isChecked());
    QCOMPARE(dialog_->rgpImport->title(), QStringLiteral("Select bookmark sources"));
    QCOMPARE(dialog_->lviewBrowser->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(dialog_->lviewBrowser->columnWidth(0), 260);
    const QList<Row> expected{
        {QStringLiteral("Internet Explorer"), true}, {QStringLiteral("Mozilla Firefox"), true},
        {QStringLiteral("Netscape"), true},          {QStringLiteral("SeaMonkey"), true},
        {QStringLiteral("Google Chrome"), true},     {QStringLiteral("Chromium"), true},
        {QStringLiteral("Microsoft Edge"), true},    {QStringLiteral("Brave"), true},
        {QStringLiteral("Vivaldi"), true},           {QStringLiteral("Quillary File"), false}};
    QCOMPARE(Rows(*dialog_), expected);
    for (int i = 0; i < dialog_->lviewBrowser->topLevelItemCount(); ++i)
      QVERIFY(!dialog_->lviewBrowser->topLevelItem(i)->icon(0).isNull());

    // Nothing the user chose carries over to the next showing.
    Tick(*dialog_, "Netscape", false);
    Tick(*dialog_, "Quillary File", true);
    dialog_->cbxMegre->setChecked(false);
    QTest::mouseClick(dialog_->btnCancel, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    Store(SourceKind::InternetExplorer, "");
    Show(exportMode);
    QVERIFY(dialog_->cbxMegre->isChecked());
    QCOMPARE(Rows(*dialog_), expected.mid(1));
  }

  // With no stored locations, only the backup row is listed. OK with nothing ticked opens no
  // dialog, keeps the dialog open, and writes neither IsStart nor the store.
  void withoutLocationsOnlyTheBackupRowAndOKWithoutTicksDoesNothing() {
    Show(false);
    QCOMPARE(Rows(*dialog_), (QList<Row>{{QStringLiteral("Quillary File"), false}}));
    Seen seen;
    PressOK(seen);
    QVERIFY(seen.dialogs.isEmpty());
    QVERIFY(dialog_->isVisible());
    QVERIFY(platform_->isStart.empty());
    QVERIFY(!platform::FileExists(TEI().GetStorePath()));
  }

  // The file dialog is cancelled (no path given), yet the run goes on with nothing read and shows
  // its report. cursorOverridden stays false, so no busy cursor was up while either modal was
  // open.
  void importOfTheBackupRowWithTheFileDialogCancelled() {
    Show(false);
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen);
    // The file dialog, then the report of a run that read nothing.
    QCOMPARE(seen.dialogs,
             (QStringList{QStringLiteral("open"),
                          QStringLiteral("<p>The import is done.</p><p>0 bookmarks in the "
                                         "collection.</p>")}));
    QCOMPARE(seen.filters, QStringList{QStringLiteral("Quillary File (*.qlf)")});
    QCOMPARE(seen.suffix, QStringLiteral("qlf"));
    QVERIFY(!seen.cursorOverridden);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QVERIFY(!dialog_->isVisible());
    QVERIFY(dialog_->BackupSelected);
    // The run still completed: the collection made with only its root and saved, the window
    // told, the import date and IsStart written.
    BookmarkDocument saved;
    TEI().ReadBookmarkFile(saved, {});
    QVERIFY(Root(saved));
    QCOMPARE(CountBookmarks(saved), 0);
    QCOMPARE(imported_->count(), 1);
    QCOMPARE(exported_->count(), 0);
    QCOMPARE(TConfig().GetImportDate(), platform_->shortDate);
    QCOMPARE(platform_->isStart, std::string("TRUE"));
  }

  // Three bookmarks are written to a backup file, which the file dialog is then answered with.
  // With the merge box off, the collection still ends with those three, and so does the store read
  // back afterwards.
  void importOfABackupFileMergesIt() {
    const QString backup = File("saved.qlf");
    TEI().WriteBookmarkFile(*Collection(3), backup.toStdString());
    Show(false);
    dialog_->cbxMegre->setChecked(false); // plays no part: every import merges
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen, backup);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(CountBookmarks(*collection_), 3);
    // What the run added, in a table after it.
    QCOMPARE(seen.dialogs.size(), 2);
    QVERIFY2(seen.dialogs[1].contains(QStringLiteral(
                 "<tr><td>Quillary File</td><td align=\"right\">3</td><td align=\"right\">1</td>"
                 "<td align=\"right\">0</td></tr>")),
             qPrintable(seen.dialogs[1]));
    QVERIFY(seen.dialogs[1].contains(QStringLiteral("3 bookmarks in the collection.")));
    QCOMPARE(seen.messageIcon, QMessageBox::Information);
    QCOMPARE(imported_->count(), 1);
    BookmarkDocument saved;
    TEI().ReadBookmarkFile(saved, {});
    QCOMPARE(CountBookmarks(saved), 3);
  }

  // Export shows only the save dialog, with no report box. The path is given without an extension,
  // and the file is found as exported.qlf holding all four bookmarks.
  void exportToABackupFileReportsTheCollectionTotal() {
    collection_->reset(*Collection(4));
    Show(true);
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen, File("exported")); // the default extension is added
    QCOMPARE(seen.dialogs, QStringList{QStringLiteral("save")});
    QCOMPARE(seen.filters, QStringList{QStringLiteral("Quillary File (*.qlf)")});
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(exported_->count(), 1);
    QCOMPARE(imported_->count(), 0);
    BookmarkDocument written;
    TEI().ReadBookmarkFile(written, File("exported.qlf").toStdString());
    QCOMPARE(CountBookmarks(written), 4);
    QVERIFY(platform_->isStart.empty()); // only an import writes it
  }

  // A Chromium-family row runs its exchanger: refused with the browser's name while its lock
  // names a live process, written once the browser is closed, and read back on import.
  void chromiumRowsExportOnlyWhileTheBrowserIsClosed() {
    collection_->reset(*Collection(3));
    QVERIFY(QDir().mkpath(File("chrome/Default")));
    const std::string bookmarks = File("chrome/Default/Bookmarks").toStdString();
    Store(SourceKind::Chrome, bookmarks);
    // The lock is a symbolic link whose target "desk-77" pairs the simulated host name with a
    // process id listed as live.
    platform_->hostName = "desk";
    platform_->livePids = {77};
    QVERIFY(QFile::link(QStringLiteral("desk-77"), File("chrome/SingletonLock")));
    Show(true);
    Seen seen;
    PressOK(seen);
    QCOMPARE(seen.dialogs, QStringList{QStringLiteral("Please close Google Chrome first.")});
    QVERIFY(dialog_->isVisible());
    QVERIFY(!QFile::exists(QString::fromStdString(bookmarks)));

    // With no live processes, the same lock no longer stops the export.
    platform_->livePids.clear();
    Seen closed;
    PressOK(closed);
    QCOMPARE(closed.dialogs, QStringList{});
    QCOMPARE(exported_->count(), 1);
    QVERIFY(QFile::exists(QString::fromStdString(bookmarks)));

    // The collection is emptied and the Chrome row imported again; the three exported bookmarks
    // must come back.
    collection_->reset();
    Show(false);
    Seen imported;
    PressOK(imported);
    QCOMPARE(imported_->count(), 1);
    QCOMPARE(CountBookmarks(*collection_), 3);
  }

  // Cancelling the save dialog still ends with Accepted and ExportCompleted, and no .qlf file
  // appears in the home folder.
  void exportWithTheSaveDialogCancelledStillCompletes() {
    collection_->reset(*Collection(2));
    Show(true);
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen);
    QCOMPARE(seen.dialogs, QStringList{QStringLiteral("save")});
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(exported_->count(), 1);
    QVERIFY(QDir(home_->path()).entryList({QStringLiteral("*.qlf")}, QDir::Files).isEmpty());
  }

  // "firefox", "firefox-esr" and "firefox-bin" refuse the run in both modes. Names differing in
  // case, suffix or extension are import rows that run on.
  void firefoxRunning_data() {
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<QString>("process");
    QTest::addColumn<bool>("refused");
    for (bool exportMode : {false, true}) {
      const char* mode = exportMode ? "export, " : "import, ";
      for (const char* name : {"firefox", "firefox-esr", "firefox-bin"})
        QTest::addRow("%s%s", mode, name) << exportMode << QString::fromLatin1(name) << true;
    }
    // The comparison is exact and case-sensitive.
    for (const char* name : {"Firefox", "FIREFOX-ESR", "firefox.exe", "firefox-esr-helper"})
      QTest::addRow("import, %s", name) << false << QString::fromLatin1(name) << false;
  }

  void firefoxRunning() {
    QFETCH(bool, exportMode);
    QFETCH(QString, process);
    QFETCH(bool, refused);
    // The name under test sits between two other processes, so the check looks through the whole
    // list rather than its first or last entry.
    platform_->processes = {"bash", process.toStdString(), "Xorg"};
    // The Firefox location points at a file that does not exist; storing it is what lists and
    // ticks the Firefox row.
    Store(SourceKind::Firefox3, File("no-profile/places.sqlite").toStdString());
    collection_->reset(*Collection(1));
    TEI().SaveStore(*collection_);
    Show(exportMode);
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen);
    // Not refused: the first modal is whatever the run asks next, never the Firefox message.
    if (!refused) {
      // Nothing stops the run: it goes on to ask for the backup file.
      QVERIFY(!seen.dialogs.isEmpty());
      QVERIFY(seen.dialogs[0] != QStringLiteral("Please close Firefox,database may be locked."));
      return;
    }
    QCOMPARE(seen.dialogs,
             QStringList{QStringLiteral("Please close Firefox,database may be locked.")});
    QCOMPARE(seen.messageTitle, QStringLiteral("Quillary"));
    QCOMPARE(seen.messageIcon, QMessageBox::Information);
    QVERIFY(dialog_->isVisible());
    QVERIFY(platform_->isStart.empty());
    // After a refusal, both rows keep their ticks.
    QCOMPARE(Rows(*dialog_), (QList<Row>{{QStringLiteral("Mozilla Firefox"), true},
                                         {QStringLiteral("Quillary File"), true}}));
    // Without the Firefox row no process is looked at and the rest runs.
    Tick(*dialog_, "Mozilla Firefox", false);
    Seen again;
    PressOK(again);
    // Export asks only for the save file. Import asks for the open file and then shows its report.
    QCOMPARE(again.dialogs.value(0), exportMode ? QStringLiteral("save") : QStringLiteral("open"));
    QCOMPARE(again.dialogs.size(), exportMode ? 1 : 2); // an import ends with its report
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  }

  void aPlacesDatabaseThatCannotBeReadIsReportedAndTheRunGoesOn() {
    const QString places = File("places.sqlite");
    QFile bad(places);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' form a file that SQLite does not accept as a database.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    Store(SourceKind::Firefox3, places.toStdString());
    const QString backup = File("saved.qlf");
    TEI().WriteBookmarkFile(*Collection(2), backup.toStdString());
    Show(false);
    Tick(*dialog_, "Quillary File", true);
    Seen seen;
    PressOK(seen, backup);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    // The backup's two bookmarks still arrive. The report carries the Firefox error line and uses
    // the Warning icon instead of Information.
    QCOMPARE(CountBookmarks(*collection_), 2);
    QCOMPARE(seen.dialogs.size(), 2);
    const QString& report = seen.dialogs[1];
    QVERIFY2(report.contains(QStringLiteral(
                 "<p>Mozilla Firefox could not be read: file is not a database</p>")),
             qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("<tr><td>Quillary File</td>")));
    QCOMPARE(seen.messageIcon, QMessageBox::Warning);
  }

  void aFailingRunSaysWhyAndKeepsRowsAndTicks() {
    // A Netscape file that is not there fails the run at that source.
    const std::string missing = File("gone/bookmarks.html").toStdString();
    Store(SourceKind::Netscape, missing);
    Store(SourceKind::SeaMonkey, File("also-gone/bookmarks.html").toStdString());
    collection_->reset(*Collection(1));
    TEI().SaveStore(*collection_);
    // The expected message is taken from a direct Import of the Netscape source on a scratch copy,
    // so the test does not fix its wording.
    QString expected;
    try {
      BookmarkDocument scratch;
      scratch.reset(*collection_);
      TEI().Import({SourceKind::Netscape}, scratch);
    } catch (const std::exception& error) {
      expected = QString::fromStdString(error.what());
    }
    QVERIFY(!expected.isEmpty());
    // The store is captured now, so it can be compared byte for byte once the failed run is over.
    const std::string store = platform::ReadWholeFile(TEI().GetStorePath());

    Show(false);
    // SeaMonkey is unticked, so Netscape is the only failing source.
    Tick(*dialog_, "SeaMonkey", false);
    Tick(*dialog_, "Quillary File", true);
    const QList<Row> before = Rows(*dialog_);
    Seen seen;
    PressOK(seen);
    // The source is named before its failure.
    expected = QStringLiteral("Netscape: ") + expected;
    // The backup file dialog comes first and is cancelled, then a critical box names the source
    // before the error. The run leaves no signal, no IsStart, no import date and the store
    // unchanged, and the rows keep their ticks.
    QCOMPARE(seen.dialogs, (QStringList{QStringLiteral("open"), expected}));
    QCOMPARE(seen.messageTitle, QStringLiteral("Quillary"));
    QCOMPARE(seen.messageIcon, QMessageBox::Critical);
    QVERIFY(dialog_->isVisible());
    QVERIFY(dialog_->result() != QDialog::Accepted);
    QCOMPARE(imported_->count(), 0);
    QCOMPARE(Rows(*dialog_), before);
    QVERIFY(platform_->isStart.empty());
    QVERIFY(TConfig().GetImportDate().empty());
    QCOMPARE(platform::ReadWholeFile(TEI().GetStorePath()), store);

    // Without the backup row the next try asks for no file.
    Tick(*dialog_, "Quillary File", false);
    Seen again;
    PressOK(again);
    QCOMPARE(again.dialogs, QStringList{expected});
    QVERIFY(!dialog_->BackupSelected);
    QVERIFY(dialog_->isVisible());
  }
};

QUILLARY_DIALOG_TEST_MAIN(SourceDialogTest)
#include "test_dialogs_oplist.moc"
