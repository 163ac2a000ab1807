#include "store/Dedupe.h"

#include "base/Text.h"
#include "store/AllowedDuplicates.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

namespace quillary {

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// The keywords of a keyword attribute: a browser's keyword holds no blank, so blanks part them.
std::vector<std::string_view> Keywords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i]))
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool Kept(const std::unordered_set<std::string>& keepGids, Node element) {
  return !keepGids.empty() && keepGids.contains(AttributeText(element, "gid"));
}

// The index of the member the rule keeps: the first in order among those with the best date, or
// the first of all when none has a date. addedOf gives a member's date added.
template <typename Member, typename AddedOf>
std::size_t Choose(const std::vector<Member>& members, KeepRule rule, AddedOf addedOf) {
  if (rule == KeepRule::First)
    return 0;
  std::size_t chosen = 0;
  std::optional<std::int64_t> best;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::optional<std::int64_t> added = addedOf(members[i]);
    if (!added)
      continue;
    if (!best || (rule == KeepRule::Oldest ? *added < *best : *added > *best)) {
      best = added;
      chosen = i;
    }
  }
  return chosen;
}

// MergeFolderInto's work. Breadth first, with no recursion: each target then gets its
// additions in the order the tree merge's depth-first walk would give them, since the source
// folders that meet in one target all lie at the same depth.
class FolderMerge {
public:
  FolderMerge(const std::unordered_set<std::string>& keepGids, DedupeResult& result)
      : keepGids_(keepGids), result_(result) {}

  void Merge(Node target, Node source) {
    emptied_.push_back(source);
    pairs_.emplace_back(target, source);
    while (!pairs_.empty()) {
      const auto [into, from] = pairs_.front();
      pairs_.pop_front();
      if (into == from)
        Collapse(into);
      else
        MergeChildren(into, from);
    }
    // The emptied folders go last, inner ones before the folders around them.
    for (auto it = emptied_.rbegin(); it != emptied_.rend(); ++it)
      RemoveElement(*it);
    emptied_.clear();
  }

private:
  struct Index {
    std::unordered_map<std::string_view, Node> folders;
    std::unordered_map<std::string_view, Node> urls;
  };

  // A target's index, made from its exact-name children the first time it is needed.
  Index& IndexOf(Node folder) {
    auto [it, created] = indexes_.try_emplace(folder.internal_object());
    if (created) {
      for (Node child : folder.children()) {
        if (IsExactFolder(child))
          it->second.folders.try_emplace(AttributeText(child, "name"), child);
        else if (IsExactBookmark(child))
          it->second.urls.try_emplace(AttributeText(child, "url"), child);
      }
    }
    return it->second;
  }

  void MergeChildren(Node into, Node from) {
    Index& index = IndexOf(into);
    for (Node child = from.first_child(); child;) {
      const Node next = child.next_sibling();
      const ElementKind kind = KindOf(child);
      if (kind == ElementKind::Folder && !Kept(keepGids_, child)) {
        if (auto match = index.folders.find(AttributeText(child, "name"));
            match != index.folders.end())
          Join(match->second, child);
        else
          Adopt(into, index, child);
      } else if (kind == ElementKind::Bookmark && !Kept(keepGids_, child)) {
        if (auto match = index.urls.find(AttributeText(child, "url")); match != index.urls.end())
          Drop(match->second, child);
        else
          Adopt(into, index, child);
      } else {
        into.append_move(child);
      }
      child = next;
    }
  }

  // A folder that moved over: its first folder of each name and bookmark of each address stay,
  // and the later ones are merged into them.
  void Collapse(Node folder) {
    Index& index = indexes_[folder.internal_object()];
    for (Node child = folder.first_child(); child;) {
      const Node next = child.next_sibling();
      const ElementKind kind = KindOf(child);
      if (kind == ElementKind::Folder && !Kept(keepGids_, child)) {
        if (auto match = index.folders.find(AttributeText(child, "name"));
            match != index.folders.end())
          Join(match->second, child);
        else
          Register(index, child);
      } else if (kind == ElementKind::Bookmark && !Kept(keepGids_, child)) {
        if (auto match = index.urls.find(AttributeText(child, "url")); match != index.urls.end())
          Drop(match->second, child);
        else
          Register(index, child);
      }
      child = next;
    }
  }

  void Adopt(Node into, Index& index, Node child) {
    into.append_move(child);
    Register(index, child);
  }

  // The element as the tree merge would have made it: its exact lower-case name, in the index,
  // and a folder merged into itself next.
  void Register(Index& index, Node child) {
    if (IsFolder(child)) {
      child.set_name("folder");
      index.folders.emplace(AttributeText(child, "name"), child);
      pairs_.emplace_back(child, child);
    } else {
      child.set_name("url");
      index.urls.emplace(AttributeText(child, "url"), child);
    }
  }

  void Join(Node kept, Node folder) {
    result_.groups.push_back(
        {GroupKind::Folders, AttributeText(folder, "name"), {}, {MemberOf(folder)}});
    MergeDetailsInto(kept, folder);
    result_.groups.back().kept = MemberOf(kept);
    emptied_.push_back(folder);
    pairs_.emplace_back(kept, folder);
  }

  void Drop(Node kept, Node bookmark) {
    result_.groups.push_back(
        {GroupKind::Bookmarks, AttributeText(bookmark, "url"), {}, {MemberOf(bookmark)}});
    MergeDetailsInto(kept, bookmark);
    result_.groups.back().kept = MemberOf(kept);
    RemoveElement(bookmark);
  }

  const std::unordered_set<std::string>& keepGids_;
  DedupeResult& result_;
  std::deque<std::pair<Node, Node>> pairs_; // (target, source) still to merge
  std::vector<Node> emptied_;               // merged folders, outer ones first
  std::unordered_map<pugi::xml_node_struct*, Index> indexes_;
};

void MergeSameNameFolders(BookmarkDocument& collection, const DedupeOptions& options,
                          DedupeResult& result) {
  const AllowedDuplicates marks(collection);
  std::vector<Node> pending{Root(collection)}; // folders still to look into, next one last
  while (!pending.empty()) {
    const Node folder = pending.back();
    pending.pop_back();
    const char* folderGid = AttributeText(folder, "gid");
    for (const ElementGroup& group : SameNameChildFolders(folder)) {
      if (marks.AllowsFolders(folderGid, group.key))
        continue;
      std::vector<Node> members;
      for (Node member : group.elements)
        if (!Kept(options.keepGids, member))
          members.push_back(member);
      if (members.size() < 2)
        continue;
      const Node target = members.front();
      const std::size_t entry = result.groups.size();
      result.groups.push_back({GroupKind::Folders, group.key, {}, {}});
      for (std::size_t i = 1; i < members.size(); ++i) {
        result.groups[entry].removed.push_back(MemberOf(members[i]));
        MergeDetailsInto(target, members[i]);
        MergeFolderInto(target, members[i], result, options.keepGids);
      }
      result.groups[entry].kept = MemberOf(target);
    }
    // What merged may hold same-name folders of its own: the children are looked into after.
    std::vector<Node> children;
    for (Node child : folder.children())
      if (IsFolder(child))
        children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void MergeDuplicateBookmarks(BookmarkDocument& collection, const DedupeOptions& options,
                             DedupeResult& result) {
  for (ElementGroup& group : DuplicateBookmarkElements(collection, options.level)) {
    const Node kept = group.elements[Choose(group.elements, options.keep, [](Node member) {
      return GetTime(member, kAddedAttribute);
    })];
    std::vector<Node> removed;
    for (Node member : group.elements)
      if (member != kept && !Kept(options.keepGids, member))
        removed.push_back(member);
    if (removed.empty())
      continue;
    MergedGroup merged{GroupKind::Bookmarks, std::move(group.key), {}, {}};
    merged.removed.reserve(removed.size());
    for (Node member : removed)
      merged.removed.push_back(MemberOf(member));
    for (Node member : group.elements)
      if (member != kept)
        MergeDetailsInto(kept, member);
    for (Node member : removed)
      RemoveElement(member);
    merged.kept = MemberOf(kept);
    result.groups.push_back(std::move(merged));
  }
}

} // namespace

std::string_view KeepRuleName(KeepRule rule) {
  switch (rule) {
  case KeepRule::First:
    return "first";
  case KeepRule::Oldest:
    return "oldest";
  case KeepRule::Newest:
    return "newest";
  }
  return {};
}

std::optional<KeepRule> ParseKeepRule(std::string_view name) {
  for (KeepRule rule : {KeepRule::First, KeepRule::Oldest, KeepRule::Newest})
    if (name == KeepRuleName(rule))
      return rule;
  return std::nullopt;
}

std::size_t KeptMember(const std::vector<DuplicateMember>& members, KeepRule rule) {
  return Choose(members, rule, [](const DuplicateMember& member) { return member.added; });
}

std::size_t DedupeResult::RemovedBookmarks() const {
  std::size_t count = 0;
  for (const MergedGroup& group : groups)
    if (group.kind == GroupKind::Bookmarks)
      count += group.removed.size();
  return count;
}

std::size_t DedupeResult::RemovedFolders() const {
  std::size_t count = 0;
  for (const MergedGroup& group : groups)
    if (group.kind == GroupKind::Folders)
      count += group.removed.size();
  return count;
}

void MergeFolderInto(Node target, Node source, DedupeResult& result,
                     const std::unordered_set<std::string>& keepGids) {
  // A fresh merge each time: its indexes must not outlive the folders it removes.
  FolderMerge(keepGids, result).Merge(target, source);
}

DedupeResult Dedupe(BookmarkDocument& collection, const DedupeOptions& options) {
  DedupeResult result;
  if (!Root(collection))
    return result;
  // Refused before anything changes, rather than by a walk halfway through.
  CheckNestingDepth(collection);
  // Folders first: merging them brings together bookmarks the second step then finds.
  if (options.folders)
    MergeSameNameFolders(collection, options, result);
  MergeDuplicateBookmarks(collection, options, result);
  return result;
}

void MergeDetailsInto(Node kept, Node other) {
  if (const std::optional<std::int64_t> added = GetTime(other, kAddedAttribute)) {
    const std::optional<std::int64_t> own = GetTime(kept, kAddedAttribute);
    if (!own || *added < *own)
      SetTime(kept, kAddedAttribute, *added);
  }

  const std::string_view description = TrimmedView(AttributeText(other, kDescriptionAttribute));
  if (!description.empty()) {
    const std::string_view own = AttributeText(kept, kDescriptionAttribute);
    if (own.find(description) == std::string_view::npos) {
      const std::string_view trimmedOwn = TrimmedView(own);
      SetAttribute(kept, kDescriptionAttribute,
                   trimmedOwn.empty() ? std::string(description)
                                      : std::string(own) + "\n" + std::string(description));
    }
  }

  const std::vector<std::string_view> words = Keywords(AttributeText(other, kKeywordAttribute));
  if (!words.empty()) {
    std::vector<std::string> keywords;
    for (std::string_view word : Keywords(AttributeText(kept, kKeywordAttribute)))
      keywords.emplace_back(word);
    bool changed = false;
    for (std::string_view word : words)
      if (std::find(keywords.begin(), keywords.end(), word) == keywords.end()) {
        keywords.emplace_back(word);
        changed = true;
      }
    if (changed) {
      std::string joined;
      for (const std::string& word : keywords)
        joined.append(joined.empty() ? "" : " ").append(word);
      SetAttribute(kept, kKeywordAttribute, joined);
    }
  }
}

} // namespace quillary
