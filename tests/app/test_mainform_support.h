#pragma once

#include "app/ViewProxies.h"
#include "app/Views.h"
#include "app/Windows.h"

#include <QByteArray>
#include <QMessageBox>
#include <QModelIndex>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

class QAbstractItemView;
class QWidget;

// Failed comparisons of the core's text show it.
namespace QTest {
template <> inline char* toString(const std::string& text) {
  return QTest::toString(QString::fromStdString(text));
}
} // namespace QTest

// What the main window's GUI tests share: a fresh home for every test, store files, and hands
// that answer the modal dialogs.
namespace quillary::guitest {

// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME at a new temporary folder for its lifetime.
class TScopedHome {
public:
  TScopedHome();
  ~TScopedHome();
  TScopedHome(const TScopedHome&) = delete;
  TScopedHome& operator=(const TScopedHome&) = delete;
  QString Path() const { return dir_.path(); }

private:
  QTemporaryDir dir_;
  std::optional<QByteArray> saved_[3];
};

// The collection most tests start with (its folders and gids are named in the tests).
extern const char* const kCollection;

// The store file of the current home, and writing one from XML text.
std::string StorePath();
void WriteStore(const char* xml);

// Runs act on the next modal widget as soon as it is active. Pending hands are dropped by
// CancelModalHands, so one test's hand never answers another test's dialog.
void OnNextModal(std::function<void(QWidget*)> act);
// The same for the next modal widget of a class (by its meta-object name).
void OnNextModalOf(const char* className, std::function<void(QWidget*)> act);
void CancelModalHands();
// True while a hand has not yet met its dialog.
bool ModalHandPending();
// Runs the commands and tells whether any of them opened a modal dialog (which is closed).
bool AnyModalOpens(const std::function<void()>& commands);

// Answers the folder or bookmark dialog with the given text, recording its caption.
void AnswerFolder(const QString& name, bool ok, QString* caption = nullptr);
void AnswerBookmark(const QString& name, const QString& url, bool ok, QString* caption = nullptr);
// Answers a message box with the button, recording its title and text.
void AnswerMessage(QMessageBox::StandardButton button, QString* title = nullptr,
                   QString* text = nullptr, QMessageBox::Icon* icon = nullptr);

// The tree's row of the folder with that name (the occurrence-th in the tree's order).
QModelIndex TreeRow(const TfmMainform& main, const QString& name, int occurrence = 0);
// The captions of the rows the list shows, in its order, and the list row with a caption.
QStringList Captions(const TfmMainform& main);
int RowByCaption(const TfmMainform& main, const QString& caption);
QModelIndex ShownRow(const TfmMainform& main, int row, int column = 0);
// The name of the folder the list shows.
QString ShownName(const TfmMainform& main);

void ClickRow(QAbstractItemView* view, const QModelIndex& row,
              Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickRow(QAbstractItemView* view, const QModelIndex& row);

// A main window over a fresh home for each test: the fixture the window tests share.
class TWindowFixture {
protected:
  void SetUpHome();
  void TearDown();

  TfmMainform& Main() { return *windows_.Mainform; }
  Node DocRoot() { return Root(Main().xmlmain); }
  void Create(bool firstRun);
  // Shows the window and makes it the active one, so that keys and focus work as on a desktop.
  void Start(bool firstRun = false);
  void StartWithCollection();
  QModelIndex Tree(const char* name, int occurrence = 0) {
    return TreeRow(Main(), QString::fromUtf8(name), occurrence);
  }
  int Row(const char* caption) { return RowByCaption(Main(), QString::fromUtf8(caption)); }
  QModelIndex ListIndex(const char* caption) { return ShownRow(Main(), Row(caption)); }
  // Opens a folder by clicking it in the tree.
  void Open(const char* name);
  // The offscreen platform has no window manager to give the main window back its activation
  // when a dialog closes, and keys reach only the active window: this does what one would.
  void Activate();
  // A key as the user presses it, into the main window.
  void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The collection as the store file holds it.
  std::string Stored();
  void CancelSourceDialog(int* shows, bool* exportMode);

  std::unique_ptr<TScopedHome> home_;
  TWindows windows_;
};

} // namespace quillary::guitest
