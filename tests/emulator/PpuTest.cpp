// The PPU as a game drives it: register side effects, the data port and its buffer, mirroring
// and palette mirrors, sprite memory and DMA, and the pictures of whole frames (sprite flips,
// priorities, 8x16 sprites, sprite 0 hit rules, overflow, greyscale and emphasis).
#include "emulator/ppu/Ppu.h"

#include "EmuFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace octopad {
namespace {

using test::makeImage;
using test::setVectors;

// A mapper-0 game with pattern RAM (or ROM) whose program is one endless JMP, so frames run
// without touching the PPU; the test drives the registers through the memory map.
struct PpuMachine : test::Machine {
    explicit PpuMachine(uint8_t flags6 = 0, int chrBanks = 0) {
        auto img = makeImage(1, chrBanks, flags6);
        img[16] = 0x4C; // JMP $8000
        img[17] = 0x00;
        img[18] = 0x80;
        setVectors(img, 1, 0x8000, 0x8000, 0x8000);
        store["game"] = img;
        nes->loadROM("game");
    }
    Ppu& ppu() { return *nes->ppu; }
    void reg(int32_t a, int32_t v) { nes->mapper->write(a, v); }
    int32_t read(int32_t a) { return nes->mapper->load(a); }
    void setAddress(int32_t a) {
        read(0x2002);
        reg(0x2006, a >> 8);
        reg(0x2006, a & 0xFF);
    }
    void poke(int32_t a, std::initializer_list<int32_t> bytes) {
        setAddress(a);
        for (int32_t b : bytes)
            reg(0x2007, b);
    }
    int32_t peek(int32_t a) { // through the buffer: the second read holds the byte
        setAddress(a);
        read(0x2007);
        setAddress(a);
        return a >= 0x3F00 ? read(0x2007) : (read(0x2007), read(0x2007));
    }
    // A tile whose rows are given as 8 colour digits each ('0'-'3').
    void tile(int32_t index, const std::array<const char*, 8>& rows) {
        for (int32_t r = 0; r < 8; ++r) {
            int32_t lo = 0, hi = 0;
            for (int32_t c = 0; c < 8; ++c) {
                int32_t v = rows[r][c] - '0';
                lo |= (v & 1) << (7 - c);
                hi |= ((v >> 1) & 1) << (7 - c);
            }
            poke(index * 16 + r, {lo});
            poke(index * 16 + r + 8, {hi});
        }
    }
    void solidTile(int32_t index, int32_t colour) {
        const char* row = colour == 1   ? "11111111"
                          : colour == 2 ? "22222222"
                          : colour == 3 ? "33333333"
                                        : "00000000";
        tile(index, {row, row, row, row, row, row, row, row});
    }
    void sprite(int32_t n, int32_t y, int32_t tileNo, int32_t attr, int32_t x) {
        reg(0x2003, n * 4);
        for (int32_t v : {y, tileNo, attr, x})
            reg(0x2004, v);
    }
    void fillNameTable(int32_t tileNo) {
        setAddress(0x2000);
        for (int32_t i = 0; i < 960; ++i)
            reg(0x2007, tileNo);
    }
    uint32_t colour(int32_t number) {
        return (static_cast<uint32_t>(ppu().palTable.getEntry(number)) << 8) | 0xFF;
    }
    uint32_t pixel(int32_t x, int32_t y) { return ppu().buffer[y * 256 + x]; }
    int32_t statusByte() { return cpu().mem[0x2002]; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            nes->frame(false);
    }
    // Backdrop 0x0F (black), background colour 1 = 0x16, sprite palette 0: 0x21, 0x2A, 0x30;
    // sprite palette 1: 0x12.
    void standardPalette() {
        poke(0x3F00, {0x0F, 0x16, 0x27, 0x18});
        poke(0x3F11, {0x21, 0x2A, 0x30});
        poke(0x3F15, {0x12, 0x12, 0x12});
    }
};

const std::array<const char*, 8> DOT_TOP_LEFT = {"10000000", "00000000", "00000000", "00000000",
                                                 "00000000", "00000000", "00000000", "00000000"};

// ---------------------------------------------------------------------------------------------
// Registers

TEST(PpuTest, StatusReadClearsVblankAndTheWriteToggle) {
    PpuMachine m;
    m.cpu().mem[0x2002] = 0xC0;
    m.reg(0x2006, 0x21); // a first write, left half done
    EXPECT_EQ(m.read(0x2002), 0xC0);
    EXPECT_EQ(m.statusByte(), 0x40) << "bit 7 cleared, sprite 0 hit kept";
    m.reg(0x2006, 0x23);
    m.reg(0x2006, 0x45);
    EXPECT_EQ(m.ppu().vramAddress, 0x2345) << "the status read made the next write a first one";
}

TEST(PpuTest, ScrollAndAddressWritesComeInPairs) {
    PpuMachine m;
    m.read(0x2002);
    m.reg(0x2005, 0x7D); // x = 125: tile column 15, fine 5
    m.reg(0x2005, 0x5E); // y = 94: tile row 11, fine 6
    EXPECT_EQ(m.ppu().tCoarseX, 15);
    EXPECT_EQ(m.ppu().fineX, 5);
    EXPECT_EQ(m.ppu().tCoarseY, 11);
    EXPECT_EQ(m.ppu().tFineY, 6);
    // $2006 shares the toggle: the first write takes bits 8-13 (bit 14 of the latch cleared).
    m.reg(0x2006, 0x7F);
    EXPECT_EQ(m.ppu().tFineY, 3);
    m.reg(0x2006, 0xE0);
    EXPECT_EQ(m.ppu().vramAddress, 0x3FE0);
}

TEST(PpuTest, DataPortReadsAreBufferedExceptPalette) {
    PpuMachine m;
    m.poke(0x2000, {0x11, 0x22});
    m.poke(0x2F00, {0x99});
    m.poke(0x3F00, {0x2C});
    m.setAddress(0x2000);
    m.ppu().vramBufferedReadValue = 0x55;
    EXPECT_EQ(m.read(0x2007), 0x55) << "the previous buffer first";
    EXPECT_EQ(m.read(0x2007), 0x11);
    EXPECT_EQ(m.read(0x2007), 0x22);
    // A palette read answers at once and fills the buffer with the name table byte underneath.
    m.setAddress(0x3F00);
    EXPECT_EQ(m.read(0x2007), 0x2C);
    EXPECT_EQ(m.ppu().vramBufferedReadValue, 0x99);
}

TEST(PpuTest, DataPortStepsByOneOrThirtyTwo) {
    PpuMachine m;
    m.setAddress(0x2000);
    m.reg(0x2007, 1);
    m.reg(0x2007, 2);
    EXPECT_EQ(m.ppu().vramAddress, 0x2002);
    m.reg(0x2000, 0x04);
    m.setAddress(0x2000);
    m.reg(0x2007, 3);
    m.reg(0x2007, 4);
    EXPECT_EQ(m.ppu().vramAddress, 0x2040);
    EXPECT_EQ(m.ppu().vram[0x2020], 4);
    // An address past $3FFF wraps to the low 14 bits.
    m.setAddress(0x3FFF);
    m.reg(0x2000, 0x00);
    m.read(0x2007);
    m.ppu().cntsToAddress();
    EXPECT_EQ(m.ppu().vramAddress, 0x0000);
}

TEST(PpuTest, PatternRomIsNotWritablePatternRamIs) {
    PpuMachine rom(0, 1);
    const int32_t before = rom.ppu().vram[0x0010];
    const int32_t pix = rom.ppu().ptTile[1]->pix[0];
    rom.poke(0x0010, {before ^ 0xFF});
    EXPECT_EQ(rom.ppu().vram[0x0010], before);
    EXPECT_EQ(rom.ppu().ptTile[1]->pix[0], pix);
    EXPECT_TRUE(rom.ppu().ptTile[1]->isOriginal);

    PpuMachine ram;
    ram.poke(0x0010, {0x80});
    EXPECT_EQ(ram.ppu().vram[0x0010], 0x80);
    EXPECT_EQ(ram.ppu().ptTile[1]->pix[0], 1);
}

// ---------------------------------------------------------------------------------------------
// Mirroring

TEST(PpuTest, MirroringModesFoldTheQuadrants) {
    struct Case {
        int32_t mode;
        std::array<int32_t, 4> tables; // name table shown by $2000, $2400, $2800, $2C00
    } cases[] = {
        {Cartridge::VERTICAL_MIRRORING, {0, 1, 0, 1}},     {Cartridge::HORIZONTAL_MIRRORING, {0, 0, 1, 1}},
        {Cartridge::SINGLESCREEN_MIRRORING, {0, 0, 0, 0}}, {Cartridge::SINGLESCREEN_MIRRORING2, {1, 1, 1, 1}},
        {Cartridge::FOURSCREEN_MIRRORING, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PpuMachine m;
        m.ppu().setMirroring(c.mode);
        EXPECT_EQ(m.ppu().ntable1, c.tables);
        for (int32_t q = 0; q < 4; ++q)
            m.poke(0x2000 + q * 0x400 + 5, {0x40 + q});
        for (int32_t q = 0; q < 4; ++q) {
            // The last write to any quadrant showing the same table is what every one reads back,
            // also through the $3000 mirror, and what the renderer sees.
            int32_t lastWriter = 0;
            for (int32_t w = 0; w < 4; ++w)
                if (c.tables[w] == c.tables[q]) lastWriter = w;
            EXPECT_EQ(m.peek(0x2000 + q * 0x400 + 5), 0x40 + lastWriter);
            if (q < 3) {
                EXPECT_EQ(m.peek(0x3000 + q * 0x400 + 5), 0x40 + lastWriter);
            }
            EXPECT_EQ(m.ppu().nameTable[c.tables[q]]->tile[5], 0x40 + lastWriter);
        }
    }
}

TEST(PpuTest, PaletteMirrors) {
    PpuMachine m;
    m.poke(0x3F10, {0x21});
    EXPECT_EQ(m.peek(0x3F00), 0x21) << "$3F10 is $3F00";
    m.poke(0x3F04, {0x22});
    EXPECT_EQ(m.peek(0x3F14), 0x22);
    m.poke(0x3F01, {0x05});
    m.poke(0x3F11, {0x06});
    EXPECT_EQ(m.peek(0x3F01), 0x05) << "$3F11 is a cell of its own";
    m.poke(0x3F30, {0x2A});
    EXPECT_EQ(m.peek(0x3F10), 0x2A) << "$3F20-$3FFF repeat the 32 entries";
    EXPECT_EQ(m.peek(0x3F00), 0x2A);
    m.poke(0x3FE1, {0x07});
    EXPECT_EQ(m.peek(0x3F01), 0x07);
    EXPECT_EQ(m.ppu().imgPalette[1], m.ppu().palTable.getEntry(0x07)) << "and change the colour in use";
}

TEST(PpuTest, NoMirroringModeAfterResetKeepsEveryAddressInside) {
    PpuMachine m;
    m.ppu().reset(); // no mode in effect until setMirroring
    for (int32_t a = 0; a < 0x8000; ++a)
        ASSERT_LT(m.ppu().vramMirrorTable[a], 0x8000);
    m.poke(0x2C00, {1});
    m.ppu().setMirroring(Cartridge::VERTICAL_MIRRORING);
    EXPECT_EQ(m.ppu().ntable1, (std::array<int32_t, 4>{0, 1, 0, 1}))
        << "the first mode after reset always applies";
    EXPECT_THROW(m.ppu().mirroredWrite(0x8000, 1), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Sprite memory

TEST(PpuTest, SpriteMemoryReadsMaskTheAttributeByte) {
    PpuMachine m;
    m.sprite(3, 0xFF, 0xFF, 0xFF, 0xFF);
    m.reg(0x2003, 3 * 4);
    std::vector<int32_t> got;
    for (int i = 0; i < 4; ++i) {
        got.push_back(m.read(0x2004));
        m.reg(0x2003, 3 * 4 + i + 1); // reads do not advance the address
    }
    EXPECT_EQ(got, (std::vector<int32_t>{0xFF, 0xFF, 0xE3, 0xFF}));
}

TEST(PpuTest, SpriteDmaCopiesAllBytesFromTheOamAddressOn) {
    PpuMachine m;
    for (int32_t i = 0; i < 256; ++i)
        m.cpu().mem[0x0200 + i] = i;
    m.reg(0x2003, 0xF0);
    m.reg(0x4014, 0x0A); // page $0A: RAM through its mirror, $0200-$02FF
    EXPECT_EQ(m.ppu().spriteMem[0xF1], 0) << "the copy waits for the CPU's next read";
    // The reset sequence's first read (cycle 0, a put cycle) is the halt, then 256 reads on get
    // cycles and writes on put cycles; the reset sequence and JMP follow.
    m.cpu().emulate();
    EXPECT_EQ(m.cpu().clock, 513 + Cpu::INTERRUPT_CYCLES + 3);
    EXPECT_EQ(m.ppu().spriteMem[0xF0], 0);
    EXPECT_EQ(m.ppu().spriteMem[0xF1], 1);
    EXPECT_EQ(m.ppu().spriteMem[0xFF], 15);
    EXPECT_EQ(m.ppu().spriteMem[0x00], 16) << "wraps to the start of sprite memory";
    EXPECT_EQ(m.ppu().spriteMem[0xEF], 255);
    EXPECT_EQ(m.ppu().oamAddress, 0xF0);
    EXPECT_EQ(m.ppu().sprX[0], 19);
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST(PpuTest, SpritesFlipAndTheLowerIndexWins) {
    PpuMachine m;
    m.standardPalette();
    m.tile(1, DOT_TOP_LEFT);
    m.solidTile(2, 2);
    m.sprite(0, 49, 1, 0x00, 20);  // dot at (20, 50)
    m.sprite(1, 49, 1, 0x40, 40);  // flipped horizontally: (47, 50)
    m.sprite(2, 49, 1, 0x80, 60);  // flipped vertically: (60, 57)
    m.sprite(3, 49, 1, 0xC0, 80);  // both: (87, 57)
    m.sprite(4, 99, 2, 0x00, 100); // colour 2 of palette 0 over ...
    m.sprite(5, 99, 2, 0x01, 104); // ... colour 2 of palette 1, overlapping at x 104-107
    m.reg(0x2001, 0x1E);
    m.frames(2);
    const uint32_t c1 = m.colour(0x21), bd = m.colour(0x0F);
    EXPECT_EQ(m.pixel(20, 50), c1);
    EXPECT_EQ(m.pixel(21, 50), bd);
    EXPECT_EQ(m.pixel(47, 50), c1);
    EXPECT_EQ(m.pixel(40, 50), bd);
    EXPECT_EQ(m.pixel(60, 57), c1);
    EXPECT_EQ(m.pixel(60, 50), bd);
    EXPECT_EQ(m.pixel(87, 57), c1);
    EXPECT_EQ(m.pixel(105, 100), m.colour(0x2A)) << "sprite 4 is in front of sprite 5";
    EXPECT_EQ(m.pixel(109, 100), m.colour(0x12));
    EXPECT_EQ(m.pixel(20, 49), bd) << "a sprite starts one line below its Y";
}

TEST(PpuTest, BehindBackgroundSpritesShowOnlyThroughTransparentBackground) {
    PpuMachine m;
    m.standardPalette();
    m.solidTile(1, 3);
    m.tile(2,
           {"11110000", "11110000", "11110000", "11110000", "11110000", "11110000", "11110000", "11110000"});
    m.fillNameTable(2);
    m.sprite(0, 79, 1, 0x20, 64); // behind the background, at columns 64-71
    m.reg(0x2001, 0x1E);
    m.frames(2);
    EXPECT_EQ(m.pixel(65, 85), m.colour(0x16)) << "opaque background covers it";
    EXPECT_EQ(m.pixel(69, 85), m.colour(0x30)) << "colour 0 of the background lets it through";
}

TEST(PpuTest, TallSpritesUseTheTileNumbersPatternTable) {
    PpuMachine m;
    m.standardPalette();
    // Tile 3 (odd) means pattern table 1, tiles 2 and 3: 0x1000 + 0x20 and 0x1000 + 0x30.
    m.tile(256 + 2, DOT_TOP_LEFT);
    m.tile(256 + 3,
           {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000003"});
    m.sprite(0, 39, 3, 0x00, 10);
    m.sprite(1, 39, 3, 0x80, 30); // flipped vertically: the second tile on top, both mirrored
    m.reg(0x2000, 0x20);
    m.reg(0x2001, 0x1E);
    m.frames(2);
    EXPECT_EQ(m.pixel(10, 40), m.colour(0x21));
    EXPECT_EQ(m.pixel(17, 55), m.colour(0x30));
    EXPECT_EQ(m.pixel(37, 40), m.colour(0x30));
    EXPECT_EQ(m.pixel(30, 55), m.colour(0x21));
}

TEST(PpuTest, SpriteZeroHitRules) {
    struct Case {
        const char* what;
        int32_t bgTile; // background tile everywhere (1 opaque, 0 transparent)
        int32_t x, y;   // sprite 0 position (OAM values)
        int32_t mask;   // $2001
        bool tall;
        bool hit;
    } cases[] = {
        {"opaque over opaque", 1, 100, 100, 0x1E, false, true},
        {"opaque over transparent background", 0, 100, 100, 0x1E, false, false},
        {"only its pixel at x = 255 overlaps", 1, 255, 100, 0x1E, false, false},
        {"pixel at x = 254", 1, 254, 100, 0x1E, false, true},
        {"left columns clipped for the background", 1, 0, 100, 0x1C, false, false},
        {"left columns clipped for sprites", 1, 0, 100, 0x1A, false, false},
        {"left columns shown", 1, 0, 100, 0x1E, false, true},
        {"sprites hidden", 1, 100, 100, 0x0E, false, false},
        {"background hidden", 1, 100, 100, 0x16, false, false},
        {"lower half of an 8x16 sprite", 1, 100, 100, 0x1E, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PpuMachine m;
        m.standardPalette();
        m.solidTile(1, 1);
        m.fillNameTable(c.bgTile);
        if (c.tall) {
            m.tile(0x10, {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                          "00000000"});
            m.tile(0x11, DOT_TOP_LEFT);
            m.reg(0x2000, 0x20);
            m.sprite(0, c.y, 0x10, 0, c.x);
        } else {
            m.tile(2, DOT_TOP_LEFT);
            m.sprite(0, c.y, 2, 0, c.x);
        }
        m.reg(0x2001, c.mask);
        m.frames(2);
        EXPECT_EQ((m.statusByte() & 0x40) != 0, c.hit);
    }
}

TEST(PpuTest, SkippedFramesDoNotHitOnTheLastDrawnBackground) {
    PpuMachine m;
    m.solidTile(1, 1);
    m.fillNameTable(1);
    m.tile(2, DOT_TOP_LEFT);
    m.sprite(0, 100, 2, 0, 100);
    m.reg(0x2001, 0x1E);
    m.frames(1);
    ASSERT_NE(m.statusByte() & 0x40, 0);
    m.fillNameTable(0); // the background turns transparent; only skipped frames follow
    for (int i = 0; i < 2; ++i) {
        m.nes->frame(true);
        EXPECT_EQ(m.statusByte() & 0x40, 0) << "skipped frame " << i + 1;
    }
}

TEST(PpuTest, SpriteZeroHitIsFlaggedAtItsDot) {
    PpuMachine m;
    m.solidTile(1, 1);
    m.fillNameTable(1);
    m.tile(2, DOT_TOP_LEFT);
    m.sprite(0, 29, 2, 0, 100); // its dot at column 100 of frame line 30
    m.reg(0x2001, 0x1E);
    m.frames(1);
    Ppu& p = m.ppu();
    // Run the next frame dot by dot up to the flag (cleared at the end of line 20): it rises
    // during line 51 at dot 100.
    ASSERT_EQ(p.scanline, 0);
    while (p.scanline < 51 || p.curX < 100) {
        if (p.scanline > 20) {
            ASSERT_EQ(m.statusByte() & 0x40, 0) << p.scanline << " " << p.curX;
        }
        ASSERT_FALSE(p.advance(1, false));
    }
    EXPECT_EQ(p.spr0HitY, 30);
    p.advance(1, false);
    EXPECT_NE(m.statusByte() & 0x40, 0);
}

TEST(PpuTest, HorizontalScrollWrittenAfterDot257WaitsALine) {
    // Dot 257 copies t's horizontal scroll into v for the next line: a $2005 write before it
    // scrolls the next line, one after it the line after that. Tile 1 (solid) in column 2:
    // unscrolled at x 16-23, scrolled by 8 at x 8-15.
    for (const int32_t dot : {200, 300}) {
        SCOPED_TRACE(dot);
        PpuMachine m;
        m.standardPalette();
        m.solidTile(1, 1);
        m.fillNameTable(0);
        for (int32_t row = 0; row < 30; ++row)
            m.poke(0x2000 + row * 32 + 2, {1});
        m.read(0x2002);
        m.reg(0x2005, 0);
        m.reg(0x2005, 0);
        m.reg(0x2000, 0);
        m.reg(0x2001, 0x0A);
        m.frames(1);
        Ppu& p = m.ppu();
        p.beginFrame(false); // as the frame loop does
        while (p.scanline != 21 + 50 || p.curX != dot)
            p.advance(1, false);
        m.reg(0x2005, 8);
        m.reg(0x2005, 0);
        while (!p.advance(1, false)) {
        }
        EXPECT_EQ(m.pixel(12, 50), m.colour(0x0F)) << "the write's own line";
        EXPECT_EQ(m.pixel(12, 51), dot < 257 ? m.colour(0x16) : m.colour(0x0F));
        EXPECT_EQ(m.pixel(12, 52), m.colour(0x16));
        EXPECT_EQ(m.pixel(20, 52), m.colour(0x0F));
    }
}

// Writes within a picture line act from their dot on, on both renderers (the fast path and the
// dot path): a greyscale $2001 write, a fine X change by $2005 and a $2006 address pair that
// moves the fetches. Line 50's pixel x leaves the unit at dot x + 1: a write at dot 100 reaches
// pixel 99 on; the tiles are fetched two ahead of their pixels, so a new address shows from the
// first tile fetched after the write (fetched at 105-112, shown at 120-127).
TEST(PpuTest, MidLineWritesActFromTheirDot) {
    constexpr int32_t LINE = 50, DOT = 100;
    struct Case {
        const char* name;
        std::function<void(PpuMachine&)> write;
        std::function<uint32_t(PpuMachine&, int32_t x)> before, after; // line 50's pixels
        int32_t firstAfter;                                            // the first new pixel
    };
    // Tile 1: a solid column 0 (colour 1); the name table is all tile 1 except row 20, tile 2
    // (solid colour 1).
    const auto stripes = [](PpuMachine& m, int32_t x) {
        return x % 8 == 0 ? m.colour(0x16) : m.colour(0x0F);
    };
    const Case cases[] = {
        {"greyscale", [](PpuMachine& m) { m.reg(0x2001, 0x0B); }, stripes,
         [](PpuMachine& m, int32_t x) { return x % 8 == 0 ? m.colour(0x16 & 0x30) : m.colour(0x0F & 0x30); },
         DOT - 1},
        {"fine x", [](PpuMachine& m) { m.reg(0x2005, 5); }, stripes,
         [](PpuMachine& m, int32_t x) { return (x + 5) % 8 == 0 ? m.colour(0x16) : m.colour(0x0F); },
         DOT - 1},
        {"address",
         [](PpuMachine& m) {
             m.reg(0x2006, 0x22); // row 20, column 15, fine row 2
             m.reg(0x2006, 0x8F);
         },
         stripes, [](PpuMachine& m, int32_t) { return m.colour(0x16); }, 120},
    };
    for (const bool dotPath : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dotPath ? " (dot path)" : " (fast path)"));
            PpuMachine m;
            m.ppu().forceDotPath = dotPath;
            m.ppu().clipToTvSize = false;
            m.standardPalette();
            m.tile(1, {"10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000",
                       "10000000"});
            m.solidTile(2, 1);
            m.fillNameTable(1);
            m.setAddress(0x2000 + 20 * 32);
            for (int32_t i = 0; i < 32; ++i)
                m.reg(0x2007, 2);
            m.read(0x2002);
            m.reg(0x2005, 0);
            m.reg(0x2005, 0);
            m.reg(0x2000, 0);
            m.reg(0x2001, 0x0A);
            m.frames(1);
            Ppu& p = m.ppu();
            while (p.scanline != 21 + LINE || p.curX != DOT)
                p.advance(1, false);
            c.write(m);
            while (!p.advance(1, false)) {
            }
            for (int32_t x = 0; x < 256; ++x) {
                ASSERT_EQ(m.pixel(x, LINE - 1), c.before(m, x)) << "line before, x " << x;
                ASSERT_EQ(m.pixel(x, LINE), x < c.firstAfter ? c.before(m, x) : c.after(m, x)) << "x " << x;
            }
            // The next line starts from the new state (its horizontal scroll copied at dot 257).
            EXPECT_EQ(m.pixel(8, LINE + 1), c.after(m, 8));
            EXPECT_EQ(m.pixel(3, LINE + 1), c.after(m, 3));
        }
    }
}

// During rendering the data port steps v as the fetches do (coarse X and Y at once, not +1 or
// +32), and $2004 reads the byte the evaluation or the sprite fetch is on.
TEST(PpuTest, DataPortAndOamReadsDuringRendering) {
    for (const bool dotPath : {false, true}) {
        SCOPED_TRACE(dotPath ? "dot path" : "fast path");
        PpuMachine m;
        m.ppu().forceDotPath = dotPath;
        m.sprite(0, 50, 7, 0, 99); // found by line 50's evaluation (shown on 51-58)
        m.reg(0x2003, 0);
        m.reg(0x2001, 0x18);
        m.frames(1);
        Ppu& p = m.ppu();
        const auto runTo = [&](int32_t line, int32_t dot) {
            while (p.scanline != 21 + line || p.curX != dot)
                p.advance(1, false);
        };
        const struct {
            int32_t dot, value;
        } oam[] = {{30, 0xFF}, {66, 50}, {68, 7}, {70, 0}, {72, 99}, {258, 7}, {262, 99}, {266, 0xFF}};
        for (const auto& c : oam) {
            runTo(50, c.dot);
            EXPECT_EQ(m.read(0x2004), c.value) << "dot " << c.dot;
        }
        // Line 60: v set to $2000 (fine row 2) after the horizontal copy, then one read.
        runTo(60, 300);
        m.reg(0x2006, 0x20);
        m.reg(0x2006, 0x00);
        m.read(0x2007);
        EXPECT_EQ(p.vCoarseX, 1);
        EXPECT_EQ(p.vFineY, 3);
        EXPECT_EQ(p.vCoarseY, 0);
        // Outside rendering the read steps by one.
        m.frames(1);
        m.reg(0x2001, 0x00);
        m.setAddress(0x2000);
        m.read(0x2007);
        EXPECT_EQ(p.vCoarseX, 1);
        EXPECT_EQ(p.vFineY, 2);
        m.reg(0x2003, 1);
        EXPECT_EQ(m.read(0x2004), 7) << "a plain read with rendering off";
    }
}

TEST(PpuTest, StatusReadRacesTheVerticalBlankAtItsDot) {
    // The flag rises at dot 1 of line 0 (the console's line 241), the NMI line two dots later.
    // A read on the dot before keeps both down for the frame; a read on the flag's dot or the
    // next sees the flag and keeps the NMI from coming; a read later sees it, NMI already sent.
    const struct {
        int32_t dot; // where the read comes: the next dot to run
        bool seen, flagAfter, nmi;
    } cases[] = {{0, false, true, true},
                 {1, false, false, false},
                 {2, true, false, false},
                 {3, true, false, false},
                 {4, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dot);
        PpuMachine m;
        m.reg(0x2000, 0x80);
        Ppu& p = m.ppu();
        while (!(p.scanline == 261 && p.curX == 340))
            p.advance(1, true);
        m.cpu().irqRequested = false;
        p.advance(1 + c.dot, true); // to line 0, then to the read's dot
        EXPECT_EQ((m.read(0x2002) & 0x80) != 0, c.seen);
        p.advance(6, true);
        EXPECT_EQ((m.statusByte() & 0x80) != 0, c.flagAfter && !c.seen);
        EXPECT_EQ(m.cpu().irqRequested && m.cpu().irqType == Cpu::IRQ_NMI, c.nmi);
    }
}

TEST(PpuTest, OverflowFlagForMoreThanEightSpritesOnALine) {
    // The sprites off the line have their X at 0, or at 8 * their number: after eight sprites
    // in range, the search tests entry 9's Y, 10's tile, 11's attribute, 12's X, ... so entry
    // 15's X (120) is taken as a Y on the line: the flag rises with only eight sprites there.
    const struct {
        int32_t count;
        bool spreadX;
        bool flag;
    } cases[] = {{8, false, false}, {9, false, true}, {8, true, true}, {7, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.spreadX ? " spread" : ""));
        PpuMachine m;
        for (int32_t i = 0; i < 64; ++i)
            m.sprite(i, i < c.count ? 120 : 0xF0, 0, 0, i < c.count || c.spreadX ? i * 8 : 0);
        m.reg(0x2001, 0x10);
        m.frames(2);
        EXPECT_EQ((m.statusByte() & 0x20) != 0, c.flag);
        if (c.flag) {
            // Cleared at the end of vertical blank, set again when the line comes.
            for (int32_t i = 0; i < 64; ++i)
                m.sprite(i, 0xF0, 0, 0, 0);
            m.frames(1);
            EXPECT_EQ(m.statusByte() & 0x20, 0);
        }
    }
}

TEST(PpuTest, GreyscaleMasksColoursAndTheBackdrop) {
    PpuMachine m;
    m.poke(0x3F00, {0x16});
    m.reg(0x2001, 0x01);
    m.frames(2);
    EXPECT_EQ(m.pixel(128, 120), m.colour(0x10));
    EXPECT_EQ(m.ppu().imgPalette[0], m.ppu().palTable.getEntry(0x10));
    m.reg(0x2001, 0x00);
    m.frames(1);
    EXPECT_EQ(m.pixel(128, 120), m.colour(0x16));
}

TEST(PpuTest, EmphasisFollowsTheNtscConsole) {
    // Colours are written with blue in the high byte and red in the low byte.
    struct Case {
        int32_t number, emphasis, expected;
    } cases[] = {
        {0x20, 0, 0xF8F8F8}, {0x20, 1, 0xBABAF8}, // bit 5: red stays, green and blue darken
        {0x20, 2, 0xBAF8BA},                      // bit 6: green stays
        {0x20, 4, 0xF8BABA},                      // bit 7: blue stays
        {0x20, 3, 0xBABABA}, {0x20, 7, 0xBABABA}, {0x01, 1, 0x870000}, {0x01, 4, 0xB40000},
    };
    for (const auto& c : cases) {
        Palette t;
        t.loadNTSCPalette();
        t.setEmphasis(c.emphasis);
        EXPECT_EQ(t.getEntry(c.number), c.expected) << c.number << " e=" << c.emphasis;
    }
    PpuMachine m;
    m.reg(0x2001, 0x20);
    m.reg(0x2001, 0x00);
    Palette fresh;
    fresh.loadNTSCPalette();
    EXPECT_EQ(m.ppu().palTable.curTable, fresh.curTable) << "switching back restores the exact colours";
}

TEST(PpuTest, FineScrollAndNameTableWrap) {
    PpuMachine m;
    m.standardPalette();
    m.tile(1,
           {"10000001", "10000001", "10000001", "10000001", "10000001", "10000001", "10000001", "10000001"});
    m.fillNameTable(1);
    m.read(0x2002);
    m.reg(0x2005, 3); // fine x 3
    m.reg(0x2005, 0);
    m.reg(0x2001, 0x0A);
    m.frames(2);
    const uint32_t c = m.colour(0x16), bd = m.colour(0x0F);
    // Column 0 shows pixel 3 of the first tile: the opaque columns land at 4, 5, 12, 13, ...
    EXPECT_EQ(m.pixel(12, 100), c);
    EXPECT_EQ(m.pixel(13, 100), c);
    EXPECT_EQ(m.pixel(11, 100), bd);
    EXPECT_EQ(m.pixel(14, 100), bd);
}

// ---------------------------------------------------------------------------------------------
// The frame loop

TEST(PpuTest, FrameWithoutAGameReturnsAtOnce) {
    test::Machine m;
    int pictures = 0;
    m.nes->ui.writeFrame = [&](const std::vector<uint32_t>&) { ++pictures; };
    m.nes->frame(false);
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(m.nes->fpsFrameCount, 0);
}

TEST(PpuTest, CrashedGameEndsTheFrameAndLaterFramesReturn) {
    PpuMachine m;
    m.store["bad"] = m.store["game"];
    m.store["bad"][16] = 0x02; // an invalid opcode at the reset address
    m.nes->loadROM("bad");
    m.status.clear();
    m.nes->frame(false);
    EXPECT_TRUE(m.cpu().crash);
    const int32_t line = m.ppu().scanline, dot = m.ppu().curX;
    m.nes->frame(false);
    EXPECT_EQ(m.ppu().scanline, line);
    EXPECT_EQ(m.ppu().curX, dot);
    ASSERT_EQ(m.status.size(), 1u);
    EXPECT_NE(m.status[0].find("invalid opcode"), std::string::npos);
}

TEST(PpuTest, FramesHandOverPicturesUnlessSkipped) {
    PpuMachine m;
    int pictures = 0;
    m.nes->ui.writeFrame = [&](const std::vector<uint32_t>& b) {
        ++pictures;
        EXPECT_EQ(b.size(), 61440u);
    };
    m.nes->frame(false);
    m.nes->frame(true);
    m.nes->frame(false);
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(m.nes->fpsFrameCount, 3);
    EXPECT_EQ(m.ppu().scanline, 0);
    // A frame ends with the instruction during which the vertical blank began (dot 1 of line
    // 0); the units are then caught up to that instruction's end (at most 7 cycles).
    EXPECT_GE(m.ppu().curX, 2) << "a frame ends at the vertical blank's dot";
    EXPECT_LE(m.ppu().curX, 2 + 7 * 3);
    EXPECT_EQ(m.pixel(0, 100), 0xFFu) << "the border is blanked";
}

TEST(PpuTest, OutOfRangeTimingStateStillEndsTheFrame) {
    PpuMachine m;
    m.ppu().requestEndFrame = true; // the line-timed design's countdown: no longer used
    m.ppu().nmiCounter = -5;
    m.nes->frame(true);
    EXPECT_EQ(m.ppu().scanline, 0);
    m.ppu().curX = 500;
    m.ppu().scanline = 300;
    m.nes->frame(true);
    EXPECT_EQ(m.ppu().scanline, 0);
}

TEST(PpuTest, HostileRegisterWritesStayInBounds) {
    // Any byte to any register, between frames and mixed with reads: nothing may reach outside
    // the arrays (the sanitizer preset checks) and frames keep ending.
    PpuMachine m;
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 400; ++i) {
            const int32_t reg = 0x2000 + static_cast<int32_t>(rng() % 8);
            if (rng() % 3 == 0) {
                m.read(reg);
            } else {
                m.reg(reg, static_cast<int32_t>(rng() & 0xFF));
            }
            if (rng() % 64 == 0) m.reg(0x4014, static_cast<int32_t>(rng() & 0xFF));
            if (rng() % 128 == 0) m.ppu().setMirroring(static_cast<int32_t>(rng() % 9) - 1);
        }
        m.nes->frame(round % 2 == 0);
        ASSERT_EQ(m.ppu().scanline, 0);
    }
}

TEST(PpuTest, RecordRoundTripsAndOutOfRangeValuesRefuseIt) {
    PpuMachine m;
    m.standardPalette();
    m.solidTile(1, 1);
    m.fillNameTable(1);
    m.reg(0x2001, 0x1E);
    m.frames(2);
    auto rec = m.ppu().ToBytes();
    ASSERT_TRUE(rec);
    PpuMachine other;
    ASSERT_TRUE(other.ppu().FromBytes(*rec));
    EXPECT_EQ(other.ppu().vram, m.ppu().vram);
    EXPECT_EQ(other.ppu().imgPalette, m.ppu().imgPalette);
    // A value no honest record holds refuses the record (the machine snapshot then refuses all).
    const std::vector<std::pair<const char*, std::function<void(Ppu&)>>> damage = {
        {"curX 341", [](Ppu& p) { p.curX = 341; }},
        {"scanline 262", [](Ppu& p) { p.scanline = 262; }},
        {"ntable1 entry 4", [](Ppu& p) { p.ntable1[2] = 4; }},
        {"sprite X -1", [](Ppu& p) { p.sprX[0] = -1; }},
        {"sprite colour 5", [](Ppu& p) { p.sprCol[3] = 5; }},
        {"video memory 256", [](Ppu& p) { p.vram[0x2000] = 256; }},
        {"mirror entry 0x8000", [](Ppu& p) { p.vramMirrorTable[0x2400] = 0x8000; }},
        {"fine X 8", [](Ppu& p) { p.fineX = 8; }},
        {"end of frame with no countdown", [](Ppu& p) { p.requestEndFrame = true, p.nmiCounter = 0; }},
        {"name table tile 256", [](Ppu& p) { p.nameTable[1]->tile[5] = 256; }},
        {"name table attribute 2", [](Ppu& p) { p.nameTable[0]->attrib[5] = 2; }},
        {"tile pixel 4", [](Ppu& p) { p.ptTile[1]->pix[3] = 4; }},
    };
    for (const auto& [what, change] : damage) {
        PpuMachine damaged;
        ASSERT_TRUE(damaged.ppu().FromBytes(*rec));
        change(damaged.ppu());
        const auto bad = damaged.ppu().ToBytes();
        ASSERT_TRUE(bad) << what;
        EXPECT_FALSE(m.ppu().FromBytes(*bad)) << what;
    }
    ASSERT_TRUE(m.ppu().FromBytes(*rec));
    m.frames(2);
    EXPECT_FALSE(m.ppu().FromBytes(std::vector<uint8_t>(10, 0xFF)));
}

} // namespace
} // namespace octopad
