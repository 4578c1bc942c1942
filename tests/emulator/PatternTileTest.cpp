// Decoded pattern tiles: row decoding, the original flag and the record.
#include "emulator/ppu/PatternTile.h"

#include <gtest/gtest.h>

using octopad::PatternTile;

TEST(PatternTileTest, RowDecoding) {
    PatternTile t;
    // The first byte holds bit 0 of each pixel and the second bit 1, with the leftmost pixel in
    // bit 7: 0x80 makes column 0 colour 1, and 0x01 makes column 7 colour 2.
    t.setScanline(2, 0x80, 0x01, false);
    EXPECT_EQ(t.pix[2 * 8 + 0], 1);
    EXPECT_EQ(t.pix[2 * 8 + 7], 2);
    for (int x = 1; x < 7; ++x)
        EXPECT_EQ(t.pix[2 * 8 + x], 0);
    EXPECT_EQ(t.rowBits[2], 0x81) << "bit c for an opaque pixel c";
    // The arguments are column, then row, the reverse of the row-first index into pix.
    EXPECT_TRUE(t.isTransparent(3, 2));
    EXPECT_FALSE(t.isTransparent(0, 2));
    EXPECT_TRUE(t.initialized);
    EXPECT_TRUE(t.isOriginal) << "a loader write keeps the tile original";
    t.setScanline(5, 0, 0, true);
    EXPECT_TRUE(t.isOriginal) << "an all-zero row through the PPU keeps it original";
    t.setScanline(5, 0xFF, 0, true);
    EXPECT_FALSE(t.isOriginal);
}

TEST(PatternTileTest, Record) {
    PatternTile changed(42);
    // A non-zero row with the last argument true clears isOriginal, so this record carries pixels:
    // four of colour 1, then four of colour 2.
    changed.setScanline(0, 0xF0, 0x0F, true);
    auto rec = changed.ToBytes();
    ASSERT_TRUE(rec);
    PatternTile target(3);
    // Row 7 is filled here but empty in the record, so stale rowBits would show after the restore.
    target.setScanline(7, 0xFF, 0xFF, false);
    ASSERT_TRUE(target.FromBytes(*rec));
    EXPECT_EQ(target.Id, changed.Id);
    EXPECT_EQ(target.pix, changed.pix);
    EXPECT_EQ(target.rowBits, changed.rowBits) << "the drawing shortcuts follow the restored pixels";
    EXPECT_EQ(target.rowBits[7], 0);
    EXPECT_FALSE(target.isOriginal);

    PatternTile original;
    auto small = original.ToBytes();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), 5u) << "Id and isOriginal only";
    PatternTile keeps(5);
    keeps.setScanline(1, 0xFF, 0, false);
    auto pix = keeps.pix;
    ASSERT_TRUE(keeps.FromBytes(*small));
    EXPECT_EQ(keeps.pix, pix) << "an original record leaves the pixels as they are";

    // Longer than the 5 bytes of an original record, but cut off before a changed one ends.
    std::vector<uint8_t> cut(rec->begin(), rec->begin() + 20);
    int id = keeps.Id;
    EXPECT_FALSE(keeps.FromBytes(cut));
    EXPECT_EQ(keeps.Id, id) << "a refused record changes nothing";
}
