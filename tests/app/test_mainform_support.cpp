/*
 * Test helpers for the main window's GUI tests, kept outside the test classes. TScopedHome points
 * the home and XDG variables at a temporary folder, so each test gets its own store and settings.
 * "Hands" are 5 ms timers that wait for the next modal dialog and answer it, so a test can set up
 * the answer before the command that opens the dialog. The other helpers find and click rows in
 * the tree and list views. TWindowFixture chains these: SetUpHome, then Create or Start (or
 * StartWithCollection), and TearDown at the end.
 */
#include "test_mainform_support.h"

#include "app/frmOpList.h"
#include "coordinator/untEI.h"
#include "platform/Platform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace quillary::guitest {

namespace {

// The same order is used for saved_, so index i in the constructor and destructor always names the
// same variable.
constexpr const char* kVariables[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};

// A function-local static holds every hand started in the process; QPointer turns to null once a
// timer is deleted, so CancelModalHands and ModalHandPending skip hands that already answered.
std::vector<QPointer<QTimer>>& Hands() {
  static std::vector<QPointer<QTimer>> hands;
  return hands;
}

} // namespace

// Tags in other letter cases, things no view shows, a folder named like the parent row and two
// folders sharing one gid. Six bookmarks sit in folders.
const char* const kCollection = R"(<?xml version="1.0" encoding="UTF-8"?>
<folder name="bookmarks" gid="ROOT">
  <url name="Root bookmark" url="http://root.example/" gid="RB"/>
  <Folder name="Work" gid="WORK">
    <URL name="Wiki" url="http://wiki.example/" gid="WB"/>
    <folder name="Projects" gid="PROJ"><url name="Tracker" url="http://tracker.example/" gid="PB"/></folder>
    <!-- a comment -->
    <note name="not shown" gid="NOTE"/>
  </Folder>
  <folder name="[ .. ]" gid="DOTS"><url name="Inside dots" url="http://dots.example/" gid="DB"/></folder>
  <folder name="Empty" gid="EMPTY"/>
  <folder name="Twin" gid="TWIN"><url name="First twin" url="http://twin1.example/" gid="T1"/></folder>
  <folder name="Twin copy" gid="TWIN"><url name="Second twin" url="http://twin2.example/" gid="T2"/></folder>
</folder>)";

TScopedHome::TScopedHome() {
  for (int i = 0; i < 3; ++i) {
    // The optional tells an unset variable from one set to an empty value, so the destructor can
    // restore each exactly as it was.
    if (qEnvironmentVariableIsSet(kVariables[i]))
      saved_[i] = qgetenv(kVariables[i]);
  }
  qputenv("HOME", dir_.path().toUtf8());
  qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
}

TScopedHome::~TScopedHome() {
  for (int i = 0; i < 3; ++i) {
    // An unset variable is removed rather than left pointing into the deleted temporary folder.
    if (saved_[i])
      qputenv(kVariables[i], *saved_[i]);
    else
      qunsetenv(kVariables[i]);
  }
}

std::string StorePath() {
  // A new TEI is built for each call, and its store path is read from it.
  return TEI().GetStorePath();
}

void WriteStore(const char* xml) {
  BookmarkDocument document;
  Parse(document, xml);
  // The document is parsed first, so malformed XML never reaches the writer.
  TEI tei;
  tei.WriteBookmarkFile(document, tei.GetStorePath());
}

void OnNextModal(std::function<void(QWidget*)> act) {
  OnNextModalOf("QWidget", std::move(act));
}

void OnNextModalOf(const char* className, std::function<void(QWidget*)> act) {
  // Parented to qApp, so a hand that never fires is still freed with the application.
  auto* hand = new QTimer(qApp);
  hand->setInterval(5);
  // A busy machine shows a dialog before the window system makes it active: the hand waits for
  // the focus to arrive in it, as a user's keys would, for two seconds at the most.
  auto waited = std::make_shared<int>(0);
  QObject::connect(hand, &QTimer::timeout, hand, [hand, act, className, waited] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && modal->inherits(className) &&
        (QApplication::activeWindow() == modal || ++*waited > 400)) {
      // The timer stops before act runs, so a nested event loop started by act cannot fire this
      // hand a second time on the same dialog.
      hand->stop();
      hand->deleteLater();
      act(modal);
    }
  });
  Hands().push_back(hand);
  hand->start();
}

void CancelModalHands() {
  for (QPointer<QTimer>& hand : Hands()) {
    if (hand)
      delete hand.data();
  }
  // Clearing the list also drops the null entries left by answered hands.
  Hands().clear();
}

bool AnyModalOpens(const std::function<void()>& commands) {
  bool opened = false;
  // The lambda captures by reference, which works only because the hand is cancelled before this
  // function returns.
  OnNextModal([&](QWidget* modal) {
    opened = true;
    modal->close();
  });
  commands();
  // Thirty milliseconds give the 5 ms timer several ticks to meet a dialog that the commands
  // opened.
  QTest::qWait(30);
  // A hand that met nothing is dropped here, so it cannot answer a later test's dialog.
  CancelModalHands();
  return opened;
}

bool ModalHandPending() {
  for (QPointer<QTimer>& hand : Hands()) {
    // A hand that met its dialog has stopped, so only hands still waiting count as pending.
    if (hand && hand->isActive())
      return true;
  }
  return false;
}

void AnswerFolder(const QString& name, bool ok, QString* caption) {
  // Copies are captured, so name and ok live on in the hand; caption must still point to live
  // storage when the dialog appears.
  OnNextModal([=](QWidget* modal) {
    if (caption)
      *caption = modal->windowTitle();
    // The fields and buttons are found by their object names in the dialog form.
    modal->findChild<QLineEdit*>(QStringLiteral("edtFName"))->setText(name);
    modal->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))
        ->click();
  });
}

void AnswerBookmark(const QString& name, const QString& url, bool ok, QString* caption) {
  OnNextModal([=](QWidget* modal) {
    if (caption)
      *caption = modal->windowTitle();
    modal->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(name);
    modal->findChild<QLineEdit*>(QStringLiteral("edtUrl"))->setText(url);
    modal->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))
        ->click();
  });
}

void AnswerMessage(QMessageBox::StandardButton button, QString* title, QString* text,
                   QMessageBox::Icon* icon) {
  OnNextModalOf("QMessageBox", [=](QWidget* modal) {
    // The hand was already filtered by class name; a widget that still fails the cast is just
    // closed, so the test does not hang on it.
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      modal->close();
      return;
    }
    if (title)
      *title = box->windowTitle();
    if (text)
      *text = box->text();
    if (icon)
      *icon = box->icon();
    // If the box has no such button it is closed instead, and the test then checks what that
    // closing did.
    if (QAbstractButton* pressed = box->button(button))
      pressed->click();
    else
      box->close();
  });
}

namespace {

// A depth-first, pre-order search. occurrence is shared by reference across the recursion, so it
// counts matches over the whole tree: with occurrence 1, the first match takes it to 0 and the
// second match is returned.
QModelIndex FindRow(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name,
                    int& occurrence) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    if (index.data().toString() == name && occurrence-- == 0)
      return index;
    // The recursive call runs even when the row itself did not match, so names are found at any
    // depth.
    if (QModelIndex below = FindRow(model, index, name, occurrence); below.isValid())
      return below;
  }
  return {};
}

} // namespace

QModelIndex TreeRow(const TfmMainform& main, const QString& name, int occurrence) {
  return FindRow(*main.tviewmain->model(), {}, name, occurrence);
}

QModelIndex ShownRow(const TfmMainform& main, int row, int column) {
  // The index is taken under the list's root index, so row 0 is the first row of the folder being
  // shown.
  return main.lviewmain->model()->index(row, column, main.lviewmain->rootIndex());
}

QStringList Captions(const TfmMainform& main) {
  QStringList captions;
  const QAbstractItemModel& rows = *main.lviewmain->model();
  for (int row = 0; row < rows.rowCount(main.lviewmain->rootIndex()); ++row)
    captions << ShownRow(main, row).data().toString();
  return captions;
}

int RowByCaption(const TfmMainform& main, const QString& caption) {
  // QStringList::indexOf gives -1 when no row has that caption.
  return static_cast<int>(Captions(main).indexOf(caption));
}

QString ShownName(const TfmMainform& main) {
  return QString::fromStdString(GetAttribute(main.ShownFolder(), "name"));
}

void ClickRow(QAbstractItemView* view, const QModelIndex& row, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers) {
  // The row is scrolled into view first, so the centre of its visual rect falls inside the
  // viewport.
  view->scrollTo(row);
  const QPoint at = view->visualRect(row).center();
  // For the right button only a press is sent; the other buttons get a full press-and-release
  // click.
  if (button == Qt::RightButton)
    QTest::mousePress(view->viewport(), button, modifiers, at);
  else
    QTest::mouseClick(view->viewport(), button, modifiers, at);
}

void DoubleClickRow(QAbstractItemView* view, const QModelIndex& row) {
  view->scrollTo(row);
  const QPoint at = view->visualRect(row).center();
  // A plain click comes before the double-click event, in the order a real mouse produces them.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void TWindowFixture::SetUpHome() {
  home_ = std::make_unique<TScopedHome>();
}

void TWindowFixture::TearDown() {
  // Hands go first, so none of them answers a dialog that appears while the windows are torn down.
  CancelModalHands();
  // The windows are destroyed before the home is reset, so they still see the test's folders while
  // they close.
  windows_ = TWindows{};
  home_.reset();
}

void TWindowFixture::Create(bool firstRun) {
  if (!firstRun)
    platform::Current().GetUserState().WriteIsStart("TRUE");
  windows_ = CreateWindows();
}

void TWindowFixture::Start(bool firstRun) {
  Create(firstRun);
  Main().show();
  Main().activateWindow();
  // QVERIFY returns from Start on failure, so a test goes on only with an active window.
  QVERIFY(QTest::qWaitForWindowActive(&Main()));
}

void TWindowFixture::StartWithCollection() {
  // The store is written before the windows exist, so the window loads this collection when it is
  // created.
  WriteStore(kCollection);
  Start();
}

void TWindowFixture::Activate() {
  // A dialog that just closed may still hold the activation for a moment.
  if (QApplication::activeWindow() != &Main())
    Main().activateWindow();
  // QTRY_VERIFY polls until both the widget and its native window hold the activation, or fails at
  // its timeout.
  QTRY_VERIFY(QApplication::activeWindow() == &Main() &&
              QGuiApplication::focusWindow() == Main().windowHandle());
}

void TWindowFixture::Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  Activate();
  QTest::keyClick(widget, key, modifiers);
}

void TWindowFixture::Open(const char* name) {
  Activate();
  const QModelIndex row = Tree(name);
  QVERIFY2(row.isValid(), name);
  ClickRow(Main().tviewmain, row);
  // Both the tree's selection and the list's folder are checked, so a click that missed stops the
  // test here.
  QCOMPARE(Main().tviewmain->currentIndex(), row);
  QCOMPARE(ShownName(Main()), QString::fromUtf8(name));
}

std::string TWindowFixture::Stored() {
  BookmarkDocument saved;
  TEI().ReadBookmarkFile(saved, {});
  return Serialise(saved);
}

void TWindowFixture::CancelSourceDialog(int* shows, bool* exportMode) {
  OnNextModalOf("quillary::TfmOpList", [shows, exportMode](QWidget* modal) {
    auto* dialog = static_cast<TfmOpList*>(modal);
    // The inherits check in OnNextModalOf ensures the widget is a TfmOpList before this cast; the
    // dialog's mode is recorded before Cancel closes it.
    ++*shows;
    *exportMode = dialog->ExportMode;
    dialog->btnCancel->click();
  });
}

} // namespace quillary::guitest
