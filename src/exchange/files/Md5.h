#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillary {

// An MD5 digest over bytes fed in pieces, computed by libgcrypt. The browsers' own checksums
// use it; it protects nothing.
class Md5 {
public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Add(std::string_view bytes);
  // The digest in lower-case hex; the object is spent afterwards.
  std::string HexDigest();

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace quillary
