// Raw DEFLATE (no header, no trailer): our own encoder, and zlib's inflate with windowBits -15.
#include "common/CompressUtils.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

namespace octopad {

namespace {

constexpr int RAW_WINDOW_BITS = -15;
constexpr size_t OUTPUT_GUESS = 24; // times the packed size
constexpr size_t MIN_OUTPUT = 65536;

std::string zlibMessage(const char* aWhat, int aCode, const z_stream& aStream) {
    std::string text = std::string("Compress: ") + aWhat + " failed (zlib " + std::to_string(aCode);
    if (aStream.msg != nullptr) text += std::string(": ") + aStream.msg;
    return text + ")";
}

// --- The encoder (RFC 1951) ---------------------------------------------------------------
//
// LZ77 over a hash table of 4-byte strings with short chains. At every position the candidates
// are the last match's distance (runs and strides of int arrays) and a few earlier places with
// the same hash, as far back as the whole window (32768: a table whose upper half repeats its
// lower half); the longest wins, and a short match gives way to a longer one a byte on.
// Symbols are gathered in segments; a segment whose statistics differ enough from the block's
// starts a new block. Each block goes out with its own Huffman codes (at most 15 bits), the fixed
// codes, or stored, whichever is smallest.

constexpr size_t WINDOW = 32768;
constexpr size_t MIN_MATCH = 4;
constexpr size_t MAX_MATCH = 258;
constexpr int HASH_BITS = 15;
constexpr int CHAIN_DEPTH = 4;
// The places inside a match are entered into the hash table only for matches up to this length;
// inside longer ones (runs, long copies) only the last few.
constexpr size_t INSERT_LIMIT = 8;
// Symbols are collected in segments of SEGMENT_SYMBOLS; a block is at most MAX_BLOCK_SYMBOLS.
constexpr size_t SEGMENT_SYMBOLS = 256;
constexpr size_t MAX_BLOCK_SYMBOLS = 16384;
// About what a second block's header costs, in bits.
constexpr double SPLIT_COST = 400;
// Shorter distances are replaced by a multiple of at least this where that copies the same bytes.
constexpr size_t NEAR_DISTANCE = 48;
// Matches shorter than this are weighed against the match one byte on.
constexpr size_t LAZY_LIMIT = 8;

constexpr int LIT_CODES = 286, DIST_CODES = 30, LEN_CODES = 19;
constexpr int MAX_BITS = 15, MAX_CL_BITS = 7;

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's lengths are sent.
constexpr uint8_t CL_ORDER[LEN_CODES] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct CodeTables {
    uint8_t lengthCode[MAX_MATCH + 1]; // match length -> length code index 0-28
    uint8_t distCode[512];             // distance d: [d - 1] below 257, else [256 + ((d - 1) >> 7)]
    CodeTables() {
        for (int i = 0; i < 29; ++i)
            for (int len = LENGTH_BASE[i]; len < LENGTH_BASE[i] + (1 << LENGTH_EXTRA[i]) && len <= 258; ++len)
                lengthCode[len] = static_cast<uint8_t>(i);
        lengthCode[258] = 28; // 258 has its own code (227 + 31 would also reach it)
        for (int i = 0; i < 30; ++i)
            for (int d = DIST_BASE[i]; d < DIST_BASE[i] + (1 << DIST_EXTRA[i]); ++d) {
                if (d <= 256)
                    distCode[d - 1] = static_cast<uint8_t>(i);
                else
                    distCode[256 + ((d - 1) >> 7)] = static_cast<uint8_t>(i);
            }
    }
    int dist(size_t d) const { return d <= 256 ? distCode[d - 1] : distCode[256 + ((d - 1) >> 7)]; }
};

const CodeTables& tables() {
    static const CodeTables t;
    return t;
}

// log2(x) for x > 0, to about 0.01: the float's exponent, and a parabola through its mantissa.
double fastLog2(uint32_t x) {
    const float f = static_cast<float>(x);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u; // the mantissa as a float in [1, 2)
    float m;
    std::memcpy(&m, &bits, 4);
    return exponent + (-0.34484843f * m + 2.02466578f) * m - 0.67487759f;
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Length of the common start of a and b (b before a), at most aMax.
size_t matchLength(const uint8_t* a, const uint8_t* b, size_t aMax) {
    size_t len = 0;
    while (len + 8 <= aMax) {
        const uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) return len + static_cast<size_t>(__builtin_ctzll(diff) >> 3);
        len += 8;
    }
    while (len < aMax && a[len] == b[len])
        ++len;
    return len;
}

// Huffman code lengths of at most aLimit bits for aFreq[0, aCount): a Huffman tree over the
// used symbols; when it is too deep, the same with flatter frequencies. At least two symbols get
// a code (an unused one is added), so every code is complete, as inflate requires.
void buildLengths(const uint32_t* aFreq, int aCount, int aLimit, uint8_t* aLengths) {
    // Sort keys: frequency above, symbol below (ties by symbol).
    std::array<uint64_t, LIT_CODES> key{};
    int used = 0;
    for (int s = 0; s < aCount; ++s)
        if (aFreq[s] > 0) key[used++] = static_cast<uint64_t>(aFreq[s]) << 16 | static_cast<uint64_t>(s);
    for (int s = 0; used < 2; ++s)
        if (aFreq[s] == 0) key[used++] = uint64_t{1} << 16 | static_cast<uint64_t>(s);
    std::fill(aLengths, aLengths + aCount, 0);
    std::array<uint32_t, 2 * LIT_CODES> weight;
    std::array<uint16_t, 2 * LIT_CODES> parent;
    std::array<uint8_t, 2 * LIT_CODES> depth;
    for (;;) {
        std::sort(key.begin(), key.begin() + used);
        // Two queues: the sorted leaves and the inner nodes, which come out in weight order too.
        for (int i = 0; i < used; ++i)
            weight[i] = static_cast<uint32_t>(key[i] >> 16);
        int leaf = 0, inner = used, next = used;
        auto smallest = [&]() {
            if (leaf < used && (inner >= next || weight[leaf] <= weight[inner])) return leaf++;
            return inner++;
        };
        for (; next < 2 * used - 1; ++next) {
            const int a = smallest(), b = smallest();
            weight[next] = weight[a] + weight[b];
            parent[a] = parent[b] = static_cast<uint16_t>(next);
        }
        depth[2 * used - 2] = 0;
        int deepest = 0;
        for (int i = 2 * used - 3; i >= 0; --i) {
            depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
            if (i < used) deepest = std::max<int>(deepest, depth[i]);
        }
        if (deepest <= aLimit) {
            for (int i = 0; i < used; ++i)
                aLengths[key[i] & 0xFFFF] = depth[i];
            return;
        }
        for (int i = 0; i < used; ++i)
            key[i] = ((key[i] >> 16) + 1) / 2 << 16 | (key[i] & 0xFFFF);
    }
}

// Canonical codes for the lengths (RFC 1951 3.2.2), bit-reversed for the LSB-first stream.
void buildCodes(const uint8_t* aLengths, int aCount, uint16_t* aCodes) {
    int count[MAX_BITS + 1] = {};
    for (int s = 0; s < aCount; ++s)
        ++count[aLengths[s]];
    count[0] = 0;
    int next[MAX_BITS + 2] = {};
    int code = 0;
    for (int bits = 1; bits <= MAX_BITS; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    static const auto reversedByte = [] {
        std::array<uint8_t, 256> r{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                r[b] |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
        return r;
    }();
    for (int s = 0; s < aCount; ++s) {
        const int len = aLengths[s];
        const int c = len == 0 ? 0 : next[len]++;
        const int reversed16 = reversedByte[c & 0xFF] << 8 | reversedByte[c >> 8];
        aCodes[s] = static_cast<uint16_t>(len == 0 ? 0 : reversed16 >> (16 - len));
    }
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& aOut) : _out(aOut) {}
    // Room for aBytes more bytes (plus the word the writer stores ahead).
    void reserve(size_t aBytes) {
        if (_pos + aBytes + 16 > _out.size()) _out.resize(std::max(_out.size() * 2, _pos + aBytes + 16));
    }
    void put(uint32_t aValue, int aCount) { // aCount <= 32
        _acc |= static_cast<uint64_t>(aValue) << _count;
        _count += aCount;
        if (_count >= 32) {
            const uint32_t word = static_cast<uint32_t>(_acc);
            std::memcpy(_out.data() + _pos, &word, 4);
            _pos += 4;
            _acc >>= 32;
            _count -= 32;
        }
    }
    // To the next byte boundary (zero bits).
    void align() {
        while (_count > 0) {
            _out[_pos++] = static_cast<uint8_t>(_acc);
            _acc >>= 8;
            _count = std::max(0, _count - 8);
        }
        _acc = 0;
    }
    void bytes(const uint8_t* aData, size_t aSize) { // after align()
        std::memcpy(_out.data() + _pos, aData, aSize);
        _pos += aSize;
    }
    // The stream so far, padded to whole bytes.
    void finish() {
        align();
        _out.resize(_pos);
    }

  private:
    std::vector<uint8_t>& _out;
    size_t _pos = 0;
    uint64_t _acc = 0;
    int _count = 0;
};

class DeflateEncoder {
  public:
    DeflateEncoder(const std::vector<uint8_t>& aData, std::vector<uint8_t>& aOut)
        : _d(aData.data()), _n(aData.size()), _w(aOut), _t(tables()) {
        _head.assign(size_t{1} << HASH_BITS, -1);
        _prev.assign(WINDOW, -1);
        _symbols.reserve(MAX_BLOCK_SYMBOLS + SEGMENT_SYMBOLS);
    }

    void run() {
        size_t pos = 0;
        Match cur = find(0);
        while (pos < _n) {
            if (cur.length >= MIN_MATCH) {
                // One step lazy: a longer match one byte on wins over this one.
                bool nextInserted = false;
                if (cur.length < LAZY_LIMIT && pos + 1 < _n) {
                    const Match next = find(pos + 1);
                    nextInserted = true;
                    if (next.length > cur.length) {
                        addLiteral(_d[pos]);
                        ++pos;
                        cur = next;
                        continue;
                    }
                }
                addMatch(cur.length, cur.distance);
                const size_t end = pos + cur.length;
                size_t from = pos + (nextInserted ? 2 : 1);
                if (cur.length > INSERT_LIMIT) from = std::max(from, end - 3);
                for (size_t at = from; at < end && at + MIN_MATCH <= _n; ++at)
                    insert(at, load32(_d + at));
                _rep = cur.distance;
                pos = end;
            } else {
                addLiteral(_d[pos]);
                ++pos;
            }
            if (_symbols.size() - _blockSymbols >= SEGMENT_SYMBOLS || pos == _n) endSegment(pos);
            if (pos < _n) cur = find(pos);
        }
        if (_n == 0) {
            _segStart = 0;
            endSegment(0);
        }
        _w.finish();
    }

  private:
    struct Match {
        size_t length = 0, distance = 0;
    };

    // The longest match at aPos (length 0 when none of MIN_MATCH), after entering aPos in the
    // hash table.
    Match find(size_t aPos) {
        Match best;
        if (aPos + MIN_MATCH > _n) return best;
        const uint32_t cur = load32(_d + aPos);
        int32_t cand = insert(aPos, cur);
        const size_t maxLen = std::min(MAX_MATCH, _n - aPos);
        if (_rep != 0 && load32(_d + aPos - _rep) == cur)
            best = {matchLength(_d + aPos, _d + aPos - _rep, maxLen), _rep};
        for (int depth = 0; depth < CHAIN_DEPTH && cand >= 0 && best.length < maxLen; ++depth) {
            const size_t dist = aPos - static_cast<size_t>(cand);
            if (dist > WINDOW) break;
            const uint8_t* c = _d + cand;
            if (c[best.length] == _d[aPos + best.length] && load32(c) == cur) {
                const size_t len = matchLength(_d + aPos, c, maxLen);
                if (len > best.length) best = {len, dist};
            }
            const int32_t older = _prev[static_cast<size_t>(cand) & (WINDOW - 1)];
            if (older >= cand) break;
            cand = older;
        }
        // A copy from a few bytes back makes inflate wait on the bytes it has just written, byte
        // by byte; the same bytes from a multiple of that distance, at least NEAR_DISTANCE back,
        // cost up to four extra bits a match here, and a snapshot inflates in about half the time.
        if (best.distance != 0 && best.distance < NEAR_DISTANCE) {
            const size_t far = (NEAR_DISTANCE + best.distance - 1) / best.distance * best.distance;
            if (far <= aPos && matchLength(_d + aPos, _d + aPos - far, best.length) == best.length)
                best.distance = far;
        }
        return best;
    }

    int32_t insert(size_t aPos, uint32_t aValue) {
        const uint32_t h = (aValue * 2654435761u) >> (32 - HASH_BITS);
        const int32_t cand = _head[h];
        _head[h] = static_cast<int32_t>(aPos);
        _prev[aPos & (WINDOW - 1)] = cand;
        return cand;
    }
    void addLiteral(uint8_t aByte) {
        ++_segLit[aByte];
        _symbols.push_back(aByte);
    }
    void addMatch(size_t aLength, size_t aDist) {
        ++_segLit[257 + _t.lengthCode[aLength]];
        ++_segDist[_t.dist(aDist)];
        _symbols.push_back(static_cast<uint32_t>(aDist << 9 | aLength));
    }

    // A segment of symbols ends at input position aPos: it joins the block, or, when its
    // statistics differ enough that two sets of codes pay for a second header, the block is
    // written and the segment starts the next one.
    void endSegment(size_t aPos) {
        if (_blockSymbols > 0 && splitPays()) {
            flushBlock(_blockStart, _segStart, false, _blockSymbols);
            _symbols.erase(_symbols.begin(), _symbols.begin() + static_cast<std::ptrdiff_t>(_blockSymbols));
            std::fill(std::begin(_litFreq), std::end(_litFreq), 0);
            std::fill(std::begin(_distFreq), std::end(_distFreq), 0);
            _blockStart = _segStart;
        }
        for (int s = 0; s < LIT_CODES; ++s)
            _litFreq[s] += _segLit[s];
        for (int s = 0; s < DIST_CODES; ++s)
            _distFreq[s] += _segDist[s];
        std::fill(std::begin(_segLit), std::end(_segLit), 0);
        std::fill(std::begin(_segDist), std::end(_segDist), 0);
        _blockSymbols = _symbols.size();
        _segStart = aPos;
        if (aPos == _n || _blockSymbols >= MAX_BLOCK_SYMBOLS) {
            flushBlock(_blockStart, aPos, aPos == _n, _blockSymbols);
            _symbols.clear();
            std::fill(std::begin(_litFreq), std::end(_litFreq), 0);
            std::fill(std::begin(_distFreq), std::end(_distFreq), 0);
            _blockSymbols = 0;
            _blockStart = aPos;
        }
    }

    // Whether block and segment coded apart (entropy estimates, plus a header) cost less than
    // coded together.
    bool splitPays() const {
        auto part = [](uint32_t f) { return f == 0 ? 0.0 : f * fastLog2(f); };
        // Symbols the segment lacks cost the same either way and drop out. The bits saved by
        // coding apart, before the second header, for one alphabet:
        auto gainOf = [&part](const uint32_t* aBlock, const uint32_t* aSegment, int aCodes) {
            double gain = 0;
            uint32_t nBlock = 0, nSeg = 0;
            for (int s = 0; s < aCodes; ++s) {
                nBlock += aBlock[s];
                if (aSegment[s] == 0) continue;
                nSeg += aSegment[s];
                gain += part(aBlock[s]) + part(aSegment[s]) - part(aBlock[s] + aSegment[s]);
            }
            return gain + part(nBlock + nSeg) - part(nBlock) - part(nSeg);
        };
        const double gain = gainOf(_litFreq, _segLit, LIT_CODES) + gainOf(_distFreq, _segDist, DIST_CODES);
        return gain > SPLIT_COST;
    }

    // Bits of the block's symbols with the given code lengths (extra bits included).
    uint64_t symbolBits(const uint8_t* aLit, const uint8_t* aDist) const {
        uint64_t bits = 0;
        for (int s = 0; s < LIT_CODES; ++s)
            bits += static_cast<uint64_t>(_litFreq[s]) * (aLit[s] + (s >= 257 ? LENGTH_EXTRA[s - 257] : 0));
        for (int s = 0; s < DIST_CODES; ++s)
            bits += static_cast<uint64_t>(_distFreq[s]) * (aDist[s] + DIST_EXTRA[s]);
        return bits;
    }

    // Writes the block of the first aCount symbols (input bytes [aStart, aEnd)).
    void flushBlock(size_t aStart, size_t aEnd, bool aFinal, size_t aCount) {
        ++_litFreq[256];
        // Own codes.
        uint8_t litLen[LIT_CODES], distLen[DIST_CODES];
        buildLengths(_litFreq, LIT_CODES, MAX_BITS, litLen);
        buildLengths(_distFreq, DIST_CODES, MAX_BITS, distLen);
        int hlit = LIT_CODES, hdist = DIST_CODES;
        while (hlit > 257 && litLen[hlit - 1] == 0)
            --hlit;
        while (hdist > 1 && distLen[hdist - 1] == 0)
            --hdist;
        // The code lengths, run-length coded: symbol | extra value << 8.
        uint8_t all[LIT_CODES + DIST_CODES];
        std::copy(litLen, litLen + hlit, all);
        std::copy(distLen, distLen + hdist, all + hlit);
        const int total = hlit + hdist;
        uint16_t rle[LIT_CODES + DIST_CODES];
        int rleCount = 0;
        uint32_t clFreq[LEN_CODES] = {};
        auto emit = [&](int aSymbol, int aExtra) {
            rle[rleCount++] = static_cast<uint16_t>(aSymbol | aExtra << 8);
            ++clFreq[aSymbol];
        };
        for (int i = 0; i < total;) {
            const uint8_t v = all[i];
            int run = 1;
            while (i + run < total && all[i + run] == v)
                ++run;
            i += run;
            if (v == 0) {
                for (; run >= 11; run -= std::min(run, 138))
                    emit(18, std::min(run, 138) - 11);
                if (run >= 3) {
                    emit(17, run - 3);
                    run = 0;
                }
            } else {
                emit(v, 0);
                --run;
                for (; run >= 3; run -= std::min(run, 6))
                    emit(16, std::min(run, 6) - 3);
            }
            for (; run > 0; --run)
                emit(v, 0);
        }
        uint8_t clLen[LEN_CODES];
        buildLengths(clFreq, LEN_CODES, MAX_CL_BITS, clLen);
        int hclen = LEN_CODES;
        while (hclen > 4 && clLen[CL_ORDER[hclen - 1]] == 0)
            --hclen;
        uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(hclen);
        for (int i = 0; i < rleCount; ++i) {
            const int s = rle[i] & 0xFF;
            dynamicBits += clLen[s] + (s == 16 ? 2 : s == 17 ? 3 : s == 18 ? 7 : 0);
        }
        dynamicBits += symbolBits(litLen, distLen);

        // Fixed codes (288 literal/length codes, as the canonical codes count all of them).
        static const auto fixed = [] {
            std::array<uint8_t, 288 + DIST_CODES> f{};
            for (int s = 0; s < 288; ++s)
                f[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < DIST_CODES; ++s)
                f[288 + s] = 5;
            return f;
        }();
        const uint64_t fixedBits = 3 + symbolBits(fixed.data(), fixed.data() + 288);

        // Stored: a header and LEN/NLEN for every 65535 bytes (the padding counted as 7 bits).
        const size_t raw = aEnd - aStart;
        const size_t pieces = std::max<size_t>(1, (raw + 65534) / 65535);
        const uint64_t storedBits = pieces * (3 + 7 + 32) + 8 * static_cast<uint64_t>(raw);

        if (storedBits <= dynamicBits && storedBits <= fixedBits) {
            _w.reserve(storedBits / 8 + 8);
            for (size_t at = aStart, k = 0; k < pieces; ++k) {
                const size_t len = std::min<size_t>(65535, aEnd - at);
                _w.put((aFinal && k + 1 == pieces) ? 1 : 0, 3);
                _w.align();
                _w.put(static_cast<uint32_t>(len | (~len & 0xFFFF) << 16), 32);
                _w.align();
                _w.bytes(_d + at, len);
                at += len;
            }
        } else if (fixedBits <= dynamicBits) {
            _w.reserve(fixedBits / 8 + 8);
            _w.put(aFinal ? 3 : 2, 3);
            uint16_t litCode[288], distCode[DIST_CODES];
            buildCodes(fixed.data(), 288, litCode);
            buildCodes(fixed.data() + 288, DIST_CODES, distCode);
            writeSymbols(aCount, fixed.data(), litCode, fixed.data() + 288, distCode);
        } else {
            _w.reserve(dynamicBits / 8 + 8);
            _w.put(aFinal ? 5 : 4, 3);
            _w.put(static_cast<uint32_t>(hlit - 257), 5);
            _w.put(static_cast<uint32_t>(hdist - 1), 5);
            _w.put(static_cast<uint32_t>(hclen - 4), 4);
            for (int i = 0; i < hclen; ++i)
                _w.put(clLen[CL_ORDER[i]], 3);
            uint16_t clCode[LEN_CODES];
            buildCodes(clLen, LEN_CODES, clCode);
            for (int i = 0; i < rleCount; ++i) {
                const int s = rle[i] & 0xFF;
                _w.put(clCode[s], clLen[s]);
                if (s >= 16) _w.put(rle[i] >> 8, s == 16 ? 2 : s == 17 ? 3 : 7);
            }
            uint16_t litCode[LIT_CODES], distCode[DIST_CODES];
            buildCodes(litLen, LIT_CODES, litCode);
            buildCodes(distLen, DIST_CODES, distCode);
            writeSymbols(aCount, litLen, litCode, distLen, distCode);
        }
    }

    void writeSymbols(size_t aCount, const uint8_t* aLitLen, const uint16_t* aLitCode,
                      const uint8_t* aDistLen, const uint16_t* aDistCode) {
        for (size_t i = 0; i < aCount; ++i) {
            const uint32_t sym = _symbols[i];
            const uint32_t dist = sym >> 9;
            if (dist == 0) {
                _w.put(aLitCode[sym], aLitLen[sym]);
                continue;
            }
            const uint32_t len = sym & 0x1FF;
            const int lc = _t.lengthCode[len];
            _w.put(aLitCode[257 + lc] | (len - LENGTH_BASE[lc]) << aLitLen[257 + lc],
                   aLitLen[257 + lc] + LENGTH_EXTRA[lc]);
            const int dc = _t.dist(dist);
            _w.put(aDistCode[dc] | (dist - DIST_BASE[dc]) << aDistLen[dc], aDistLen[dc] + DIST_EXTRA[dc]);
        }
        _w.put(aLitCode[256], aLitLen[256]);
    }

    const uint8_t* _d;
    size_t _n;
    BitWriter _w;
    const CodeTables& _t;
    std::vector<int32_t> _head, _prev;
    // The block's symbols, then the segment's. A literal is its byte, a match distance << 9 | length.
    std::vector<uint32_t> _symbols;
    size_t _blockSymbols = 0;
    size_t _blockStart = 0, _segStart = 0;                         // input positions
    size_t _rep = 0;                                               // the last match's distance
    uint32_t _litFreq[LIT_CODES] = {}, _distFreq[DIST_CODES] = {}; // the block's
    uint32_t _segLit[LIT_CODES] = {}, _segDist[DIST_CODES] = {};   // the segment's
};

} // namespace

std::vector<uint8_t> CompressUtils::Compress(const std::vector<uint8_t>& data) {
    // Positions are 32-bit in the hash table.
    if (data.size() > static_cast<size_t>(INT32_MAX)) throw CompressError("Compress: input too large");
    std::vector<uint8_t> out;
    out.resize(data.size() / 8 + 1024);
    DeflateEncoder(data, out).run();
    return out;
}

std::vector<uint8_t> CompressUtils::Decompress(const std::vector<uint8_t>& data, size_t aMaxOutput) {
    z_stream stream{};
    int rc = inflateInit2(&stream, RAW_WINDOW_BITS);
    if (rc != Z_OK) throw CompressError(zlibMessage("inflateInit2", rc, stream));

    // Inflated straight into the result, which grows as needed: a snapshot's record is about 20
    // times its packed size, so the first guess mostly holds. One byte beyond the limit tells
    // that the data would pass it.
    const size_t ceiling = aMaxOutput == SIZE_MAX ? SIZE_MAX : aMaxOutput + 1;
    std::vector<uint8_t> out(std::min(ceiling, std::max(data.size() * OUTPUT_GUESS, MIN_OUTPUT)));
    size_t produced = 0;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    for (;;) {
        const size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the stream's last block.
            const std::string text = rc == Z_BUF_ERROR
                                         ? std::string("Compress: data ends before the end of the stream")
                                         : zlibMessage("inflate", rc, stream);
            inflateEnd(&stream);
            throw CompressError(text);
        }
        const size_t got = room - stream.avail_out;
        produced += got;
        if (produced > aMaxOutput) {
            inflateEnd(&stream);
            throw CompressError("Compress: inflated data exceeds the limit of " + std::to_string(aMaxOutput) +
                                " bytes");
        }
        if (rc == Z_STREAM_END) {
            // The stream's last block ends the data: anything after it is not part of it.
            if (stream.avail_in != 0) {
                const std::string text =
                    "Compress: " + std::to_string(stream.avail_in) + " bytes after the end of the stream";
                inflateEnd(&stream);
                throw CompressError(text);
            }
            break;
        }
        // No progress possible: input used up without the end of the stream.
        if (got == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw CompressError("Compress: data ends before the end of the stream");
        }
        if (produced == out.size()) out.resize(std::min(ceiling, out.size() * 2));
    }
    inflateEnd(&stream);
    out.resize(produced);
    return out;
}

} // namespace octopad
