#include "cli/TreeJson.h"

#include "store/DocumentWalk.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillary {

namespace {

class TreeWriter {
public:
  explicit TreeWriter(std::ostream& out) : out_(out) {}

  // A folder at depth d is an object at level 2d; its children are objects at level 2d + 2.
  void EnterFolder(Node folder, std::size_t depth) {
    StartItem(depth);
    Field(2 * depth + 1, "name", AttributeText(folder, "name"), true);
    Field(2 * depth + 1, "gid", AttributeText(folder, "gid"), true);
    Indent(2 * depth + 1);
    out_ << "\"children\": ";
    empty_.push_back(true);
  }

  void LeaveFolder(Node, std::size_t depth) {
    if (empty_.back()) {
      out_ << "[]";
    } else {
      out_ << '\n';
      Indent(2 * depth + 1);
      out_ << ']';
    }
    empty_.pop_back();
    out_ << '\n';
    Indent(2 * depth);
    out_ << '}';
  }

  void Bookmark(Node bookmark, std::size_t depth) {
    StartItem(depth);
    Field(2 * depth + 1, "name", AttributeText(bookmark, "name"), true);
    Field(2 * depth + 1, "url", AttributeText(bookmark, "url"), true);
    Field(2 * depth + 1, "gid", AttributeText(bookmark, "gid"), false);
    Indent(2 * depth);
    out_ << '}';
  }

private:
  // Opens an object; below the root it is an item of the enclosing folder's children.
  void StartItem(std::size_t depth) {
    if (!empty_.empty()) {
      out_ << (empty_.back() ? "[\n" : ",\n");
      empty_.back() = false;
      Indent(2 * depth);
    }
    out_ << "{\n";
  }

  void Field(std::size_t level, const char* key, const char* value, bool more) {
    Indent(level);
    out_ << '"' << key << "\": "
         << nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
         << (more ? ",\n" : "\n");
  }

  void Indent(std::size_t level) {
    const std::size_t width = 2 * std::min(level, kMaxJsonIndentLevels);
    static const std::string spaces(2 * kMaxJsonIndentLevels, ' ');
    out_.write(spaces.data(), static_cast<std::streamsize>(width));
  }

  std::ostream& out_;
  std::vector<bool> empty_; // per open folder: no child written yet
};

} // namespace

void WriteTreeJson(Node root, std::ostream& out) {
  WalkTree(root, TreeWriter(out));
}

} // namespace quillary
