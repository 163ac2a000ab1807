#include "exchange/files/ChromiumFile.h"

#include "base/Error.h"
#include "base/NestingLimit.h"
#include "base/Text.h"
#include "exchange/files/Md5.h"
#include "platform/Unicode.h"
#include "store/DocumentWalk.h"
#include "store/DuplicateKey.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillary::chromium {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;
// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr std::int64_t kEpochDifference = 11644473600;
// The browser's JSON reader refuses anything nested deeper.
constexpr std::size_t kMaxJsonDepth = 200;
// What the reader follows before it gives up: far deeper than any file the browser wrote, and
// shallow enough for the reader's recursion.
constexpr std::size_t kMaxParsedDepth = 1000;

constexpr std::string_view kRootGuids[] = {"0bc5d13f-2cba-5d74-951f-3f233fe6c908",
                                           "82b081ec-3dd3-529c-8475-ab6c344590dd",
                                           "4cf2e351-0e85-532b-bb37-df045d8f8d0f"};

// A folder or bookmark of the file, or one that an export adds. Texts of the file point into
// the parsed buffer, those of new nodes into the writer's own store.
struct FileNode {
  std::string_view key; // the member name under "roots" for a root, else empty
  std::string_view id, name, type, url, dateAdded, dateModified;
  bool hasName = false, hasType = false, hasUrl = false;
  bool isRoot = false;
  bool hasChildren = false;      // a "children" list
  std::size_t objectOpen = 0;    // just after the node's '{'
  std::size_t childrenOpen = 0;  // just after the children's '['
  std::size_t childrenClose = 0; // at the children's ']'
  std::size_t depth = 0;         // JSON levels down to the node's object, the top object's 1
  int first = -1, last = -1, next = -1;
  bool isNew = false;
  Node source; // the collection's element a new node comes from

  // A root is a folder whatever its type; an extra root may hold roots instead of children.
  bool IsFolder() const {
    return isRoot ? hasChildren || first >= 0 : hasChildren && hasType && type == "folder";
  }
  bool IsUrl() const { return !isRoot && hasType && type == "url" && hasUrl && !url.empty(); }
};

// The file as one pass of the reader leaves it: its nodes and where they sit in the bytes.
struct ParsedFile {
  std::string text;       // the bytes, with the strings decoded in place
  std::size_t offset = 0; // a byte-order mark skipped
  std::vector<FileNode> nodes;
  std::vector<int> roots; // in file order
  bool hasRoots = false;
  bool versionOne = false;
  std::size_t topOpen = 0;
  std::optional<std::pair<std::size_t, std::size_t>> checksum; // the value's span
  std::size_t maxDepth = 0;
  std::uint64_t maxId = 0;
  std::string error; // the parser's, empty when the bytes are JSON

  int Root(std::string_view key) const {
    for (int root : roots)
      if (nodes[root].key == key)
        return root;
    return -1;
  }
  void Append(int parent, int child) {
    FileNode& up = nodes[parent];
    if (up.last < 0)
      up.first = child;
    else
      nodes[up.last].next = child;
    up.last = child;
  }
};

constexpr std::string_view kStandardRoots[] = {"bookmark_bar", "other", "synced"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsStandardRoot(std::string_view key) {
  return std::ranges::find(kStandardRoots, key) != std::end(kStandardRoots);
}

// The reader's handler: a stack of what each open object or list is to the bookmarks.
class Scanner : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Scanner> {
public:
  Scanner(ParsedFile& file, rapidjson::InsituStringStream& stream) : file_(file), stream_(stream) {}

  bool StartObject() {
    if (levels_.size() >= kMaxParsedDepth)
      return false;
    Level* parent = Top();
    Frame frame = Frame::Other;
    int node = -1;
    if (!parent) {
      frame = Frame::Top;
      file_.topOpen = Offset();
    } else if (parent->frame == Frame::Top && parent->key == "roots") {
      frame = Frame::Roots;
      file_.roots.clear(); // the last "roots" counts, as in the browser
      file_.hasRoots = true;
    } else if (parent->frame == Frame::Roots ||
               (parent->frame == Frame::Node && IsContainerRoot(parent->node) &&
                parent->key != "meta_info")) {
      // A root, or a root inside an extra root, as the custom roots of some builds are.
      frame = Frame::Node;
      node = NewNode(parent->key, true);
      if (parent->frame == Frame::Roots)
        file_.roots.push_back(node);
      else
        file_.Append(parent->node, node);
    } else if (parent->frame == Frame::Children) {
      frame = Frame::Node;
      node = NewNode({}, false);
      file_.Append(parent->node, node);
    }
    Push(frame, node);
    return true;
  }

  bool EndObject(rapidjson::SizeType) {
    if (levels_.size() == 1)
      EndChecksum(Offset() - 1);
    const Level level = Pop();
    if (level.frame == Frame::Roots)
      file_.hasRoots = true;
    return ValueDone(false, level.frame == Frame::Roots);
  }

  bool StartArray() {
    if (levels_.size() >= kMaxParsedDepth)
      return false;
    Level* parent = Top();
    if (parent && parent->frame == Frame::Node && parent->key == "children") {
      FileNode& node = file_.nodes[parent->node];
      // The last "children" counts; what an earlier one held is no longer the node's.
      node.first = node.last = -1;
      node.hasChildren = true;
      node.childrenOpen = Offset();
      Push(Frame::Children, parent->node);
    } else {
      Push(Frame::Other, -1);
    }
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    const Level level = Pop();
    if (level.frame == Frame::Children)
      file_.nodes[level.node].childrenClose = Offset() - 1;
    return ValueDone(false, false);
  }

  bool Key(const char* text, rapidjson::SizeType length, bool) {
    Level& level = *Top();
    if (level.frame == Frame::Top)
      EndChecksum(Offset());
    level.key = {text, length};
    return true;
  }

  bool String(const char* text, rapidjson::SizeType length, bool) {
    Level* level = Top();
    // The reader hands over a string before it moves the stream past it: the offset is still
    // the opening quote's.
    if (level && level->frame == Frame::Top && level->key == "checksum")
      checksumBegin_ = Offset();
    if (level && level->frame == Frame::Node) {
      FileNode& node = file_.nodes[level->node];
      const std::string_view value(text, length);
      if (level->key == "id") {
        node.id = value;
        std::uint64_t id = 0;
        if (auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
            error == std::errc() && end == value.data() + value.size())
          file_.maxId = std::max(file_.maxId, id);
      } else if (level->key == "name") {
        node.name = value;
        node.hasName = true;
      } else if (level->key == "type") {
        node.type = value;
        node.hasType = true;
      } else if (level->key == "url") {
        node.url = value;
        node.hasUrl = true;
      } else if (level->key == "date_added") {
        node.dateAdded = value;
      } else if (level->key == "date_modified") {
        node.dateModified = value;
      }
    }
    return ValueDone(false, false);
  }

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return ValueDone(std::string_view(text, length) == "1", false);
  }
  bool Null() { return ValueDone(false, false); }
  bool Bool(bool) { return ValueDone(false, false); }

private:
  enum class Frame : std::uint8_t { Top, Roots, Node, Children, Other };
  struct Level {
    Frame frame;
    int node;
    std::string_view key;
  };

  std::size_t Offset() const { return file_.offset + stream_.Tell(); }
  Level* Top() { return levels_.empty() ? nullptr : &levels_.back(); }
  void Push(Frame frame, int node) {
    levels_.push_back({frame, node, {}});
    file_.maxDepth = std::max(file_.maxDepth, levels_.size());
    if (frame == Frame::Node) {
      file_.nodes[node].depth = levels_.size();
      file_.nodes[node].objectOpen = Offset();
    }
  }
  Level Pop() {
    Level level = levels_.back();
    levels_.pop_back();
    return level;
  }
  int NewNode(std::string_view key, bool isRoot) {
    file_.nodes.emplace_back();
    file_.nodes.back().key = key;
    file_.nodes.back().isRoot = isRoot;
    return static_cast<int>(file_.nodes.size() - 1);
  }
  bool IsContainerRoot(int node) const {
    return file_.nodes[node].isRoot && !IsStandardRoot(file_.nodes[node].key);
  }

  // A value ended: what the top object's keys and the children lists need to know of it.
  bool ValueDone(bool isOne, bool isObject) {
    Level* level = Top();
    if (!level)
      return true;
    if (level->frame == Frame::Top) {
      if (level->key == "version")
        file_.versionOne = isOne;
      else if (level->key == "roots" && !isObject)
        file_.hasRoots = false, file_.roots.clear();
    }
    return true;
  }

  // The checksum string ends where the blanks and the comma before the next key, or the blanks
  // before the closing brace, begin.
  void EndChecksum(std::size_t next) {
    if (!checksumBegin_)
      return;
    const std::string& text = *original_;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t end = next;
    while (end > *checksumBegin_ && blank(text[end - 1]))
      --end;
    if (end > *checksumBegin_ && text[end - 1] == ',')
      --end;
    while (end > *checksumBegin_ && blank(text[end - 1]))
      --end;
    file_.checksum = {*checksumBegin_, end};
    checksumBegin_.reset();
  }

public:
  const std::string* original_ = nullptr;

private:
  ParsedFile& file_;
  rapidjson::InsituStringStream& stream_;
  std::vector<Level> levels_;
  std::optional<std::size_t> checksumBegin_;
};

// Reads the bytes once; the text keeps them with the strings decoded in place. The original
// bytes, when given, let the scanner find where a value starts.
ParsedFile Scan(std::string bytes, const std::string* original) {
  ParsedFile file;
  file.text = std::move(bytes);
  if (file.text.starts_with("\xEF\xBB\xBF"))
    file.offset = 3;
  rapidjson::InsituStringStream stream(file.text.data() + file.offset);
  Scanner scanner(file, stream);
  scanner.original_ = original ? original : &file.text;
  rapidjson::Reader reader;
  // Numbers as they stand; bytes that are not UTF-8 pass, as the browser lets them. The reader
  // recurses, which the scanner bounds at kMaxParsedDepth levels.
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  // A zero byte would end the parse early and hide what follows.
  if (file.text.find('\0', file.offset) != std::string::npos) {
    file.error = "a zero byte";
    return file;
  }
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, scanner);
  if (result.Code() == rapidjson::kParseErrorTermination)
    file.error = "it is nested more than " + std::to_string(kMaxParsedDepth) + " levels deep";
  else if (result.IsError())
    file.error = std::string(rapidjson::GetParseError_En(result.Code())) + " (at byte " +
                 std::to_string(result.Offset() + file.offset) + ")";
  return file;
}

std::optional<std::int64_t> SecondsSince1970(std::string_view browserTime) {
  std::int64_t microseconds = 0;
  const char* end = browserTime.data() + browserTime.size();
  if (auto [stop, error] = std::from_chars(browserTime.data(), end, microseconds);
      error != std::errc() || stop != end || microseconds <= 0)
    return std::nullopt;
  return microseconds / kMicrosecondsPerSecond - kEpochDifference;
}

// The UTF-16LE bytes of UTF-8 text; a byte that starts no character counts as U+FFFD.
void AppendUtf16Le(std::string& out, std::string_view text) {
  auto unit = [&](char16_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  const std::string repaired = IsWellFormedUtf8(text) ? std::string() : RepairedUtf8(text);
  const std::string_view utf8 = repaired.empty() ? text : std::string_view(repaired);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(static_cast<char16_t>(0xD800 + (code >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(code));
    }
  }
}

std::string Checksum(const ParsedFile& file) {
  Md5 md5;
  std::string buffer;
  std::vector<int> open;
  for (std::string_view key : kStandardRoots) {
    const int root = file.Root(key);
    if (root >= 0)
      open.push_back(root);
    while (!open.empty()) {
      const FileNode& node = file.nodes[open.back()];
      open.pop_back();
      buffer += node.id;
      AppendUtf16Le(buffer, node.name);
      if (node.IsUrl()) {
        buffer += "url";
        buffer += node.url;
      } else {
        buffer += "folder";
        // Children in order: pushed last to first.
        std::vector<int> children;
        for (int child = node.first; child >= 0; child = file.nodes[child].next)
          if (file.nodes[child].IsFolder() || file.nodes[child].IsUrl())
            children.push_back(child);
        open.insert(open.end(), children.rbegin(), children.rend());
      }
      if (buffer.size() >= 65536) {
        md5.Add(buffer);
        buffer.clear();
      }
    }
  }
  md5.Add(buffer);
  return md5.HexDigest();
}

std::string_view RootName(const FileNode& root) {
  if (root.key == "bookmark_bar")
    return kBarName;
  if (root.key == "other")
    return kOtherName;
  if (root.key == "synced")
    return kSyncedName;
  return root.hasName && !root.name.empty() ? root.name : root.key;
}

void SetDates(Node element, const FileNode& node) {
  if (auto added = SecondsSince1970(node.dateAdded))
    SetTime(element, kAddedAttribute, *added);
  if (auto modified = SecondsSince1970(node.dateModified))
    SetTime(element, kModifiedAttribute, *modified);
}

// Builds the document's folders and bookmarks below target from the root's children.
void ReadRoot(const ParsedFile& file, int root, Node target, std::string_view subject) {
  struct Open {
    int next; // the next child to read
    Node element;
  };
  std::vector<Open> open{{file.nodes[root].first, target}};
  while (!open.empty()) {
    const int index = open.back().next;
    if (index < 0) {
      open.pop_back();
      continue;
    }
    const Node parent = open.back().element;
    const FileNode& node = file.nodes[index];
    open.back().next = node.next;
    const bool folder = node.IsFolder();
    if (!folder && !node.IsUrl())
      continue; // an unknown type, as the browser drops it
    if (node.isRoot && node.first < 0)
      continue; // a root inside an extra root, with nothing in it
    // Root level 1 is the top-level folder; below it, one level per open folder.
    if (open.size() + 1 > kMaxFolderDepth)
      throw NestedTooDeep(subject);
    Node element = AppendElement(parent, folder ? "folder" : "url");
    SetAttribute(element, "name", node.isRoot ? RootName(node) : node.name);
    if (!folder)
      SetAttribute(element, "url", node.url);
    SetAttribute(element, "gid", NewGid());
    SetDates(element, node);
    if (folder)
      open.push_back({node.first, element});
  }
}

} // namespace

std::int64_t BrowserTimeNow() {
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return sinceEpoch.count() + kEpochDifference * kMicrosecondsPerSecond;
}

std::unique_ptr<BookmarkDocument> ReadBookmarks(std::string bytes, std::string_view subject) {
  ParsedFile file = Scan(std::move(bytes), nullptr);
  if (!file.error.empty())
    throw Error(std::string(subject) + " is not a bookmarks file: " + file.error + ".");
  if (!file.hasRoots)
    throw Error(std::string(subject) + " is not a bookmarks file: it has no roots.");
  auto document = NewBookmarkDocument("UTF-8");
  // The three roots in the order the browser shows them, then the others in file order.
  std::vector<int> order;
  for (std::string_view key : kStandardRoots)
    if (int root = file.Root(key); root >= 0)
      order.push_back(root);
  for (int root : file.roots)
    if (!IsStandardRoot(file.nodes[root].key))
      order.push_back(root);
  for (int root : order) {
    const FileNode& node = file.nodes[root];
    if (!node.IsFolder() || node.first < 0)
      continue;
    Node folder = AppendElement(Root(*document), "folder");
    SetAttribute(folder, "name", RootName(node));
    SetAttribute(folder, "gid", NewGid());
    SetDates(folder, node);
    ReadRoot(file, root, folder, subject);
    if (!folder.first_child())
      RemoveElement(folder); // nothing of a type the browser knows
  }
  return document;
}

std::string ChecksumOf(std::string bytes) {
  const ParsedFile file = Scan(std::move(bytes), nullptr);
  return file.error.empty() && file.hasRoots ? Checksum(file) : std::string();
}

namespace {

// Appends the writer's text to a string, each line break followed by the indent of the list the
// text goes into, so that new nodes line up with the browser's own.
struct IndentingStream {
  using Ch = char;
  std::string& out;
  std::string_view indent;
  void Put(char c) {
    out.push_back(c);
    if (c == '\n')
      out += indent;
  }
  void Flush() {}
};

} // namespace
} // namespace quillary::chromium

// The writer puts the characters of a string through PutUnsafe; a string's line breaks are
// escaped, so they skip the indent check.
namespace rapidjson {
template <> inline void PutUnsafe(quillary::chromium::IndentingStream& stream, char c) {
  stream.out.push_back(c);
}
} // namespace rapidjson

namespace quillary::chromium {
namespace {

using Writer = rapidjson::PrettyWriter<IndentingStream>;

void WriteString(Writer& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

std::string NewBookmarksFile(std::int64_t now) {
  std::string text;
  IndentingStream stream{text, {}};
  Writer writer(stream);
  writer.SetIndent(' ', 3);
  writer.StartObject();
  writer.Key("checksum");
  writer.String("");
  writer.Key("roots");
  writer.StartObject();
  const std::string_view names[] = {kBarName, kOtherName, kSyncedName};
  for (int i = 0; i < 3; ++i) {
    WriteString(writer, kStandardRoots[i]);
    writer.StartObject();
    writer.Key("children");
    writer.StartArray();
    writer.EndArray();
    writer.Key("date_added");
    WriteString(writer, std::to_string(now));
    writer.Key("date_last_used");
    writer.String("0");
    writer.Key("date_modified");
    writer.String("0");
    writer.Key("guid");
    WriteString(writer, kRootGuids[i]);
    writer.Key("id");
    WriteString(writer, std::to_string(i + 1));
    writer.Key("name");
    WriteString(writer, names[i]);
    writer.Key("type");
    writer.String("folder");
    writer.EndObject();
  }
  writer.EndObject();
  writer.Key("version");
  writer.Int(1);
  writer.EndObject();
  return text;
}

namespace {

// The blanks that start the line holding the offset.
std::string IndentOfLine(std::string_view text, std::size_t offset) {
  std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  start = start == std::string_view::npos ? 0 : start + 1;
  std::size_t end = start;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
    ++end;
  return std::string(text.substr(start, end - start));
}

} // namespace

std::string BrowserUrlForm(std::string_view url) {
  const std::size_t colon = url.find(':');
  auto schemeChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  };
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(url[0])) ||
      !std::all_of(url.begin(), url.begin() + colon, schemeChar))
    return std::string(url);
  std::string scheme(url.substr(0, colon));
  LowerAsciiInPlace(scheme);
  std::string_view rest = url.substr(colon + 1);
  if (DefaultPort(scheme).empty() || !rest.starts_with("//"))
    return scheme + ":" + std::string(rest);
  rest.remove_prefix(2);
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#\\"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view after = rest.substr(authorityEnd);
  const std::size_t at = authority.rfind('@');
  const std::string_view user = at == std::string_view::npos ? "" : authority.substr(0, at + 1);
  std::string_view hostPort = authority.substr(user.size());
  // Hosts that the browser would unescape or read as an address of its own are left as they are.
  if (hostPort.empty() || hostPort.front() == '[' || hostPort.find('%') != std::string_view::npos)
    return scheme + ":" + std::string(url.substr(colon + 1));
  const std::size_t portColon = hostPort.find(':');
  std::string host(hostPort.substr(0, portColon));
  if (std::any_of(host.begin(), host.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    std::optional<std::string> ascii = platform::HostToAscii(host);
    if (!ascii)
      return scheme + ":" + std::string(url.substr(colon + 1));
    host = std::move(*ascii);
  }
  LowerAsciiInPlace(host);
  const std::string_view port =
      portColon == std::string_view::npos ? "" : hostPort.substr(portColon + 1);
  std::string form;
  form.reserve(url.size() + 16);
  form.append(scheme).append("://").append(user).append(host);
  if (!port.empty() && port != DefaultPort(scheme))
    form.append(":").append(port);
  if (after.empty() || after.front() == '?' || after.front() == '#')
    form += "/";
  // The characters the browser escapes, which differ between path, query and fragment; bytes
  // beyond ASCII are escaped everywhere, and a backslash in the path is a slash.
  enum { Path, Query, Fragment } part = Path;
  for (char c : after) {
    if (c == '?' && part == Path)
      part = Query;
    else if (c == '#' && part != Fragment)
      part = Fragment;
    const std::string_view escaped = part == Path    ? " \"<>`{}|^"
                                     : part == Query ? " \"<>'"
                                                     : " \"<>`";
    if (part == Path && c == '\\') {
      form += '/';
    } else if (static_cast<unsigned char>(c) >= 0x80 || escaped.find(c) != std::string_view::npos) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      form += '%';
      form += kHex[byte >> 4];
      form += kHex[byte & 15];
    } else {
      form += c;
    }
  }
  return form;
}

namespace {

// Adds what the collection holds and the file lacks to the parsed file's nodes.
class Merger {
public:
  Merger(ParsedFile& file, std::string_view browser)
      : file_(file), browser_(browser), nextId_(file.maxId + 1) {}

  void Merge(const BookmarkDocument& collection) {
    const int bar = file_.Root("bookmark_bar");
    const int other = file_.Root("other");
    const int synced = file_.Root("synced");
    for (Node top = Root(collection).first_child(); top; top = top.next_sibling()) {
      if (IsFolder(top)) {
        const std::string_view name = AttributeText(top, "name");
        const int root = name == kBarName ? bar : name == kSyncedName ? synced : other;
        if (name == kBarName || name == kOtherName || name == kSyncedName) {
          MergeInto(top.first_child(), root);
          continue;
        }
      }
      MergeOne(top, other);
    }
  }

  bool AddedAny() const { return added_; }

private:
  struct Index {
    std::unordered_map<std::string_view, int> folders; // the first of each name
    std::unordered_set<std::string_view> urls;
  };

  Index& IndexOf(int target) {
    auto [found, created] = indexes_.try_emplace(target);
    if (created)
      for (int child = file_.nodes[target].first; child >= 0; child = file_.nodes[child].next) {
        const FileNode& node = file_.nodes[child];
        // Both sides are compared as UTF-8, as the collection's text is written.
        if (node.IsFolder())
          found->second.folders.try_emplace(Utf8(node.name), child);
        else if (node.IsUrl())
          found->second.urls.insert(Form(Utf8(node.url)));
      }
    return found->second;
  }

  // The merge of a run of siblings from first on into target, with the one walk of the
  // document.
  // Walks the collection, each folder matched to (or added as) the browser's folder it goes into.
  struct MergeVisitor {
    Merger& merger;
    std::vector<int> targets;
    void EnterFolder(Node folder, std::size_t) {
      targets.push_back(merger.FolderFor(folder, targets.back()));
    }
    void LeaveFolder(Node, std::size_t) { targets.pop_back(); }
    void Bookmark(Node bookmark, std::size_t) { merger.AddUrl(bookmark, targets.back()); }
  };

  void MergeInto(Node first, int target) {
    if (first)
      WalkSiblings(first, MergeVisitor{*this, {target}});
  }

  void MergeOne(Node element, int target) { WalkTree(element, MergeVisitor{*this, {target}}); }

  // The collection's own text when it is UTF-8 (the collection outlives the export), else a
  // repaired copy kept here.
  std::string_view Utf8(std::string_view text) {
    std::string buffer;
    const std::string_view utf8 = AsUtf8(text, buffer);
    return utf8.data() == text.data() ? text : strings_.emplace_back(std::move(buffer));
  }

  int AddNode(Node source, int target, bool folder) {
    const FileNode& parent = file_.nodes[target];
    // A folder's list of children takes one level more than the folder.
    const std::size_t depth = parent.depth + 2;
    if ((folder ? depth + 1 : depth) > kMaxJsonDepth)
      throw Error("The collection is nested too deep for " + std::string(browser_) +
                  ", which reads no more than " + std::to_string(kMaxBrowserLevels) +
                  " levels of folders.");
    FileNode node;
    node.isNew = true;
    node.source = source;
    node.depth = depth;
    node.id = strings_.emplace_back(std::to_string(nextId_++));
    node.name = Utf8(AttributeText(source, "name"));
    node.hasName = node.hasType = true;
    node.type = folder ? "folder" : "url";
    node.hasChildren = folder;
    if (!folder) {
      node.hasUrl = true; // the address is set by AddUrl
    }
    file_.nodes.push_back(node);
    const int index = static_cast<int>(file_.nodes.size() - 1);
    file_.Append(target, index);
    added_ = true;
    return index;
  }

  int FolderFor(Node folder, int target) {
    Index& index = IndexOf(target);
    const std::string_view name = Utf8(AttributeText(folder, "name"));
    if (auto found = index.folders.find(name); found != index.folders.end())
      return found->second;
    const int created = AddNode(folder, target, true);
    index.folders.emplace(file_.nodes[created].name, created);
    return created;
  }

  // Addresses are matched in the form the browser keeps them, which it writes at its next
  // save: otherwise every export after that save would add them again.
  void AddUrl(Node bookmark, int target) {
    Index& index = IndexOf(target);
    const std::string_view url = Form(Utf8(AttributeText(bookmark, "url")));
    if (index.urls.contains(url))
      return;
    const int created = AddNode(bookmark, target, false);
    file_.nodes[created].url = url;
    index.urls.insert(url);
  }

  // The address in the browser's form, kept here only when it differs.
  std::string_view Form(std::string_view url) {
    std::string form = BrowserUrlForm(url);
    return form == url ? url : strings_.emplace_back(std::move(form));
  }

  ParsedFile& file_;
  std::string_view browser_;
  std::uint64_t nextId_;
  bool added_ = false;
  std::deque<std::string> strings_;
  std::unordered_map<int, Index> indexes_;
};

// The text of new nodes, laid out as the browser lays out its own.
class Emitter {
public:
  Emitter(const ParsedFile& file, std::string now) : file_(file), now_(std::move(now)) {}

  // Appends the new children of a list, from first on, each indented below indent.
  void AppendNodes(std::string& out, int first, const std::string& indent) {
    IndentingStream stream{out, indent};
    for (int child = first; child >= 0; child = file_.nodes[child].next) {
      if (child != first)
        out += ", ";
      Writer writer(stream);
      writer.SetIndent(' ', 3);
      Write(writer, child);
    }
  }

private:
  void Write(Writer& writer, int index) {
    const FileNode& node = file_.nodes[index];
    writer.StartObject();
    if (node.hasChildren) {
      writer.Key("children");
      writer.StartArray();
      for (int child = node.first; child >= 0; child = file_.nodes[child].next)
        Write(writer, child);
      writer.EndArray();
    }
    writer.Key("date_added");
    WriteString(writer, now_);
    writer.Key("date_last_used");
    writer.String("0");
    if (node.hasChildren) {
      writer.Key("date_modified");
      WriteString(writer, now_);
    }
    writer.Key("guid");
    std::string guid = NewGid();
    LowerAsciiInPlace(guid);
    WriteString(writer, guid);
    writer.Key("id");
    WriteString(writer, node.id);
    writer.Key("name");
    WriteString(writer, node.name);
    writer.Key("type");
    WriteString(writer, node.type);
    if (!node.hasChildren) {
      writer.Key("url");
      WriteString(writer, node.url);
    }
    writer.EndObject();
  }

  const ParsedFile& file_;
  std::string now_;
};

// A change to the file's bytes: at an offset, bytes removed and text put in their place, with
// the new children of a list written between its prefix and suffix when the output is made.
struct Edit {
  std::size_t at;
  std::size_t removed;
  std::string prefix;
  int firstNew = -1;
  std::string indent;
  std::string suffix;
};

// Why the browser would empty the file on loading it; empty when it would not.
std::string ResetReason(const ParsedFile& file) {
  if (!file.error.empty())
    return "it is not JSON: " + file.error;
  if (!file.versionOne)
    return "its version is not 1";
  if (!file.hasRoots)
    return "it has no roots";
  for (std::string_view key : kStandardRoots)
    if (file.Root(key) < 0)
      return "it lacks the root \"" + std::string(key) + "\"";
  if (file.maxDepth > kMaxJsonDepth)
    return "it is nested deeper than the browser reads";
  return {};
}

} // namespace

std::string WriteBookmarks(const std::string& original, const BookmarkDocument& collection,
                           std::string_view browser, std::int64_t now) {
  ParsedFile file = Scan(original, &original);
  if (std::string reason = ResetReason(file); !reason.empty())
    throw Error("The bookmarks file is not one " + std::string(browser) + " would read (" + reason +
                "), so it was left as it is.");
  const std::size_t parsedNodes = file.nodes.size();
  Merger merger(file, browser);
  merger.Merge(collection);

  std::vector<Edit> edits;
  Emitter emitter(file, std::to_string(now));
  for (std::size_t i = 0; i < parsedNodes; ++i) {
    const FileNode& node = file.nodes[i];
    int firstNew = node.first;
    while (firstNew >= 0 && !file.nodes[firstNew].isNew)
      firstNew = file.nodes[firstNew].next;
    if (firstNew < 0)
      continue;
    if (!node.hasChildren) {
      // A root without a list of children gets one.
      const std::string indent = IndentOfLine(original, node.objectOpen) + "   ";
      std::size_t next = node.objectOpen;
      while (next < original.size() && IsBlank(original[next]))
        ++next;
      const bool others = next < original.size() && original[next] != '}';
      edits.push_back({node.objectOpen, 0, "\n" + indent + "\"children\": [ ", firstNew, indent,
                       others ? " ]," : " ]"});
      continue;
    }
    const std::string indent = IndentOfLine(original, node.childrenOpen);
    std::size_t lastEnd = node.childrenClose;
    while (lastEnd > node.childrenOpen && IsBlank(original[lastEnd - 1]))
      --lastEnd;
    // The blanks of an empty list make way for the new children.
    if (lastEnd == node.childrenOpen)
      edits.push_back(
          {node.childrenOpen, node.childrenClose - node.childrenOpen, " ", firstNew, indent, " "});
    else
      edits.push_back({lastEnd, 0, ", ", firstNew, indent, ""});
  }
  // The checksum is the browser's over the tree as it will be.
  const std::string checksum = Checksum(file);
  if (file.checksum) {
    const auto [begin, end] = *file.checksum;
    if (original.substr(begin, end - begin) != "\"" + checksum + "\"")
      edits.push_back({begin, end - begin, "\"" + checksum + "\"", -1, {}, {}});
  } else {
    edits.push_back({file.topOpen, 0, "\n   \"checksum\": \"" + checksum + "\",", -1, {}, {}});
  }
  if (edits.empty())
    return original;
  std::ranges::sort(edits, {}, &Edit::at);
  // Room for what a new node usually takes, so that the text is not moved as it grows.
  constexpr std::size_t kBytesPerNewNode = 400;
  std::string out;
  out.reserve(original.size() + (file.nodes.size() - parsedNodes) * kBytesPerNewNode);
  std::size_t copied = 0;
  for (const Edit& edit : edits) {
    out.append(original, copied, edit.at - copied);
    out += edit.prefix;
    if (edit.firstNew >= 0)
      emitter.AppendNodes(out, edit.firstNew, edit.indent);
    out += edit.suffix;
    copied = edit.at + edit.removed;
  }
  out.append(original, copied);
  return out;
}

} // namespace quillary::chromium
