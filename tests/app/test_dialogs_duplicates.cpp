// The duplicates dialog over the main window: the groups it offers, the members kept on purpose,
// the merge as one step of the undo stack, and groups kept whole.
#include "QtSettingsSandbox.h"
#include "test_mainform_support.h"

#include "app/Application.h"
#include "app/frmDuplicates.h"
#include "store/DocumentWalk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace quillary;
using namespace quillary::guitest;

namespace {

// Attributes in single quotes: moc misreads double quotes inside raw strings. Three copies of
// one page (one written differently, in a same-name folder) and two of another alike only at
// the near level.
const char* const kCopies = R"(<?xml version='1.0' encoding='UTF-8'?>
<folder name='bookmarks' gid='R'>
  <folder name='Work' gid='W'>
    <url name='Wiki' url='https://wiki.example/' gid='w1' added='300'/>
    <url name='Docs' url='https://docs.example/a' gid='d1' added='100'/>
  </folder>
  <folder name='work' gid='W2'>
    <url name='Wiki again' url='https://WIKI.example' gid='w2' added='200'/>
  </folder>
  <url name='Wiki top' url='https://wiki.example/' gid='w3' added='400'/>
  <url name='Docs copy' url='http://www.docs.example/a#x' gid='d2' added='50'/>
</folder>
)";

// The groups as the dialog shows them: "key: member@folder, ..." with a "*" after a checked
// member, a line per group.
QString Shown(const QTreeWidget* tree) {
  QStringList groups;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* group = tree->topLevelItem(i);
    QStringList members;
    for (int j = 0; j < group->childCount(); ++j) {
      const QTreeWidgetItem* member = group->child(j);
      members << member->text(0) +
                     (member->checkState(0) == Qt::Checked ? QStringLiteral("*") : QString()) +
                     QLatin1Char('@') + member->text(1);
    }
    groups << group->text(0) + QStringLiteral(": ") + members.join(QStringLiteral(", "));
  }
  return groups.join(QLatin1Char('\n'));
}

QTreeWidgetItem* Member(const QTreeWidget* tree, const QString& name) {
  const QList<QTreeWidgetItem*> found =
      tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
  return found.size() == 1 && found.front()->parent() ? found.front() : nullptr;
}

// The gids of the bookmarks in the collection, in order.
std::string Bookmarks(const BookmarkDocument& collection) {
  std::string gids;
  WalkFoldersAndBookmarks(Root(collection), [&](Node node, std::size_t) {
    if (IsBookmark(node))
      gids += GetAttribute(node, "gid") + " ";
  });
  return gids;
}

} // namespace

class TestDuplicatesDialog : public QObject, protected TWindowFixture {
  Q_OBJECT

private:
  TfmDuplicates& Dialog() { return *windows_.Duplicates; }

  // The window on kCopies, and the dialog open over it without a modal loop, at the level and
  // keep rule of those indexes.
  void StartWithCopies(int level = 1, int keep = 0, bool folders = false) {
    WriteStore(kCopies);
    Start();
    Dialog().SetDocument(&Main().xmlmain);
    Dialog().cbxLevel->setCurrentIndex(level);
    Dialog().cbxKeep->setCurrentIndex(keep);
    Dialog().cbxFolders->setChecked(folders);
    Dialog().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Dialog()));
  }

  // Toggles a member's check box as the user does, with the space bar on its row.
  void Toggle(const char* name) {
    QTreeWidgetItem* member = Member(Dialog().tviewGroups, QString::fromUtf8(name));
    QVERIFY2(member, name);
    Dialog().tviewGroups->setCurrentItem(member);
    QTest::keyClick(Dialog().tviewGroups, Qt::Key_Space);
  }

private slots:
  void init() { SetUpHome(); }
  void cleanup() { TearDown(); }

  void theEditMenuOpensTheDialogOnTheCollection() {
    WriteStore(kCopies);
    Start();
    QString shown;
    OnNextModalOf("quillary::TfmDuplicates", [&](QWidget* modal) {
      shown = Shown(static_cast<TfmDuplicates*>(modal)->tviewGroups);
      modal->close();
    });
    Main().actDuplicates->trigger();
    QVERIFY(!ModalHandPending());
    QCOMPARE(shown, QStringLiteral("https://wiki.example/: Wiki*@/Work, Wiki again@/work, "
                                   "Wiki top@/"));
  }

  void theGroupsWithTheMemberTheRuleKeepsChecked_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exact, first") << 0 << 0 << false
                                  << QStringLiteral("https://wiki.example/: Wiki*@/Work, "
                                                    "Wiki top@/");
    QTest::newRow("normalized, oldest")
        << 1 << 1 << false
        << QStringLiteral("https://wiki.example/: Wiki@/Work, Wiki again*@/work, Wiki top@/");
    QTest::newRow("near, newest")
        << 2 << 2 << false
        << QStringLiteral("//wiki.example/: Wiki@/Work, Wiki again@/work, Wiki top*@/\n"
                          "//docs.example/a: Docs*@/Work, Docs copy@/");
    QTest::newRow("folders first") << 1 << 0 << true
                                   << QStringLiteral("Folders named \"work\": Work*@/, work@/\n"
                                                     "https://wiki.example/: Wiki*@/Work, "
                                                     "Wiki again@/work, Wiki top@/");
  }
  void theGroupsWithTheMemberTheRuleKeepsChecked() {
    QFETCH(int, level);
    QFETCH(int, keep);
    QFETCH(bool, folders);
    QFETCH(QString, shown);
    StartWithCopies(level, keep, folders);
    QCOMPARE(Shown(Dialog().tviewGroups), shown);
    // The member the rule keeps cannot be unchecked; the others can be checked.
    for (int i = 0; i < Dialog().tviewGroups->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* group = Dialog().tviewGroups->topLevelItem(i);
      for (int j = 0; j < group->childCount(); ++j)
        QCOMPARE(bool(group->child(j)->flags() & Qt::ItemIsUserCheckable),
                 group->child(j)->checkState(0) == Qt::Unchecked);
    }
  }

  void checkedMembersStayAndTheMergeIsOneStep() {
    StartWithCopies();
    const std::string before = Serialise(Main().xmlmain);
    QCOMPARE(Dialog().lblStatus->text(), QStringLiteral("Groups: 1. Merge removes 2."));
    Toggle("Wiki top");
    Toggle("Wiki again");
    Toggle("Wiki again"); // and changed back: it goes
    QCOMPARE(Shown(Dialog().tviewGroups),
             QStringLiteral("https://wiki.example/: Wiki*@/Work, Wiki again@/work, Wiki top*@/"));
    QCOMPARE(Dialog().lblStatus->text(), QStringLiteral("Groups: 1. Merge removes 1."));

    QTest::mouseClick(Dialog().btnMerge, Qt::LeftButton);
    QCOMPARE(Bookmarks(Main().xmlmain), std::string("w1 d1 w3 d2 "));
    const std::string after = Serialise(Main().xmlmain);
    // The main window shows the merged collection.
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 4"));
    Open("work");
    QVERIFY(!Captions(Main()).contains(QStringLiteral("Wiki again")));
    // The copy kept on purpose is still a duplicate, still checked.
    QCOMPARE(Shown(Dialog().tviewGroups),
             QStringLiteral("https://wiki.example/: Wiki*@/Work, Wiki top*@/"));

    QCOMPARE(Main().UndoStack->count(), 1);
    QCOMPARE(Main().actUndo->text(), QStringLiteral("&Undo merge duplicates"));
    Main().UndoStack->undo();
    QCOMPARE(Serialise(Main().xmlmain), before);
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 5"));
    Open("work");
    QVERIFY(Captions(Main()).contains(QStringLiteral("Wiki again")));
    Main().UndoStack->redo();
    QCOMPARE(Serialise(Main().xmlmain), after);
    QCOMPARE(Main().pnlTotal->text(), QStringLiteral("Total Bookmarks: 4"));

    // The merged collection is the one the window saves.
    Dialog().close();
    QVERIFY(Main().close());
    QCOMPARE(Stored(), after);
  }

  void aGroupKeptWholeIsNotOfferedAgain() {
    StartWithCopies(2, 0);
    QVERIFY(!Dialog().btnKeepAll->isEnabled()); // nothing chosen yet
    Dialog().tviewGroups->setCurrentItem(Member(Dialog().tviewGroups, QStringLiteral("Wiki")));
    QTest::mouseClick(Dialog().btnKeepAll, Qt::LeftButton);
    QCOMPARE(Shown(Dialog().tviewGroups),
             QStringLiteral("//docs.example/a: Docs*@/Work, Docs copy@/"));
    QCOMPARE(Bookmarks(Main().xmlmain), std::string("w1 d1 w2 w3 d2 ")); // nothing removed
    QCOMPARE(Main().UndoStack->count(), 1);

    // Shown again, and at a finer level, the group stays hidden; a merge leaves it whole.
    Dialog().close();
    Dialog().cbxLevel->setCurrentIndex(1);
    Dialog().show();
    QCOMPARE(Dialog().tviewGroups->topLevelItemCount(), 0);
    QCOMPARE(Dialog().lblStatus->text(), QStringLiteral("No duplicates found."));
    QVERIFY(!Dialog().btnMerge->isEnabled());

    // Undone, the group is offered again.
    Main().UndoStack->undo();
    Dialog().Refresh();
    QCOMPARE(Dialog().tviewGroups->topLevelItemCount(), 1);
  }
};

int main(int argc, char** argv) {
  quillary::test::QtSettingsSandbox settings;
  TApplication application(argc, argv);
  TestDuplicatesDialog test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_dialogs_duplicates.moc"
