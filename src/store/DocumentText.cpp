#include "store/DocumentText.h"

#include "base/Text.h"
#include "platform/Charsets.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillary {

namespace {

// Appends what the library writes for one node, its line ends turned into CR LF.
class CrLfWriter final : public pugi::xml_writer {
public:
  explicit CrLfWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    const char* begin = static_cast<const char*>(data);
    const char* end = begin + size;
    while (begin < end) {
      const char* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
      if (!lf) {
        out_.append(begin, end);
        break;
      }
      out_.append(begin, lf);
      out_.append("\r\n");
      begin = lf + 1;
    }
  }

private:
  std::string& out_;
};

// The characters the library escapes in attribute values: markup, the double quote and every
// control character, the terminating zero among them; in a declaration ">" as well.
constexpr std::array<bool, 256> MakeAttributeSpecials(bool declaration) {
  std::array<bool, 256> special{};
  for (int c = 0; c < 32; ++c)
    special[c] = true;
  special['&'] = special['<'] = special['"'] = true;
  special['>'] = declaration;
  return special;
}
constexpr auto kAttributeSpecial = MakeAttributeSpecials(false);
constexpr auto kDeclarationSpecial = MakeAttributeSpecials(true);

// The characters escaped in text: as the library does, markup and control characters but tab
// and line feed; and the carriage return, which a reader would otherwise take for a line end.
constexpr std::array<bool, 256> MakeTextSpecials() {
  std::array<bool, 256> special{};
  for (int c = 0; c < 32; ++c)
    special[c] = c != '\t';
  special['&'] = special['<'] = special['>'] = true;
  return special;
}
constexpr auto kTextSpecial = MakeTextSpecials();

// What the library calls a node or attribute without a name.
const char* NameOrDefault(const char* name) {
  return name && *name ? name : ":anonymous";
}

class DocumentWriter {
public:
  explicit DocumentWriter(std::string& out) : out_(out), library_(out) {}

  // The library's own walk (xml_node::print with format_indent), with the indentation capped.
  void Write(const pugi::xml_document& document) {
    enum : unsigned { kNewline = 1, kIndent = 2 };
    unsigned flags = kIndent;
    std::size_t depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
      const pugi::xml_node_type type = node.type();
      if (type == pugi::node_pcdata || type == pugi::node_cdata) {
        // Text stays as it is; what follows it starts on the same line.
        if (type == pugi::node_pcdata)
          Escaped(node.value(), kTextSpecial, "\r\n");
        else
          Library(node);
        flags = 0;
      } else {
        if (flags & kNewline)
          out_.append("\r\n");
        if (flags & kIndent)
          Indent(depth);
        flags = kNewline | kIndent;
        if (type == pugi::node_element) {
          out_.push_back('<');
          out_.append(NameOrDefault(node.name()));
          Attributes(node, false);
          if (node.first_child()) {
            out_.push_back('>');
            node = node.first_child();
            ++depth;
            continue;
          }
          out_.append(" />");
        } else if (type == pugi::node_declaration) {
          out_.append("<?").append(NameOrDefault(node.name()));
          Attributes(node, true);
          out_.append("?>");
        } else {
          Library(node);
        }
      }
      for (;;) {
        if (const pugi::xml_node next = node.next_sibling()) {
          node = next;
          break;
        }
        node = node.parent();
        if (node.type() != pugi::node_element) {
          node = pugi::xml_node();
          break;
        }
        --depth;
        if (flags & kNewline)
          out_.append("\r\n");
        if (flags & kIndent)
          Indent(depth);
        out_.append("</").append(NameOrDefault(node.name())).push_back('>');
        flags = kNewline | kIndent;
      }
    }
    if (flags & kNewline)
      out_.append("\r\n");
  }

private:
  void Indent(std::size_t depth) { out_.append(2 * std::min(depth, kMaxIndentLevels), ' '); }

  void Library(pugi::xml_node node) {
    node.print(library_, "", pugi::format_raw, pugi::encoding_utf8);
  }

  // The bytes written are UTF-8, and the declaration says so.
  void Attributes(pugi::xml_node node, bool declaration) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
      const char* name = NameOrDefault(attribute.name());
      out_.push_back(' ');
      out_.append(name).append("=\"");
      if (declaration && std::strcmp(name, "encoding") == 0)
        out_.append("UTF-8");
      else
        Escaped(attribute.value(), declaration ? kDeclarationSpecial : kAttributeSpecial);
      out_.push_back('"');
    }
  }

  // As the library escapes; a control character as two decimal digits, a line feed in text as
  // the store's line end. In a declaration, whose end is the first "?>", ">" too, which the
  // library leaves as it is.
  void Escaped(const char* text, const std::array<bool, 256>& special,
               const char* lineFeed = "&#10;") {
    for (const char* p = text;;) {
      // The terminating zero is special too, so one test per byte finds both.
      const char* run = p;
      while (!special[static_cast<unsigned char>(*p)])
        ++p;
      out_.append(run, p);
      const auto c = static_cast<unsigned char>(*p++);
      switch (c) {
      case 0:
        return;
      case '\n':
        out_.append(lineFeed);
        break;
      case '&':
        out_.append("&amp;");
        break;
      case '<':
        out_.append("&lt;");
        break;
      case '"':
        out_.append("&quot;");
        break;
      case '>':
        out_.append("&gt;");
        break;
      default:
        out_.append("&#").push_back(static_cast<char>('0' + c / 10));
        out_.push_back(static_cast<char>('0' + c % 10));
        out_.push_back(';');
      }
    }
  }

  std::string& out_;
  CrLfWriter library_;
};

// The "encoding" attribute of the XML declaration at the very start of the bytes, if any.
std::string_view DeclaredEncoding(std::string_view bytes) {
  constexpr std::string_view kSpace = " \t\r\n";
  if (!bytes.starts_with("<?xml") || bytes.size() < 6 ||
      kSpace.find(bytes[5]) == std::string_view::npos)
    return {};
  std::string_view rest = bytes.substr(5, bytes.find("?>") - 5);
  for (;;) {
    const std::size_t name = rest.find_first_not_of(kSpace);
    if (name == std::string_view::npos)
      return {};
    const std::size_t nameEnd = rest.find_first_of("= \t\r\n", name);
    const std::size_t equals = rest.find_first_not_of(kSpace, nameEnd);
    if (equals == std::string_view::npos || rest[equals] != '=')
      return {};
    const std::size_t quote = rest.find_first_not_of(kSpace, equals + 1);
    if (quote == std::string_view::npos || (rest[quote] != '"' && rest[quote] != '\''))
      return {};
    const std::size_t end = rest.find(rest[quote], quote + 1);
    if (end == std::string_view::npos)
      return {};
    if (rest.substr(name, nameEnd - name) == "encoding")
      return rest.substr(quote + 1, end - quote - 1);
    rest.remove_prefix(end + 1);
  }
}

// UTF-16 or UTF-32, by a byte order mark or by the zero bytes around the first "<": the library
// tells these apart by the bytes alone.
bool WideOrMarked(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE"))
    return true;
  const std::string_view head = bytes.substr(0, 4);
  return head.find('\0') != std::string_view::npos;
}

bool NamesLatin1(const std::string& name) {
  return name == "iso-8859-1" || name == "latin1";
}

// Encodings whose 8-bit bytes are UTF-8 to the library. A file that declares ASCII and holds
// other bytes holds UTF-8 far more often than not; one that declares UTF-16 or UTF-32 in 8-bit
// bytes was written in UTF-8 under a wrong declaration.
bool ReadsAsUtf8(const std::string& name) {
  return name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" ||
         name == "ascii" || name.starts_with("utf-16") || name.starts_with("utf-32") ||
         name.starts_with("ucs-");
}

} // namespace

std::string DocumentText(const pugi::xml_document& document) {
  std::string out;
  DocumentWriter(out).Write(document);
  return out;
}

XmlInput ReadableXml(std::string_view bytes) {
  if (WideOrMarked(bytes))
    return {pugi::encoding_auto, std::nullopt};
  // A UTF-8 byte order mark outweighs any declaration.
  if (bytes.starts_with("\xEF\xBB\xBF"))
    return {pugi::encoding_utf8, std::nullopt};
  std::string name(DeclaredEncoding(bytes));
  LowerAsciiInPlace(name);
  if (NamesLatin1(name))
    return {pugi::encoding_latin1, std::nullopt};
  if (ReadsAsUtf8(name))
    return {pugi::encoding_utf8, std::nullopt};
  // A name with a "/" would be a conversion option to the system, not an encoding.
  const std::string declared(DeclaredEncoding(bytes));
  if (declared.find('/') != std::string::npos)
    return {pugi::encoding_utf8, std::nullopt};
  return {pugi::encoding_utf8, platform::DecodeToUtf8(bytes, declared)};
}

} // namespace quillary
