#include "exchange/files/HotlistReader.h"

#include "base/NestingLimit.h"
#include "exchange/files/KeptItems.h"
#include "exchange/files/untOpera.h"

#include <algorithm>

namespace quillary::files {

namespace {

// A hostile entry with thousands of fields keeps the first ones only; real entries have a dozen.
constexpr std::size_t kMostKeptFields = 64;

std::string_view TrimmedRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Keys as the browser writes them, upper-case words, can be attribute names once their blanks
// are written "-"; nothing else is kept.
bool IsKeepableKey(std::string_view key) {
  if (key.empty() || key[0] < 'A' || key[0] > 'Z')
    return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ' ';
  });
}

// The browser writes each line break of a description as the two bytes 2 2.
std::string DecodedDescription(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\x02') {
      text.push_back(value[i]);
      continue;
    }
    text.push_back('\n');
    if (i + 1 < value.size() && value[i + 1] == '\x02')
      ++i;
  }
  return text;
}

} // namespace

void HotlistReader::Read(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    Line(text.substr(begin, end - begin));
    begin = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
      ++begin;
  }
  EndEntry();
}

void HotlistReader::Line(std::string_view line) {
  ++lines_;
  const std::size_t visible = line.find_first_not_of(" \t");
  if (visible == std::string_view::npos) {
    EndEntry();
    return;
  }
  line.remove_prefix(visible);
  if (line.front() == '#') {
    EndEntry();
    StartEntry(TrimmedRight(line));
  } else if (TrimmedRight(line) == "-") {
    EndEntry();
    CloseFolder();
  } else if (entry_ != Entry::None) {
    Field(line);
  }
}

Node HotlistReader::Append(const char* tag) {
  // What is appended now lies open_.size() levels below the root.
  if (open_.size() > kMaxFolderDepth)
    throw NestedTooDeep("The hotlist");
  return AppendElement(open_.back(), tag);
}

void HotlistReader::StartEntry(std::string_view keyword) {
  if (keyword == "#FOLDER") {
    entry_ = Entry::Folder;
    element_ = Append("folder");
    SetAttribute(element_, "name", "");
    SetAttribute(element_, "gid", TOperaOjb::NewUniqueId());
    open_.push_back(element_);
  } else if (keyword == "#URL") {
    entry_ = Entry::Bookmark;
    element_ = Append("url");
    SetAttribute(element_, "name", "");
    SetAttribute(element_, "url", "");
    SetAttribute(element_, "gid", TOperaOjb::NewUniqueId());
  } else if (keyword == "#SEPERATOR" || keyword == "#SEPARATOR") {
    entry_ = Entry::Separator;
    element_ = Append(kSeparatorElement);
  } else {
    entry_ = Entry::Other;
    element_ = Append(kHotlistEntryElement);
    SetAttribute(element_, "kind", keyword.substr(1));
  }
}

void HotlistReader::Field(std::string_view line) {
  if (entry_ == Entry::Other) {
    if (!otherLines_.empty())
      otherLines_.push_back('\n');
    otherLines_.append(line);
    return;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || seenKeys_.size() == kMostKeptFields)
    return;
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  // The first of a key counts, as it always did.
  if (std::find(seenKeys_.begin(), seenKeys_.end(), key) != seenKeys_.end())
    return;
  seenKeys_.push_back(key);
  const bool item = entry_ == Entry::Folder || entry_ == Entry::Bookmark;
  if (item && key == "NAME") {
    SetAttribute(element_, "name", value);
    return;
  }
  if (entry_ == Entry::Bookmark && key == "URL") {
    SetAttribute(element_, "url", value);
    return;
  }
  if (item && key == "CREATED") {
    if (const auto seconds = ParseSeconds(value)) {
      SetTime(element_, kAddedAttribute, *seconds);
      return;
    }
  } else if (item && key == "DESCRIPTION" && !value.empty()) {
    SetAttribute(element_, kDescriptionAttribute, DecodedDescription(value));
    return;
  } else if (item && key == "SHORT NAME" && !value.empty()) {
    SetAttribute(element_, kKeywordAttribute, value);
    return;
  } else if (entry_ == Entry::Folder && key == "TRASH FOLDER" && value == "YES" &&
             trashLevel_ == 0) {
    // Deleted items are no bookmarks: the trash is kept aside, and a trash inside it is one
    // of its folders.
    element_.set_name(kTrashElement);
    trashLevel_ = open_.size() - 1;
  }
  if (IsKeepableKey(key)) {
    // Each key once, and upper case never meets the document's own names.
    name_.assign(key);
    std::replace(name_.begin(), name_.end(), ' ', '-');
    element_.append_attribute(name_.c_str()).set_value(value.data(), value.size());
  }
}

void HotlistReader::EndEntry() {
  if (entry_ == Entry::Other && !otherLines_.empty())
    SetAttribute(element_, "lines", otherLines_);
  entry_ = Entry::None;
  element_ = Node();
  seenKeys_.clear();
  otherLines_.clear();
}

void HotlistReader::CloseFolder() {
  // A "-" outside every folder closes nothing.
  if (open_.size() <= 1)
    return;
  if (open_.size() - 1 == trashLevel_)
    trashLevel_ = 0;
  open_.pop_back();
}

} // namespace quillary::files
