// Raw DEFLATE (RFC 1951: no zlib or gzip header, no checksum) compression of byte arrays,
// the format of snapshot files. Compression is our own encoder; inflation is zlib's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace octopad {

// Raised by CompressUtils when zlib reports a failure, the input is not raw DEFLATE data (or
// goes on after the stream's end), or the inflated output would pass the output limit.
class CompressError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CompressUtils {
  public:
    // Inflated output is capped here: far above any snapshot (about 400 KiB), so a hostile
    // file that inflates to gigabytes fails instead of exhausting memory.
    static constexpr size_t MAX_DECOMPRESSED_SIZE = 16u * 1024u * 1024u;

    // Compresses the whole array into one raw DEFLATE stream that any inflater reads (zlib's
    // among them). Matches reach the whole 32 KiB window, the last match's distance is tried
    // first at every byte (runs, int arrays of one value), and the blocks follow the data's
    // changing statistics. Throws CompressError for an input of 2 GiB or more.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& data);
    // Inflates raw DEFLATE data; throws CompressError on corrupt or truncated input, on bytes
    // after the end of the stream, and when the output would exceed aMaxOutput bytes.
    static std::vector<uint8_t> Decompress(const std::vector<uint8_t>& data,
                                           size_t aMaxOutput = MAX_DECOMPRESSED_SIZE);
};

} // namespace octopad
