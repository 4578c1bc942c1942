// The picture processing unit: its registers and video memory, the folding of PPU addresses
// (mirroring), the decoded caches (tiles, name tables, palettes, sprites), the per-line timing
// the frame loop drives, and the line-based background and sprite renderer.
// Standard library only; it reaches the CPU, the mapper and the callbacks through nes.
//
// Sections of PPU.cpp: reset | registers | video memory | mirroring | frame timing |
// compositing | background | sprites and sprite 0 | snapshot record.
//
// Hardware behaviour kept here, beyond a plain register file:
//   palette addresses $3F20-$3FFF fold onto $3F00-$3F1F, and $3F10/$3F14/$3F18/$3F1C are the
//   same cells as $3F00/$3F04/$3F08/$3F0C; a $2007 read of a palette address returns the entry
//   and fills the read buffer from the name table underneath; byte 2 of a sprite reads back
//   masked with $E3; sprite 0 hits only where its opaque pixel meets an opaque background pixel,
//   never at x = 255 and not in the left 8 columns while they are clipped; the overflow flag
//   ($2002 bit 5) is set for a line with more than eight sprites; pattern ROM is not writable;
//   sprite DMA (run by the CPU, Cpu::runDma) writes 256 bytes through $2004; greyscale masks colours with
//   $30.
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
    static constexpr int32_t NO_MIRRORING = -1; // currentMirroring after reset: no mode in effect
    static constexpr uint16_t NO_SPRITE = 65;   // priority word: no sprite drew the pixel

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
    bool requestEndFrame = false;         // set at the end of line 261; nmiCounter then counts down
    bool nmiOk = false;                   // kept in the record only
    bool dummyCycleToggle = false;        // kept in the record only
    bool validTileData = false;           // scantile/attrib hold the current tile row
    int32_t nmiCounter = 0;               // PPU dots left before the end-of-frame hand-off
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
    int32_t fineX = 0;                // fine horizontal scroll (0-7)
    int32_t bgPatternTableLatch = 0;  // background pattern table (0/1)
    int32_t curNt = 0;                // name table being fetched
    std::array<int32_t, 32> attrib{}; // palette base of each tile of the cached row
    std::vector<uint32_t> buffer;     // the picture, 256 x 240: (colour << 8) | 0xFF
    std::vector<uint32_t> bgbuffer;   // background pixels of frame lines 1-239
    // Per-pixel priority word: low 8 bits the index of the sprite that drew it (65 none), bit 8
    // an opaque background pixel.
    std::vector<uint16_t> pixrendered;
    std::vector<uint16_t> pixrenderedCache;  // every entry 65
    std::array<PatternTile*, 32> scantile{}; // tiles of the cached row (entries of ptTile)
    int32_t scanline = 0;                    // line counter 0-261
    int32_t lastRenderedScanline = 0;        // last frame line composited; -1 after vertical blank
    int32_t curX = 0;                        // dot within the line, 0-340
    std::array<int32_t, 64> sprX{}, sprY{}, sprTile{}, sprCol{};
    std::array<bool, 64> vertFlip{}, horiFlip{}, bgPriority{};
    int32_t spr0HitX = 0, spr0HitY = 0;     // where sprite 0 was found over the background; -1 none
    bool hitSpr0 = false;                   // the per-line test found the hit in this frame
    std::array<int32_t, 16> sprPalette{};   // 24-bit colours of $3F10-$3F1F
    std::array<int32_t, 16> imgPalette{};   // 24-bit colours of $3F00-$3F0F
    std::array<PatternTile*, 512> ptTile{}; // decoded pattern tiles: entry n is PPU address n * 16
    std::array<int32_t, 4> ntable1{};       // name table shown by each quadrant $2000..$2C00
    std::array<std::unique_ptr<NameTable>, 4> nameTable;
    std::vector<uint16_t> vramMirrorTable; // folding table, 0x8000 entries: address -> cell used
    Palette palTable;
    std::vector<uint32_t> startFrameLine; // one line of the frame's background colour
    bool showSpr0Hit = false;             // kept in the record only
    bool clipToTvSize = true;             // the 8-pixel border is blanked at the end of a frame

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

    // Frame timing (driven by NES::frame).
    // Runs up to `dots` PPU dots; true when the frame ended on one of them (the rest are dropped).
    // Most calls stay inside the line with nothing due (no line end, no sprite 0 flag, no end of
    // frame countdown): those only move curX, inline.
    bool advance(int32_t dots, bool aIsSkip) {
        const int32_t x = curX + dots;
        if (x < DOTS_PER_LINE && !requestEndFrame && (scanline != spr0HitY + 21 || showSprites != 1) &&
            curX >= 0) {
            curX = x;
            return false;
        }
        return advanceEvents(dots, aIsSkip);
    }
    // Dots until the next event that the CPU must not run past unseen: the end of the frame's
    // countdown, the vertical blank's start (its NMI), and each line's end while the board counts
    // lines for an interrupt. At least 1, never past a line's end while the countdown runs.
    int32_t dotsToEvent() const;
    void beginFrame(bool aIsSkip); // startFrame unless skipped; priority words reset always
    void triggerRendering();
    void startFrame();
    void endScanline();
    void startVBlank(bool aIsSkip);
    void endFrame();
    void renderFramePartially(int32_t startScan, int32_t scanCount);

    // Rendering.
    void renderBgScanline(bool isBgbuffer, int32_t scan);
    void renderSpritesPartially(int32_t startscan, int32_t scancount, bool bgPri);
    bool checkSprite0(int32_t scan);

    // Record: the fields in declaration order (without nes, buffer, bgbuffer, pixrenderedCache).
    std::optional<std::vector<uint8_t>> ToBytes() override;
    bool FromBytes(std::span<const uint8_t> aData) override;
    // Points the row cache at the pattern tiles whose Ids the restored record named (the machine
    // snapshot calls it after re-linking ptTile to the image's tiles).
    void relinkRowCache();

  private:
    bool advanceEvents(int32_t dots, bool aIsSkip); // advance, one event at a time
    void dotStep(bool aIsSkip, bool& ended);
    void countSpritesOnLine(int32_t line);
    void loadCountersFromLatches();
    void resolvePixelPalettes();
    PatternTile* spriteTile(int32_t i, bool second) const;
    void buildMirrorTable(int32_t mirroring);
    void sanitize();                // brings every restored index and counter inside its range
    void checkRecordRanges() const; // raises RecordError for a value no honest record holds

    // Pixel values ((colour << 8) | 0xFF) of imgPalette and sprPalette, kept with them.
    std::array<uint32_t, 16> imgPixel{};
    std::array<uint32_t, 16> sprPixel{};
    // Sprites covering each frame line (for the overflow flag), rebuilt when a Y or the size changes.
    std::array<uint8_t, 256> lineSprites{};
    bool lineSpritesDirty = true;
    std::array<int32_t, 32> scantileIds{}; // Ids of the restored row cache
};

} // namespace octopad
