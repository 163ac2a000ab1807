/*
 * Checks the HTML tokenizer by parsing strings and comparing a one-line rendering of each item,
 * and of each reported error, with what is expected. ParseText installs an OnError handler, sets
 * Source, calls Parse and renders Items through Describe, and the table test feeds every case
 * through it. The other tests drive THTMLParser directly. They check that items are spans into
 * Source, that a second Parse replaces the first one's items, that random bytes give ordered
 * in-bounds spans, and that huge inputs give the items of small ones.
 */
#include "exchange/files/untHtmlpars2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillary {
namespace {

// One line per item: "T:" text, "C:" comment, "S:" server script, "<" tag name with each
// parameter as " {name=value}".
std::string Describe(const THTMLEntry& entry) {
  // Entries are a variant. Whatever is not text, comment or server script is taken to be a tag,
  // and std::get throws if the entry holds anything else.
  if (const auto* text = std::get_if<THTMLText>(&entry))
    return "T:" + text->Text();
  if (const auto* comment = std::get_if<THTMLComment>(&entry))
    return "C:" + comment->Text();
  if (const auto* script = std::get_if<THTMLServerScript>(&entry))
    return "S:" + script->Text();
  const auto& tag = std::get<THTMLTag>(entry);
  std::string line = "<" + tag.Name.Text();
  for (const THTMLParam& param : tag.Params)
    line += " {" + param.Name.Text() + "=" + param.Value.Text() + "}";
  return line;
}

struct Parsed {
  std::vector<std::string> items;
  std::vector<std::string> errors; // "message|context"
};

Parsed ParseText(const std::string& input) {
  Parsed parsed;
  THTMLParser parser;
  // The handler captures parsed by reference and runs only inside the Parse call below, so the
  // reference stays valid while it is used.
  parser.OnError = [&](const std::string& message, const std::string& context) {
    parsed.errors.push_back(message + "|" + context);
  };
  parser.Source = input;
  parser.Parse();
  for (const THTMLEntry& entry : parser.Items)
    parsed.items.push_back(Describe(entry));
  return parsed;
}

struct TokenizerCase {
  const char* input;
  std::vector<std::string> items;
  std::vector<std::string> errors;
};

// Expectations are compared as whole vectors, so the count and order of items and errors both
// matter. For example, in "<body><a ='x' b=1>" the nameless pair is dropped with one error, and
// only b=1 stays on the tag.
const TokenizerCase kCases[] = {
    {"", {}, {}},
    // Without "<html", "<script" or "<body" the whole buffer is one text, markup included.
    {"x <b>y</b>", {"T:x <b>y</b>"}, {}},
    {"<HTML>x", {"<HTML", "T:x"}, {}},
    {"hello<body>", {"T:hello", "<body"}, {}},
    {"<body><b>bold</b></body>", {"<body", "<b", "T:bold", "</b", "</body"}, {}},
    {"<body>\r\n<p>", {"<body", "T:\r\n", "<p"}, {}},
    {"<body><>x</body>", {"<body", "T:x", "</body"}, {}},
    {"<body><a title='1>2'>t</a></body>", {"<body", "<a {title=1>2}", "T:t", "</a", "</body"}, {}},
    {"<body><a b=\"x'y\" c='q\"r'>", {"<body", "<a {b=x'y} {c=q\"r}"}, {}},
    {"<body><!-- a > b --></body>", {"<body", "C: a > b ", "</body"}, {}},
    {"<body><!-->x</body>", {"<body", "C:", "T:x", "</body"}, {}},
    {"<body><!-- end -->", {"<body", "C: end "}, {}},
    {"<body><%= v %></body>", {"<body", "S:= v ", "</body"}, {}},
    {"<body><script>if (a<b) c();</script></body>",
     {"<body", "<script", "T:if (a<b) c();", "</script", "</body"},
     {}},
    {"<body><script>a</SCRIPT>", {"<body", "<script", "T:a", "</SCRIPT"}, {}},
    {"<body><style>p>a{}</style>", {"<body", "<style", "T:p>a{}", "</style"}, {}},
    {"<body><SCRIPT>x", {"<body", "<SCRIPT"}, {"</script> not match|x"}},
    {"<body><style>", {"<body", "<style"}, {"</style> not match|"}},
    {"<body><a href='x></body>", {"<body"}, {"> not found|<a href='x></body>"}},
    // A backslash does not escape a quote.
    {"<body><a t='it\\'s'>", {"<body"}, {"> not found|<a t='it\\'s'>"}},
    {"<body><% x", {"<body"}, {"> not found|<% x"}},
    {"<body>x<", {"<body", "T:x"}, {"> not found|<"}},
    {"<body><a href='x'  >", {"<body", "<a {href=x}"}, {}},
    {"<body><input checked >", {"<body", "<input {checked=}"}, {}},
    {"<body><input checked disabled>", {"<body", "<input {checked disabled=}"}, {}},
    {"<body><H3 FOLDED ADD_DATE='1'>", {"<body", "<H3 {FOLDED ADD_DATE=1}"}, {}},
    {"<body><a ='x' b=1>", {"<body", "<a {b=1}"}, {"key not defined in tag|<a ='x' b=1>"}},
    {"<body><a HREF = 'x'>", {"<body", "<a {HREF=x}"}, {}},
    {"<body><a href=x y>", {"<body", "<a {href=x} {y=}"}, {}},
    // Each end loses a quote on its own; a value may be empty.
    {"<body><a t=\"x\"y u= >", {"<body", "<a {t=x\"y} {u=}"}, {}},
    {"<!DOCTYPE NETSCAPE-Bookmark-file-1><body>",
     {"<!DOCTYPE {NETSCAPE-Bookmark-file-1=}", "<body"},
     {}},
};

TEST(HtmlTokenizer, TableOfInputsGivesTheirItemsAndErrors) {
  for (const TokenizerCase& c : kCases) {
    // All cases share the two checks below, so the trace names the input that failed.
    SCOPED_TRACE(c.input);
    const Parsed parsed = ParseText(c.input);
    EXPECT_EQ(parsed.items, c.items);
    EXPECT_EQ(parsed.errors, c.errors);
  }
}

TEST(HtmlTokenizer, ItemsAreViewsIntoTheSource) {
  THTMLParser parser;
  parser.Source = "<body><a href='u'>name</a>";
  parser.Parse();
  ASSERT_EQ(parser.Items.size(), 4u);
  const auto& tag = std::get<THTMLTag>(parser.Items[1]);
  // "<body>" is 6 bytes and the "<" one more, so the tag's raw span starts at offset 7 and
  // excludes both angle brackets. The text "name" starts at 6 + 12 = 18, after "<a href='u'>".
  EXPECT_EQ(tag.Raw.Start, parser.Source.data() + 7);
  EXPECT_EQ(tag.Raw.Text(), "a href='u'");
  // No handler is set on the parser here, and the tag is expected to carry none.
  EXPECT_EQ(tag.OnError, nullptr);
  EXPECT_EQ(std::get<THTMLText>(parser.Items[2]).Start, parser.Source.data() + 18);
  // A default item and one with a negative length both read as empty text.
  EXPECT_EQ(THTMLItem().Text(), "");
  EXPECT_EQ(THTMLItem(parser.Source.data(), -3).Text(), "");
}

TEST(HtmlTokenizer, ParsingAgainFreesTheEarlierItems) {
  THTMLParser parser;
  // This parse leaves "<body" and "<script" behind, so the second parse must list only its own
  // three items, not five.
  parser.Source = "<body><script>";
  parser.Parse();
  parser.Source = "<body><b>x";
  parser.Parse();
  std::vector<std::string> items;
  for (const THTMLEntry& entry : parser.Items)
    items.push_back(Describe(entry));
  EXPECT_EQ(items, (std::vector<std::string>{"<body", "<b", "T:x"}));
}

// Random markup-heavy bytes: the parse must end, and every item must lie inside the buffer, in
// source order, without overlapping the one before.
TEST(HtmlTokenizer, AnyInputGivesOrderedItemsInsideTheBuffer) {
  // Angle brackets, comment and script markers, quotes, line breaks, the letters of the body,
  // script and style keywords, and two high bytes let random strings reach tags, comments, quoted
  // values and raw-text sections.
  const std::string alphabet = "<>!-%='\" \r\n\tabBODYscriptSTYLE/&;\x80\xff";
  // A fixed seed draws the same 300 inputs on every run, so a failing round can be replayed.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    THTMLParser parser;
    int reports = 0;
    parser.OnError = [&](const std::string&, const std::string&) { ++reports; };
    // Odd rounds start with "<body>" so that the markup is split into items, while even rounds may
    // hold no keyword and stay one text.
    parser.Source = round % 2 ? "<body>" : "";
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i)
      parser.Source.push_back(alphabet[random() % alphabet.size()]);
    parser.Parse();
    const char* begin = parser.Source.data();
    const char* end = begin + parser.Source.size();
    const char* previousEnd = begin;
    for (const THTMLEntry& entry : parser.Items) {
      // A tag's extent is its Raw span, and every other item is its own span.
      const THTMLItem& span = std::visit(
          [](const auto& item) -> const THTMLItem& {
            if constexpr (std::is_same_v<std::decay_t<decltype(item)>, THTMLTag>)
              return item.Raw;
            else
              return item;
          },
          entry);
      // Empty spans carry no bytes, so their Start is not checked and does not move previousEnd.
      if (span.Length <= 0)
        continue;
      // A start at or after the previous end rules out both reordering and overlap, and the next
      // check keeps each span inside the buffer.
      ASSERT_GE(span.Start, previousEnd);
      ASSERT_LE(span.Start + span.Length, end);
      previousEnd = span.Start + span.Length;
    }
  }
}

// Hostile sizes: a 50 MB line of text, a 50 MB attribute, the same cut short by a quote that
// never closes, and a million sibling tags each give what small inputs give, in one pass.
TEST(HtmlTokenizer, HugeInputsGiveTheItemsOfSmallOnes) {
  const std::string huge(50'000'000, 'x');
  std::string siblings = "<body>";
  for (int i = 0; i < 1'000'000; ++i)
    siblings += "<b>";
  struct Case {
    const char* name;
    std::string input;
    std::size_t items;
    std::size_t longest; // bytes of the longest text or attribute value
    std::size_t reports;
  };
  // The counts come out as follows. Body, text and /body make 3, and body, a, t, /a and /body make
  // 5. A quote that never closes leaves only "<body" and one "> not found" report. "<body" plus a
  // million "<b" makes 1,000,001.
  const Case cases[] = {
      {"a 50 MB line", "<body>" + huge + "</body>", 3, huge.size(), 0},
      {"a 50 MB attribute", "<body><a title='" + huge + "'>t</a></body>", 5, huge.size(), 0},
      {"a quote that never closes", "<body><a title='" + huge + ">t</a></body>", 1, 0, 1},
      {"a million siblings", siblings, 1'000'001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLParser parser;
    std::size_t reports = 0;
    parser.OnError = [&](const std::string&, const std::string&) { ++reports; };
    parser.Source = c.input;
    parser.Parse();
    EXPECT_EQ(parser.Items.size(), c.items);
    // The longest text or attribute value must be the full 50,000,000 bytes, so a value cut short
    // or split into pieces fails. Tags contribute only their parameter values.
    std::size_t longest = 0;
    for (const THTMLEntry& entry : parser.Items)
      std::visit(
          [&](const auto& item) {
            if constexpr (std::is_same_v<std::decay_t<decltype(item)>, THTMLTag>) {
              for (const THTMLParam& param : item.Params)
                longest = std::max(longest, param.Value.View().size());
            } else {
              longest = std::max(longest, item.View().size());
            }
          },
          entry);
    EXPECT_EQ(longest, c.longest);
    EXPECT_EQ(reports, c.reports);
  }
}

} // namespace
} // namespace quillary
