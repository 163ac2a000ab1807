/*
 * Builds a fixed-layout dialog that lists the browsers whose settings hold a location, plus the
 * backup file, and runs an import or export over the ticked rows. Each non-spontaneous show
 * rebuilds the rows through FormShow, worded for ExportMode. OK goes through btnOKClick, StartRun
 * and Run: Run creates a TEI, asks for a backup path when that row is ticked and calls Import or
 * Export on the shared collection. Rows are matched back to kinds by their caption text, so the
 * captions in the row tables link the list to the run. A caught failure shows a message box and
 * leaves the dialog open; a completed run emits a signal and closes it.
 */
#include "app/frmOpList.h"

#include "app/QtText.h"
#include "coordinator/untEI.h"
#include "platform/Platform.h"
#include "settings/untConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include <array>
#include <memory>
#include <optional>

namespace quillary {

namespace {

// One list row: the caption shown, which KindOfCaption later maps back to a kind, and an index
// into ImageList1.
struct SourceRow {
  const char* caption;
  SourceKind kind;
  int icon;
};

// Kept apart from the browser table because StartRun compares a ticked row's caption with this one
// to decide whether to check for a running Firefox.
constexpr SourceRow kFirefoxRow{"Mozilla Firefox", SourceKind::Firefox3, 1};
constexpr SourceRow kBackupRow{"Quillary File", SourceKind::BackupFile, 6};
// The browser rows in list order; each is offered when its settings key holds a location.
constexpr std::array<SourceRow, 9> kBrowserRows{{
    {"Internet Explorer", SourceKind::InternetExplorer, 0},
    kFirefoxRow,
    {"Netscape", SourceKind::Netscape, 4},
    {"SeaMonkey", SourceKind::SeaMonkey, 5},
    {"Google Chrome", SourceKind::Chrome, 7},
    {"Chromium", SourceKind::Chromium, 8},
    {"Microsoft Edge", SourceKind::Edge, 9},
    {"Brave", SourceKind::Brave, 10},
    {"Vivaldi", SourceKind::Vivaldi, 11},
}};

// The executable names of Firefox on this system; the comparison itself stays exact.
constexpr std::array<const char*, 3> kFirefoxExecutables{"firefox", "firefox-esr", "firefox-bin"};

// The row caption of a kind, or its settings key for the kinds the dialog does not list.
QString CaptionOf(SourceKind kind) {
  if (kind == kBackupRow.kind)
    return QLatin1String(kBackupRow.caption);
  for (const SourceRow& row : kBrowserRows)
    if (row.kind == kind)
      return QLatin1String(row.caption);
  // The fallback turns the settings key into the text, so a kind such as Firefox2 appears in
  // messages as "firefox2"; BackupFile has no key and yields empty text.
  return Text(std::string(SettingsKeyOf(kind)));
}

// Inverse of CaptionOf for listed rows only; the comparison is exact, and a caption no table holds
// gives nullopt, which StartRun skips.
std::optional<SourceKind> KindOfCaption(const QString& caption) {
  if (caption == QLatin1String(kBackupRow.caption))
    return kBackupRow.kind;
  for (const SourceRow& row : kBrowserRows)
    if (caption == QLatin1String(row.caption))
      return row.kind;
  return std::nullopt;
}

// The hourglass for the length of a run. The dialogs opened during a run draw their own cursor,
// so it steps aside while one of them is up.
class BusyCursor {
public:
  // Qt keeps override cursors on a stack, so this pushes one wait cursor and the destructor pops
  // it, even when a run ends with an exception.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // Pops the wait cursor on construction and pushes it back on destruction, so the stack depth is
  // unchanged when the enclosing BusyCursor pops its own.
  class Pause {
  public:
    Pause() { QApplication::restoreOverrideCursor(); }
    ~Pause() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
  };
};

// The dialog is parented to the form, so Qt deletes it with the form; the same object is reused on
// every run.
QFileDialog* MakeBackupDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  // The built-in dialog, so that it looks alike everywhere and tests can drive it.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  // Open accepts only a file that exists; save accepts any name and, with the default suffix,
  // "notes" becomes "notes.qlf".
  if (mode == QFileDialog::AcceptOpen) {
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite); // an existing file is simply replaced
  }
  dialog->setNameFilter(QStringLiteral("Quillary File (*.qlf)"));
  dialog->setDefaultSuffix(QStringLiteral("qlf"));
  return dialog;
}

} // namespace

TfmOpList::TfmOpList(BookmarkDocument& collection, QWidget* parent)
    : QDialog(parent), collection_(collection) {
  setObjectName(QStringLiteral("fmOpList"));
  // Every child is placed by absolute geometry, so resizing would not move them; a fixed size
  // keeps the layout intact.
  setFixedSize(339, 281);

  rgpImport = new QGroupBox(QStringLiteral("Select bookmark sources"), this);
  rgpImport->setObjectName(QStringLiteral("rgpImport"));
  rgpImport->setGeometry(8, 8, 323, 233);

  // Placed within the group box, at the form positions 16,24 and 16,219.
  lviewBrowser = new QTreeWidget(rgpImport);
  // The object names let tests find the widgets by name.
  lviewBrowser->setObjectName(QStringLiteral("lviewBrowser"));
  lviewBrowser->setGeometry(8, 16, 305, 193);
  lviewBrowser->setHeaderLabels({QStringLiteral("Name")});
  // With stretching off, column 0 stays at the 260 pixels set below instead of filling the view.
  lviewBrowser->header()->setStretchLastSection(false);
  lviewBrowser->setColumnWidth(0, 260);
  lviewBrowser->setRootIsDecorated(false);
  lviewBrowser->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lviewBrowser->setIconSize(QSize(16, 16));

  cbxMegre = new QCheckBox(rgpImport);
  cbxMegre->setObjectName(QStringLiteral("cbxMegre"));
  cbxMegre->setGeometry(8, 211, 227, 17);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(168, 248, 75, 25);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(255, 248, 75, 25);

  // The order here fixes the icon indices that the row tables use: "backup" is the seventh entry,
  // index 6, matching kBackupRow.
  for (const char* image : {"ie", "firefox", "opera", "safari", "netscape", "seamonkey", "backup",
                            "chrome", "chromium", "edge", "brave", "vivaldi"})
    ImageList1.append(QIcon(QStringLiteral(":/images/%1.png").arg(QString::fromLatin1(image))));

  // Both dialogs are built once, so each one keeps its folder from one run to the next.
  OpenDialog1 = MakeBackupDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
  SaveDialog1 = MakeBackupDialog(this, "SaveDialog1", QFileDialog::AcceptSave);

  connect(btnOK, &QPushButton::clicked, this, &TfmOpList::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfmOpList::btnCancelClick);
}

// Spontaneous show events come from the window system, such as a restore after minimizing;
// skipping them keeps the user's ticks while the dialog stays open.
void TfmOpList::showEvent(QShowEvent* event) {
  if (!event->spontaneous())
    FormShow();
  QDialog::showEvent(event);
}

void TfmOpList::FormShow() {
  if (ExportMode) {
    setWindowTitle(QStringLiteral("Export Bookmarks"));
    cbxMegre->setText(QStringLiteral("Merge with source bookmarks"));
  } else {
    setWindowTitle(QStringLiteral("Import Bookmarks"));
    cbxMegre->setText(QStringLiteral("Merge bookmarks with current base"));
  }
  // Reset on each show so that a leftover value never carries into a new run before StartRun works
  // it out again.
  BackupSelected = false;
  cbxMegre->setChecked(true);
  lviewBrowser->clear();
  // A fresh TConfig is read on each show, so locations changed since the last show appear in the
  // list.
  const TConfig config;
  for (const SourceRow& row : kBrowserRows)
    if (!config.GetBrowserPath(row.kind).empty())
      AddRow(row.caption, row.icon, true);
  // The backup row always comes last and starts unticked, while every listed browser starts
  // ticked.
  AddRow(kBackupRow.caption, kBackupRow.icon, false);
}

// ImageList1.value returns an empty icon for an index out of range rather than failing.
void TfmOpList::AddRow(const char* caption, int icon, bool ticked) {
  auto* item = new QTreeWidgetItem(lviewBrowser, {QString::fromLatin1(caption)});
  item->setIcon(0, ImageList1.value(icon));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

// Scans every running process name and compares them exactly, so "Firefox" does not match
// "firefox".
bool TfmOpList::IsProcessRunning(const std::string& exeName) {
  for (const std::string& name : platform::Current().GetProcesses().RunningProcessNames())
    if (name == exeName)
      return true;
  return false;
}

bool TfmOpList::FirefoxRunning() const {
  for (const char* exe : kFirefoxExecutables)
    if (IsProcessRunning(exe))
      return true;
  return false;
}

// The box runs its own event loop through exec; the Pause lets it show the normal cursor while it
// is up.
void TfmOpList::ShowMessage(const QString& text, QMessageBox::Icon icon, Qt::TextFormat format) {
  QMessageBox message(icon, QStringLiteral("Quillary"), text, QMessageBox::Ok, this);
  message.setObjectName(QStringLiteral("msgOpList"));
  message.setTextFormat(format);
  BusyCursor::Pause pause;
  message.exec();
}

// StartRun's BusyCursor has been destroyed by the time it returns, so the dialog closes with the
// normal cursor back.
void TfmOpList::btnOKClick() {
  if (StartRun())
    accept(); // after the busy cursor is gone
}

bool TfmOpList::StartRun() {
  BusyCursor busy;
  BackupSelected = false;
  std::vector<SourceKind> kinds;
  bool firefoxTicked = false;
  // Only ticked rows whose captions map to a kind count; any other row is skipped without a
  // message.
  for (int i = 0; i < lviewBrowser->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lviewBrowser->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked)
      continue;
    const std::optional<SourceKind> kind = KindOfCaption(item->text(0));
    if (!kind)
      continue;
    kinds.push_back(*kind);
    if (*kind == SourceKind::BackupFile)
      BackupSelected = true;
    if (item->text(0) == QLatin1String(kFirefoxRow.caption))
      firefoxTicked = true;
  }
  // Nothing ticked: returns without a message, so the dialog stays open.
  if (kinds.empty())
    return false;
  // Checked in both modes: the places database may be locked either way.
  if (firefoxTicked && FirefoxRunning()) {
    ShowMessage(QStringLiteral("Please close Firefox,database may be locked."),
                QMessageBox::Information);
    return false;
  }
  return Run(kinds);
}

// The coordinator lives only for this call; an exception from its construction, the backup dialog,
// Import, Export or the report is caught below and becomes a message.
bool TfmOpList::Run(const std::vector<SourceKind>& kinds) {
  std::unique_ptr<TEI> tei; // one coordinator per press of OK
  QString failure;
  try {
    tei = std::make_unique<TEI>();
    QFileDialog* backupDialog = ExportMode ? SaveDialog1 : OpenDialog1;
    if (BackupSelected) {
      BusyCursor::Pause pause;
      // Cancelled: the backup file contributes nothing (import) or is not written (export).
      if (backupDialog->exec() == QDialog::Accepted && !backupDialog->selectedFiles().isEmpty())
        tei->BackupPath = Text(backupDialog->selectedFiles().constFirst());
    }
    if (!ExportMode) {
      // Every import merges, whatever cbxMegre says.
      const ImportReport report = tei->Import(kinds, collection_);
      // The date is written only after Import returned; an exception skips it and the signal.
      TConfig().SetImportDate();
      emit ImportCompleted(); // the window shows the collection and the date
      platform::Current().GetUserState().WriteIsStart("TRUE");
      ShowReport(report);
    } else {
      // The tick is honored only on export, and only here does it reach the coordinator.
      tei->Export(kinds, collection_, cbxMegre->isChecked());
      emit ExportCompleted();
    }
    return true;
  } catch (const SourceFailure& error) {
    failure = CaptionOf(error.Source().kind) + QStringLiteral(": ") + Text(error.what());
  } catch (const std::exception& error) {
    failure = Text(error.what());
  }
  // The coordinator is released before the message box opens, not after the user closes it.
  tei.reset();
  // The user learns why nothing happened; rows and ticks stay as they were for another try.
  ShowMessage(failure, QMessageBox::Critical);
  return false;
}

// Builds rich text; captions and failure texts are HTML-escaped so that a "<" in them is shown
// rather than read as markup.
void TfmOpList::ShowReport(const ImportReport& report) {
  QString rows;
  QString failures;
  for (const SourceReport& source : report.sources) {
    const QString caption = CaptionOf(source.source.kind).toHtmlEscaped();
    if (source.Failed()) {
      failures += QStringLiteral("<p>%1 could not be read: %2</p>")
                      .arg(caption, Text(source.failure).toHtmlEscaped());
      continue;
    }
    // For example, Chrome with 12 bookmarks added, 3 folders added and 40 already present gives
    // the row "Google Chrome | 12 | 3 | 40".
    rows += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td>"
                           "<td align=\"right\">%4</td></tr>")
                .arg(caption)
                .arg(source.counts.addedBookmarks)
                .arg(source.counts.addedFolders)
                .arg(source.counts.presentBookmarks);
  }
  QString text = QStringLiteral("<p>The import is done.</p>");
  // The table is added only when at least one source succeeded; when every source failed, only the
  // failure paragraphs follow.
  if (!rows.isEmpty())
    text += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\"><tr><th align=\"left\">"
                           "Source</th><th>Bookmarks added</th><th>Folders added</th>"
                           "<th>Already there</th></tr>") +
            rows + QStringLiteral("</table>");
  text += failures;
  text += QStringLiteral("<p>%1 bookmarks in the collection.</p>").arg(report.totalBookmarks);
  // A warning icon when any source failed, otherwise information, so partial success looks
  // different from full success.
  ShowMessage(text, report.AnyFailed() ? QMessageBox::Warning : QMessageBox::Information,
              Qt::RichText);
}

void TfmOpList::btnCancelClick() {
  reject();
}

} // namespace quillary
