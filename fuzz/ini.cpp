// Initialization files: a value written reads back, writing it again changes nothing, and every
// other key reads as it did. The input is the file's text, then optionally, each after a zero
// byte, the section, the key, the value and another key to watch; the program's own keys stand
// in for what is missing.
#include "FuzzSupport.h"
#include "base/Text.h"
#include "ini/IniFile.h"

#include <vector>

using namespace quillary;

namespace {

// Section and key names and values as the program writes them: on one line, without the blanks
// that reading drops, a key without "=" and not starting like a section, a section without "]".
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  const auto oneLine = [](std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos && TrimmedView(text) == text;
  };
  return oneLine(section) && oneLine(key) && oneLine(value) && !section.empty() &&
         section.find(']') == std::string_view::npos && !key.empty() &&
         key.find('=') == std::string_view::npos && !key.starts_with('[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::BytesOf(data, size);
  std::vector<std::string_view> fields;
  for (std::size_t zero; fields.size() < 4 && (zero = input.rfind('\0')) != input.npos;) {
    fields.insert(fields.begin(), input.substr(zero + 1));
    input = input.substr(0, zero);
  }
  const std::string_view defaults[] = {"InternetShortcut", "URL", "http://example.com/",
                                       "IconFile"};
  while (fields.size() < 4)
    fields.push_back(defaults[fields.size()]);
  const std::string_view text = input;
  const auto [section, key, value, other] = std::tie(fields[0], fields[1], fields[2], fields[3]);
  if (!Writable(section, key, value))
    return 0;
  const std::string written = ini::WriteValueToText(text, section, key, value);
  fuzz::CheckEqual(value, ini::ReadValueFromText(written, section, key),
                   "a value written reads back");
  fuzz::CheckEqual(written, ini::WriteValueToText(written, section, key, value),
                   "writing the same value again changes nothing");
  // What the other name finds, as a key of the section and as a section holding the key, stays.
  if (!EqualsIgnoringAsciiCase(other, key))
    fuzz::CheckEqual(ini::ReadValueFromText(text, section, other),
                     ini::ReadValueFromText(written, section, other),
                     "another key of the section keeps its value");
  if (!EqualsIgnoringAsciiCase(other, section))
    fuzz::CheckEqual(ini::ReadValueFromText(text, other, key),
                     ini::ReadValueFromText(written, other, key),
                     "the key in another section keeps its value");
  return 0;
}
