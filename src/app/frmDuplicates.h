#pragma once

// The "Find duplicates" dialog: the groups of duplicates with their folders, the level and keep
// choices, a check box per member for the copies kept on purpose, "Keep all" and "Merge". The
// dialog changes nothing itself: the main window makes each change a step of its undo stack.
#include "store/BookmarkDocument.h"
#include "store/Dedupe.h"
#include "store/Duplicates.h"

#include <QDialog>

#include <string>
#include <unordered_set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillary {

class TfmDuplicates : public QDialog {
  Q_OBJECT
public:
  explicit TfmDuplicates(QWidget* parent = nullptr);

  // The collection to look into; set by the main window before every show.
  void SetDocument(const BookmarkDocument* document);

  // Finds the groups anew with the dialog's choices and shows them. The members checked on
  // purpose stay checked while they are still shown.
  void Refresh();

  // The groups shown: the folder groups (with "Same-name folders") first, as they merge first.
  const std::vector<DuplicateGroup>& Groups() const { return groups_; }

  // What "Merge" asks for: the choices and the members checked on purpose.
  DedupeOptions Options() const;

  // The group of the current row, or null.
  const DuplicateGroup* CurrentGroup() const;

  void btnMergeClick();
  void btnKeepAllClick();

  QComboBox* cbxLevel = nullptr;
  QComboBox* cbxKeep = nullptr;
  QCheckBox* cbxFolders = nullptr;
  QTreeWidget* tviewGroups = nullptr; // a row per group (its key), a child per member
  QLabel* lblStatus = nullptr;
  QPushButton* btnKeepAll = nullptr;
  QPushButton* btnMerge = nullptr;
  QPushButton* btnClose = nullptr;

signals:
  // The user asked for the merge; the collection is to change before the signal returns.
  void MergeChosen(const quillary::DedupeOptions& options);
  // The user keeps the group whole: it is to be remembered in the collection.
  void KeepAllChosen(const quillary::DuplicateGroup& group);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void AddGroup(std::size_t index, KeepRule rule);
  void MemberChanged(QTreeWidgetItem* item);
  void UpdateButtons();

  const BookmarkDocument* document_ = nullptr;
  std::vector<DuplicateGroup> groups_;
  std::unordered_set<std::string> extra_; // gids of the members checked on purpose
  bool filling_ = false;
};

} // namespace quillary
