/*
 * Tests HostToAscii and FoldCase. A host name must reach the same ASCII form whatever its letter
 * case and whether its accent is composed or decomposed; bytes that are not UTF-8, or an embedded
 * NUL, must give a false result. Folded names must compare equal across scripts and accent forms,
 * yet stay distinct when letters differ.
 */
#include "platform/Unicode.h"

#include <gtest/gtest.h>

using namespace quillary::platform;

TEST(Unicode, HostsTakeTheirAsciiFormWithLettersLowered) {
  const struct {
    const char* host;
    const char* ascii;
  } cases[] = {
      {"bücher.example", "xn--bcher-kva.example"},
      {"BÜCHER.Example", "xn--bcher-kva.example"},
      {"bu\xcc\x88"
       "cher.example",
       "xn--bcher-kva.example"}, // u + combining diaeresis
      {"例え.テスト", "xn--r8jz45g.xn--zckzah"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HostToAscii(c.host), c.ascii) << c.host;
  EXPECT_FALSE(HostToAscii("\xff\xfe.example"));
  // The explicit length of 3 keeps the NUL inside the view; from a plain literal the name would
  // end after 'a'.
  EXPECT_FALSE(HostToAscii(std::string_view("a\0b", 3)));
}

TEST(Unicode, FoldedNamesCompareWithoutCaseInEveryScript) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] =
      {
          {"Arduino", "ARDUINO", true},   {"Ärger", "äRGER", true},
          {"Музыка", "музыка", true},     {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", true},
          {"Café", "Cafe\xcc\x81", true}, // composed and decomposed accent
          {"Café", "Cafe", false},        {"Arduino", "Arduino 1", false},
      };
  for (const auto& c : cases)
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << c.a << " / " << c.b;
  // Bytes that are not UTF-8 lower their ASCII letters and keep the rest.
  EXPECT_EQ(FoldCase("AB\xff"), "ab\xff");
}
