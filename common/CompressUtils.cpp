// Raw DEFLATE through zlib with windowBits -15 (no header, no trailer), and long repeats coded here.
#include "common/CompressUtils.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace octopad {

namespace {

constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEM_LEVEL = 8;
constexpr size_t CHUNK = 32768;

// DEFLATE reaches back at most WINDOW bytes, but zlib's matcher stops MIN_LOOKAHEAD (262) bytes
// short of that. Stretches of at least LONG_REPEAT_MIN bytes that repeat the bytes exactly WINDOW
// earlier, which zlib would code as new bytes, are coded here as back-references at distance
// WINDOW (a snapshot's table of 0x8000 video addresses is one: its upper half repeats the lower).
constexpr size_t WINDOW = 32768;
constexpr size_t LONG_REPEAT_MIN = 1024;
// A stretch is coded here only when zlib, trying its first SAMPLE bytes, needs well over what
// these back-references cost (runs zlib codes at short distance, such as zeros, stay with zlib).
constexpr size_t SAMPLE = 1024;
constexpr int SAMPLE_WINDOW_BITS = 10; // a 1 KiB window for the trial

std::string zlibMessage(const char* aWhat, int aCode, const z_stream& aStream) {
    std::string text = std::string("Compress: ") + aWhat + " failed (zlib " + std::to_string(aCode);
    if (aStream.msg != nullptr) text += std::string(": ") + aStream.msg;
    return text + ")";
}

// Appends the raw DEFLATE coding of [aData, aData + aSize) to aOut, zlib at its default level. The
// aDictSize bytes before aData are the window the coding may refer to (already coded before it).
// Z_SYNC_FLUSH ends on a byte boundary without a final block, Z_FINISH with the final block.
void zlibPart(std::vector<uint8_t>& aOut, const uint8_t* aData, size_t aSize, size_t aDictSize, int aFlush,
              int aLevel = Z_DEFAULT_COMPRESSION) {
    z_stream stream{};
    int rc = deflateInit2(&stream, aLevel, Z_DEFLATED, RAW_WINDOW_BITS, MEM_LEVEL, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw CompressError(zlibMessage("deflateInit2", rc, stream));
    if (aDictSize > 0) {
        rc = deflateSetDictionary(&stream, aData - aDictSize, static_cast<uInt>(aDictSize));
        if (rc != Z_OK) {
            deflateEnd(&stream);
            throw CompressError(zlibMessage("deflateSetDictionary", rc, stream));
        }
    }
    const size_t start = aOut.size();
    // deflateBound covers the whole stream in one call; a sync flush adds at most 5 bytes more.
    aOut.resize(start + deflateBound(&stream, static_cast<uLong>(aSize)) + 8);
    stream.next_in = const_cast<Bytef*>(aData);
    stream.avail_in = static_cast<uInt>(aSize);
    stream.next_out = aOut.data() + start;
    stream.avail_out = static_cast<uInt>(aOut.size() - start);
    rc = deflate(&stream, aFlush);
    const size_t produced = stream.total_out;
    const bool done = aFlush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK && stream.avail_in == 0;
    deflateEnd(&stream);
    if (!done) throw CompressError(zlibMessage("deflate", rc, stream));
    aOut.resize(start + produced);
}

// DEFLATE's bit order: values least significant bit first, Huffman codes most significant first.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& aOut) : _out(aOut) {}
    void bits(uint32_t aValue, int aCount) {
        _acc |= aValue << _count;
        _count += aCount;
        for (; _count >= 8; _count -= 8, _acc >>= 8)
            _out.push_back(static_cast<uint8_t>(_acc & 0xFF));
    }
    void code(uint32_t aCode, int aLength) {
        uint32_t reversed = 0;
        for (int i = 0; i < aLength; ++i)
            reversed |= ((aCode >> i) & 1u) << (aLength - 1 - i);
        bits(reversed, aLength);
    }
    void align() {
        if (_count > 0) _out.push_back(static_cast<uint8_t>(_acc & 0xFF));
        _acc = 0;
        _count = 0;
    }

  private:
    std::vector<uint8_t>& _out;
    uint32_t _acc = 0;
    int _count = 0;
};

// One fixed-Huffman block of back-references at distance WINDOW covering aLength (>= 3) bytes,
// then an empty stored block, so the stream goes on at a byte boundary.
void longRepeatBlock(std::vector<uint8_t>& aOut, size_t aLength) {
    static constexpr int BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    BitWriter w(aOut);
    w.bits(0, 1); // not the final block
    w.bits(1, 2); // fixed Huffman codes
    for (size_t left = aLength; left > 0;) {
        // Pieces of 258 bytes; the last two share what is left so that none is below 3.
        size_t len = left;
        if (len > 258) len = left - 258 < 3 ? left - 3 : 258;
        left -= len;
        int i = 28;
        while (BASE[i] > static_cast<int>(len))
            --i;
        const int symbol = 257 + i;
        if (symbol <= 279) {
            w.code(static_cast<uint32_t>(symbol - 256), 7);
        } else {
            w.code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
        }
        w.bits(static_cast<uint32_t>(len - BASE[i]), EXTRA[i]);
        w.code(29, 5);              // distance code 29: 24577-32768
        w.bits(WINDOW - 24577, 13); // distance 32768
    }
    w.code(0, 7); // end of block
    w.bits(0, 3); // empty stored block: not final, type 0, then LEN 0 and NLEN
    w.align();
    for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF})
        aOut.push_back(b);
}

// Whether the stretch [aAt, aAt + aLength) is worth coding as long back-references: zlib, with a
// small window over the stretch's first SAMPLE bytes alone, needs well over what they cost.
bool zlibCodesItPoorly(const uint8_t* aAt, size_t aLength) {
    const size_t sample = std::min(aLength, SAMPLE);
    z_stream stream{};
    int rc = deflateInit2(&stream, 1, Z_DEFLATED, -SAMPLE_WINDOW_BITS, 1, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) throw CompressError(zlibMessage("deflateInit2", rc, stream));
    uint8_t trial[SAMPLE + 64];
    stream.next_in = const_cast<Bytef*>(aAt);
    stream.avail_in = static_cast<uInt>(sample);
    stream.next_out = trial;
    stream.avail_out = sizeof trial;
    rc = deflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) return true;           // it did not even fit: far more than ours
    const size_t ours = sample / 258 * 26 / 8 + 8; // 26 bits per back-reference, and the block ends
    return produced > 4 * ours;
}

} // namespace

std::vector<uint8_t> CompressUtils::Compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    const uint8_t* d = data.data();
    const size_t n = data.size();
    size_t coded = 0; // bytes before this are coded
    for (size_t i = WINDOW; i < n;) {
        if (d[i] != d[i - WINDOW]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && d[end] == d[end - WINDOW])
            ++end;
        if (end - i >= LONG_REPEAT_MIN && zlibCodesItPoorly(d + i, end - i)) {
            zlibPart(out, d + coded, i - coded, std::min(coded, WINDOW), Z_SYNC_FLUSH);
            longRepeatBlock(out, end - i);
            coded = end;
        }
        i = end + 1;
    }
    zlibPart(out, d + coded, n - coded, std::min(coded, WINDOW), Z_FINISH);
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
