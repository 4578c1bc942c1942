#include "Crc32.h"

#include <algorithm>
#include <zlib.h>

namespace octopad {

uint32_t Crc32::Of(std::span<const uint8_t> aData) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt per call.
    for (size_t at = 0; at < aData.size();) {
        const size_t n = std::min<size_t>(aData.size() - at, 1u << 30);
        crc = crc32(crc, aData.data() + at, static_cast<uInt>(n));
        at += n;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace octopad
