/*
 * Shows the groups of duplicate bookmarks in the document, and optionally groups of same-name
 * folders, with a check box per member. It reports the user's "Merge" or "Keep all" choice by a
 * signal and changes nothing itself. Refresh rebuilds groups_ from the document and the three
 * choices, drops from extra_ any gid no longer shown, and refills the tree through AddGroup.
 * MemberChanged keeps extra_ in step with the user's checks, and UpdateButtons recounts what a
 * merge would remove. Each signal is followed by a Refresh, so the list follows the changed
 * document.
 */
#include "app/frmDuplicates.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "store/DuplicateListing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillary {

namespace {

// Group rows and member rows both carry this index, so CurrentGroup works whichever row is
// current. The index is only meaningful until the next Refresh rebuilds groups_.
constexpr int kGroupRole = Qt::UserRole;   // the group's index in Groups(), on every row
constexpr int kGidRole = Qt::UserRole + 1; // a member's gid

// An empty caption when the member has no added time; otherwise seconds since the epoch are shown
// in local time.
QString AddedCaption(const DuplicateMember& member) {
  if (!member.added)
    return {};
  return QDateTime::fromSecsSinceEpoch(*member.added).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Folders merge into the first of their group; bookmarks into the one the rule keeps.
std::size_t KeptIndex(const DuplicateGroup& group, KeepRule rule) {
  // AddGroup and UpdateButtons both call this, so the row shown as kept and the count in the
  // status line always agree on which member stays.
  return group.kind == GroupKind::Folders ? 0 : KeptMember(group.members, rule);
}

} // namespace

TfmDuplicates::TfmDuplicates(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmDuplicates"));
  setWindowTitle(QStringLiteral("Find duplicates"));

  cbxLevel = new QComboBox;
  cbxLevel->setObjectName(QStringLiteral("cbxLevel"));
  cbxLevel->addItem(QStringLiteral("Exact address"), int(DuplicateLevel::Exact));
  cbxLevel->addItem(QStringLiteral("Same page"), int(DuplicateLevel::Normalized));
  cbxLevel->addItem(QStringLiteral("Near: also http/https, www., #fragment"),
                    int(DuplicateLevel::Near));
  // Starts on "Same page" (Normalized), the second entry.
  cbxLevel->setCurrentIndex(1);
  cbxKeep = new QComboBox;
  cbxKeep->setObjectName(QStringLiteral("cbxKeep"));
  cbxKeep->addItem(QStringLiteral("The first in the collection"), int(KeepRule::First));
  cbxKeep->addItem(QStringLiteral("The oldest"), int(KeepRule::Oldest));
  cbxKeep->addItem(QStringLiteral("The newest"), int(KeepRule::Newest));
  cbxFolders = new QCheckBox(QStringLiteral("Merge same-name &folders too"));
  cbxFolders->setObjectName(QStringLiteral("cbxFolders"));

  auto* choices = new QHBoxLayout;
  auto* levelLabel = new QLabel(QStringLiteral("&Compare:"));
  levelLabel->setBuddy(cbxLevel);
  auto* keepLabel = new QLabel(QStringLiteral("&Keep:"));
  keepLabel->setBuddy(cbxKeep);
  choices->addWidget(levelLabel);
  choices->addWidget(cbxLevel);
  choices->addSpacing(12);
  choices->addWidget(keepLabel);
  choices->addWidget(cbxKeep);
  choices->addSpacing(12);
  choices->addWidget(cbxFolders);
  choices->addStretch(1);

  tviewGroups = new QTreeWidget;
  tviewGroups->setObjectName(QStringLiteral("tviewGroups"));
  tviewGroups->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Folder"),
                                QStringLiteral("Address"), QStringLiteral("Added")});
  tviewGroups->setUniformRowHeights(true);
  tviewGroups->header()->resizeSection(0, 240);
  tviewGroups->header()->resizeSection(1, 160);
  tviewGroups->header()->resizeSection(2, 300);

  lblStatus = new QLabel;
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  btnKeepAll = new QPushButton(QStringLiteral("Keep &all"));
  btnKeepAll->setObjectName(QStringLiteral("btnKeepAll"));
  btnKeepAll->setToolTip(QStringLiteral("Keep every member of the selected group, and do not "
                                        "offer the group again"));
  btnMerge = new QPushButton(QStringLiteral("&Merge"));
  btnMerge->setObjectName(QStringLiteral("btnMerge"));
  btnMerge->setToolTip(QStringLiteral("Keep the checked members of each group and merge the "
                                      "others into the one the rule keeps"));
  btnClose = new QPushButton(QStringLiteral("Close"));
  btnClose->setObjectName(QStringLiteral("btnClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblStatus, 1);
  buttons->addWidget(btnKeepAll);
  buttons->addWidget(btnMerge);
  buttons->addWidget(btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(tviewGroups, 1);
  layout->addLayout(buttons);
  resize(960, 560);

  // Every change of choice finds the groups anew; Guarded receives whatever Refresh throws, so
  // nothing escapes through the Qt signal frame.
  connect(cbxLevel, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { Refresh(); }); });
  connect(cbxKeep, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { Refresh(); }); });
  connect(cbxFolders, &QCheckBox::toggled, this, [this] { Guarded([this] { Refresh(); }); });
  // itemChanged also fires for the texts and check states set in AddGroup; MemberChanged ignores
  // those through filling_.
  connect(tviewGroups, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { MemberChanged(item); });
  // Moving the current row changes only whether "Keep all" is enabled.
  connect(tviewGroups, &QTreeWidget::currentItemChanged, this, &TfmDuplicates::UpdateButtons);
  connect(btnMerge, &QPushButton::clicked, this, [this] { Guarded([this] { btnMergeClick(); }); });
  connect(btnKeepAll, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnKeepAllClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmDuplicates::SetDocument(const BookmarkDocument* document) {
  document_ = document;
}

void TfmDuplicates::showEvent(QShowEvent* event) {
  // Only a show made by the program refreshes; a spontaneous show, such as a restore from the task
  // bar, keeps the list and the checks as they were.
  if (!event->spontaneous())
    Guarded([this] { Refresh(); });
  QDialog::showEvent(event);
}

DedupeOptions TfmDuplicates::Options() const {
  DedupeOptions options;
  // Each entry's data is the enum's int, stored by addItem in the constructor.
  options.level = static_cast<DuplicateLevel>(cbxLevel->currentData().toInt());
  options.keep = static_cast<KeepRule>(cbxKeep->currentData().toInt());
  options.folders = cbxFolders->isChecked();
  options.keepGids = extra_;
  return options;
}

void TfmDuplicates::Refresh() {
  groups_.clear();
  const DedupeOptions options = Options();
  // Without a document or a root, groups_ stays empty and the status reads "No duplicates found."
  if (document_ && Root(*document_)) {
    // Folder groups go first, so their indices come before those of the bookmark groups.
    if (options.folders)
      groups_ = FindDuplicateFolders(*document_);
    std::vector<DuplicateGroup> bookmarks = FindDuplicateBookmarks(*document_, options.level);
    groups_.insert(groups_.end(), std::make_move_iterator(bookmarks.begin()),
                   std::make_move_iterator(bookmarks.end()));
  }
  // A member checked on purpose stays so while it is shown, whatever the choices.
  std::unordered_set<std::string> shown;
  for (const DuplicateGroup& group : groups_)
    for (const DuplicateMember& member : group.members)
      if (extra_.contains(member.gid))
        shown.insert(member.gid);
  // For example, if gid "a" was checked and no group holds it after a merge, it is forgotten, and
  // a later group containing "a" shows it unchecked.
  extra_ = std::move(shown);

  // While filling_ is set, the itemChanged signals raised by setCheckState cannot alter extra_.
  // Updates stay off so that the rows are not repainted one at a time.
  filling_ = true;
  tviewGroups->setUpdatesEnabled(false);
  tviewGroups->clear();
  for (std::size_t i = 0; i < groups_.size(); ++i)
    AddGroup(i, options.keep);
  tviewGroups->expandAll();
  tviewGroups->setUpdatesEnabled(true);
  filling_ = false;
  // The tree was refilled, so the status count and the button states are recomputed.
  UpdateButtons();
}

void TfmDuplicates::AddGroup(std::size_t index, KeepRule rule) {
  const DuplicateGroup& group = groups_[index];
  auto* row = new QTreeWidgetItem(tviewGroups);
  row->setText(0, group.kind == GroupKind::Folders
                      ? QStringLiteral("Folders named \"%1\"").arg(Text(group.key))
                      : Text(group.key));
  // QVariant has no size_t, so the index is stored as qulonglong and read back with toULongLong.
  row->setData(0, kGroupRole, static_cast<qulonglong>(index));
  row->setFirstColumnSpanned(true);
  // The group row has no check box and cannot be edited.
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  const std::size_t kept = KeptIndex(group, rule);
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    const DuplicateMember& member = group.members[i];
    auto* item = new QTreeWidgetItem(row);
    item->setText(0, Text(member.name));
    item->setText(1, Text(PathText(member.path)));
    item->setText(2, Text(member.url));
    item->setText(3, AddedCaption(member));
    item->setData(0, kGroupRole, static_cast<qulonglong>(index));
    item->setData(0, kGidRole, Text(member.gid));
    if (i == kept) {
      // The member the rule keeps is kept whatever the check boxes say.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // Without ItemIsUserCheckable the user cannot clear this check, and MemberChanged returns
      // early for the row.
      item->setCheckState(0, Qt::Checked);
      item->setToolTip(0, QStringLiteral("Kept: the others are merged into it"));
    } else {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      // A member the user checked before this refill stays checked.
      item->setCheckState(0, extra_.contains(member.gid) ? Qt::Checked : Qt::Unchecked);
    }
  }
}

void TfmDuplicates::MemberChanged(QTreeWidgetItem* item) {
  // This skips changes made during a fill, and rows that the user cannot check, such as group rows
  // and kept members.
  if (filling_ || !(item->flags() & Qt::ItemIsUserCheckable))
    return;
  const std::string gid = Text(item->data(0, kGidRole).toString());
  if (item->checkState(0) == Qt::Checked)
    extra_.insert(gid);
  else
    extra_.erase(gid);
  UpdateButtons();
}

const DuplicateGroup* TfmDuplicates::CurrentGroup() const {
  const QTreeWidgetItem* current = tviewGroups->currentItem();
  if (!current)
    return nullptr;
  // Reading the index back from the row, and checking it against groups_, turns a stale index into
  // null instead of an out-of-range access.
  const std::size_t index = current->data(0, kGroupRole).toULongLong();
  return index < groups_.size() ? &groups_[index] : nullptr;
}

void TfmDuplicates::UpdateButtons() {
  const KeepRule rule = static_cast<KeepRule>(cbxKeep->currentData().toInt());
  // Counts the members that are neither kept by the rule nor in extra_. For example, a group of 3
  // with one extra check removes 1, and a second group of 2 removes 1, so the status reads
  // "Groups: 2. Merge removes 2."
  std::size_t removed = 0;
  for (const DuplicateGroup& group : groups_) {
    const std::size_t kept = KeptIndex(group, rule);
    for (std::size_t i = 0; i < group.members.size(); ++i)
      if (i != kept && !extra_.contains(group.members[i].gid))
        ++removed;
  }
  if (groups_.empty())
    lblStatus->setText(QStringLiteral("No duplicates found."));
  else
    lblStatus->setText(
        QStringLiteral("Groups: %1. Merge removes %2.").arg(groups_.size()).arg(removed));
  btnMerge->setEnabled(!groups_.empty());
  // "Keep all" needs a current row that maps to a group.
  btnKeepAll->setEnabled(CurrentGroup() != nullptr);
}

void TfmDuplicates::btnMergeClick() {
  if (groups_.empty())
    return;
  // The receiver changes the collection before emit returns, so the Refresh that follows finds the
  // groups that remain.
  emit MergeChosen(Options());
  Refresh();
}

void TfmDuplicates::btnKeepAllClick() {
  const DuplicateGroup* current = CurrentGroup();
  if (!current)
    return;
  // The group is copied before the emit, so the receiver keeps a valid group even if groups_ is
  // rebuilt while the signal runs.
  const DuplicateGroup group = *current;
  emit KeepAllChosen(group);
  Refresh();
}

} // namespace quillary
