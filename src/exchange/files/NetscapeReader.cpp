#include "exchange/files/NetscapeReader.h"

#include "base/NestingLimit.h"
#include "base/Text.h"
#include "exchange/files/HtmlCharacterReferences.h"
#include "exchange/files/KeptItems.h"

#include <algorithm>
#include <vector>

namespace quillary::files {

namespace {

// The tags that give the file its structure; every other tag is markup inside a text.
enum class Tag {
  Folder,
  FolderEnd,
  Bookmark,
  BookmarkEnd,
  List,
  ListEnd,
  Term,
  Description,
  Rule,
  Inline
};

// Every tag of a file passes here, so it is told by its length and letters, not by a search.
Tag KindOfTag(std::string_view name) {
  const auto is = [&](std::size_t i, char upper) { return (name[i] & ~0x20) == upper; };
  switch (name.size()) {
  case 1:
    return is(0, 'A') ? Tag::Bookmark : Tag::Inline;
  case 2:
    if (name[0] == '/')
      return is(1, 'A') ? Tag::BookmarkEnd : Tag::Inline;
    if (is(0, 'H'))
      return name[1] == '3' ? Tag::Folder : is(1, 'R') ? Tag::Rule : Tag::Inline;
    if (is(0, 'D'))
      return is(1, 'L')   ? Tag::List
             : is(1, 'T') ? Tag::Term
             : is(1, 'D') ? Tag::Description
                          : Tag::Inline;
    return Tag::Inline;
  case 3:
    if (name[0] != '/')
      return Tag::Inline;
    if (is(1, 'H') && name[2] == '3')
      return Tag::FolderEnd;
    return is(1, 'D') && is(2, 'L') ? Tag::ListEnd : Tag::Inline;
  default:
    return Tag::Inline;
  }
}

// The attributes a browser may give an element stay in the document under their names in upper
// case, when such a name is one XML can hold; the document's own attributes are lower case, so
// the two never meet. A hostile tag with thousands of attributes keeps the first ones only.
constexpr std::size_t kMostKeptAttributes = 64;

// Letters of either case: the name is kept in upper case.
bool IsKeepableName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !(letter(name[0]) || name[0] == '_'))
    return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
  });
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls keep(name, value) for each attribute of the tag, the name as written. The tokenizer
// runs valueless attributes into the name after them ("FOLDED ADD_DATE"): those are split up
// again, each without a value, as browsers read them.
template <class Keep> void ForEachAttribute(const THTMLTag& tag, Keep&& keep) {
  for (const THTMLParam& param : tag.Params) {
    std::string_view words = param.Name.View();
    while (!words.empty()) {
      const std::size_t end = std::find_if(words.begin(), words.end(), IsSpace) - words.begin();
      std::size_t next = end;
      while (next < words.size() && IsSpace(words[next]))
        ++next;
      keep(words.substr(0, end), next < words.size() ? std::string_view() : param.Value.View());
      words.remove_prefix(next);
    }
  }
}

bool HasAttribute(const THTMLTag& tag, std::string_view upperName) {
  bool found = false;
  ForEachAttribute(tag, [&](std::string_view name, std::string_view) {
    found = found || EqualsIgnoringAsciiCase(name, upperName);
  });
  return found;
}

// The text with its character references decoded, copied only where it holds one.
std::string_view Decoded(std::string_view text, std::string& buffer) {
  if (text.find('&') == std::string_view::npos)
    return text;
  buffer = html::DecodeCharacterReferences(text);
  return buffer;
}

// Sets the element's attributes from its tag, each name once (the first one counts): the dates,
// the keyword and the toolbar mark in the document's own words, everything else under its own
// name in upper case. A bookmark's address was read before, as its second attribute.
void KeepAttributes(Node element, const THTMLTag& tag, bool bookmark) {
  std::string_view seen[kMostKeptAttributes];
  std::size_t kept = 0;
  std::string name;
  std::string buffer;
  ForEachAttribute(tag, [&](std::string_view written, std::string_view raw) {
    if (kept == kMostKeptAttributes || !IsKeepableName(written) ||
        (bookmark && EqualsIgnoringAsciiCase(written, "HREF")))
      return;
    for (std::size_t i = 0; i < kept; ++i)
      if (EqualsIgnoringAsciiCase(seen[i], written))
        return;
    seen[kept++] = written;
    name.assign(written);
    for (char& c : name)
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    const std::string_view value = Decoded(raw, buffer);
    // An empty "ID" is what exported files carry in place of one.
    if (name == "ID" && value.empty())
      return;
    if (name == "ADD_DATE" || name == "LAST_MODIFIED") {
      if (const auto seconds = ParseSeconds(value)) {
        SetTime(element, name == "ADD_DATE" ? kAddedAttribute : kModifiedAttribute, *seconds);
        return;
      }
    } else if (bookmark && name == "SHORTCUTURL" && !value.empty()) {
      SetAttribute(element, kKeywordAttribute, value);
      return;
    } else if (!bookmark && name == "PERSONAL_TOOLBAR_FOLDER") {
      SetAttribute(element, "PERSONAL_TOOLBAR_FOLDER", "true");
      return;
    }
    // Upper case never meets the document's own names, which are lower case.
    element.append_attribute(name.c_str()).set_value(value.data(), value.size());
  });
}

// The first "HREF" of a bookmark's tag; none when it has no such attribute.
bool FindAddress(const THTMLTag& tag, std::string_view& address) {
  bool found = false;
  ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
    if (!found && EqualsIgnoringAsciiCase(name, "HREF")) {
      address = value;
      found = true;
    }
  });
  return found;
}

} // namespace

NetscapeReader::Text NetscapeReader::CollectText(std::size_t from, std::string_view closingTag) {
  Text result;
  const std::size_t count = parser_.Items.size();
  for (std::size_t i = from; i < count; ++i) {
    ++visited_;
    const THTMLEntry& item = parser_.Items[i];
    if (const auto* text = std::get_if<THTMLText>(&item)) {
      result.found = true;
      result.text += Decoded(text->View(), buffer_);
      continue;
    }
    const auto* tag = std::get_if<THTMLTag>(&item);
    if (!tag)
      continue;
    if (!closingTag.empty() && EqualsIgnoringAsciiCase(tag->Name.View(), closingTag)) {
      result.resume = i + 1;
      return result;
    }
    if (KindOfTag(tag->Name.View()) != Tag::Inline) {
      result.resume = i;
      return result;
    }
  }
  result.resume = count;
  return result;
}

// Whether the folder has a list of its own: the first tag from from on that gives structure,
// past its description and any markup, is a "DL". Some browsers write an empty folder as a bare
// "H3" followed by the next item.
bool NetscapeReader::OpensOwnList(std::size_t from) {
  for (std::size_t i = from; i < parser_.Items.size(); ++i) {
    ++visited_;
    const auto* tag = std::get_if<THTMLTag>(&parser_.Items[i]);
    if (!tag)
      continue;
    switch (KindOfTag(tag->Name.View())) {
    case Tag::List:
      return true;
    case Tag::Folder:
    case Tag::Bookmark:
    case Tag::ListEnd:
    case Tag::Term:
    case Tag::Rule:
      return false;
    default:
      break;
    }
  }
  return false;
}

std::size_t NetscapeReader::Read(std::size_t start, Node parent) {
  // One level per open folder, kept here rather than on the call stack so that a hostile depth
  // of nesting cannot exhaust it.
  struct Level {
    Node folder;
    std::size_t lentLists = 0; // open lists of unnamed toolbar folders that belong to this level
  };
  std::vector<Level> levels{{parent}};
  Node described; // the folder or bookmark a following "DD" describes
  const auto checkDepth = [&] {
    // What is appended now lies levels.size() levels below the root.
    if (levels.size() > kMaxFolderDepth)
      throw NestedTooDeep("The bookmark file");
  };
  const std::size_t count = parser_.Items.size();
  for (std::size_t i = start; i < count; ++i) {
    ++visited_;
    const auto* tag = std::get_if<THTMLTag>(&parser_.Items[i]);
    if (!tag)
      continue;
    Level& level = levels.back();
    switch (KindOfTag(tag->Name.View())) {
    case Tag::Folder: {
      const Text title = CollectText(i + 1, "/H3");
      const bool ownList = OpensOwnList(title.resume);
      if (title.text.empty() && HasAttribute(*tag, "PERSONAL_TOOLBAR_FOLDER")) {
        // The unnamed toolbar folder of an exported file: its items belong to this level.
        if (ownList)
          ++level.lentLists;
        described = Node();
      } else {
        checkDepth();
        Node folder = AppendElement(level.folder, "folder");
        SetAttribute(folder, "name", title.text);
        SetAttribute(folder, "gid", NewGid());
        KeepAttributes(folder, *tag, false);
        described = folder;
        // Without a list the folder stays empty, and what follows belongs to the current level.
        if (ownList)
          levels.push_back({folder});
      }
      i = title.resume - 1;
      break;
    }
    case Tag::ListEnd:
      if (level.lentLists > 0)
        --level.lentLists;
      else if (levels.size() > 1)
        levels.pop_back();
      // A "/DL" at the top closes nothing; what follows it is read all the same.
      described = Node();
      break;
    case Tag::Bookmark: {
      checkDepth();
      const Text title = CollectText(i + 1, "/A");
      Node bookmark = AppendElement(level.folder, "url");
      if (title.found)
        SetAttribute(bookmark, "name", title.text);
      std::string_view address;
      if (FindAddress(*tag, address)) {
        std::string buffer;
        SetAttribute(bookmark, "url", Decoded(address, buffer));
      }
      SetAttribute(bookmark, "gid", NewGid());
      KeepAttributes(bookmark, *tag, true);
      described = bookmark;
      i = title.resume - 1;
      break;
    }
    case Tag::Description: {
      const Text text = CollectText(i + 1, {});
      const std::string_view description = TrimmedView(text.text);
      if (described && !described.attribute(kDescriptionAttribute) && !description.empty())
        SetAttribute(described, kDescriptionAttribute, description);
      i = text.resume - 1;
      break;
    }
    case Tag::Rule:
      checkDepth();
      AppendElement(level.folder, kSeparatorElement);
      described = Node();
      break;
    default:
      break;
    }
  }
  return count;
}

} // namespace quillary::files
