// Raw DEFLATE through zlib with windowBits -15 (no header, no trailer).
#include "common/CompressUtils.h"

#include <zlib.h>

#include <string>

namespace octopad {

namespace {

constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEM_LEVEL = 8;
constexpr size_t CHUNK = 32768;

std::string zlibMessage(const char* aWhat, int aCode, const z_stream& aStream) {
    std::string text = std::string("Compress: ") + aWhat + " failed (zlib " + std::to_string(aCode);
    if (aStream.msg != nullptr) text += std::string(": ") + aStream.msg;
    return text + ")";
}

} // namespace

std::vector<uint8_t> CompressUtils::Compress(const std::vector<uint8_t>& data) {
    z_stream stream{};
    int rc = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RAW_WINDOW_BITS, MEM_LEVEL,
                          Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw CompressError(zlibMessage("deflateInit2", rc, stream));

    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    // deflateBound guarantees room for the whole stream in one Z_FINISH call.
    if (rc != Z_STREAM_END) throw CompressError(zlibMessage("deflate", rc, stream));
    out.resize(produced);
    return out;
}

std::vector<uint8_t> CompressUtils::Decompress(const std::vector<uint8_t>& data, size_t aMaxOutput) {
    z_stream stream{};
    int rc = inflateInit2(&stream, RAW_WINDOW_BITS);
    if (rc != Z_OK) throw CompressError(zlibMessage("inflateInit2", rc, stream));

    std::vector<uint8_t> out;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    uint8_t chunk[CHUNK];
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = CHUNK;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the stream's last block.
            const std::string text = rc == Z_BUF_ERROR
                                         ? std::string("Compress: data ends before the end of the stream")
                                         : zlibMessage("inflate", rc, stream);
            inflateEnd(&stream);
            throw CompressError(text);
        }
        const size_t got = CHUNK - stream.avail_out;
        if (out.size() + got > aMaxOutput) {
            inflateEnd(&stream);
            throw CompressError("Compress: inflated data exceeds the limit of " + std::to_string(aMaxOutput) +
                                " bytes");
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_STREAM_END) break;
        // No progress possible: input used up without the end of the stream.
        if (got == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw CompressError("Compress: data ends before the end of the stream");
        }
    }
    inflateEnd(&stream);
    return out;
}

} // namespace octopad
