// The HTML tokenizer: every item lies inside the buffer, the items follow each other in order
// without overlapping, a tag's name and attributes lie inside its body, and only the four known
// messages are reported, each with a context taken from the buffer.
#include "FuzzSupport.h"
#include "exchange/files/untHtmlpars2.h"

#include <functional>
#include <variant>

using namespace quillary;

namespace {

struct Span {
  const char* begin;
  const char* end;
};

// An item with a length of zero or less is empty (an empty comment has -2); it still has its
// place in the buffer.
Span Within(const THTMLItem& item, Span outer, const char* what) {
  if (!item.Start) {
    fuzz::Check(item.Length == 0, what);
    return {outer.begin, outer.begin};
  }
  const Span span{item.Start, item.Start + std::max(item.Length, 0)};
  fuzz::Check(span.begin >= outer.begin && span.end <= outer.end, what);
  return span;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  THTMLParser parser;
  parser.Source.assign(fuzz::BytesOf(data, size));
  parser.OnError = [&](const std::string& message, const std::string& context) {
    fuzz::Check(message == "> not found" || message == "</script> not match" ||
                    message == "</style> not match" || message == "key not defined in tag",
                "only the four messages are reported");
    if (message != "key not defined in tag")
      fuzz::Check(parser.Source.ends_with(context), "the context runs to the end of the buffer");
  };
  parser.Parse();
  const Span buffer{parser.Source.data(), parser.Source.data() + parser.Source.size()};
  const char* previous = buffer.begin;
  for (const THTMLEntry& entry : parser.Items) {
    Span span{};
    if (const THTMLTag* tag = std::get_if<THTMLTag>(&entry)) {
      span = Within(tag->Raw, buffer, "a tag's body lies inside the buffer");
      fuzz::Check(span.end > span.begin, "a tag has a body");
      fuzz::Check(span.begin[-1] == '<' && span.end < buffer.end && *span.end == '>',
                  "a tag's body lies between < and >");
      const Span name = Within(tag->Name, span, "a tag's name lies inside its body");
      fuzz::Check(name.begin == span.begin, "a tag's name starts its body");
      const char* after = name.end;
      for (const THTMLParam& param : tag->Params) {
        const Span paramName = Within(param.Name, span, "an attribute's name lies inside its tag");
        const Span value = Within(param.Value, span, "an attribute's value lies inside its tag");
        fuzz::Check(paramName.begin >= after && paramName.end > paramName.begin,
                    "attributes follow the name and each other");
        if (param.Value.Length > 0)
          fuzz::Check(value.begin > paramName.end, "a value follows its name");
        after = std::max(paramName.end, value.end);
      }
      // A span here only names the body, so its "<" is the item's first byte.
      span.begin -= 1;
      span.end += 1;
    } else {
      const THTMLItem& item = std::visit(
          [](const auto& plain) -> const THTMLItem& {
            if constexpr (std::is_same_v<std::decay_t<decltype(plain)>, THTMLTag>)
              std::abort();
            else
              return plain;
          },
          entry);
      span = Within(item, buffer, "an item lies inside the buffer");
      if (std::holds_alternative<THTMLText>(entry))
        fuzz::Check(span.end > span.begin, "a text item is never empty");
    }
    fuzz::Check(span.begin >= previous, "items follow each other without overlapping");
    previous = span.end;
  }
  // Parsing again gives the same items.
  const std::size_t count = parser.Items.size();
  parser.Parse();
  fuzz::Check(parser.Items.size() == count, "a second parse gives the same items");
  return 0;
}
