#pragma once

#include <optional>
#include <string>
#include <string_view>

// Unicode rules that need the system's tables: on Linux the IDNA and Unicode libraries, on
// Windows the system's own functions. Text is UTF-8.
namespace quillary::platform {

// The ASCII form of a host name with non-ASCII labels ("bücher.example" becomes
// "xn--bcher-kva.example"), after the Unicode mapping that also lowers its letters. None when the
// host is not well-formed UTF-8 or not a valid internationalised name. The systems differ on a
// few letters: Linux keeps "ß" as the registries now do, Windows maps it to "ss".
std::optional<std::string> HostToAscii(std::string_view host);

// The text with letter case folded in every script and composed characters normalised, so that
// names that differ only in case or in the composition of their accents compare equal. Bytes that
// are not well-formed UTF-8 lower only their ASCII letters.
std::string FoldCase(std::string_view text);

} // namespace quillary::platform
