/*
 * Turns an address into the key by which duplicates are matched. DuplicateKey checks for a blank
 * address and returns the exact level unchanged. Otherwise it reads a leading scheme, and only an
 * address whose scheme is followed by "//" is cut by Split into Parts. HierarchicalKey then
 * rebuilds those Parts piece by piece through the Append helpers, each writing its normalized part
 * onto one growing string. Parts holds views into the caller's address, so it is used only while
 * that text lives. LevelName and ParseDuplicateLevel map the levels to and from their names.
 */
#include "store/DuplicateKey.h"

#include "base/Text.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillary {

namespace {

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// The unreserved characters: an escape of one of these names the same character as the bare
// character, so AppendDecoded can write it bare without changing the address.
bool IsUnreserved(char c) {
  return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool IsAscii(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
// The value of a hex digit in either case, or -1 for any other character, which AppendDecoded
// takes to mean the "%" starts no escape.
int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
char UpperHex(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends the text with every escape of an unreserved character decoded and the hex digits of
// the other escapes in upper case; a "%" without two hex digits after it stays as it is.
void AppendDecoded(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An escape needs two characters after the "%"; a "%4" at the very end of the text falls
    // through and is copied as it is.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%7e" this gives 0x7E, "~", which is unreserved and written bare; "%2f" gives "/",
        // which is not, and is written back as "%2F".
        const char decoded = static_cast<char>(high * 16 + low);
        if (IsUnreserved(decoded)) {
          out.push_back(decoded);
        } else {
          out.push_back('%');
          out.push_back(UpperHex(text[i + 1]));
          out.push_back(UpperHex(text[i + 2]));
        }
        // Skips the two hex digits so the loop does not copy them again.
        i += 2;
        continue;
      }
    }
    out.push_back(c);
  }
}

std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendDecoded(out, text);
  return out;
}

// The length of the scheme when the text starts with one (a letter, then letters, digits, "+",
// "-" or "."), followed by ":".
std::size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsAlpha(text[0]))
    return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':')
      return i;
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
      return 0;
  }
  return 0;
}

// An address of the form scheme://authority/path?query#fragment, cut into its parts.
struct Parts {
  std::string scheme; // lower case
  std::string_view userinfo;
  bool hasUserinfo = false;
  std::string_view host;
  std::string_view port;
  std::string_view path;
  std::string_view query;
  std::string_view fragment;
};

Parts Split(std::string scheme, std::string_view rest) {
  Parts parts;
  parts.scheme = std::move(scheme);
  // The authority runs to the first "/", "?" or "#", or to the end: in "a.com?q" it is "a.com" and
  // the tail is "?q".
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = rest.substr(authorityEnd);

  // The last "@" ends the user information, so an "@" inside it stays with it; hasUserinfo tells
  // an empty "@host" apart from no "@" at all.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    parts.userinfo = authority.substr(0, at);
    parts.hasUserinfo = true;
    authority.remove_prefix(at + 1);
  }
  std::size_t hostEnd = authority.size();
  // A bracketed IPv6 host keeps its brackets and the colons inside them; without a closing "]" the
  // whole authority is taken as the host.
  if (authority.starts_with('[')) {
    if (const std::size_t close = authority.find(']'); close != std::string_view::npos)
      hostEnd = close + 1;
  } else {
    hostEnd = std::min(authority.find(':'), authority.size());
  }
  parts.host = authority.substr(0, hostEnd);
  // A ":" with nothing after it leaves an empty port, which AppendPort then writes as nothing.
  if (hostEnd < authority.size() && authority[hostEnd] == ':')
    parts.port = authority.substr(hostEnd + 1);

  // The fragment is cut off first, so a "?" inside the fragment does not start a query.
  if (const std::size_t hash = tail.find('#'); hash != std::string_view::npos) {
    parts.fragment = tail.substr(hash + 1);
    tail = tail.substr(0, hash);
  }
  if (const std::size_t question = tail.find('?'); question != std::string_view::npos) {
    parts.query = tail.substr(question + 1);
    tail = tail.substr(0, question);
  }
  parts.path = tail;
  return parts;
}

void AppendHost(std::string& out, std::string_view host, bool withoutWww) {
  // Escapes are decoded before lowering, so "%41.com" and "a.com" meet; a non-ASCII host takes its
  // ASCII form only when the platform call gives one, and otherwise stays as lowered.
  std::string lowered = Decoded(host);
  LowerAsciiInPlace(lowered);
  if (!IsAscii(lowered))
    if (std::optional<std::string> ascii = platform::HostToAscii(lowered))
      lowered = std::move(*ascii);
  std::string_view shown = lowered;
  if (withoutWww && shown.size() > 4 && shown.starts_with("www."))
    shown.remove_prefix(4);
  out.append(shown);
}

// The port without leading zeros; nothing for an empty port or the scheme's default one.
void AppendPort(std::string& out, std::string_view scheme, std::string_view port) {
  if (port.empty())
    return;
  // Only an all-digit port is trimmed and compared: "0080" becomes "80", dropped for http, and
  // "000" keeps one "0". Any other port text is written as it is.
  if (std::all_of(port.begin(), port.end(), IsDigit)) {
    port.remove_prefix(std::min(port.find_first_not_of('0'), port.size() - 1));
    if (port == DefaultPort(scheme))
      return;
  }
  out.push_back(':');
  out.append(port);
}

void AppendPath(std::string& out, std::string_view path) {
  const std::size_t start = out.size();
  AppendDecoded(out, path);
  // Counts only what this call appended, since out already holds the scheme and host.
  const std::size_t length = out.size() - start;
  // An empty path is written as "/", and one trailing "/" goes from a longer path: "/a/" gives
  // "/a", while "/" stays.
  if (length == 0)
    out.push_back('/');
  else if (length > 1 && out.back() == '/')
    out.pop_back();
}

bool IsTrackingParameter(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kTrackers = {
      "fbclid", "gclid", "dclid", "mc_cid", "mc_eid", "igshid", "yclid", "_hsenc", "_hsmi"};
  std::string lowered(name);
  LowerAsciiInPlace(lowered);
  // Matched without regard to case, so "UTM_Source" and "FBCLID" are dropped too.
  return lowered.starts_with("utm_") ||
         std::find(kTrackers.begin(), kTrackers.end(), lowered) != kTrackers.end();
}

void AppendQuery(std::string& out, std::string_view query) {
  struct Parameter {
    std::string text; // name=value, decoded
    std::size_t nameLength;
    std::string_view Name() const { return std::string_view(text).substr(0, nameLength); }
  };
  std::vector<Parameter> parameters;
  for (;;) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // Empty pieces from "&&" or from a leading or trailing "&" are skipped.
    if (!piece.empty()) {
      std::string text = Decoded(piece);
      // A piece without "=" is all name.
      const std::size_t nameLength = std::min(text.find('='), text.size());
      if (!IsTrackingParameter(std::string_view(text).substr(0, nameLength)))
        parameters.push_back({std::move(text), nameLength});
    }
    if (amp == std::string_view::npos)
      break;
    query.remove_prefix(amp + 1);
  }
  // A query made only of tracking or empty parameters leaves no "?" at all.
  if (parameters.empty())
    return;
  // The sort is stable and compares names only, so "b=2&a=1&a=0" becomes "?a=1&a=0&b=2", with
  // repeated names in their first order.
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const Parameter& a, const Parameter& b) { return a.Name() < b.Name(); });
  out.push_back('?');
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0)
      out.push_back('&');
    out.append(parameters[i].text);
  }
}

std::string HierarchicalKey(const Parts& parts, DuplicateLevel level) {
  const bool near = level == DuplicateLevel::Near;
  std::string key;
  key.reserve(parts.scheme.size() + parts.host.size() + parts.path.size() + parts.query.size() +
              parts.fragment.size() + 8);
  if (near && (parts.scheme == "http" || parts.scheme == "https")) {
    key.append("//");
  } else {
    key.append(parts.scheme);
    key.append("://");
  }
  // User information is kept, decoded, in its own case.
  if (parts.hasUserinfo) {
    AppendDecoded(key, parts.userinfo);
    key.push_back('@');
  }
  AppendHost(key, parts.host, near);
  // The default port is looked up by the real scheme, even where the near key leaves the scheme
  // out, so ":443" on https is dropped at both levels.
  AppendPort(key, parts.scheme, parts.port);
  AppendPath(key, parts.path);
  if (!parts.query.empty())
    AppendQuery(key, parts.query);
  if (!near && !parts.fragment.empty()) {
    key.push_back('#');
    AppendDecoded(key, parts.fragment);
  }
  return key;
}

} // namespace

// Compared exactly, so the scheme must already be in lower case, as DuplicateKey makes it.
std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return "80";
  if (scheme == "https" || scheme == "wss")
    return "443";
  if (scheme == "ftp")
    return "21";
  return {};
}

std::string_view LevelName(DuplicateLevel level) {
  switch (level) {
  case DuplicateLevel::Exact:
    return "exact";
  case DuplicateLevel::Normalized:
    return "normalized";
  case DuplicateLevel::Near:
    return "near";
  }
  // Reached only for a value outside the three levels.
  return {};
}

// Only the exact lower-case names LevelName gives are accepted; any other text gives nullopt.
std::optional<DuplicateLevel> ParseDuplicateLevel(std::string_view name) {
  for (DuplicateLevel level :
       {DuplicateLevel::Exact, DuplicateLevel::Normalized, DuplicateLevel::Near})
    if (name == LevelName(level))
      return level;
  return std::nullopt;
}

std::string DuplicateKey(std::string_view address, DuplicateLevel level) {
  // Blankness is tested on the trimmed text, but the exact level returns the address untrimmed, so
  // " a" and "a" differ there.
  const std::string_view trimmed = TrimmedView(address);
  if (trimmed.empty())
    return {};
  if (level == DuplicateLevel::Exact)
    return std::string(address);
  const std::size_t schemeLength = SchemeLength(trimmed);
  // Text without a scheme is compared trimmed and otherwise as it is.
  if (schemeLength == 0)
    return std::string(trimmed);
  std::string scheme(trimmed.substr(0, schemeLength));
  LowerAsciiInPlace(scheme);
  const std::string_view rest = trimmed.substr(schemeLength + 1);
  // An address like "MAILTO:x@y" only has its scheme lowered: "mailto:x@y".
  if (!rest.starts_with("//"))
    return scheme + ":" + std::string(rest);
  // The "//" is skipped, so Split starts at the authority.
  return HierarchicalKey(Split(std::move(scheme), rest.substr(2)), level);
}

} // namespace quillary
