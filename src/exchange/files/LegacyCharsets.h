#pragma once

#include <string>
#include <string_view>

// Old bookmark files come in the charset of the machine that wrote them; these turn such bytes
// into UTF-8.
namespace quillary::html {

// The charset a META tag of the page names ("x-mac-roman" in «CONTENT="text/html;
// charset=x-mac-roman"»), as written; empty when no META tag names one.
std::string DeclaredCharset(std::string_view bytes);

// Decodes bytes that are not UTF-8: with the charset the page declares when it is another one
// the system knows, otherwise as UTF-8 with each stray byte read as its Windows-1252 character
// (RepairedUtf8), so that one such byte leaves the rest of a UTF-8 file as it is. A byte the
// charset cannot map becomes U+FFFD.
std::string DecodeLegacyText(std::string_view bytes);

// Decodes with the named charset; false when the system does not know the name.
bool DecodeWithCharset(std::string_view bytes, const std::string& charset, std::string& out);

} // namespace quillary::html
