// Character references and the charsets of old files: UTF-8 in gives UTF-8 out, bytes in any
// charset come out as UTF-8, decoding undoes escaping, and UTF-7 gives back what it encoded.
#include "FuzzSupport.h"
#include "base/Text.h"
#include "exchange/files/HtmlCharacterReferences.h"
#include "exchange/files/LegacyCharsets.h"
#include "exchange/files/Utf7.h"

#include <algorithm>

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  // Whether the input is well-formed UTF-8 decides which of the later promises must hold.
  const bool utf8 = IsWellFormedUtf8(bytes);
  const std::string decoded = html::DecodeCharacterReferences(bytes);
  if (utf8)
    fuzz::Check(IsWellFormedUtf8(decoded), "references decode into UTF-8");
  // This round trip is checked for any bytes, not only UTF-8.
  fuzz::CheckEqual(bytes, html::DecodeCharacterReferences(html::EscapeMarkup(bytes)),
                   "decoding undoes escaping");
  fuzz::Check(IsWellFormedUtf8(html::DecodeLegacyText(bytes)), "old charsets decode into UTF-8");
  const std::string charset = html::DeclaredCharset(bytes);
  // The charset found must appear in the input; an empty result always passes, since finding an
  // empty string succeeds.
  fuzz::Check(bytes.find(charset) != std::string_view::npos, "the declared charset is the page's");
  const std::string repaired = RepairedUtf8(bytes);
  fuzz::Check(IsWellFormedUtf8(repaired), "repairing gives UTF-8");
  if (utf8)
    fuzz::CheckEqual(bytes, repaired, "repairing keeps UTF-8 as it is");
  const std::optional<std::string> utf7 = Utf7FromUtf8(bytes);
  // The encoder is required to refuse exactly the inputs that are not UTF-8.
  fuzz::Check(utf7.has_value() == utf8, "only UTF-8 has a UTF-7 form");
  if (utf7) {
    fuzz::Check(std::all_of(utf7->begin(), utf7->end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
                "UTF-7 is ASCII");
    const std::optional<std::string> back = Utf8FromUtf7(*utf7);
    fuzz::Check(back.has_value(), "UTF-7 written reads back");
    fuzz::CheckEqual(bytes, *back, "UTF-7 gives back what it encoded");
  }
  // The raw input is also tried as UTF-7; any text it yields must be UTF-8.
  if (const std::optional<std::string> text = Utf8FromUtf7(bytes))
    fuzz::Check(IsWellFormedUtf8(*text), "UTF-7 decodes into UTF-8");
  return 0;
}
