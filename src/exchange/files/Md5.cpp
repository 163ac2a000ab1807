/*
 * Wraps a libgcrypt MD5 handle behind a private State. The constructor initialises the library
 * once and opens the handle, Add feeds bytes, HexDigest reads the finished digest, and State's
 * destructor closes the handle.
 */
#include "exchange/files/Md5.h"

#include "base/Error.h"

#include <gcrypt.h>

namespace quillary {

namespace {

// The library must be told once that it is in use before anything else is called.
void InitialiseOnce() {
  // A function-local static runs its initialiser once; if the initialiser throws, the next call
  // tries again.
  static const bool initialised = [] {
    if (!gcry_check_version(GCRYPT_VERSION))
      throw Error("The cryptographic library is older than the one Quillary was built with.");
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)initialised;
}

} // namespace

struct Md5::State {
  gcry_md_hd_t handle = nullptr;
  ~State() { gcry_md_close(handle); }
};

Md5::Md5() : state_(std::make_unique<State>()) {
  InitialiseOnce();
  if (gcry_md_open(&state_->handle, GCRY_MD_MD5, 0) != 0)
    throw Error("MD5 is not available from the cryptographic library.");
}

Md5::~Md5() = default;

void Md5::Add(std::string_view bytes) {
  gcry_md_write(state_->handle, bytes.data(), bytes.size());
}

std::string Md5::HexDigest() {
  const unsigned char* digest = gcry_md_read(state_->handle, GCRY_MD_MD5);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    // The high nibble comes first, so a byte 0xA7 gives "a7".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

} // namespace quillary
