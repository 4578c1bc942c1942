// CRC-32 (the polynomial of zlib, gzip and PNG) of a byte array, through zlib's crc32.
#pragma once

#include <cstdint>
#include <span>

namespace octopad {

class Crc32 {
  public:
    static uint32_t Of(std::span<const uint8_t> aData);
};

} // namespace octopad
