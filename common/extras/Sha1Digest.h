// SHA-1 digests as Base64 text, through OpenSSL.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace octopad {

class Sha1Digest {
  public:
    // Base64 (RFC 4648) of the SHA-1 digest of the bytes: 28 characters.
    static std::string Hash(std::span<const uint8_t> aData);
    // The same over the integers' bytes, four per integer, least significant byte first (so the
    // digest is the same on every host).
    static std::string Hash(std::span<const int32_t> aData);
};

} // namespace octopad
