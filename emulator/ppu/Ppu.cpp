// The picture processing unit: registers, video memory, timing and rendering.
#include "emulator/ppu/Ppu.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/mappers/Mapper.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

namespace octopad {

Ppu::Ppu(NES& aNes)
    : nes(aNes), vram(0x8000, 0), buffer(SCAN_LENGTH, 0), bgbuffer(SCAN_LENGTH, 0),
      pixrendered(SCAN_LENGTH, 0), pixrenderedCache(SCAN_LENGTH, NO_SPRITE), vramMirrorTable(0x8000, 0),
      startFrameLine(SCREEN_W, 0) {
    clipToTvSize = true;
    reset();
}

Ppu::~Ppu() = default;

// ==============================================================================================
// reset

void Ppu::reset() {
    // Every array keeps its storage; only the 512 pattern-RAM tiles are made anew (they take the
    // next tile numbers, after the image's).
    std::fill(vram.begin(), vram.end(), 0);
    spriteMem.fill(0);
    vramAddress = vramTmpAddress = vramBufferedReadValue = 0;
    firstWrite = true;
    oamAddress = nmiCounter = 0;
    requestEndFrame = nmiOk = dummyCycleToggle = validTileData = scanlineAlreadyRendered = false;
    oddFrame = suppressVblank = skipDot = false;
    dotCount = a12LowSince = a12LineEndLowSince = 0;
    a12High = a12LinePlanned = false;
    a12ClockCount = a12ClockNext = 0;
    overflowDot = mapperLineDot = lateHorizontal = -1;
    nmiOnVblank = tallSprites = bgPatternTable = spritePatternTable = addressIncrement32 = baseNameTable = 0;
    emphasis = showSprites = showBackground = showSpritesLeft = showBackgroundLeft = greyscale = 0;
    vFineY = vNameTableY = vNameTableX = vCoarseY = vCoarseX = 0;
    tFineY = tNameTableY = tNameTableX = tCoarseY = tCoarseX = fineX = bgPatternTableLatch = curNt = 0;
    attrib.fill(0);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::fill(bgbuffer.begin(), bgbuffer.end(), 0);
    std::fill(pixrendered.begin(), pixrendered.end(), 0);
    scantile.fill(nullptr);
    // The unit starts just past the vertical blank's start, so the first frame is a whole one.
    scanline = lastRenderedScanline = 0;
    curX = POWER_DOT;
    sprX.fill(0);
    sprY.fill(0);
    sprTile.fill(0);
    sprCol.fill(0);
    vertFlip.fill(false);
    horiFlip.fill(false);
    bgPriority.fill(false);
    spr0HitX = spr0HitY = 0;
    hitSpr0 = false;
    sprPalette.fill(0);
    imgPalette.fill(0);
    ownTiles.clear();
    ownTiles.reserve(ptTile.size());
    for (auto& slot : ptTile) {
        ownTiles.push_back(std::make_unique<PatternTile>(nes.nextTileId()));
        slot = ownTiles.back().get();
    }
    ntable1.fill(0);
    for (int32_t i = 0; i < 4; ++i)
        nameTable[i] = std::make_unique<NameTable>(32, 32, "Nt" + std::to_string(i));
    // No mirroring mode is in effect until setMirroring: the identity keeps every address inside.
    currentMirroring = NO_MIRRORING;
    buildMirrorTable(NO_MIRRORING);
    std::fill(startFrameLine.begin(), startFrameLine.end(), 0);
    palTable = Palette();
    palTable.loadNTSCPalette();
    lineSpritesDirty = true;
    triggerRendering();
    updateControlReg1(0);
    updateControlReg2(0);
}

// ==============================================================================================
// registers

void Ppu::updateControlReg1(int32_t value) {
    triggerRendering();
    // The NMI line is low while the vertical blank flag and the enable bit are both set: turning
    // the bit on during the vertical blank gives an edge.
    const int32_t enable = (value >> 7) & 1;
    // The write acts a dot after the access: on the dot before the flag falls it is too late.
    // (Before NMI_DOT the vertical blank's own edge is still to come: the two are one request.)
    if (enable == 1 && nmiOnVblank == 0 && (nes.cpu->mem[0x2002] & (1 << STATUS_VBLANK)) != 0 &&
        !(scanline == 20 && curX == 1))
        nes.cpu->requestIrq(Cpu::IRQ_NMI);
    nmiOnVblank = enable;
    const int32_t size = (value >> 5) & 1;
    if (size != tallSprites) lineSpritesDirty = true;
    tallSprites = size;
    bgPatternTable = (value >> 4) & 1;
    spritePatternTable = (value >> 3) & 1;
    addressIncrement32 = (value >> 2) & 1;
    baseNameTable = value & 3;
    bgPatternTableLatch = (value >> 4) & 1;
    keepHorizontalCopy();
    tNameTableY = (value >> 1) & 1;
    tNameTableX = value & 1;
    if (a12LinePlanned || renderingLine()) planA12Line(); // the tables changed within the line
    planOverflow();
}

void Ppu::updateControlReg2(int32_t value) {
    triggerRendering();
    emphasis = (value >> 5) & 7;
    showSprites = (value >> 4) & 1;
    showBackground = (value >> 3) & 1;
    showSpritesLeft = (value >> 2) & 1;
    showBackgroundLeft = (value >> 1) & 1;
    greyscale = value & 1;
    // The emphasis bits act in greyscale as well as in colour, as on the console.
    palTable.setEmphasis(emphasis);
    updatePalettes();
    if (a12LinePlanned || renderingLine()) planA12Line(); // rendering turned on or off within the line
    planOverflow();
    // Rendering off: the fetches stop, and a line-watching board sees it.
    if (showBackground == 0 && showSprites == 0 && nes.mapper && nes.mapper->watchesLines()) {
        nes.mapper->readsStopped();
        mapperLineDot = -1;
    }
}

void Ppu::setStatusFlag(int32_t flag, bool value) {
    uint8_t& status = nes.cpu->mem[0x2002];
    status = static_cast<uint8_t>((status & (255 - (1 << flag))) | (value ? 1 << flag : 0));
}

int32_t Ppu::readStatusRegister() {
    uint8_t& status = nes.cpu->mem[0x2002];
    const int32_t result = status;
    firstWrite = true;
    // The race with the flag's rise at dot 1 of line 0: a read on the dot before reads it clear
    // and keeps it from rising this frame; a read on the dot of the rise or the one after reads
    // it set, and the NMI it raised is lost.
    if (scanline == 0 && curX == 1) suppressVblank = true;
    status = static_cast<uint8_t>(status & ~(1 << STATUS_VBLANK));
    return result;
}

int32_t Ppu::sramLoad() {
    const int32_t a = oamAddress & 0xFF;
    // Byte 2 (attributes) has no storage for bits 2-4: they read back as 0.
    return (a & 3) == 2 ? spriteMem[a] & 0xE3 : spriteMem[a];
}

void Ppu::resetButton() {
    updateControlReg1(0);
    updateControlReg2(0);
    nes.cpu->mem[0x2000] = nes.cpu->mem[0x2001] = 0;
    firstWrite = true;
    tFineY = tNameTableY = tNameTableX = tCoarseY = tCoarseX = fineX = 0;
    vramBufferedReadValue = 0;
}

void Ppu::sramWrite(int32_t value) {
    const int32_t a = oamAddress & 0xFF;
    value &= 0xFF;
    spriteMem[a] = value;
    spriteRamWriteUpdate(a, value);
    oamAddress = (a + 1) & 0xFF;
    planOverflow();
}

void Ppu::sramWriteBlock(const uint8_t* aValues, int32_t aCount) {
    // The overflow plan is made from the sprite memory as it is: once, after the last write.
    int32_t a = oamAddress & 0xFF;
    for (int32_t i = 0; i < aCount; ++i, a = (a + 1) & 0xFF) {
        spriteMem[a] = aValues[i];
        spriteRamWriteUpdate(a, aValues[i]);
    }
    oamAddress = a;
    planOverflow();
}

void Ppu::spriteRamWriteUpdate(int32_t address, int32_t value) {
    // Sprite 0 is not re-tested here: the hit test needs the background of its line, which is
    // drawn at the end of that line (endScanline tests it there).
    const int32_t n = (address >> 2) & 63;
    lineSpritesDirty = true; // every byte takes part in the overflow search
    switch (address & 3) {
    case 0: sprY[n] = value; break;
    case 1: sprTile[n] = value; break;
    case 2:
        vertFlip[n] = (value & 0x80) != 0;
        horiFlip[n] = (value & 0x40) != 0;
        bgPriority[n] = (value & 0x20) != 0;
        sprCol[n] = (value & 3) << 2;
        break;
    default: sprX[n] = value; break;
    }
}

void Ppu::keepHorizontalCopy() {
    // The next line's horizontal scroll was copied at dot 257 of this one: a change of t's
    // horizontal bits after it waits a line (the background is drawn at the line's end).
    if (lateHorizontal < 0 && curX >= 257 && renderingLine()) lateHorizontal = tCoarseX | (tNameTableX << 5);
}

void Ppu::copyHorizontal() {
    vCoarseX = lateHorizontal >= 0 ? lateHorizontal & 31 : tCoarseX;
    vNameTableX = lateHorizontal >= 0 ? lateHorizontal >> 5 : tNameTableX;
}

void Ppu::scrollWrite(int32_t value) {
    triggerRendering();
    if (firstWrite) {
        keepHorizontalCopy();
        tCoarseX = (value >> 3) & 31;
        fineX = value & 7;
    } else {
        tFineY = value & 7;
        tCoarseY = (value >> 3) & 31;
    }
    firstWrite = !firstWrite;
}

void Ppu::writeVRAMAddress(int32_t address) {
    if (firstWrite) {
        keepHorizontalCopy();
        tFineY = (address >> 4) & 3;
        tNameTableY = (address >> 3) & 1;
        tNameTableX = (address >> 2) & 1;
        tCoarseY = (tCoarseY & 7) | ((address & 3) << 3);
    } else {
        triggerRendering();
        tCoarseY = (tCoarseY & 0x18) | ((address >> 5) & 7);
        tCoarseX = address & 31;
        loadCountersFromLatches();
        lateHorizontal = -1; // v itself is set: the next line starts from it
    }
    firstWrite = !firstWrite;
    cntsToAddress();
    if (vramAddress < 0x2000) nes.mapper->latchAccess(vramAddress);
    a12FromAddress(vramAddress);
}

int32_t Ppu::vramLoad() {
    cntsToAddress();
    regsToAddress();
    const int32_t a = vramAddress;
    int32_t result;
    if (a >= 0x3F00) {
        result = mirroredLoad(a);
        // A palette read returns the entry at once and fills the read buffer with the name
        // table byte underneath it.
        if (a < 0x4000) vramBufferedReadValue = mirroredLoad(a - 0x1000);
    } else {
        result = vramBufferedReadValue;
        if (a < 0x2000) {
            vramBufferedReadValue = vram[a];
            nes.mapper->latchAccess(a);
        } else {
            vramBufferedReadValue = mirroredLoad(a);
        }
    }
    vramAddress += addressIncrement32 == 1 ? 32 : 1;
    cntsFromAddress();
    regsFromAddress();
    a12FromAddress(vramAddress);
    return result;
}

void Ppu::vramWrite(int32_t value) {
    triggerRendering();
    cntsToAddress();
    regsToAddress();
    value &= 0xFF;
    if (vramAddress > 0x1FFF) {
        mirroredWrite(vramAddress, value);
    } else {
        writeMem(vramAddress, value);
        nes.mapper->latchAccess(vramAddress);
    }
    vramAddress += addressIncrement32 == 1 ? 32 : 1;
    regsFromAddress();
    cntsFromAddress();
    a12FromAddress(vramAddress);
}

void Ppu::regsToAddress() {
    vramTmpAddress = ((tFineY & 7) << 12) | ((tNameTableY & 1) << 11) | ((tNameTableX & 1) << 10) |
                     ((tCoarseY & 31) << 5) | (tCoarseX & 31);
}

void Ppu::cntsToAddress() {
    vramAddress = ((vFineY & 7) << 12) | ((vNameTableY & 1) << 11) | ((vNameTableX & 1) << 10) |
                  ((vCoarseY & 31) << 5) | (vCoarseX & 31);
}

void Ppu::regsFromAddress() {
    const int32_t a = vramTmpAddress;
    tFineY = (a >> 12) & 7;
    tNameTableY = (a >> 11) & 1;
    tNameTableX = (a >> 10) & 1;
    tCoarseY = (a >> 5) & 31;
    tCoarseX = a & 31;
}

void Ppu::cntsFromAddress() {
    // Two bits of fine row only: a counter-derived address wraps at 0x4000.
    const int32_t a = vramAddress;
    vFineY = (a >> 12) & 3;
    vNameTableY = (a >> 11) & 1;
    vNameTableX = (a >> 10) & 1;
    vCoarseY = (a >> 5) & 31;
    vCoarseX = a & 31;
}

void Ppu::loadCountersFromLatches() {
    vFineY = tFineY;
    vNameTableY = tNameTableY;
    vNameTableX = tNameTableX;
    vCoarseY = tCoarseY;
    vCoarseX = tCoarseX;
}

// ==============================================================================================
// video memory

void Ppu::mirroredWrite(int32_t address, int32_t value) {
    if (address < 0 || address >= static_cast<int32_t>(vramMirrorTable.size())) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(address));
        throw std::runtime_error(std::string("Invalid VRAM address: ") + hex);
    }
    const int32_t f = vramMirrorTable[address];
    if (f >= 0x3F00 && f < 0x3F20 && (f & 3) == 0) {
        // Entry 0 of each sprite palette is the same cell as entry 0 of the background palette
        // of the same number ($3F10 = $3F00, $3F14 = $3F04, ...): both are written.
        writeMem(0x3F00 | (f & 0x0C), value);
        writeMem(0x3F10 | (f & 0x0C), value);
    } else {
        writeMem(f, value);
    }
}

void Ppu::writeMem(int32_t address, int32_t value) {
    address &= 0x7FFF;
    if (address < 0x2000) {
        // Pattern ROM cannot be written; pattern RAM (an image without VROM) can.
        if (nes.rom && nes.rom->vromCount > 0) return;
        vram[address] = value;
        patternWrite(address, value);
        return;
    }
    vram[address] = value;
    if (address < 0x3000) {
        const int32_t q = (address - 0x2000) >> 10;
        const int32_t offset = (address - 0x2000) & 0x3FF;
        if (offset < 0x3C0) {
            nameTableWrite(ntable1[q], offset, value);
        } else {
            attribTableWrite(ntable1[q], offset - 0x3C0, value);
        }
    } else if (address >= 0x3F00 && address < 0x3F20) {
        updatePalettes();
    }
}

void Ppu::patternWrite(int32_t address, int32_t value) {
    address &= 0x1FFF;
    PatternTile* tile = ptTile[address >> 4];
    if (tile == nullptr) return;
    const int32_t row = address & 15;
    if (row < 8) {
        tile->setScanline(row, value, vram[address + 8], true);
    } else {
        tile->setScanline(row - 8, vram[address - 8], value, true);
    }
}

void Ppu::nameTableWrite(int32_t index, int32_t address, int32_t value) {
    // Sprite 0 is tested at the end of each line against the background drawn then, so a name
    // table change needs no test of its own here.
    nameTable[index & 3]->tile[address & 0x3FF] = value & 0xFF;
}

void Ppu::attribTableWrite(int32_t index, int32_t address, int32_t value) {
    nameTable[index & 3]->writeAttrib(address, value);
}

void Ppu::updatePalettes() {
    // Greyscale keeps only the brightness column of the colour number (bits 4-5).
    const int32_t m = greyscale == 1 ? 0x30 : 0x3F;
    for (int32_t i = 0; i < 16; ++i) {
        imgPalette[i] = palTable.getEntry(vram[0x3F00 + i] & m);
        sprPalette[i] = palTable.getEntry(vram[0x3F10 + i] & m);
    }
    resolvePixelPalettes();
}

void Ppu::resolvePixelPalettes() {
    for (int32_t i = 0; i < 16; ++i) {
        imgPixel[i] = (static_cast<uint32_t>(imgPalette[i] & 0xFFFFFF) << 8) | 0xFF;
        sprPixel[i] = (static_cast<uint32_t>(sprPalette[i] & 0xFFFFFF) << 8) | 0xFF;
    }
}

bool Ppu::isPixelWhite(int32_t x, int32_t y) {
    triggerRendering();
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return false;
    return buffer[y * SCREEN_W + x] == 0xFFFFFFFFu;
}

// ==============================================================================================
// mirroring

void Ppu::defineMirrorRegion(int32_t fromStart, int32_t toStart, int32_t size) {
    const int32_t n = static_cast<int32_t>(vramMirrorTable.size());
    for (int32_t i = 0; i < size; ++i) {
        const int32_t from = fromStart + i, to = toStart + i;
        if (from < 0 || from >= n || to < 0 || to >= n) continue;
        vramMirrorTable[from] = static_cast<uint16_t>(to);
    }
}

void Ppu::setMirroring(int32_t mirroring) {
    if (mirroring == currentMirroring) return;
    currentMirroring = mirroring;
    triggerRendering();

    // Name table quadrants by mode: the table each shows and the cell block it uses.
    switch (mirroring) {
    case Cartridge::VERTICAL_MIRRORING: ntable1 = {0, 1, 0, 1}; break;
    case Cartridge::HORIZONTAL_MIRRORING: ntable1 = {0, 0, 1, 1}; break;
    case Cartridge::SINGLESCREEN_MIRRORING: ntable1 = {0, 0, 0, 0}; break;
    case Cartridge::SINGLESCREEN_MIRRORING2: ntable1 = {1, 1, 1, 1}; break;
    default: ntable1 = {0, 1, 2, 3}; break;
    }
    buildMirrorTable(mirroring);
}

void Ppu::buildMirrorTable(int32_t mirroring) {
    if (mirroring == NO_MIRRORING) {
        for (int32_t a = 0; a < 0x8000; ++a)
            vramMirrorTable[a] = static_cast<uint16_t>(a);
        return;
    }
    std::array<int32_t, 4> quadrantCell = {0x2000, 0x2400, 0x2800, 0x2C00};
    switch (mirroring) {
    case Cartridge::VERTICAL_MIRRORING: quadrantCell = {0x2000, 0x2400, 0x2000, 0x2400}; break;
    case Cartridge::HORIZONTAL_MIRRORING: quadrantCell = {0x2000, 0x2000, 0x2800, 0x2800}; break;
    case Cartridge::SINGLESCREEN_MIRRORING: quadrantCell = {0x2000, 0x2000, 0x2000, 0x2000}; break;
    case Cartridge::SINGLESCREEN_MIRRORING2: quadrantCell = {0x2400, 0x2400, 0x2400, 0x2400}; break;
    default: break;
    }
    // Every entry names the cell finally used: the PPU bus has 14 address bits, so 0x4000-0x7FFF
    // repeat 0x0000-0x3FFF; 0x3000-0x3EFF repeat the name tables; the 32 palette bytes repeat
    // up to 0x3FFF. Filled a stretch at a time (loops without branches).
    uint16_t* t = vramMirrorTable.data();
    for (int32_t a = 0; a < 0x2000; ++a)
        t[a] = static_cast<uint16_t>(a);
    for (int32_t a = 0x2000; a < 0x3F00; ++a) {
        const int32_t x = a >= 0x3000 ? a - 0x1000 : a;
        t[a] = static_cast<uint16_t>(quadrantCell[(x - 0x2000) >> 10] | (x & 0x3FF));
    }
    for (int32_t a = 0x3F00; a < 0x4000; ++a)
        t[a] = static_cast<uint16_t>(0x3F00 | (a & 0x1F));
    std::copy(t, t + 0x4000, t + 0x4000);
}

// ==============================================================================================
// frame timing

int32_t Ppu::dotsUntil(int32_t aLine, int32_t aDot) const {
    int32_t lines = aLine - scanline;
    if (lines < 0) lines += 262;
    int32_t d = lines * DOTS_PER_LINE + aDot - curX;
    if (d < 0) d += 262 * DOTS_PER_LINE;
    return d + 1;
}

int32_t Ppu::dotsToEvent() const {
    int32_t k = dotsUntil(0, 1); // the vertical blank: its flag, its NMI, the frame's end
    if (overflowDot >= curX) k = std::min(k, overflowDot - curX + 1);
    if (nes.mapper) {
        const int32_t n = nes.mapper->eventsToIrq();
        if (n != Mapper::NO_IRQ) k = std::min(k, dotsToBoardIrq(n));
    }
    k = std::min(k, dotsUntil(20, 1));
    k = std::min(k, dotsUntil(0, NMI_DOT));
    if (oddFrame) k = std::min({k, dotsUntil(20, SKIP_SAMPLE_DOT), dotsUntil(20, 339)});
    // The sprite 0 flag rises in the dot that starts at its column.
    if (showSprites == 1 && spr0HitY >= 0) k = std::min(k, dotsUntil(spr0HitY + 21, spr0HitX));
    return k < 1 ? 1 : k;
}

int32_t Ppu::dotsToBoardIrq(int32_t aEvents) const {
    // This line's events still to come: its planned A12 rises, then its line start.
    const int32_t rises = a12ClockCount - a12ClockNext;
    if (aEvents <= rises) return a12ClockDots[a12ClockNext + aEvents - 1] - curX + 1;
    int32_t left = aEvents - rises;
    if (mapperLineDot >= curX) {
        if (left == 1) return mapperLineDot - curX + 1;
        --left;
    }
    // A later line has at most perLine of them: the lines that cannot reach the count are run
    // through, and the CPU stops at the end of the last of them (the next line is planned
    // there). The end of fetching resets a line-watching board's count: it stops the look-ahead.
    const bool counts = nes.mapper->a12LowDotsToCount() > 0, watches = nes.mapper->watchesLines();
    const int32_t perLine =
        std::max<int32_t>(1, (counts ? static_cast<int32_t>(a12ClockDots.size()) : 0) + (watches ? 1 : 0));
    const int32_t lines = std::min((left - 1) / perLine, 262);
    int32_t k = DOTS_PER_LINE - curX + lines * DOTS_PER_LINE;
    if (watches) k = std::min(k, dotsUntil(261, READS_STOP_DOT));
    return k;
}

void Ppu::beginFrame(bool aIsSkip) {
    if (!aIsSkip) {
        startFrame();
    } else {
        // The priority words start afresh on skipped frames too, so the sprite 0 test never
        // sees an earlier frame's background.
        std::copy(pixrenderedCache.begin(), pixrenderedCache.end(), pixrendered.begin());
    }
}

void Ppu::startFrame() {
    // The backdrop is palette entry 0 (greyscale masks it like every colour).
    const uint32_t c = imgPixel[0];
    std::fill(startFrameLine.begin(), startFrameLine.end(), c);
    for (int32_t row = 0; row < SCREEN_H; ++row)
        std::copy(startFrameLine.begin(), startFrameLine.end(), buffer.begin() + row * SCREEN_W);
    std::copy(pixrenderedCache.begin(), pixrenderedCache.end(), pixrendered.begin());
}

bool Ppu::advanceEvents(int32_t dots, bool aIsSkip) {
    // Equivalent to running the dot step `dots` times; the dots between event dots are taken at
    // once. A position set from outside (a tool, a test) is brought inside the frame first.
    if (curX < 0 || curX >= DOTS_PER_LINE || scanline < 0 || scanline > 261) {
        curX = std::clamp(curX, 0, DOTS_PER_LINE - 1);
        scanline = std::clamp(scanline, 0, 261);
    }
    bool ended = false;
    while (dots > 0) {
        const int32_t k = std::min(dots, eventDotInLine() - curX);
        curX += k;
        dotCount += k;
        dots -= k;
        if (nextBoardDot() < curX) runBoardDotsBefore(curX);
        if (dots == 0) break;
        eventDot(aIsSkip, ended);
        --dots;
    }
    return ended;
}

void Ppu::eventDot(bool aIsSkip, bool& ended) {
    ++eventDotsRun;
    if (curX == spr0HitX && showSprites == 1 && scanline == spr0HitY + 21)
        setStatusFlag(STATUS_SPRITE0HIT, true);
    if (curX == overflowDot) {
        setStatusFlag(STATUS_SLSPRITECOUNT, true);
        overflowDot = -1;
    }
    if (nextBoardDot() <= curX) runBoardDotsBefore(curX + 1);
    if (scanline == 0) {
        if (curX == 1) {
            // The vertical blank starts: the flag rises (unless a $2002 read on the dot before
            // kept it down), and the frame's picture is done.
            if (!suppressVblank) setStatusFlag(STATUS_VBLANK, true);
            suppressVblank = false;
            oddFrame = !oddFrame;
            startVBlank(aIsSkip);
            ended = true;
        } else if (curX == NMI_DOT) {
            // The NMI line follows the flag two dots later: a $2002 read or an NMI disable
            // before then (the flag down or the enable off) keeps it high this frame.
            if (nmiOnVblank == 1 && (nes.cpu->mem[0x2002] & (1 << STATUS_VBLANK)) != 0)
                nes.cpu->requestIrq(Cpu::IRQ_NMI);
        }
    } else if (scanline == 20) {
        if (curX == 1) {
            setStatusFlag(STATUS_VBLANK, false);
            setStatusFlag(STATUS_SPRITE0HIT, false);
            setStatusFlag(STATUS_SLSPRITECOUNT, false);
        } else if (curX == SKIP_SAMPLE_DOT) {
            skipDot = oddFrame && (showBackground == 1 || showSprites == 1);
        } else if (curX == 339 && skipDot) {
            // An odd frame with rendering on: the pre-render line's last dot is skipped.
            skipDot = false;
            curX = DOTS_PER_LINE - 1;
        }
    }
    ++dotCount;
    if (++curX >= DOTS_PER_LINE) {
        curX = 0;
        endScanline();
    }
}

void Ppu::runBoardDotsBefore(int32_t aX) {
    while (a12ClockNext < a12ClockCount && a12ClockDots[a12ClockNext] < aX) {
        ++a12ClockNext;
        nes.mapper->clockIrqCounter();
    }
    if (mapperLineDot >= 0 && mapperLineDot < aX) {
        mapperLineDot = -1;
        if (scanline == 261) {
            nes.mapper->readsStopped();
        } else {
            nes.mapper->lineDetected();
        }
    }
}

void Ppu::planA12Line() {
    // A rendering line's fetches in groups of 8 dots after the idle dot 0: four dots of low A12
    // (name table and attribute fetches), then the two pattern fetches with A12 = the pattern
    // table: 32 background tiles, 8 sprite slots at 257-320, the next line's first two tiles at
    // 321-336, then name table fetches to the line's end. A rise counts when A12 was low for
    // the board's filter time before it.
    a12ClockCount = a12ClockNext = 0;
    const int32_t need = nes.mapper ? nes.mapper->a12LowDotsToCount() : 0;
    if (need <= 0 || !renderingLine()) return;
    const int64_t start = dotCount - curX;
    bool high = a12High;
    int64_t lowSince = a12LowSince;
    const auto level = [&](int32_t dot, bool lvl) {
        if (lvl == high) return;
        high = lvl;
        if (!lvl) {
            lowSince = start + dot;
        } else if (start + dot - lowSince >= need &&
                   a12ClockCount < static_cast<int32_t>(a12ClockDots.size())) {
            a12ClockDots[a12ClockCount++] = static_cast<int16_t>(dot + A12_SEEN_DOTS);
        }
    };
    const bool bg = bgPatternTableLatch != 0;
    if (!bg) {
        level(1, false); // the background keeps A12 low
    } else if (need > 4) {
        // Each tile's rise comes 4 dots after its fall: only the first can pass the filter.
        level(1, false);
        level(5, true);
        high = true;
        lowSince = start + 8 * 31 + 1;
    } else {
        for (int32_t k = 0; k < 32; ++k) {
            level(8 * k + 1, false);
            level(8 * k + 5, true);
        }
    }
    // The sprite slots: 8x8 sprites all use the sprite table (empty slots too, with tile $FF);
    // 8x16 sprites take the table from bit 0 of the tile, and empty slots fetch tile $FF ($1000).
    std::array<bool, 8> slot{};
    slot.fill(tallSprites == 0 ? spritePatternTable != 0 : true);
    if (tallSprites != 0) {
        // The sprites found for the next line (the pre-render line fetches what the last
        // picture line found).
        const int32_t line = scanline == 20 ? SCREEN_H - 1 : scanline - 21;
        uint64_t on = spritesOnLine(line);
        for (int32_t found = 0; on != 0 && found < 8; on &= on - 1)
            slot[found++] = (spriteMem[std::countr_zero(on) * 4 + 1] & 1) != 0;
    }
    for (int32_t k = 0; k < 8; ++k) {
        level(257 + 8 * k, false);
        level(261 + 8 * k, slot[k]);
    }
    level(321, false);
    level(325, bg);
    level(329, false);
    level(333, bg);
    level(337, false);
    a12LineEndLowSince = lowSince;
    a12LinePlanned = true;
    // Rises already behind the dot the plan starts from (a change of the tables within the
    // line) are not made again.
    while (a12ClockNext < a12ClockCount && a12ClockDots[a12ClockNext] < curX)
        ++a12ClockNext;
}

void Ppu::a12FromAddress(int32_t address) {
    if (!nes.mapper || renderingLine()) return;
    const int32_t need = nes.mapper->a12LowDotsToCount();
    if (need <= 0) return;
    const bool lvl = (address & 0x1000) != 0;
    if (lvl == a12High) return;
    a12High = lvl;
    if (!lvl) {
        a12LowSince = dotCount;
    } else if (dotCount - a12LowSince >= need) {
        nes.mapper->clockIrqCounter();
        nes.eventsChanged(); // the count to the board's interrupt moved
    }
}

void Ppu::endScanline() {
    const bool bg = showBackground == 1, sp = showSprites == 1;
    if (scanline >= 261) {
        scanline = -1;
    } else if (scanline == 20) {
        // End of the pre-render line: the counters take the scroll.
        hitSpr0 = false;
        spr0HitX = spr0HitY = -1;
        if (bg || sp) loadCountersFromLatches();
        if (bg) renderBgScanline(false, 0);
        if (bg && sp) checkSprite0(0);

    } else if (scanline >= 21 && scanline <= 260) {
        const int32_t line = scanline - 20;
        if (bg) {
            copyHorizontal();
            renderBgScanline(true, line);
            if (!hitSpr0 && sp) {
                const int32_t h = tallSprites == 0 ? 8 : 16;
                if (sprX[0] >= -7 && sprX[0] < 256 && sprY[0] + 1 <= line && line <= sprY[0] + h + 1 &&
                    checkSprite0(line))
                    hitSpr0 = true;
            }
        }
    }
    // A12 at the line change: a rendering line leaves it low since its last fall; outside
    // rendering it follows the address (without a counted rise: the bus just settles there).
    if (a12LinePlanned) {
        a12High = false;
        a12LowSince = a12LineEndLowSince;
        a12LinePlanned = false;
    }
    if (lateHorizontal >= 0) {
        lateHorizontal = -1;
        validTileData = false; // the row was fetched with the scroll the next line leaves
    }
    ++scanline;
    regsToAddress();
    cntsToAddress();
    planOverflow();
    planMapperLine();
    a12ClockCount = a12ClockNext = 0;
    if (renderingLine()) {
        planA12Line();
    } else if (scanline == 261 && nes.mapper && nes.mapper->a12LowDotsToCount() > 0) {
        // A12 is bit 0 of the fine row; the counters here have already stepped to the row after
        // the picture's last (the background is drawn a line ahead), so the bus shows the row
        // before theirs.
        a12High = ((vFineY + 7) & 1) != 0;
        if (!a12High) a12LowSince = dotCount;
    }
}

void Ppu::planMapperLine() {
    mapperLineDot = -1;
    if (!nes.mapper || !nes.mapper->watchesLines()) return;
    if (scanline >= 21 && scanline <= 260 && (showBackground == 1 || showSprites == 1)) {
        mapperLineDot = LINE_DETECT_DOT;
    } else if (scanline == 261) {
        mapperLineDot = READS_STOP_DOT;
    }
    if (mapperLineDot < curX) mapperLineDot = -1;
}

void Ppu::buildLineMasks(int32_t aFrom, int32_t aTo) {
    const int32_t h = tallSprites == 0 ? 8 : 16;
    for (int32_t m = aFrom; m < aTo; ++m) {
        auto& masks = lineMasks[m];
        masks.fill(0);
        for (int32_t n = 0; n < 64; ++n) {
            const uint64_t bit = uint64_t{1} << n;
            const int32_t top = spriteMem[n * 4 + m];
            const int32_t end = std::min(top + h, static_cast<int32_t>(SCREEN_H));
            for (int32_t y = top; y < end; ++y)
                masks[y] |= bit;
        }
    }
}

uint64_t Ppu::spritesOnLine(int32_t aLine) {
    if (lineSpritesDirty) {
        buildLineMasks(0, 1); // the other bytes' masks when a line first needs them
        lineSpritesDirty = false;
        lineMasksWhole = false;
    }
    return lineMasks[0][aLine];
}

void Ppu::planOverflow() {
    // $2002 bit 5, found by the sprite evaluation of a picture line (dots 65-256, for the next
    // line) at the dot where it meets a ninth sprite in range: each OAM entry takes 2 dots, 8
    // when it is in range (its other three bytes are copied). Once eight are found the search
    // goes on with the hardware's fault: an entry out of range moves to the next entry AND the
    // next byte within it, so later entries are tested by their tile, attribute or X byte.
    overflowDot = -1;
    if (scanline < 21 || scanline > 260 || (showBackground != 1 && showSprites != 1)) return;
    const int32_t line = scanline - 21;
    uint64_t inRange = spritesOnLine(line);
    if (inRange == 0) return; // most lines
    if ((nes.cpu->mem[0x2002] & (1 << STATUS_SLSPRITECOUNT)) != 0) return;
    for (int32_t k = 0; k < 7; ++k)
        inRange &= inRange - 1;
    if (inRange == 0) return; // fewer than eight: the search never gets past the eighth
    if (!lineMasksWhole) {
        buildLineMasks(1, 4);
        lineMasksWhole = true;
    }
    // Entry n is reached at dot 113 + 2n once eight were found before it (8 dots for each of
    // them, 2 for each other entry).
    const int32_t from = std::countr_zero(inRange) + 1; // the entry after the eighth
    if (from >= 64) return;
    // The diagonal walk tests byte (n - from) & 3 of entry n.
    constexpr uint64_t EVERY_FOURTH = 0x1111111111111111ull;
    uint64_t hits = 0;
    for (int32_t m = 0; m < 4; ++m)
        hits |= lineMasks[m][line] & (EVERY_FOURTH << ((m + from) & 3));
    hits &= ~uint64_t{0} << from;
    if (hits == 0) return;
    overflowDot = 113 + 2 * std::countr_zero(hits) + OVERFLOW_SEEN_DOTS;
    if (overflowDot < curX) overflowDot = -1; // the search is past it (a change within the line)
}

void Ppu::startVBlank(bool aIsSkip) {
    if (lastRenderedScanline <= 238)
        renderFramePartially(lastRenderedScanline + 1, SCREEN_H - lastRenderedScanline);
    if (!aIsSkip) endFrame();
    lastRenderedScanline = -1;
}

void Ppu::endFrame() {
    if (clipToTvSize) {
        // The television hides an 8-pixel border; it is blanked to opaque black.
        constexpr uint32_t BLACK = 0xFF;
        uint32_t* b = buffer.data();
        std::fill(b, b + 8 * SCREEN_W, BLACK);
        std::fill(b + 232 * SCREEN_W, b + SCREEN_H * SCREEN_W, BLACK);
        // The side columns: a row's last 8 pixels and the next row's first 8 are neighbours.
        std::fill(b + 8 * SCREEN_W, b + 8 * SCREEN_W + 8, BLACK);
        for (int32_t row = 8; row < 232; ++row) {
            uint32_t* edge = b + row * SCREEN_W + SCREEN_W - 8;
            for (int32_t k = 0; k < 16; ++k)
                edge[k] = BLACK;
        }
    }
    nes.ui.frame(buffer);
}

void Ppu::triggerRendering() {
    if (scanline >= 21 && scanline <= 260) {
        renderFramePartially(lastRenderedScanline + 1, scanline - 21 - lastRenderedScanline);
        lastRenderedScanline = scanline - 21;
    }
}

// ==============================================================================================
// compositing

void Ppu::renderFramePartially(int32_t startScan, int32_t scanCount) {
    if (startScan < 0) {
        scanCount += startScan;
        startScan = 0;
    }
    if (scanCount > 0 && startScan < SCREEN_H) {
        const bool sp = showSprites == 1;
        if (sp) renderSpritesPartially(startScan, scanCount, true);
        if (showBackground == 1) {
            const int32_t end = std::min((startScan + scanCount) * SCREEN_W, SCAN_LENGTH);
            uint32_t* __restrict dst = buffer.data();
            const uint32_t* __restrict src = bgbuffer.data();
            const uint16_t* __restrict pri = pixrendered.data();
            // A mask select rather than a branch per pixel, so the loop compiles to vector code.
            for (int32_t i = startScan * SCREEN_W; i < end; ++i) {
                const uint32_t take = 0u - static_cast<uint32_t>(pri[i] >> 8 != 0);
                dst[i] = (src[i] & take) | (dst[i] & ~take);
            }
        }
        if (sp) renderSpritesPartially(startScan, scanCount, false);
    }
    validTileData = false;
}

// ==============================================================================================
// background

void Ppu::renderBgScanline(bool isBgbuffer, int32_t scan) {
    copyHorizontal();
    curNt = ntable1[(vNameTableY * 2 + vNameTableX) & 3];

    if (scan < SCREEN_H && scan >= vFineY) {
        uint32_t* target = (isBgbuffer ? bgbuffer : buffer).data();
        uint16_t* pri = pixrendered.data();
        const int32_t baseTile = bgPatternTableLatch != 0 ? 256 : 0;
        const int32_t rowOffset = (vFineY & 7) << 3;
        int32_t dest = scan * SCREEN_W - fineX;
        for (int32_t i = 0; i < 32; ++i) {
            PatternTile* t;
            int32_t att;
            if (validTileData && scantile[i] != nullptr) {
                t = scantile[i];
                att = attrib[i];
            } else {
                const NameTable& nt = *nameTable[curNt];
                t = ptTile[baseTile + (nt.getTileIndex(vCoarseX, vCoarseY) & 0xFF)];
                att = nt.getAttrib(vCoarseX, vCoarseY) & 12;
                scantile[i] = t;
                attrib[i] = att;
            }
            int32_t p = 0;
            if (i * 8 - fineX < 0) {
                p = fineX;
                dest += fineX;
            }
            const uint32_t bits = t->rowBits[vFineY & 7] >> p;
            if (bits == 0) {
                dest += 8 - p; // nothing opaque: the pixels stay as they are
            } else {
                const int32_t* row = t->pix.data() + rowOffset;
                const uint32_t* pal = imgPixel.data() + att;
                if (bits == 0xFF) {
                    // A whole opaque row (the common case): fixed counts, unrolled and vectorised.
                    uint32_t* d = target + dest;
                    uint16_t* q = pri + dest;
                    for (int32_t k = 0; k < 8; ++k)
                        d[k] = pal[row[k]];
                    for (int32_t k = 0; k < 8; ++k)
                        q[k] |= 0x100;
                    dest += 8;
                } else {
                    // Opaque pixels only (bit j is pixel p + j).
                    for (uint32_t b = bits; b != 0; b &= b - 1) {
                        const int32_t j = std::countr_zero(b);
                        target[dest + j] = pal[row[p + j]];
                        pri[dest + j] |= 0x100;
                    }
                    dest += 8 - p;
                }
            }
            if (++vCoarseX == 32) {
                vCoarseX = 0;
                vNameTableX ^= 1;
                curNt = ntable1[(vNameTableY * 2 + vNameTableX) & 3];
            }
        }
        validTileData = true;
    }

    // The vertical counters advance whether or not the line was drawn.
    if (++vFineY >= 8) {
        vFineY = 0;
        validTileData = false;
        ++vCoarseY;
        if (vCoarseY == 30) {
            vCoarseY = 0;
            vNameTableY ^= 1;
            curNt = ntable1[(vNameTableY * 2 + vNameTableX) & 3];
        } else if (vCoarseY >= 32) {
            vCoarseY = 0;
        }
    }
}

// ==============================================================================================
// sprites and sprite 0

PatternTile* Ppu::spriteTile(int32_t i, bool second) const {
    const int32_t t = sprTile[i] & 0xFF;
    if (tallSprites == 0) return ptTile[t + (spritePatternTable != 0 ? 256 : 0)];
    // 8x16: bit 0 chooses the pattern table, the pair is the even tile and the next one.
    const int32_t first = (t & 1) != 0 ? t + 255 : t;
    return ptTile[first + (second ? 1 : 0)];
}

void Ppu::renderSpritesPartially(int32_t startscan, int32_t scancount, bool bgPri) {
    if (showSprites != 1) return;
    const int32_t end = startscan + scancount;
    uint32_t* buf = buffer.data();
    uint16_t* pri = pixrendered.data();
    const uint32_t* pal = sprPixel.data();
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t sx = sprX[i], sy = sprY[i];
        if (bgPriority[i] != bgPri || sx < 0 || sx >= 256 || sy >= end) continue;
        if (tallSprites == 0) {
            if (startscan > sy + 8) continue;
            const int32_t srcy1 = sy < startscan ? startscan - sy - 1 : 0;
            const int32_t srcy2 = end < sy + 8 ? end - sy + 1 : 8;
            spriteTile(i, false)->render(buf, 0, srcy1, 8, srcy2, sx, sy + 1, sprCol[i], pal, horiFlip[i],
                                         vertFlip[i], i, pri);
        } else {
            if (startscan > sy + 16) continue;
            int32_t srcy1 = sy < startscan ? startscan - sy - 1 : 0;
            int32_t srcy2 = end < sy + 8 ? end - sy : 8;
            spriteTile(i, vertFlip[i])
                ->render(buf, 0, srcy1, 8, srcy2, sx, sy + 1, sprCol[i], pal, horiFlip[i], vertFlip[i], i,
                         pri);
            srcy1 = sy + 8 < startscan ? startscan - sy - 9 : 0;
            srcy2 = end < sy + 16 ? end - sy - 8 : 8;
            spriteTile(i, !vertFlip[i])
                ->render(buf, 0, srcy1, 8, srcy2, sx, sy + 9, sprCol[i], pal, horiFlip[i], vertFlip[i], i,
                         pri);
        }
    }
}

bool Ppu::checkSprite0(int32_t scan) {
    spr0HitX = spr0HitY = -1;
    const int32_t x = sprX[0];
    const int32_t y = sprY[0] + 1;
    const int32_t h = tallSprites == 0 ? 8 : 16;
    if (x < -7 || x > 255 || scan < y || scan >= y + h) return false;
    const int32_t r = scan - y;
    const PatternTile* t;
    int32_t row;
    if (tallSprites == 0) {
        t = spriteTile(0, false);
        row = vertFlip[0] ? 7 - r : r;
    } else {
        // The pixels sprite 0 shows on this line: a flipped 8x16 sprite shows the pair's second
        // tile on top, each row mirrored.
        const int32_t shown = vertFlip[0] ? 15 - r : r;
        t = spriteTile(0, shown >= 8);
        row = shown & 7;
    }
    // No hit at x = 255, nor in the left 8 columns while either kind is clipped there.
    const int32_t minX = (showBackgroundLeft == 0 || showSpritesLeft == 0) ? 8 : 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t col = x + k;
        if (col < minX || col > 254) continue;
        const int32_t b = scan * SCREEN_W + col;
        if (b < 0 || b >= SCAN_LENGTH) continue;
        const int32_t c = t->pix[(row << 3) + (horiFlip[0] ? 7 - k : k)];
        if (c != 0 && (pixrendered[b] & 0x100) != 0) {
            spr0HitX = col;
            spr0HitY = scan;
            return true;
        }
    }
    return false;
}

// ==============================================================================================
// snapshot record

std::optional<std::vector<uint8_t>> Ppu::ToBytes() {
    return RecordCodec::WriteRecord([&](RecordWriter& w) {
        RecordCodec::Write(w, std::span<const int32_t>(vram));
        RecordCodec::Write(w, std::span<const int32_t>(spriteMem));
        RecordCodec::Write(w, vramAddress);
        RecordCodec::Write(w, vramTmpAddress);
        RecordCodec::Write(w, vramBufferedReadValue);
        RecordCodec::Write(w, firstWrite);
        RecordCodec::Write(w, oamAddress);
        RecordCodec::Write(w, currentMirroring);
        RecordCodec::Write(w, requestEndFrame);
        RecordCodec::Write(w, nmiOk);
        RecordCodec::Write(w, dummyCycleToggle);
        RecordCodec::Write(w, validTileData);
        RecordCodec::Write(w, nmiCounter);
        RecordCodec::Write(w, scanlineAlreadyRendered);
        for (int32_t v :
             {nmiOnVblank, tallSprites, bgPatternTable, spritePatternTable, addressIncrement32, baseNameTable,
              emphasis, showSprites, showBackground, showSpritesLeft, showBackgroundLeft, greyscale})
            RecordCodec::Write(w, v);
        for (int32_t v : {vFineY, vNameTableY, vNameTableX, vCoarseY, vCoarseX, tFineY, tNameTableY,
                          tNameTableX, tCoarseY, tCoarseX, fineX, bgPatternTableLatch, curNt})
            RecordCodec::Write(w, v);
        RecordCodec::Write(w, std::span<const int32_t>(attrib));
        RecordCodec::Write(w, std::span<const uint16_t>(pixrendered));
        // The row cache is empty until the first background fetch; an empty slot is written as
        // the record of pattern slot 0, so a snapshot can be taken at any time.
        std::array<PatternTile*, 32> rowCache = scantile;
        for (auto& slot : rowCache)
            if (slot == nullptr) slot = ptTile[0];
        RecordCodec::WriteArray(w, std::span<PatternTile*>(rowCache));
        RecordCodec::Write(w, scanline);
        RecordCodec::Write(w, lastRenderedScanline);
        RecordCodec::Write(w, curX);
        for (const auto* a : {&sprX, &sprY, &sprTile, &sprCol})
            RecordCodec::Write(w, std::span<const int32_t>(*a));
        for (const auto* a : {&vertFlip, &horiFlip, &bgPriority})
            RecordCodec::Write(w, std::span<const bool>(*a));
        RecordCodec::Write(w, spr0HitX);
        RecordCodec::Write(w, spr0HitY);
        RecordCodec::Write(w, hitSpr0);
        RecordCodec::Write(w, std::span<const int32_t>(sprPalette));
        RecordCodec::Write(w, std::span<const int32_t>(imgPalette));
        RecordCodec::WriteArray(w, std::span<PatternTile*>(ptTile));
        RecordCodec::Write(w, std::span<const int32_t>(ntable1));
        RecordCodec::WriteArray(w, std::span<std::unique_ptr<NameTable>>(nameTable));
        RecordCodec::Write(w, std::span<const uint16_t>(vramMirrorTable));
        RecordCodec::Write(w, palTable);
        RecordCodec::Write(w, std::span<const uint32_t>(startFrameLine));
        RecordCodec::Write(w, showSpr0Hit);
        RecordCodec::Write(w, clipToTvSize);
    });
}

namespace {
// A serializable array whose every element must accept its record: a tile or name table that
// refuses its own makes the whole PPU record fail.
template <class Ptr> void readEach(RecordReader& r, std::span<Ptr> aArray) {
    const int32_t n = RecordCodec::ReadInt32(r);
    if (n < 0 || static_cast<size_t>(n) != aArray.size())
        throw RecordError("TEMO: wrong size array - serializable!");
    for (auto& e : aArray) {
        if (!e) throw RecordError("TEMO: Read to NULL element!");
        if (!RecordCodec::Read(r, *e)) throw RecordError("PPU: a tile or name table refused its record");
    }
}
} // namespace

bool Ppu::FromBytes(std::span<const uint8_t> aData) {
    // Fields are read in place, as the record lays them out; afterwards every value that is used
    // as an index or a range is brought inside its range, so a damaged or hostile record cannot
    // make the renderer or the registers reach outside their arrays.
    bool ok = RecordCodec::ReadRecord(aData, [&](RecordReader& r) {
        RecordCodec::Read(r, std::span<int32_t>(vram));
        RecordCodec::Read(r, std::span<int32_t>(spriteMem));
        RecordCodec::Read(r, vramAddress);
        RecordCodec::Read(r, vramTmpAddress);
        RecordCodec::Read(r, vramBufferedReadValue);
        RecordCodec::Read(r, firstWrite);
        RecordCodec::Read(r, oamAddress);
        RecordCodec::Read(r, currentMirroring);
        RecordCodec::Read(r, requestEndFrame);
        RecordCodec::Read(r, nmiOk);
        RecordCodec::Read(r, dummyCycleToggle);
        RecordCodec::Read(r, validTileData);
        RecordCodec::Read(r, nmiCounter);
        RecordCodec::Read(r, scanlineAlreadyRendered);
        for (int32_t* v : {&nmiOnVblank, &tallSprites, &bgPatternTable, &spritePatternTable,
                           &addressIncrement32, &baseNameTable, &emphasis, &showSprites, &showBackground,
                           &showSpritesLeft, &showBackgroundLeft, &greyscale})
            RecordCodec::Read(r, *v);
        for (int32_t* v : {&vFineY, &vNameTableY, &vNameTableX, &vCoarseY, &vCoarseX, &tFineY, &tNameTableY,
                           &tNameTableX, &tCoarseY, &tCoarseX, &fineX, &bgPatternTableLatch, &curNt})
            RecordCodec::Read(r, *v);
        RecordCodec::Read(r, std::span<int32_t>(attrib));
        RecordCodec::Read(r, std::span<uint16_t>(pixrendered));
        // The row cache refers to pattern tiles: its records are read for their Ids only, and
        // relinkRowCache points the slots at the pattern tiles with those Ids.
        const int32_t n = RecordCodec::ReadInt32(r);
        if (n != static_cast<int32_t>(scantile.size()))
            throw RecordError("TEMO: wrong size array - serializable!");
        for (size_t i = 0; i < scantile.size(); ++i) {
            PatternTile spare = *ptTile[0];
            if (!RecordCodec::Read(r, spare)) throw RecordError("PPU: bad row cache tile");
            scantileIds[i] = spare.Id;
        }
        RecordCodec::Read(r, scanline);
        RecordCodec::Read(r, lastRenderedScanline);
        RecordCodec::Read(r, curX);
        for (auto* a : {&sprX, &sprY, &sprTile, &sprCol})
            RecordCodec::Read(r, std::span<int32_t>(*a));
        for (auto* a : {&vertFlip, &horiFlip, &bgPriority})
            RecordCodec::Read(r, std::span<bool>(*a));
        RecordCodec::Read(r, spr0HitX);
        RecordCodec::Read(r, spr0HitY);
        RecordCodec::Read(r, hitSpr0);
        RecordCodec::Read(r, std::span<int32_t>(sprPalette));
        RecordCodec::Read(r, std::span<int32_t>(imgPalette));
        readEach(r, std::span<PatternTile*>(ptTile));
        RecordCodec::Read(r, std::span<int32_t>(ntable1));
        readEach(r, std::span<std::unique_ptr<NameTable>>(nameTable));
        RecordCodec::Read(r, std::span<uint16_t>(vramMirrorTable));
        if (!RecordCodec::Read(r, palTable)) throw RecordError("PPU: bad colour table");
        RecordCodec::Read(r, std::span<uint32_t>(startFrameLine));
        RecordCodec::Read(r, showSpr0Hit);
        RecordCodec::Read(r, clipToTvSize);
        checkRecordRanges();
    });
    sanitize();
    return ok;
}

void Ppu::writeTimingState(RecordWriter& w) const {
    w.writeByte(1); // version
    RecordCodec::Write(w, oddFrame);
    RecordCodec::Write(w, suppressVblank);
    RecordCodec::Write(w, skipDot);
    RecordCodec::Write(w, a12High);
    RecordCodec::Write(w, static_cast<int32_t>(std::min<int64_t>(dotCount - a12LowSince, MAX_A12_LOW_DOTS)));
    RecordCodec::Write(w, lateHorizontal);
}

void Ppu::readTimingState(RecordReader& r) {
    if (r.readByte() != 1) throw RecordError("PPU: snapshot timing state of an unknown version");
    bool odd = false, suppress = false, skip = false, high = false;
    int32_t lowFor = 0, late = -1;
    RecordCodec::Read(r, odd);
    RecordCodec::Read(r, suppress);
    RecordCodec::Read(r, skip);
    RecordCodec::Read(r, high);
    RecordCodec::Read(r, lowFor);
    RecordCodec::Read(r, late);
    // The race flag lives only on the dot before the vertical blank's, the skip between its
    // decision and the dot it skips.
    if (lowFor < 0 || lowFor > MAX_A12_LOW_DOTS || (suppress && !(scanline == 0 && curX <= 1)) ||
        (skip && !(scanline == 20 && curX > SKIP_SAMPLE_DOT && curX <= 339)) || late < -1 || late > 63 ||
        (late >= 0 && curX < 257))
        throw RecordError("PPU: snapshot timing state out of range");
    oddFrame = odd;
    suppressVblank = suppress;
    skipDot = skip;
    a12High = high;
    a12LowSince = dotCount - lowFor;
    lateHorizontal = late;
}

void Ppu::checkRecordRanges() const {
    // The ranges an honest record always has; the values serve as indices, bounds and bit fields.
    auto within = [](const auto& values, int32_t lo, int32_t hi) {
        for (const auto v : values)
            if (static_cast<int32_t>(v) < lo || static_cast<int32_t>(v) > hi) return false;
        return true;
    };
    auto colours = [](const auto& values) {
        for (const int32_t v : values)
            if ((v & ~12) != 0) return false;
        return true;
    };
    const bool ok =
        within(vram, 0, 0xFF) && within(spriteMem, 0, 0xFF) && vramBufferedReadValue >= 0 &&
        vramBufferedReadValue <= 0xFF && oamAddress >= 0 && oamAddress <= 0xFF &&
        within(std::array{vFineY, tFineY, fineX}, 0, 7) &&
        within(std::array{vNameTableY, vNameTableX, tNameTableY, tNameTableX, bgPatternTableLatch}, 0, 1) &&
        within(std::array{vCoarseY, vCoarseX, tCoarseY, tCoarseX}, 0, 31) && curNt >= 0 && curNt <= 3 &&
        within(ntable1, 0, 3) && colours(attrib) && within(sprX, 0, 0xFF) && within(sprY, 0, 0xFF) &&
        within(sprTile, 0, 0xFF) && colours(sprCol) && within(vramMirrorTable, 0, 0x7FFF) && scanline >= 0 &&
        scanline <= 261 && curX >= 0 && curX < DOTS_PER_LINE &&
        (!requestEndFrame || (nmiCounter >= 1 && nmiCounter <= 9)) && lastRenderedScanline >= -1 &&
        lastRenderedScanline < SCREEN_H;
    if (!ok) throw RecordError("PPU: record value out of range");
}

void Ppu::relinkRowCache() {
    for (size_t i = 0; i < scantile.size(); ++i) {
        scantile[i] = nullptr;
        for (PatternTile* t : ptTile) {
            if (t != nullptr && t->Id == scantileIds[i]) {
                scantile[i] = t;
                break;
            }
        }
        // A tile no pattern slot holds any more: the row is fetched again.
        if (scantile[i] == nullptr) validTileData = false;
    }
}

void Ppu::sanitize() {
    for (auto& v : vram)
        v &= 0xFF;
    for (auto& v : spriteMem)
        v &= 0xFF;
    vramAddress &= 0x7FFF;
    vramTmpAddress &= 0x7FFF;
    vramBufferedReadValue &= 0xFF;
    oamAddress &= 0xFF;
    // A record of the line-timed design may be inside its end-of-frame countdown: the vertical
    // blank has begun there, and the frame runs on to the next one.
    requestEndFrame = false;
    nmiCounter = 0;
    for (int32_t* v : {&nmiOnVblank, &tallSprites, &bgPatternTable, &spritePatternTable, &addressIncrement32,
                       &showSprites, &showBackground, &showSpritesLeft, &showBackgroundLeft, &greyscale,
                       &vNameTableY, &vNameTableX, &tNameTableY, &tNameTableX, &bgPatternTableLatch})
        *v &= 1;
    baseNameTable &= 3;
    emphasis &= 7;
    vFineY &= 7;
    tFineY &= 7;
    fineX &= 7;
    vCoarseY &= 31;
    vCoarseX &= 31;
    tCoarseY &= 31;
    tCoarseX &= 31;
    curNt &= 3;
    for (auto& v : attrib)
        v &= 12;
    for (auto& v : ntable1)
        v &= 3;
    // The folding follows from the mode (a stored table could name cells the mode does not use).
    buildMirrorTable(currentMirroring);
    switch (currentMirroring) {
    case Cartridge::VERTICAL_MIRRORING: ntable1 = {0, 1, 0, 1}; break;
    case Cartridge::HORIZONTAL_MIRRORING: ntable1 = {0, 0, 1, 1}; break;
    case Cartridge::SINGLESCREEN_MIRRORING: ntable1 = {0, 0, 0, 0}; break;
    case Cartridge::SINGLESCREEN_MIRRORING2: ntable1 = {1, 1, 1, 1}; break;
    case NO_MIRRORING: break;
    default: ntable1 = {0, 1, 2, 3}; break;
    }
    scanline = std::clamp(scanline, 0, 261);
    curX = std::clamp(curX, 0, DOTS_PER_LINE - 1);
    lastRenderedScanline = std::clamp(lastRenderedScanline, -1, SCREEN_H - 1);
    for (auto* a : {&sprX, &sprY, &sprTile}) {
        for (auto& v : *a)
            v &= 0xFF;
    }
    for (auto& v : sprCol)
        v &= 12;
    spr0HitX = std::clamp(spr0HitX, -1, SCREEN_W - 1);
    spr0HitY = std::clamp(spr0HitY, -1, SCREEN_H - 1);
    for (auto& v : sprPalette)
        v &= 0xFFFFFF;
    for (auto& v : imgPalette)
        v &= 0xFFFFFF;
    for (int32_t i = 0; i < 4; ++i)
        if (!nameTable[i]) nameTable[i] = std::make_unique<NameTable>(32, 32, "Nt" + std::to_string(i));
    for (size_t i = 0; i < ptTile.size(); ++i)
        if (ptTile[i] == nullptr) ptTile[i] = ownTiles[i].get();
    relinkRowCache();
    resolvePixelPalettes();
    lineSpritesDirty = true;
}

} // namespace octopad
