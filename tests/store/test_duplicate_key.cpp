/*
 * Tests DuplicateKey, which turns a bookmark address into a comparison key at one of three levels,
 * each coarser than the one before. A table of addresses labels which ones must share a key at
 * each level, and one test checks every pair against those labels. Another test checks that two
 * addresses equal at one level stay equal at the next. Further tests check whole keys, the level
 * names, and that malformed addresses still get a key.
 */
#include "store/DuplicateKey.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace quillary;

namespace {

// Ordered from finest to coarsest; the column index of Variant::group and the nesting test both
// rely on this order.
constexpr std::array kLevels = {DuplicateLevel::Exact, DuplicateLevel::Normalized,
                                DuplicateLevel::Near};

// Addresses with the same label at a level must share a key at that level, and addresses with
// different labels must not. An empty label: no key at all.
struct Variant {
  const char* address;
  std::array<const char*, 3> group; // exact, normalized, near
};

const Variant kVariants[] = {
    {"http://example.com/page", {"p1", "p", "p"}},
    {"http://example.com/page", {"p1", "p", "p"}},
    {"HTTP://EXAMPLE.com/page", {"p2", "p", "p"}},
    {"http://example.com:80/page", {"p3", "p", "p"}},
    {"http://example.com:0080/page", {"p4", "p", "p"}},
    {"http://example.com/page/", {"p5", "p", "p"}},
    {"http://example.com/%70%61ge", {"p6", "p", "p"}},
    {"http://example.com/page#", {"p7", "p", "p"}},
    {"http://example.com/page?", {"p8", "p", "p"}},
    {"http://example.com/page?utm_source=news&utm_medium=mail&fbclid=X", {"p9", "p", "p"}},
    {"http://example.com/page?gclid=1&dclid=2&mc_cid=3&mc_eid=4&igshid=5&yclid=6&_hsenc=7&_hsmi=8",
     {"p10", "p", "p"}},
    {"  http://example.com/page\t", {"p11", "p", "p"}},
    {"https://example.com/page", {"s1", "s", "p"}},
    {"https://example.com:443/page/", {"s2", "s", "p"}},
    {"https://www.example.com/page", {"w1", "w", "p"}},
    {"http://example.com/page#top", {"f1", "f", "p"}},
    {"https://www.example.com/page#top", {"f2", "f2", "p"}},
    {"http://example.com:8080/page", {"port", "port", "port"}},
    {"http://example.com:443/page", {"port443", "port443", "port443"}},
    {"http://example.com/Page", {"case", "case", "case"}},
    {"http://example.com/page/sub", {"sub", "sub", "sub"}},
    {"http://user@example.com/page", {"user", "user", "user"}},
    {"ftp://example.com/page", {"ftp1", "ftp", "ftp"}},
    {"ftp://example.com:21/page", {"ftp2", "ftp", "ftp"}},
    {"ftp://www.example.com/page", {"ftp3", "ftp3", "ftp"}},
    // Parameters: sorted by name, equal names in their order, nothing but the listed trackers.
    {"http://example.com/page?b=2&a=1", {"q1", "q", "q"}},
    {"http://example.com/page?a=1&utm_campaign=x&b=2&", {"q2", "q", "q"}},
    {"https://example.com/page/?a=1&&b=2#", {"q3", "qs", "q"}},
    {"http://example.com/page?a=2&a=1", {"q21", "q21", "q21"}},
    {"http://example.com/page?a=1&a=2", {"q12", "q12", "q12"}},
    {"http://example.com/page?ref=feed", {"ref", "ref", "ref"}},
    // The site's root, an empty path, and escapes of reserved characters in any hex case.
    {"http://example.com", {"r1", "r", "r"}},
    {"http://Example.com/", {"r2", "r", "r"}},
    {"https://www.example.com", {"r3", "r3", "r"}},
    {"http://example.com/a%2fb", {"x1", "x", "x"}},
    {"http://example.com/a%2Fb", {"x2", "x", "x"}},
    {"http://example.com/a/b", {"ab", "ab", "ab"}},
    // An internationalised host and its punycode form.
    {"http://bücher.example/", {"i1", "i", "i"}},
    {"http://BÜCHER.example", {"i2", "i", "i"}},
    {"http://xn--bcher-kva.example/", {"i3", "i", "i"}},
    {"https://www.bücher.example/", {"i4", "i4", "i"}},
    // A leading "www." only; a host that is nothing else keeps it.
    {"http://wwwexample.com/page", {"ww", "ww", "ww"}},
    // Addresses that are not hierarchical keep everything after the scheme.
    {"javascript:void(0)", {"js1", "js", "js"}},
    {"JavaScript:void(0)", {"js2", "js", "js"}},
    {"javascript:void(0)#", {"js3", "js3", "js3"}},
    {"mailto:Someone@Example.com", {"m1", "m1", "m1"}},
    {"mailto:someone@example.com", {"m2", "m2", "m2"}},
    {"place:sort=8&maxResults=10", {"pl1", "pl1", "pl1"}},
    {"place:maxResults=10&sort=8", {"pl2", "pl2", "pl2"}},
    {"data:text/plain,%41", {"d", "d", "d"}},
    {"http:example.com/page", {"op", "op", "op"}},
    {"example.com/page", {"g1", "g1", "g1"}},
    {"not an address", {"g2", "g2", "g2"}},
    {"not an address", {"g2", "g2", "g2"}},
    {"http://[::1]:80/", {"v6", "v6", "v6"}},
    {"http://[::1]/", {"v6b", "v6", "v6"}},
    {"http://", {"e", "e", "e"}},
    {"", {"", "", ""}},
    {" \t ", {"", "", ""}},
};

// Quotes the address so that leading or trailing whitespace shows up in a failure message.
std::string Show(const Variant& v) {
  return std::string("\"") + v.address + "\"";
}

// Computes every row's key once per level, then checks each unordered pair of rows once. Pairs
// where either label is empty are skipped, because those keys only have to be empty, and two empty
// keys would compare equal.
TEST(DuplicateKey, GroupsExactlyTheVariantsOfTheTableAtEachLevel) {
  for (std::size_t level = 0; level < kLevels.size(); ++level) {
    std::vector<std::string> keys;
    for (const Variant& v : kVariants)
      keys.push_back(DuplicateKey(v.address, kLevels[level]));
    for (std::size_t i = 0; i < std::size(kVariants); ++i) {
      const std::string_view label = kVariants[i].group[level];
      // An empty key means no key, so emptiness must match the label on its own, including for the
      // blank and whitespace-only rows.
      EXPECT_EQ(keys[i].empty(), label.empty())
          << Show(kVariants[i]) << " at " << LevelName(kLevels[level]) << ": " << keys[i];
      for (std::size_t j = i + 1; j < std::size(kVariants); ++j) {
        if (label.empty() || std::string_view(kVariants[j].group[level]).empty())
          continue;
        EXPECT_EQ(keys[i] == keys[j], label == kVariants[j].group[level])
            << Show(kVariants[i]) << " and " << Show(kVariants[j]) << " at "
            << LevelName(kLevels[level]) << ": " << keys[i] << " / " << keys[j];
      }
    }
  }
}

// Checks that the levels nest: two addresses that share a key at one level share it at every
// coarser level, so an Exact group never splits at Normalized or Near. Every ordered pair in the
// table is tried, including each row with itself.
TEST(DuplicateKey, EachLevelsGroupsLieWithinTheNextOnes) {
  for (const Variant& a : kVariants)
    for (const Variant& b : kVariants)
      for (std::size_t level = 0; level + 1 < kLevels.size(); ++level) {
        if (DuplicateKey(a.address, kLevels[level]) == DuplicateKey(b.address, kLevels[level])) {
          EXPECT_EQ(DuplicateKey(a.address, kLevels[level + 1]),
                    DuplicateKey(b.address, kLevels[level + 1]))
              << Show(a) << " and " << Show(b);
        }
      }
}

TEST(DuplicateKey, ReadsAsTheAddressItWasMadeFrom) {
  const struct {
    const char* address;
    DuplicateLevel level;
    const char* key;
  } cases[] = {
      {" http://x.org/ ", DuplicateLevel::Exact, " http://x.org/ "},
      {"HTTP://User@Example.COM:80/%7Euser/%e2%82%ac/?utm_source=x&b=2&a=1#",
       DuplicateLevel::Normalized, "http://User@example.com/~user/%E2%82%AC?a=1&b=2"},
      {"https://www.Example.com/page?a=1#top", DuplicateLevel::Near, "//example.com/page?a=1"},
      {"ftp://www.example.com:2121/", DuplicateLevel::Near, "ftp://example.com:2121/"},
      {"http://bücher.example", DuplicateLevel::Normalized, "http://xn--bcher-kva.example/"},
      {"JavaScript:alert('#')", DuplicateLevel::Near, "javascript:alert('#')"},
      {"Example.com/Page", DuplicateLevel::Near, "Example.com/Page"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DuplicateKey(c.address, c.level), c.key) << c.address;
}

// Each level's name must parse back to that level. Parsing is case-sensitive, so "Near" is
// refused, and so is the empty name.
TEST(DuplicateKey, LevelsByName) {
  for (DuplicateLevel level : kLevels)
    EXPECT_EQ(ParseDuplicateLevel(LevelName(level)), level);
  EXPECT_EQ(LevelName(DuplicateLevel::Normalized), "normalized");
  EXPECT_FALSE(ParseDuplicateLevel("Near"));
  EXPECT_FALSE(ParseDuplicateLevel(""));
}

// Broken hosts, ports and escapes, raw high bytes, an emoji host and near-empty strings must all
// still give a non-empty key at every level, so that every such bookmark can take part in
// grouping.
TEST(DuplicateKey, OddAddressesGetAKeyWithoutFailing) {
  const char* odd[] = {"http://[::1",
                       "http://example.com:port/",
                       "http://@:/?&=#",
                       "http://example.com/%",
                       "http://ex%zzample.com/%4",
                       "http://\xff\xfe/",
                       "http://a..b/",
                       "http://xn--/",
                       "https://💩.la/",
                       "%%%",
                       "a:",
                       ":"};
  for (const char* address : odd)
    for (DuplicateLevel level : kLevels)
      EXPECT_FALSE(DuplicateKey(address, level).empty()) << address;
  // A host that is no valid international name keeps its own letters, lowered.
  EXPECT_EQ(DuplicateKey("http://\xff\xfe/", DuplicateLevel::Normalized), "http://\xff\xfe/");
}

} // namespace
