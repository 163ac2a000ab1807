// The conversions through iconv.
#include "platform/Charsets.h"

#include "base/Error.h"
#include "base/Text.h"

#include <cerrno>
#include <iconv.h>

namespace quillary::platform {

namespace {

class Converter {
public:
  Converter(const std::string& to, const std::string& from)
      : handle_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid())
      ::iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's way of saying it failed
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

private:
  iconv_t handle_;
};

} // namespace

std::optional<std::string> Convert(std::string_view bytes, const std::string& from,
                                   const std::string& to) {
  Converter converter(to, from);
  if (!converter.valid())
    throw Error("The system cannot convert " + from + " text to " + to + ".");
  std::string out;
  char buffer[4096];
  char* input = const_cast<char*>(bytes.data());
  size_t inputLeft = bytes.size();
  for (bool flushing = false;;) {
    char* output = buffer;
    size_t outputLeft = sizeof buffer;
    const size_t done = flushing
                            ? ::iconv(converter.get(), nullptr, nullptr, &output, &outputLeft)
                            : ::iconv(converter.get(), &input, &inputLeft, &output, &outputLeft);
    out.append(buffer, static_cast<size_t>(output - buffer));
    if (done == static_cast<size_t>(-1)) {
      if (errno == E2BIG)
        continue;
      return std::nullopt; // an invalid or incomplete sequence
    }
    if (flushing)
      return out;
    flushing = true; // ends an open shift state and checks that nothing is left half read
  }
}

std::optional<std::string> DecodeToUtf8(std::string_view bytes, const std::string& charset) {
  Converter converter("UTF-8", charset);
  if (!converter.valid())
    return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char chunk[16384];
  while (inLeft > 0) {
    char* outPointer = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t result = ::iconv(converter.get(), &in, &inLeft, &outPointer, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPointer - chunk));
    if (result != static_cast<std::size_t>(-1))
      continue;
    if (errno == E2BIG)
      continue;
    // A byte the charset does not map (EILSEQ), or a sequence cut off at the end (EINVAL).
    AppendUtf8(out, 0xFFFD);
    ++in;
    --inLeft;
  }
  return out;
}

} // namespace quillary::platform
