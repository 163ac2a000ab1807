// The window shares its store file with other writers: its save at closing merges with what they
// saved since it loaded, with the command-line tool as the other writer.
#include "QtSettingsSandbox.h"
#include "test_mainform_support.h"

#include "app/Application.h"
#include "coordinator/untEI.h"
#include "store/FolderWalk.h"
#include "store/StoreFile.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace quillary;
using namespace quillary::guitest;

class TestMainformSafety : public QObject, protected TWindowFixture {
  Q_OBJECT

private:
  static std::string StoreBytes() {
    QFile store(QString::fromStdString(StorePath()));
    return store.open(QIODevice::ReadOnly) ? store.readAll().toStdString() : std::string();
  }

  // Deletes the folder "Work" and adds "Kept" to "Empty", with the window's own commands.
  void EditInTheWindow() {
    Open("Work");
    AnswerMessage(QMessageBox::Ok);
    Main().actDelete->trigger();
    Open("Empty");
    AnswerFolder(QStringLiteral("Kept"), true);
    Main().actAddfolder->trigger();
    QVERIFY(!ModalHandPending());
    QVERIFY(!FindFolder(DocRoot(), "WORK"));
  }

  // A backup file of bookmarks cli<first>... in a folder "CLI".
  QString Backup(int first, int count) {
    BookmarkDocument document;
    Parse(document, "<folder name='bookmarks'><folder name='CLI' gid='CLI'/></folder>");
    for (int i = first; i < first + count; ++i) {
      Node bookmark = AppendElement(Root(document).first_child(), "url");
      SetAttribute(bookmark, "url", "http://cli" + std::to_string(i) + ".example/");
      SetAttribute(bookmark, "gid", NewGid());
    }
    const QString path = home_->Path() + QStringLiteral("/cli%1.qlf").arg(first);
    TEI().WriteBookmarkFile(document, path.toStdString());
    return path;
  }

  // The stored collection holds the window's edits and the tool's bookmarks.
  void CheckBothWritersArrived(int cliBookmarks) {
    BookmarkDocument stored;
    ReadStoreFile(stored, StorePath());
    const Node root = Root(stored);
    QVERIFY(!FindFolder(root, "WORK"));
    const Node empty = FindFolder(root, "EMPTY");
    QVERIFY(empty);
    QCOMPARE(GetAttribute(empty.first_child(), "name"), std::string("Kept"));
    QCOMPARE(CountBookmarks(FindFolder(root, "CLI").first_child()), cliBookmarks);
  }

private slots:
  void init() { SetUpHome(); }
  void cleanup() { TearDown(); }

  void closingKeepsWhatTheToolImportedWhileTheWindowWasOpen() {
    StartWithCollection();
    EditInTheWindow();
    QProcess cli;
    cli.start(QStringLiteral(QUILLARY_CLI),
              {QStringLiteral("import"), QStringLiteral("backup=") + Backup(0, 100)});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    Main().close();
    QVERIFY(!Main().isVisible());
    CheckBothWritersArrived(100);
  }

  // The tool imports twenty files one after another; the window saves after the first of them
  // reached the store and while the others are still to come.
  void aWriterAtWorkWhileTheWindowSavesLosesNothing() {
    StartWithCollection();
    EditInTheWindow();
    QString runs;
    for (int part = 0; part < 20; ++part)
      runs += QStringLiteral("'%1' import backup='%2' >/dev/null || exit 1; ")
                  .arg(QStringLiteral(QUILLARY_CLI), Backup(part * 5, 5));
    const std::string before = StoreBytes();
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), runs});
    QVERIFY(writer.waitForStarted());
    while (StoreBytes() == before && writer.state() == QProcess::Running)
      QTest::qWait(2);
    QCOMPARE(writer.state(), QProcess::Running);
    Main().close(); // merges the first imports; the later ones merge with the window's save
    QVERIFY(!Main().isVisible());
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    CheckBothWritersArrived(100);
  }
};

int main(int argc, char** argv) {
  quillary::test::QtSettingsSandbox settings;
  TApplication application(argc, argv);
  TestMainformSafety test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_mainform_safety.moc"
