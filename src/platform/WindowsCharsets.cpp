// The conversions through the system's code pages: every charset is read into UTF-16 and
// written out of it.
#include "platform/Charsets.h"

#include "base/Error.h"
#include "base/Text.h"
#include "platform/WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quillary::platform {

namespace {

constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;
// "UTF-16" without a byte-order mark: big-endian, as the charset's definition says.
constexpr UINT kUtf16Marked = 1;

std::string Normalised(std::string name) {
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : name)
    if (c == '_')
      c = '-';
  return name;
}

// The number after a prefix ("CP1252" with "CP" gives 1252); 0 when there is none.
UINT NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix))
    return 0;
  name.remove_prefix(prefix.size());
  UINT number = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  return error == std::errc() && end == name.data() + name.size() ? number : 0;
}

// The code page of a charset name; 0 when the system has none for it.
UINT CodePageOf(const std::string& charset) {
  const std::string name = Normalised(charset);
  struct Named {
    std::string_view name;
    UINT codePage;
  };
  static constexpr Named kNames[] = {
      {"UTF-8", CP_UTF8},
      {"UTF8", CP_UTF8},
      {"UTF-7", CP_UTF7},
      {"UTF7", CP_UTF7},
      {"UTF-16", kUtf16Marked},
      {"UTF-16LE", kUtf16Le},
      {"UTF-16BE", kUtf16Be},
      {"MACINTOSH", 10000},
      {"MAC", 10000},
      {"MACROMAN", 10000},
      {"KOI8-R", 20866},
      {"KOI8-U", 21866},
      {"SHIFT-JIS", 932},
      {"SJIS", 932},
      {"MS-KANJI", 932},
      {"WINDOWS-31J", 932},
      {"EUC-JP", 20932},
      {"GB2312", 936},
      {"GBK", 936},
      {"EUC-CN", 936},
      {"GB18030", 54936},
      {"BIG5", 950},
      {"BIG-5", 950},
      {"EUC-KR", 949},
      {"KS-C-5601-1987", 949},
      {"US-ASCII", 20127},
      {"ASCII", 20127},
      {"TIS-620", 874},
      {"LATIN1", 28591},
      {"L1", 28591},
  };
  UINT codePage = 0;
  for (const Named& known : kNames)
    if (name == known.name)
      codePage = known.codePage;
  for (std::string_view prefix : {"WINDOWS-", "CP", "IBM"})
    if (!codePage)
      codePage = NumberAfter(name, prefix);
  // ISO-8859-n is code page 28590 + n.
  for (std::string_view prefix : {"ISO-8859-", "ISO8859-"})
    if (!codePage)
      if (UINT part = NumberAfter(name, prefix); part >= 1 && part <= 16)
        codePage = 28590 + part;
  if (codePage == kUtf16Marked || codePage == kUtf16Le || codePage == kUtf16Be)
    return codePage;
  return codePage && ::IsValidCodePage(codePage) ? codePage : 0;
}

// UTF-16 bytes in either order as UTF-16 units; an odd byte at the end is cut off (and reported).
std::wstring Utf16FromBytes(std::string_view bytes, UINT codePage, bool& cutOff) {
  if (codePage == kUtf16Marked) {
    const bool little = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool big = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    codePage = little ? kUtf16Le : kUtf16Be;
    if (little || big)
      bytes.remove_prefix(2);
  }
  cutOff = bytes.size() % 2 != 0;
  std::wstring units(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] =
        static_cast<wchar_t>(codePage == kUtf16Le ? first | (second << 8) : (first << 8) | second);
  }
  return units;
}

bool IsUtf16(UINT codePage) {
  return codePage == kUtf16Marked || codePage == kUtf16Le || codePage == kUtf16Be;
}

// UTF-7 and a few others take no flags at all.
DWORD StrictFlags(UINT codePage) {
  return codePage == CP_UTF7 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
                 codePage == 52936 || codePage == 54936 || (codePage >= 57002 && codePage <= 57011)
             ? 0
             : MB_ERR_INVALID_CHARS;
}

// Strictly into UTF-16; none when a byte sequence is not valid in the code page.
std::optional<std::wstring> ToUtf16(std::string_view bytes, UINT codePage) {
  if (IsUtf16(codePage)) {
    bool cutOff = false;
    std::wstring units = Utf16FromBytes(bytes, codePage, cutOff);
    if (cutOff)
      return std::nullopt;
    return units;
  }
  if (bytes.empty())
    return std::wstring();
  const int length = static_cast<int>(bytes.size());
  const DWORD flags = StrictFlags(codePage);
  const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (size <= 0)
    return std::nullopt;
  std::wstring out(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), length, out.data(), size);
  return out;
}

bool HasLoneSurrogate(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
        return true;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

// Strictly out of UTF-16; none when a character has no form in the code page.
std::optional<std::string> FromUtf16(std::wstring_view text, UINT codePage) {
  if (HasLoneSurrogate(text))
    return std::nullopt;
  if (IsUtf16(codePage)) {
    std::string out;
    if (codePage == kUtf16Marked) {
      out = "\xFE\xFF";
      codePage = kUtf16Be;
    }
    for (wchar_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      out += codePage == kUtf16Le ? std::string{low, high} : std::string{high, low};
    }
    return out;
  }
  if (text.empty())
    return std::string();
  const int length = static_cast<int>(text.size());
  const bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
  BOOL usedDefault = FALSE;
  BOOL* defaultUsed = unicode ? nullptr : &usedDefault;
  const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size =
      ::WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, defaultUsed);
  if (size <= 0 || usedDefault)
    return std::nullopt;
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, flags, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

// Windows maps the bytes its own code pages leave undefined (0x81 in Windows-1252) to the C1
// controls; they are unmapped bytes, as the charsets define them.
bool LeavesC1Undefined(UINT codePage) {
  return codePage == 874 || (codePage >= 1250 && codePage <= 1258);
}

// One character of a code page of one or two bytes a character, U+FFFD when it is not valid.
wchar_t DecodeOne(UINT codePage, const char* bytes, int count) {
  wchar_t unit = 0;
  if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, count, &unit, 1) != 1)
    return 0xFFFD;
  if (count == 1 && LeavesC1Undefined(codePage) && static_cast<unsigned char>(bytes[0]) >= 0x80 &&
      unit >= 0x80 && unit <= 0x9F)
    return 0xFFFD;
  return unit;
}

} // namespace

std::optional<std::string> Convert(std::string_view bytes, const std::string& from,
                                   const std::string& to) {
  const UINT source = CodePageOf(from);
  const UINT target = CodePageOf(to);
  if (!source || !target)
    throw Error("The system cannot convert " + from + " text to " + to + ".");
  std::optional<std::wstring> text = ToUtf16(bytes, source);
  if (!text)
    return std::nullopt;
  return FromUtf16(*text, target);
}

std::optional<std::string> DecodeToUtf8(std::string_view bytes, const std::string& charset) {
  const UINT codePage = CodePageOf(charset);
  if (!codePage)
    return std::nullopt;
  if (IsUtf16(codePage)) {
    bool cutOff = false;
    std::string out = Narrow(Utf16FromBytes(bytes, codePage, cutOff));
    if (cutOff)
      AppendUtf8(out, 0xFFFD);
    return out;
  }
  if (std::optional<std::wstring> strict = ToUtf16(bytes, codePage);
      strict && !LeavesC1Undefined(codePage))
    return Narrow(*strict);
  CPINFO info{};
  if (!::GetCPInfo(codePage, &info) || info.MaxCharSize > 2) {
    // The system's own replacement for what it cannot read.
    const int length = static_cast<int>(bytes.size());
    const int size = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), length, out.data(), size);
    return Narrow(out);
  }
  std::wstring out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const bool lead = info.MaxCharSize == 2 &&
                      ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) &&
                      i + 1 < bytes.size();
    const wchar_t unit = DecodeOne(codePage, bytes.data() + i, lead ? 2 : 1);
    if (lead && unit != 0xFFFD) {
      out += unit;
      i += 2;
    } else {
      out += lead ? DecodeOne(codePage, bytes.data() + i, 1) : unit;
      ++i;
    }
  }
  return Narrow(out);
}

} // namespace quillary::platform
