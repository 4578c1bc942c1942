// Raw DEFLATE through zlib with windowBits -15 (no header, no trailer), and long repeats coded here.
#include "common/CompressUtils.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace octopad {

namespace {

constexpr int RAW_WINDOW_BITS = -15;
// Small blocks of 1 K symbols each: every block gets Huffman codes fitted to its own part of the
// record (tables of different kinds follow each other closely), smaller than larger blocks.
constexpr int MEM_LEVEL = 4;
constexpr int TUNE_GOOD = 4, TUNE_LAZY = 8, TUNE_NICE = 16, TUNE_CHAIN = 8;
constexpr size_t CHUNK = 32768;

// DEFLATE reaches back at most WINDOW bytes, but zlib's matcher stops MIN_LOOKAHEAD (262) bytes
// short of that. Stretches of at least LONG_REPEAT_MIN bytes that repeat the bytes exactly WINDOW
// earlier, which zlib would code as new bytes, are coded here as back-references at distance
// WINDOW (a snapshot's table of 0x8000 video addresses is one: its upper half repeats the lower).
constexpr size_t WINDOW = 32768;
constexpr size_t LONG_REPEAT_MIN = 1024;
// A stretch is coded here only when zlib, trying its first SAMPLE bytes, needs well over what
// these back-references cost (stretches zlib codes well at a short distance stay with zlib).
constexpr size_t SAMPLE = 1024;
// Stretches of at least SHORT_REPEAT_MIN bytes that repeat the bytes SHORT_PERIOD earlier (runs of
// one value, or of a 2- or 4-byte pattern such as an int array of one value) are coded here as
// back-references at that distance: zlib codes them no smaller and spends most of its time on them.
constexpr size_t SHORT_PERIOD = 4;
constexpr size_t SHORT_REPEAT_MIN = 512;
// The window each zlib part starts with (the last bytes coded before it). Setting it costs a hash
// insertion per byte in every part, and a longer one saves next to nothing.
constexpr size_t DICTIONARY = 512;
constexpr int SAMPLE_WINDOW_BITS = 10; // a 1 KiB window for the trial

std::string zlibMessage(const char* aWhat, int aCode, const z_stream& aStream) {
    std::string text = std::string("Compress: ") + aWhat + " failed (zlib " + std::to_string(aCode);
    if (aStream.msg != nullptr) text += std::string(": ") + aStream.msg;
    return text + ")";
}

// One zlib stream at the default level for all the parts zlib codes, reset between them.
class ZlibCoder {
  public:
    ZlibCoder() {
        const int rc = deflateInit2(&_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RAW_WINDOW_BITS, MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw CompressError(zlibMessage("deflateInit2", rc, _stream));
    }
    ~ZlibCoder() { deflateEnd(&_stream); }
    ZlibCoder(const ZlibCoder&) = delete;
    ZlibCoder& operator=(const ZlibCoder&) = delete;

    // Appends the raw DEFLATE coding of [aData, aData + aSize) to aOut. The aDictSize bytes before
    // aData are the window the coding may refer to (already coded before it). Z_SYNC_FLUSH ends on
    // a byte boundary without a final block, Z_FINISH with the final block.
    void part(std::vector<uint8_t>& aOut, const uint8_t* aData, size_t aSize, size_t aDictSize, int aFlush) {
        int rc = deflateReset(&_stream);
        // The default level's block coding, with short match searches: the record's near-periodic
        // tables give zlib endless hash chains, and longer searches gain next to nothing there.
        if (rc == Z_OK) rc = deflateTune(&_stream, TUNE_GOOD, TUNE_LAZY, TUNE_NICE, TUNE_CHAIN);
        if (rc == Z_OK && aDictSize > 0)
            rc = deflateSetDictionary(&_stream, aData - aDictSize, static_cast<uInt>(aDictSize));
        if (rc != Z_OK) throw CompressError(zlibMessage("deflateReset", rc, _stream));
        const size_t start = aOut.size();
        // deflateBound covers the whole stream in one call; a sync flush adds at most 5 bytes more.
        aOut.resize(start + deflateBound(&_stream, static_cast<uLong>(aSize)) + 8);
        _stream.next_in = const_cast<Bytef*>(aData);
        _stream.avail_in = static_cast<uInt>(aSize);
        _stream.next_out = aOut.data() + start;
        _stream.avail_out = static_cast<uInt>(aOut.size() - start);
        rc = deflate(&_stream, aFlush);
        const bool done = aFlush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK && _stream.avail_in == 0;
        if (!done) throw CompressError(zlibMessage("deflate", rc, _stream));
        aOut.resize(start + _stream.total_out);
    }

  private:
    z_stream _stream{};
};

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

// One block of back-references at distance aDistance (SHORT_PERIOD or WINDOW), then an empty
// stored block, so the stream goes on at a byte boundary. The block has its own Huffman codes:
// one bit for a 258-byte piece, one for the distance (plus its extra bits), two for the last
// shorter piece and the end. It covers aLength (>= 258) bytes except a last 1 or 2 (no piece is
// that short), and returns how many it covers.
size_t repeatBlock(std::vector<uint8_t>& aOut, size_t aLength, size_t aDistance) {
    static constexpr int BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    const size_t tail = aLength % 258 < 3 ? 0 : aLength % 258;
    const size_t covered = aLength / 258 * 258 + tail;
    int tailIndex = 28; // the length code of the last piece (if any)
    while (BASE[tailIndex] > static_cast<int>(tail) && tailIndex > 0)
        --tailIndex;
    const int tailSymbol = 257 + tailIndex;
    const bool window = aDistance == WINDOW;
    const int distanceSymbol = window ? 29 : static_cast<int>(aDistance) - 1; // 29: 24577-32768

    BitWriter w(aOut);
    w.bits(0, 1);  // not the final block
    w.bits(2, 2);  // own Huffman codes
    w.bits(29, 5); // 286 length codes
    w.bits(static_cast<uint32_t>(distanceSymbol), 5);
    w.bits(14, 4); // 18 code length codes, in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
    // The code length code: 0, 17 and 18 two bits (codes 00, 01, 10), 1 and 2 three (110, 111).
    for (int len : {0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3})
        w.bits(static_cast<uint32_t>(len), 3);
    auto zeros = [&w](int aCount) {
        for (; aCount >= 11; aCount -= std::min(aCount, 138)) {
            w.code(2, 2); // 18: 11-138 zeros
            w.bits(static_cast<uint32_t>(std::min(aCount, 138) - 11), 7);
        }
        if (aCount >= 3) {
            w.code(1, 2); // 17: 3-10 zeros
            w.bits(static_cast<uint32_t>(aCount - 3), 3);
            aCount = 0;
        }
        for (; aCount > 0; --aCount)
            w.code(0, 2);
    };
    auto length = [&w](int aLength) { w.code(aLength == 1 ? 6 : 7, 3); };
    // Literal and length codes: 285 (258 bytes) one bit; the end (256) and the last piece's code
    // two, or the end one bit when there is no last piece.
    zeros(256);
    length(tail > 0 ? 2 : 1);
    if (tail > 0) {
        zeros(tailSymbol - 257);
        length(2);
        zeros(284 - tailSymbol);
    } else {
        zeros(28);
    }
    length(1);
    // Distance codes: only distanceSymbol, one bit.
    zeros(distanceSymbol);
    length(1);

    // Canonical codes: without a last piece 256 is 0 and 285 is 1; with one 285 is 0, 256 is 10
    // and the last piece's code 11. The one distance code is 0.
    auto reference = [&](int aSymbolCode, int aCodeLength, size_t aPiece, int aIndex) {
        w.code(static_cast<uint32_t>(aSymbolCode), aCodeLength);
        w.bits(static_cast<uint32_t>(aPiece - BASE[aIndex]), EXTRA[aIndex]);
        w.code(0, 1);
        if (window) w.bits(WINDOW - 24577, 13); // distance 32768
    };
    for (size_t n = aLength / 258; n > 0; --n)
        tail > 0 ? reference(0, 1, 258, 28) : reference(1, 1, 258, 28);
    if (tail > 0) {
        reference(3, 2, tail, tailIndex);
        w.code(2, 2); // end of block
    } else {
        w.code(0, 1); // end of block
    }
    w.bits(0, 3); // empty stored block: not final, type 0, then LEN 0 and NLEN
    w.align();
    for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF})
        aOut.push_back(b);
    return covered;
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
    if (rc != Z_STREAM_END) return true;            // it did not even fit: far more than ours
    const size_t ours = sample / 258 * 15 / 8 + 20; // 15 bits per back-reference, the block's codes
    return produced > 4 * ours;
}

} // namespace

namespace {

// Length of the stretch from aAt on (at most aEnd) whose bytes repeat those aDistance earlier.
size_t repeatLength(const uint8_t* aData, size_t aAt, size_t aEnd, size_t aDistance) {
    size_t end = aAt;
    while (end + 8 <= aEnd && std::memcmp(aData + end, aData + end - aDistance, 8) == 0)
        end += 8;
    while (end < aEnd && aData[end] == aData[end - aDistance])
        ++end;
    return end - aAt;
}

} // namespace

std::vector<uint8_t> CompressUtils::Compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(data.size() / 8 + 64);
    ZlibCoder zlib;
    const uint8_t* d = data.data();
    const size_t n = data.size();
    size_t coded = 0; // bytes before this are coded
    auto repeat = [&](size_t aAt, size_t aLength, size_t aDistance) {
        zlib.part(out, d + coded, aAt - coded, std::min(coded, DICTIONARY), Z_SYNC_FLUSH);
        coded = aAt + repeatBlock(out, aLength, aDistance);
    };
    // A stretch that proved too short (or zlib's to code) is not tried again from inside itself.
    size_t shortTried = 0, longTried = 0;
    for (size_t i = SHORT_PERIOD; i < n;) {
        // A word that differs from both 4 and 32 KiB earlier is skipped whole: a stretch found a
        // few bytes late costs nothing that matters.
        if (i + 8 <= n && std::memcmp(d + i, d + i - SHORT_PERIOD, 8) != 0 &&
            (i < WINDOW || std::memcmp(d + i, d + i - WINDOW, 8) != 0)) {
            i += 8;
            continue;
        }
        if (i >= shortTried) {
            const size_t run = repeatLength(d, i, n, SHORT_PERIOD);
            if (run >= SHORT_REPEAT_MIN) {
                repeat(i, run, SHORT_PERIOD);
                i = coded;
                continue;
            }
            shortTried = i + run + 1;
        }
        if (i >= WINDOW && i >= longTried) {
            const size_t run = repeatLength(d, i, n, WINDOW);
            if (run >= LONG_REPEAT_MIN && zlibCodesItPoorly(d + i, run)) {
                repeat(i, run, WINDOW);
                i = coded;
                continue;
            }
            longTried = i + run + 1;
        }
        ++i;
    }
    zlib.part(out, d + coded, n - coded, std::min(coded, DICTIONARY), Z_FINISH);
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
