/*
 * Renders duplicate groups and merge results for the command line, as JSON or as tab-separated
 * text. The JSON path builds each member with MemberJson inside ordered_json, so keys keep the
 * order they are set in. The text paths write every member through AppendMember, which PathText
 * and AddedText feed with the folder path and the date.
 */
#include "store/DuplicateListing.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace quillary {

namespace {

using Json = nlohmann::ordered_json;

// Keys come out as path, name, url, gid, with url only for bookmark groups; the date added is not
// included.
Json MemberJson(const DuplicateMember& member, GroupKind kind) {
  Json object{{"path", member.path}, {"name", member.name}};
  if (kind == GroupKind::Bookmarks)
    object["url"] = member.url;
  object["gid"] = member.gid;
  return object;
}

void AppendMember(std::string& out, const DuplicateMember& member, GroupKind kind,
                  std::string_view mark) {
  out.append("  ");
  // An empty mark adds no column, so unmarked lines start with the path.
  if (!mark.empty())
    out.append(mark).push_back('\t');
  out.append(PathText(member.path)).push_back('\t');
  out.append(member.name);
  if (kind == GroupKind::Bookmarks)
    out.append("\t").append(member.url);
  // The date column is opened even when the member has no date and is then left empty, so every
  // member line in a group has the same number of columns.
  out.push_back('\t');
  if (member.added)
    out.append(AddedText(*member.added));
  out.push_back('\n');
}

// The singular is used only for exactly one: 0 gives "0 bookmarks".
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string DuplicateGroupsJson(const std::vector<DuplicateGroup>& groups) {
  Json array = Json::array();
  for (const DuplicateGroup& group : groups) {
    Json members = Json::array();
    for (const DuplicateMember& member : group.members)
      members.push_back(MemberJson(member, group.kind));
    array.push_back({{"key", group.key}, {"members", std::move(members)}});
  }
  // ensure_ascii is off, so non-ASCII text stays UTF-8, and the replace handler writes U+FFFD for
  // invalid bytes instead of throwing.
  return array.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string DuplicateGroupsText(const std::vector<DuplicateGroup>& groups) {
  std::string out;
  for (const DuplicateGroup& group : groups) {
    // The separator goes before every group but the first, so the text does not end with a blank
    // line.
    if (!out.empty())
      out.push_back('\n');
    out.append(group.key).push_back('\n');
    for (const DuplicateMember& member : group.members)
      AppendMember(out, member, group.kind, {});
  }
  return out;
}

std::string DedupeText(const DedupeResult& result) {
  std::string out;
  for (const MergedGroup& group : result.groups) {
    out.append(group.key).push_back('\n');
    AppendMember(out, group.kept, group.kind, "kept");
    for (const DuplicateMember& member : group.removed)
      AppendMember(out, member, group.kind, "removed");
    // Here each group is followed by a blank line, which also sets the count line apart.
    out.push_back('\n');
  }
  out.append(Counted(result.RemovedBookmarks(), "bookmark", "bookmarks"))
      .append(" and ")
      .append(Counted(result.RemovedFolders(), "folder", "folders"))
      .append(" removed.\n");
  return out;
}

std::string PathText(const std::vector<std::string>& path) {
  if (path.empty())
    return "/";
  std::string text;
  for (const std::string& name : path)
    text.append("/").append(name);
  return text;
}

std::string AddedText(std::int64_t seconds) {
  using namespace std::chrono;
  // 0001-01-01 and 9999-12-31 23:59:59, so that the calendar's year always fits.
  constexpr std::int64_t kFirst = -62135596800;
  constexpr std::int64_t kLast = 253402300799;
  // Outside these bounds the year would fall outside 1 to 9999, so the bare seconds are shown
  // instead.
  if (seconds < kFirst || seconds > kLast)
    return std::to_string(seconds);
  const sys_seconds time{std::chrono::seconds(seconds)};
  // floor rounds toward the past, so for -1 the day is 1969-12-31 and the time left is 23:59:59,
  // never negative.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> clock{time - day};
  // Room for the 23 characters of "9999-12-31 23:59:59 UTC" and the terminating zero.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                int(clock.minutes().count()), int(clock.seconds().count()));
  return text;
}

} // namespace quillary
