// The picture processing unit: its registers and video memory, the folding of PPU addresses
// (mirroring), the decoded caches (tiles, name tables, palettes, sprites), the frame's timing at
// its dots, and the renderer, which draws each picture line at its dots: the fetches, v's steps
// and the pixels of a line are worked out at the line's start, and again from the dot of every
// register write that changes them (a fast path); a forced dot path steps the real pipeline.
// Standard library only; it reaches the CPU, the mapper and the callbacks through nes.
//
// Sections of PPU.cpp: reset | registers | video memory | mirroring | frame timing |
// line pipeline | dot path | snapshot record.
//
// Hardware behaviour kept here, beyond a plain register file:
//   palette addresses $3F20-$3FFF fold onto $3F00-$3F1F, and $3F10/$3F14/$3F18/$3F1C are the
//   same cells as $3F00/$3F04/$3F08/$3F0C; a $2007 read of a palette address returns the entry
//   and fills the read buffer from the name table underneath; byte 2 of a sprite reads back
//   masked with $E3; sprite 0 hits only where its opaque pixel meets an opaque background pixel,
//   never at x = 255 and not in the left 8 columns while they are clipped, flagged at its dot;
//   the overflow flag ($2002 bit 5) is set at its dot of the evaluation, with the search's
//   diagonal walk after the eighth sprite; the vertical blank flag rises and falls at dot 1, the
//   NMI follows two dots later, a $2002 read on the dot before keeps both down; odd frames skip
//   the pre-render line's last dot while rendering; A12's rises are reported to a board that
//   counts them (MMC3), line starts to one that watches them (MMC5); pattern ROM is not writable;
//   sprite DMA (run by the CPU, Cpu::runDma) writes 256 bytes through $2004; greyscale masks colours with
//   $30; at most eight sprites a line, the first eight in OAM order that the line before found;
//   the backdrop is palette entry 0 as it is when its pixels are drawn; during rendering a $2007
//   access steps v's coarse X and Y, and $2004 reads the byte the evaluation or fetch is on.
#pragma once

#include "emulator/ppu/NameTable.h"
#include "emulator/ppu/Palette.h"
#include "emulator/ppu/PatternTile.h"
#include "emulator/snapshot/Serializable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace octopad {

class NES;
class RecordReader;
class RecordWriter;

class Ppu : public Serializable {
    friend class CompactState; // copies the fields of the compact machine state

  public:
    // Bit numbers in the status byte ($2002, kept in the CPU memory cell 0x2002).
    static constexpr int32_t STATUS_VRAMWRITE = 4;
    static constexpr int32_t STATUS_SLSPRITECOUNT = 5;
    static constexpr int32_t STATUS_SPRITE0HIT = 6;
    static constexpr int32_t STATUS_VBLANK = 7;

    static constexpr int32_t SCREEN_W = 256;
    static constexpr int32_t SCREEN_H = 240;
    static constexpr int32_t SCAN_LENGTH = SCREEN_W * SCREEN_H;
    static constexpr int32_t DOTS_PER_LINE = 341;
    static constexpr int32_t NO_MIRRORING = -1;       // currentMirroring after reset: no mode in effect
    static constexpr uint16_t NO_SPRITE = 65;         // priority word: no sprite drew the pixel
    static constexpr int32_t NMI_DOT = 3;             // line 0: the NMI line follows the flag (dot 1)
    static constexpr int32_t POWER_DOT = NMI_DOT + 1; // line 0: where the unit starts
    static constexpr int32_t A12_SEEN_DOTS = 2;       // a rise of A12 reaches the board's counter 2 dots on
    static constexpr int32_t LINE_DETECT_DOT = 3;     // a picture line's third same name table fetch
    static constexpr int32_t READS_STOP_DOT = 9;      // the line after the picture: three CPU cycles idle
    static constexpr int32_t OVERFLOW_SEEN_DOTS = 0;  // the overflow flag after the read dot of the ninth
    static constexpr int32_t SKIP_SAMPLE_DOT = 338;   // line 20: rendering decides the odd frame's skip

    explicit Ppu(NES& aNes);
    ~Ppu() override;
    Ppu(const Ppu&) = delete;
    Ppu& operator=(const Ppu&) = delete;

    NES& nes;
    std::vector<int32_t> vram;            // PPU address space image, 0x8000 cells (one per byte)
    std::array<int32_t, 256> spriteMem{}; // sprite memory bytes
    int32_t vramAddress = 0;              // address last composed from the counters
    int32_t vramTmpAddress = 0;           // address last composed from the latches
    int32_t vramBufferedReadValue = 0;    // read buffer of the data port
    bool firstWrite = true;               // $2005/$2006 toggle: next write is the first of a pair
    int32_t oamAddress = 0;               // sprite memory address
    int32_t currentMirroring = NO_MIRRORING;
    bool requestEndFrame = false;         // kept in the record only (always false; older records)
    bool nmiOk = false;                   // kept in the record only
    bool dummyCycleToggle = false;        // kept in the record only
    bool validTileData = false;           // kept in the record only
    int32_t nmiCounter = 0;               // kept in the record only
    bool scanlineAlreadyRendered = false; // kept in the record only
    int32_t nmiOnVblank = 0;              // $2000 bit 7
    int32_t tallSprites = 0;              // $2000 bit 5: 0 = 8x8, 1 = 8x16
    int32_t bgPatternTable = 0;           // $2000 bit 4 (drawing uses bgPatternTableLatch)
    int32_t spritePatternTable = 0;       // $2000 bit 3: pattern table of 8x8 sprites
    int32_t addressIncrement32 = 0;       // $2000 bit 2: data port steps 32 instead of 1
    int32_t baseNameTable = 0;            // $2000 bits 0-1
    int32_t emphasis = 0;                 // $2001 bits 5-7: emphasis
    int32_t showSprites = 0;              // $2001 bit 4: sprites shown
    int32_t showBackground = 0;           // $2001 bit 3: background shown
    int32_t showSpritesLeft = 0;          // $2001 bit 2: sprites shown in the left 8 columns
    int32_t showBackgroundLeft = 0;       // $2001 bit 1: background shown in the left 8 columns
    int32_t greyscale = 0;                // $2001 bit 0: 1 = greyscale
    // Address/render counters and their latches: fine row (0-7), vertical and horizontal name
    // table (0/1), tile row and tile column (0-31).
    int32_t vFineY = 0, vNameTableY = 0, vNameTableX = 0, vCoarseY = 0, vCoarseX = 0;
    int32_t tFineY = 0, tNameTableY = 0, tNameTableX = 0, tCoarseY = 0, tCoarseX = 0;
    int32_t fineX = 0;                       // fine horizontal scroll (0-7)
    int32_t bgPatternTableLatch = 0;         // background pattern table (0/1)
    int32_t curNt = 0;                       // kept in the record only
    std::array<int32_t, 32> attrib{};        // kept in the record only
    std::vector<uint32_t> buffer;            // the picture, 256 x 240: (colour << 8) | 0xFF
    std::vector<uint16_t> pixrendered;       // kept in the record only (a per-pixel priority word)
    std::array<PatternTile*, 32> scantile{}; // kept in the record only (a row of tiles)
    int32_t scanline = 0;                    // line counter 0-261
    int32_t lastRenderedScanline = 0;        // kept in the record only
    int32_t curX = 0;                        // dot within the line, 0-340
    std::array<int32_t, 64> sprX{}, sprY{}, sprTile{}, sprCol{}; // OAM decoded (kept with it)
    std::array<bool, 64> vertFlip{}, horiFlip{}, bgPriority{};
    int32_t spr0HitX = 0, spr0HitY = 0;     // where sprite 0 was found over the background; -1 none
    bool hitSpr0 = false;                   // the line's drawing found the hit in this frame
    std::array<int32_t, 16> sprPalette{};   // 24-bit colours of $3F10-$3F1F
    std::array<int32_t, 16> imgPalette{};   // 24-bit colours of $3F00-$3F0F
    std::array<PatternTile*, 512> ptTile{}; // decoded pattern tiles: entry n is PPU address n * 16
    std::array<int32_t, 4> ntable1{};       // name table shown by each quadrant $2000..$2C00
    std::array<std::unique_ptr<NameTable>, 4> nameTable;
    std::vector<uint16_t> vramMirrorTable; // folding table, 0x8000 entries: address -> cell used
    Palette palTable;
    std::vector<uint32_t> startFrameLine; // kept in the record only (a line of the backdrop colour)
    bool showSpr0Hit = false;             // kept in the record only
    // Dot-exact frame timing (in the snapshot's trailing record):
    bool oddFrame = false;       // the frame is odd: its pre-render line skips dot 340 when rendering
    bool suppressVblank = false; // $2002 was read on the dot before the flag's: it stays clear
    bool skipDot = false;        // this pre-render line skips its last dot (decided at SKIP_SAMPLE_DOT)
    // The pattern address line A12, for a board that counts its rises (Mapper::a12LowDotsToCount):
    int64_t dotCount = 0;    // dots run since power-on
    bool a12High = false;    // A12's level as the board last saw it
    int64_t a12LowSince = 0; // dotCount at which A12 last fell
    // The rises that count on the current rendering line (derived: planned at the line's start).
    std::array<int16_t, 4> a12ClockDots{};
    int32_t a12ClockCount = 0;
    int32_t a12ClockNext = 0;
    int64_t a12LineEndLowSince = 0; // where A12 last falls on the planned line
    bool a12LinePlanned = false;    // the current line's A12 comes from the plan
    int32_t overflowDot = -1;       // this line's evaluation sets the overflow flag there (derived)
    int32_t mapperLineDot = -1;     // a line-watching board sees this line's start or end there (derived)
    // t's horizontal bits as dot 257 copied them (coarse X | name table X << 5), when a write
    // after that dot changed them; -1 none. In the snapshot's timing state.
    int32_t lateHorizontal = -1; // (v is stepped at its dots now: kept in the record only)
    uint64_t eventDotsRun = 0;   // dots the dot loop ran by themselves (host-side: a count)
    bool clipToTvSize = true;    // the 8-pixel border is blanked at the end of a frame
    // Every rendering line is stepped dot by dot by the dot path (a check of the fast path, which
    // must give the same pictures and state; host-side, set by a test or nesrun).
    bool forceDotPath = false;

    // The current line's pipeline (derived from the registers and memory over the line; see
    // "line pipeline" in Ppu.cpp).
    struct LinePipe {
        // The background tile stream: slots 0-1 fetched on the line before (dots 321-336), 2-33
        // at dots 1-256 of this line, 34-35 the next line's first two. Per slot the name table
        // byte, the palette base (0, 4, 8, 12) and the two pattern planes interleaved into 2-bit
        // pixels (the leftmost in bits 14-15; the low plane in the even bits).
        std::array<uint8_t, 36> nt, pal;
        std::array<uint16_t, 36> bits;
        // The evaluation's finds for the next line (secondary OAM: Y, tile, attribute, X each).
        std::array<uint8_t, 32> sec;
        int32_t secCount;
        bool secZero; // the first found is OAM entry 0
        // The next line's sprites as fetched at 257-320, and this line's (patterns flipped as shown).
        std::array<uint8_t, 8> nextLo, nextHi, nextAttr, nextX;
        std::array<uint8_t, 8> sprLo, sprHi, sprAttr, sprX;
        bool sprZero; // slot 0 of this line is sprite 0
        // Slots 2-33's name table bytes and palettes were fetched for a line starting at this
        // v (its name table, coarse Y and X: the fine row apart) while the name tables were as
        // ntEpoch counts them; -1 none. A line that starts there fetches its patterns alone.
        int32_t rowKey;
        uint32_t rowEpoch;
        int32_t v;       // v at doneDot (15 bits)
        int32_t doneDot; // the dots of this line before it are final
        bool dirty;      // a change at doneDot: the rest of the line is worked out again
        // The dot path: the pattern and palette shift registers, the fetch latches, the sprite
        // shifters and X counters, and the dot it has run to.
        uint16_t shLo, shHi, shPalLo, shPalHi;
        uint8_t latchNt, latchPal, latchLo, latchHi;
        std::array<uint8_t, 8> dotLo, dotHi, dotCount;
        int32_t dotAt;
    };
    LinePipe pipe{};

    std::vector<std::unique_ptr<PatternTile>> ownTiles; // the 512 tiles for pattern RAM

    void reset();
    // The reset button: $2000 and $2001 cleared, the write toggle, the scroll (t, fine X) and the
    // $2007 read buffer cleared; memory, OAM, the palette and the address v keep their contents.
    void resetButton();

    // Registers, as the memory map calls them.
    void updateControlReg1(int32_t value);
    void updateControlReg2(int32_t value);
    void setStatusFlag(int32_t flag, bool value);
    int32_t readStatusRegister();
    void writeOamAddress(int32_t address) { oamAddress = address & 0xFF; }
    int32_t sramLoad();
    void sramWrite(int32_t value);
    void sramWriteBlock(const uint8_t* aValues, int32_t aCount); // aCount sramWrites in a row
    void scrollWrite(int32_t value);
    void writeVRAMAddress(int32_t address);
    int32_t vramLoad();
    void vramWrite(int32_t value);

    void regsToAddress();
    void cntsToAddress();
    void regsFromAddress();
    void cntsFromAddress();

    int32_t mirroredLoad(int32_t address) const { return vram[vramMirrorTable[address & 0x7FFF]]; }
    void mirroredWrite(int32_t address, int32_t value); // raises for an address >= 0x8000
    void writeMem(int32_t address, int32_t value);
    void setMirroring(int32_t mirroring);
    void defineMirrorRegion(int32_t fromStart, int32_t toStart, int32_t size);
    void updatePalettes();
    void patternWrite(int32_t address, int32_t value);
    void nameTableWrite(int32_t index, int32_t address, int32_t value);
    void attribTableWrite(int32_t index, int32_t address, int32_t value);
    void spriteRamWriteUpdate(int32_t address, int32_t value);
    bool isPixelWhite(int32_t x, int32_t y);

    // Frame timing (driven by NES::frame). The lines are counted from the vertical blank:
    // line 0 is the console's line 241 (the flag rises at its dot 1, and the frame ends there),
    // line 20 the pre-render line (the flags fall at its dot 1; on odd frames with rendering on
    // its dot 340 is skipped), lines 21-260 the picture's lines 0-239, line 261 the idle line.
    // (scanline, curX) is the next dot to run.
    // Runs `dots` PPU dots; true when the frame ended on one of them. Dots that do nothing but
    // move along the line (no event dot among them) only move curX, inline.
    bool advance(int32_t dots, bool aIsSkip) {
        if (pipe.dirty) settle();
        const int32_t x = curX + dots;
        if (x <= eventDotInLine() && curX >= 0) {
            curX = x;
            dotCount += dots;
            if (nextBoardDot() < x) runBoardDotsBefore(x);
            return false;
        }
        return advanceEvents(dots, aIsSkip);
    }
    // The board's next A12 rise or line start on this line (INT32_MAX none). They are given to
    // the board once the unit has run their dot, at the end of the stretch that ran it: the board
    // is looked at only by the CPU, and the CPU stops at the one that raises its interrupt.
    int32_t nextBoardDot() const {
        int32_t d = a12ClockNext < a12ClockCount ? a12ClockDots[a12ClockNext] : INT32_MAX;
        if (mapperLineDot >= 0 && mapperLineDot < d) d = mapperLineDot;
        return d;
    }
    // The dot of this line, at or after curX, that the dot loop must run by itself: the sprite 0
    // flag's, the overflow flag's, the vertical blank's set and clear, the skipped dot's; 340
    // (the line's last, which ends it) when none.
    int32_t eventDotInLine() const {
        int32_t e = DOTS_PER_LINE - 1;
        if (scanline == 0) {
            if (curX <= 1)
                e = 1;
            else if (curX <= NMI_DOT)
                e = NMI_DOT;
        } else if (scanline == 20) {
            if (curX <= 1)
                e = 1;
            else if (oddFrame && curX <= SKIP_SAMPLE_DOT)
                e = SKIP_SAMPLE_DOT;
            else if (skipDot && curX <= 339)
                e = 339;
        }
        if (showSprites == 1 && scanline == spr0HitY + 21 && curX <= spr0HitX && spr0HitX < e) e = spr0HitX;
        if (overflowDot >= curX && overflowDot < e) e = overflowDot;
        return e;
    }
    // Dots until the next event that the CPU must not run past unseen (the vertical blank's set,
    // with its NMI and the frame's end, and clear; the skipped dot; the sprite 0 flag; the board's
    // end while the board counts lines for an interrupt): running that many dots runs the event's
    // dot. At least 1.
    int32_t dotsToEvent() const;
    void beginFrame(bool aIsSkip); // (the lines are drawn at their dots)
    // Before a change of anything the picture or the fetches depend on: the current line is
    // final up to this dot (the change acts from it on).
    void triggerRendering();
    // After such a change: the rest of the line is worked out with the new state (and the
    // sprite 0 dot planned again). Called before any dot runs; NES::eventsChanged calls it.
    void settleLine() {
        if (pipe.dirty) settle();
    }
    void endScanline();
    void startVBlank(bool aIsSkip);
    void endFrame();

    // Record: the fields in declaration order (without nes and buffer).
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
    // The dot-exact timing state the record above lacks (odd frame, the $2002 race, the skipped
    // dot, A12, the late horizontal copy; from version 2 the current line's pipeline), for the
    // machine snapshot's trailing record: one versioned byte array (version 1 still reads).
    // readTimingState checks every value and raises RecordError before it changes anything.
    static constexpr int32_t MAX_A12_LOW_DOTS = 1 << 30; // A12's low time is kept up to this
    void writeTimingState(RecordWriter& w) const;
    void readTimingState(RecordReader& r);
    // After a restore (with or without the state above): the current line's A12 plan is made
    // again from the restored registers, as at the line's start.
    void replanLine() {
        planA12Line();
        planOverflow();
        planMapperLine();
        if (!pipe.dirty) restartLine(); // (a restored pipeline goes on as it is)
    }
    // The line pipeline from the current dot, for a restored state that lacks it: the rest of
    // the line is worked out from the registers (the evaluation made again if its dot is past).
    void restartLine();
    // After a restore (the machine snapshot calls it after re-linking ptTile to the image's
    // tiles): the record's row of tiles is not used by the renderer, and is left empty.
    void relinkRowCache();

  private:
    bool advanceEvents(int32_t dots, bool aIsSkip); // advance, one event at a time
    void eventDot(bool aIsSkip, bool& ended);
    void runBoardDotsBefore(int32_t aX); // the board's events on this line's dots before aX
    bool renderingLine() const {
        return (showBackground == 1 || showSprites == 1) && scanline >= 20 && scanline <= 260;
    }
    void planA12Line();                   // the counted A12 rises of the current rendering line
    void a12FromAddress(int32_t address); // A12 follows the address bus outside rendering
    int32_t dotsUntil(int32_t aLine, int32_t aDot) const; // dots to run through (aLine, aDot)
    int32_t dotsToBoardIrq(
        int32_t aEvents) const; // dots to run through the board event that raises its IRQ, or fewer
    void planOverflow();        // the dot at which this line's evaluation sets the overflow flag
    void planMapperLine();      // the dot at which a line-watching board sees this line
    void loadCountersFromLatches();
    void resolvePixelPalettes();
    // The line pipeline (fast path): run the dots [aFrom, aTo) of the current line on v, with
    // the fetches into the tile stream and the pixels when aFull, v's steps alone otherwise.
    void runLine(int32_t aFrom, int32_t aTo, int32_t& v, bool aFull);
    void drawPixels(int32_t aFrom, int32_t aTo); // pixels [aFrom, aTo) of the line from the stream
    void fetchRow(int32_t& v);                   // the background fetches of dots 1-256, all of them
    void settle();
    void startLine(); // the new line: its sprites, and the line worked out from dot 0
    void evaluateSprites(int32_t aLine);
    void fetchSprite(int32_t k, bool aHigh, int32_t aLine);
    void stepDataAddress();     // after a $2007 access: +1/+32, or both v steps during rendering
    int32_t renderingOamRead(); // $2004 during a picture line: the byte the evaluation or fetch is on
    int32_t composeV() const;
    void storeV(int32_t v);
    void dotRunTo(int32_t aDot); // the dot path, to aDot of the current line
    void dotStep(int32_t aDot, int32_t& v);
    void buildMirrorTable(int32_t mirroring);
    void sanitize();                // brings every restored index and counter inside its range
    void checkRecordRanges() const; // raises RecordError for a value no honest record holds

    // Pixel values ((colour << 8) | 0xFF) of imgPalette and sprPalette, kept with them.
    std::array<uint32_t, 16> imgPixel{};
    std::array<uint32_t, 16> sprPixel{};
    // For the overflow search, per picture line and per byte of an OAM entry (0 = Y): bit n is set
    // when byte m of entry n, read as a Y, puts the entry on that line. Rebuilt from the sprite
    // memory when an entry or the sprite size changed (derived, not in any state).
    void buildLineMasks(int32_t aFrom, int32_t aTo); // the masks of bytes aFrom..aTo-1
    uint64_t spritesOnLine(int32_t aLine);           // the entries whose Y puts them on picture line aLine
    std::array<std::array<uint64_t, SCREEN_H>, 4> lineMasks{};
    bool lineSpritesDirty = true;          // no mask is valid
    bool lineMasksWhole = false;           // the masks of bytes 1-3 are valid too
    std::array<int32_t, 32> scantileIds{}; // Ids of the restored row cache
    uint32_t ntEpoch = 0; // counts the changes of the name tables and their folding (pipe.rowKey)
    // Two background pixels at once: entry palette * 16 + (left pixel << 2 | right pixel), the left
    // pixel's value in the low half (kept with imgPixel).
    std::array<uint64_t, 64> bgPairs{};
    std::array<uint32_t, 256> scratchLine{}; // the fast path's pixels while the dot path draws
};

} // namespace octopad
