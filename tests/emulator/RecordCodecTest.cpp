// The snapshot value encodings: exact bytes, round trips and the validation of damaged data.
#include "emulator/snapshot/RecordCodec.h"
#include "emulator/ppu/PatternTile.h"

#include <gtest/gtest.h>

#include <array>

using namespace octopad;

namespace {
using Bytes = std::vector<uint8_t>;
// Runs f on a fresh RecordWriter and returns the bytes by value, so the result outlives the local
// writer.
template <class F> Bytes written(F&& f) {
    RecordWriter w;
    f(w);
    return w.bytes();
}
// The message of the RecordError a read raises ("" when it succeeds).
template <class F> std::string readError(const Bytes& data, F&& f) {
    // The reader starts at the first byte of data, so hand-made input must begin with its own
    // count or length prefix.
    RecordReader r(data);
    try {
        // Whatever f reads is dropped. Only a RecordError becomes a message; another exception
        // type would leave the helper and end the test while its table is still being built.
        f(r);
    } catch (const RecordError& e) {
        return e.what();
    }
    // A read that wrongly succeeds yields "", which matches none of the expected messages, so its
    // case fails.
    return "";
}
} // namespace

// Compares against literal bytes rather than a round trip, because a layout change made alike in
// writer and reader would pass a round trip.
TEST(RecordCodecTest, EncodingsAreExact) {
    const std::array<int32_t, 2> ints = {1, -1};
    const std::array<bool, 2> bools = {true, false};
    const std::array<uint16_t, 1> shorts = {0x1234};
    // The top and bottom bytes differ, so byte order shows: 0x80000001 is written as 01 00 00 80.
    const std::array<uint32_t, 1> uints = {0x80000001u};
    // Prefixes of one-dimensional arrays count bytes, not elements: two int32 values give 8 and
    // one uint16 gives 2. For bools and bytes the two counts coincide.
    struct Case {
        const char* name;
        Bytes actual, expected;
    } cases[] = {
        {"int32", written([](auto& w) { RecordCodec::Write(w, int32_t{-2}); }), {0xFE, 0xFF, 0xFF, 0xFF}},
        {"bool", written([](auto& w) { RecordCodec::Write(w, true); }), {1}},
        {"uint16", written([](auto& w) { RecordCodec::Write(w, uint16_t{0xABCD}); }), {0xCD, 0xAB}},
        {"int array",
         written([&](auto& w) { RecordCodec::Write(w, std::span<const int32_t>(ints)); }),
         {8, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"bool array",
         written([&](auto& w) { RecordCodec::Write(w, std::span<const bool>(bools)); }),
         {2, 0, 0, 0, 1, 0}},
        {"ushort array",
         written([&](auto& w) { RecordCodec::Write(w, std::span<const uint16_t>(shorts)); }),
         {2, 0, 0, 0, 0x34, 0x12}},
        {"uint array",
         written([&](auto& w) { RecordCodec::Write(w, std::span<const uint32_t>(uints)); }),
         {4, 0, 0, 0, 1, 0, 0, 0x80}},
        {"string", written([](auto& w) { RecordCodec::Write(w, std::string("abc")); }), {3, 'a', 'b', 'c'}},
        {"empty string", written([](auto& w) { RecordCodec::Write(w, std::string()); }), {0}},
        {"byte array",
         written([](auto& w) {
             // The temporary Bytes lives until the full expression ends, so the span stays valid
             // throughout the Write call.
             RecordCodec::Write(w, std::span<const uint8_t>(Bytes{9, 8}));
         }),
         {2, 0, 0, 0, 9, 8}},
        {"int 2D",
         written([](auto& w) {
             // The outer prefix counts rows (2), while each row carries its own byte count (4)
             // ahead of its single int.
             RecordCodec::Write(w, std::vector<std::vector<int32_t>>{{5}, {6}});
         }),
         {2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // 200 needs a two-byte length, seven bits at a time with the low bits first: 200 & 0x7F is
    // 0x48, plus the continue bit 0x80 gives 0xC8, then 200 >> 7 gives 0x01. With 200 characters
    // that makes 202 bytes.
    Bytes longText = written([](auto& w) { RecordCodec::Write(w, std::string(200, 'x')); });
    ASSERT_EQ(longText.size(), 202u);
    EXPECT_EQ(longText[0], 0xC8);
    EXPECT_EQ(longText[1], 0x01);
    RecordReader r(longText);
    EXPECT_EQ(RecordCodec::ReadString(r), std::string(200, 'x'));
}

TEST(RecordCodecTest, ValidationMessages) {
    // These destinations are sized to disagree with the data: three ints need 12 bytes, one uint 4
    // and one ushort 2, against a prefix of 8.
    std::array<int32_t, 3> three{};
    std::array<uint32_t, 1> oneU{};
    std::array<uint16_t, 1> oneS{};
    std::array<bool, 3> threeB{};
    std::vector<std::vector<int32_t>> twoD(3, std::vector<int32_t>(1));
    // The prefix matches the eight bytes that follow, so the destination's size is the only thing
    // wrong and no end-of-data error can arise instead.
    const Bytes eightBytes = {8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The two string cases part at the fifth length byte: 07 ends the prefix at 0x7FFFFFFF, a
    // length the data can't fill, while FF still asks for another byte and the length itself is
    // rejected. In "int array cut short" the prefix 12 suits three ints, so the size check passes
    // and the missing payload is what fails.
    struct Case {
        const char* name;
        std::string actual, expected;
    } cases[] = {
        {"int array of the wrong size",
         readError(eightBytes, [&](auto& r) { RecordCodec::Read(r, std::span<int32_t>(three)); }),
         "TEMO: wrong size array - int!"},
        {"uint", readError(eightBytes, [&](auto& r) { RecordCodec::Read(r, std::span<uint32_t>(oneU)); }),
         "TEMO: wrong size array - uint!"},
        {"ushort", readError(eightBytes, [&](auto& r) { RecordCodec::Read(r, std::span<uint16_t>(oneS)); }),
         "TEMO: wrong size array - ushort!"},
        {"byte count not a multiple of 4",
         readError({6, 0, 0, 0, 1, 2, 3, 4, 5, 6},
                   [&](auto& r) { RecordCodec::Read(r, std::span<uint32_t>(oneU)); }),
         "TEMO: wrong size array - uint!"},
        {"bool",
         readError({2, 0, 0, 0, 1, 1}, [&](auto& r) { RecordCodec::Read(r, std::span<bool>(threeB)); }),
         "TEMO: wrong size array - bool!"},
        {"int 2D", readError({2, 0, 0, 0}, [&](auto& r) { RecordCodec::Read(r, twoD); }),
         "TEMO: wrong size array - int 2D!"},
        // Counts that promise more than the data holds fail before anything is allocated.
        {"huge byte array",
         readError({0xFF, 0xFF, 0xFF, 0x7F, 1}, [](auto& r) { (void)RecordCodec::ReadByteArray(r); }),
         "TEMO: unexpected end of data!"},
        {"negative byte array",
         readError({0xFF, 0xFF, 0xFF, 0xFF}, [](auto& r) { (void)RecordCodec::ReadByteArray(r); }),
         "TEMO: negative array size!"},
        {"huge string",
         readError({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}, [](auto& r) { (void)RecordCodec::ReadString(r); }),
         "TEMO: unexpected end of data!"},
        {"endless string length",
         readError({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](auto& r) { (void)RecordCodec::ReadString(r); }),
         "TEMO: bad string length!"},
        {"int array cut short",
         readError({12, 0, 0, 0, 1, 2}, [&](auto& r) { RecordCodec::Read(r, std::span<int32_t>(three)); }),
         "TEMO: unexpected end of data!"},
        {"int32 cut short", readError({1, 2}, [](auto& r) { (void)RecordCodec::ReadInt32(r); }),
         "TEMO: unexpected end of data!"},
        {"serializable 2D count",
         readError({5, 0, 0, 0},
                   [](auto& r) {
                       // One row here against a count of 5 in the data; tile grids report the
                       // mismatch with the same "int 2D" text.
                       std::vector<std::vector<std::unique_ptr<PatternTile>>> t(1);
                       RecordCodec::Read2DArray(r, t);
                   }),
         "TEMO: wrong size array - int 2D!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(RecordCodecTest, SerializableArrays) {
    std::vector<std::unique_ptr<PatternTile>> tiles;
    for (int i = 0; i < 2; ++i)
        tiles.push_back(std::make_unique<PatternTile>(20 + i));
    // Makes pix[0] of the second tile 1, the value looked for after reading back.
    tiles[1]->setScanline(0, 0xFF, 0, true);
    RecordWriter w;
    RecordCodec::WriteArray(w, std::span(tiles));
    Bytes rec = w.bytes();

    // Absent elements are created before they are read.
    std::vector<std::unique_ptr<PatternTile>> into(2);
    RecordReader r(rec);
    EXPECT_TRUE(RecordCodec::ReadArray(r, std::span(into)));
    // Stops the test here if an element is null, since the next checks dereference into[1].
    ASSERT_TRUE(into[0] && into[1]);
    EXPECT_EQ(into[1]->Id, tiles[1]->Id);
    EXPECT_EQ(into[1]->pix[0], 1);
    // The read must consume exactly what WriteArray produced, or a following field would start at
    // the wrong byte.
    EXPECT_TRUE(r.atEnd());

    // A count that differs returns false without touching the elements.
    std::vector<std::unique_ptr<PatternTile>> three(3);
    // A new reader is needed because r has already reached the end of rec.
    RecordReader r3(rec);
    // A count of 2 against three slots is reported by the return value, unlike the span reads,
    // which throw on a wrong size.
    EXPECT_FALSE(RecordCodec::ReadArray(r3, std::span(three)));
    EXPECT_FALSE(three[0]);

    // Writing an absent element fails.
    std::vector<std::unique_ptr<PatternTile>> holes(1);
    RecordWriter w2;
    EXPECT_THROW(RecordCodec::WriteArray(w2, std::span(holes)), RecordError);
}

TEST(RecordCodecTest, RecordPatternCatchesFailures) {
    // The RecordError doesn't escape WriteRecord; it comes back as an empty result.
    auto none = RecordCodec::WriteRecord([](RecordWriter&) { throw RecordError("boom"); });
    EXPECT_FALSE(none);
    // One byte is too short for an int32, and ReadRecord turns that failure into false.
    EXPECT_FALSE(RecordCodec::ReadRecord(Bytes{1}, [](RecordReader& r) { (void)r.readInt32(); }));
    EXPECT_TRUE(
        RecordCodec::ReadRecord(Bytes{1, 0, 0, 0}, [](RecordReader& r) { EXPECT_EQ(r.readInt32(), 1); }));
}
