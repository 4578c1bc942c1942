// Raw DEFLATE (RFC 1951: no zlib or gzip header, no checksum) compression of byte arrays,
// the format of snapshot files. Uses zlib only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace octopad {

// Raised by CompressUtils when zlib reports a failure, the input is not raw DEFLATE data,
// or the inflated output would pass the output limit.
class CompressError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CompressUtils {
  public:
    // Inflated output is capped here: far above any snapshot (about 400 KiB), so a hostile
    // file that inflates to gigabytes fails instead of exhausting memory.
    static constexpr size_t MAX_DECOMPRESSED_SIZE = 16u * 1024u * 1024u;

    // Compresses the whole array (one raw DEFLATE stream); throws CompressError on failure. Long
    // runs that repeat the bytes 4 earlier (one value, or a 2- or 4-byte pattern), and long
    // stretches that repeat the bytes exactly 32 KiB earlier, which zlib's matcher cannot reach,
    // are coded here as back-references at that distance; zlib codes the parts in between.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& data);
    // Inflates raw DEFLATE data; throws CompressError on corrupt or truncated input and when
    // the output would exceed aMaxOutput bytes.
    static std::vector<uint8_t> Decompress(const std::vector<uint8_t>& data,
                                           size_t aMaxOutput = MAX_DECOMPRESSED_SIZE);
};

} // namespace octopad
