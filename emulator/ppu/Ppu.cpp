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
#include <cstring>
#include <stdexcept>

namespace octopad {

Ppu::Ppu(NES& aNes)
    : nes(aNes), vram(0x8000, 0), buffer(SCAN_LENGTH, 0), pixrendered(SCAN_LENGTH, 0),
      vramMirrorTable(0x8000, 0), startFrameLine(SCREEN_W, 0) {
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
    std::fill(pixrendered.begin(), pixrendered.end(), 0);
    pipe = LinePipe{};
    pipe.rowKey = -1;
    pipe.nextX.fill(0xFF);
    pipe.sprX.fill(0xFF);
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
    if (scanline >= 21 && scanline <= 260 && (showBackground == 1 || showSprites == 1))
        return renderingOamRead();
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
    if (renderingLine()) triggerRendering(); // the evaluation reads OAM at its dot
    const int32_t a = oamAddress & 0xFF;
    value &= 0xFF;
    spriteMem[a] = value;
    spriteRamWriteUpdate(a, value);
    oamAddress = (a + 1) & 0xFF;
    planOverflow();
}

void Ppu::sramWriteBlock(const uint8_t* aValues, int32_t aCount) {
    if (renderingLine()) triggerRendering();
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
    // Sprite 0 is not tested here: its hit is found where its line is drawn.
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

void Ppu::scrollWrite(int32_t value) {
    triggerRendering();
    if (firstWrite) {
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
        triggerRendering(); // t's bits are copied into v at their dots
        tFineY = (address >> 4) & 3;
        tNameTableY = (address >> 3) & 1;
        tNameTableX = (address >> 2) & 1;
        tCoarseY = (tCoarseY & 7) | ((address & 3) << 3);
    } else {
        triggerRendering();
        tCoarseY = (tCoarseY & 0x18) | ((address >> 5) & 7);
        tCoarseX = address & 31;
        loadCountersFromLatches();
    }
    firstWrite = !firstWrite;
    cntsToAddress();
    if (vramAddress < 0x2000) nes.mapper->latchAccess(vramAddress);
    a12FromAddress(vramAddress);
}

int32_t Ppu::vramLoad() {
    triggerRendering();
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
    stepDataAddress();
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
    stepDataAddress();
    regsFromAddress();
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
        ++ntEpoch;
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
    // Colour 0 of every palette is the backdrop.
    for (int32_t p = 0; p < 4; ++p) {
        for (int32_t i = 0; i < 16; ++i) {
            const uint64_t left = imgPixel[(i >> 2) == 0 ? 0 : p * 4 + (i >> 2)];
            const uint64_t right = imgPixel[(i & 3) == 0 ? 0 : p * 4 + (i & 3)];
            bgPairs[p * 16 + i] = left | (right << 32);
        }
    }
}

bool Ppu::isPixelWhite(int32_t x, int32_t y) {
    settleLine();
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
    ++ntEpoch;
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

void Ppu::beginFrame(bool /*aIsSkip*/) {
    // Every picture line is drawn at its dots (skipped frames too: the sprite 0 flag needs the
    // background), so the frame needs no clearing.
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
    // The line's pipeline is final: the tile stream's last two tiles and the sprites found and
    // fetched move to the next line.
    if (scanline >= 20 && scanline <= 260) {
        settleLine();
        if (forceDotPath) dotRunTo(DOTS_PER_LINE);
        runLine(pipe.doneDot, DOTS_PER_LINE, pipe.v, false);
        if (!forceDotPath) storeV(pipe.v);
        pipe.nt[0] = pipe.nt[34];
        pipe.nt[1] = pipe.nt[35];
        pipe.pal[0] = pipe.pal[34];
        pipe.pal[1] = pipe.pal[35];
        pipe.bits[0] = pipe.bits[34];
        pipe.bits[1] = pipe.bits[35];
        pipe.sprLo = pipe.nextLo;
        pipe.sprHi = pipe.nextHi;
        pipe.sprAttr = pipe.nextAttr;
        pipe.sprX = pipe.nextX;
        pipe.sprZero = pipe.secZero && pipe.secCount > 0;
    }
    if (scanline >= 261) {
        scanline = -1;
    } else if (scanline == 20) {
        // The picture's first line: a new frame's sprite 0 test.
        hitSpr0 = false;
        spr0HitX = spr0HitY = -1;
    }
    // A12 at the line change: a rendering line leaves it low since its last fall; outside
    // rendering it follows the address (without a counted rise: the bus just settles there).
    if (a12LinePlanned) {
        a12High = false;
        a12LowSince = a12LineEndLowSince;
        a12LinePlanned = false;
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
        // A12 is bit 0 of the fine row: the bus shows v, which stepped to the row after the
        // picture's last.
        a12High = (vFineY & 1) != 0;
        if (!a12High) a12LowSince = dotCount;
    }
    if (scanline >= 20 && scanline <= 260) startLine();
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
    if (!aIsSkip) endFrame();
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

// ==============================================================================================
// line pipeline
//
// A rendering line (the pre-render line and the picture's) is worked out at its start, from the
// registers and memory as they are: the background fetches at their dots into the tile stream
// (name table, attribute and the two pattern planes of each tile; coarse X stepped after each
// tile, Y at 256, the horizontal copy at 257, the vertical copy over 280-304 of the pre-render
// line, the next line's first two tiles at 321-336), the sprite evaluation for the next line and
// its fetches at 257-320, and the line's 256 pixels, each taken at its dot (pixel x at dot x + 1)
// from the stream as fine X selects it; the sprite 0 hit is found there, so its flag rises at
// its dot. A write that changes any of this (triggerRendering) makes the line final up to the
// write's dot (v stepped there), and settle works the rest out again with the new state. A
// line without writes is thus worked out once, a tile at a time.

namespace {
// Bit i of a byte at bit 2i: two pattern planes interleave into 2-bit pixels, leftmost on top.
constexpr std::array<uint16_t, 256> SPREAD = [] {
    std::array<uint16_t, 256> t{};
    for (int32_t b = 0; b < 256; ++b)
        for (int32_t i = 0; i < 8; ++i)
            t[b] = static_cast<uint16_t>(t[b] | (((b >> i) & 1) << (2 * i)));
    return t;
}();
constexpr std::array<uint8_t, 256> REVERSED = [] {
    std::array<uint8_t, 256> t{};
    for (int32_t b = 0; b < 256; ++b)
        for (int32_t i = 0; i < 8; ++i)
            t[b] = static_cast<uint8_t>(t[b] | (((b >> i) & 1) << (7 - i)));
    return t;
}();

void incrementX(int32_t& v) {
    if ((v & 0x1F) == 31) {
        v = (v & ~0x1F) ^ 0x400;
    } else {
        ++v;
    }
}

void incrementY(int32_t& v) {
    if ((v & 0x7000) != 0x7000) {
        v += 0x1000;
        return;
    }
    v &= ~0x7000;
    int32_t y = (v >> 5) & 31;
    if (y == 29) {
        y = 0;
        v ^= 0x800;
    } else if (y == 31) {
        y = 0;
    } else {
        ++y;
    }
    v = (v & ~0x3E0) | (y << 5);
}

constexpr int32_t HORIZONTAL_BITS = 0x41F; // coarse X and the horizontal name table bit
constexpr int32_t PREFETCH_DOT = 320;      // the next line's first tile: dots 321-328
constexpr int32_t VCOPY_FIRST = 280, VCOPY_LAST = 304;
} // namespace

void Ppu::stepDataAddress() {
    if (renderingLine()) {
        // During rendering an access steps v as the fetches do: coarse X and Y at once.
        int32_t v = vramAddress & 0x7FFF;
        incrementX(v);
        incrementY(v);
        vramAddress = v;
        storeV(v);
        return;
    }
    vramAddress += addressIncrement32 == 1 ? 32 : 1;
    cntsFromAddress();
}

int32_t Ppu::renderingOamRead() {
    settleLine(); // the line's evaluation as the registers leave it
    const int32_t d = curX;
    const auto secondary = [&](int32_t i) { return i / 4 < pipe.secCount ? pipe.sec[i] : 0xFF; };
    // Dots 1-64 clear the secondary OAM (the read is forced to $FF); 257-320 fetch its slots
    // (Y, tile, attribute, then X on the slot's last five dots); from 321 byte 0 is read.
    if (d >= 1 && d <= 64) return 0xFF;
    if (d >= 257 && d <= 320) return secondary((d - 257) / 8 * 4 + std::min((d - 257) % 8, 3));
    if (d < 65 || d > 256) return secondary(0);
    // 65-256: the OAM byte the evaluation reads at that dot. An entry takes 2 dots, 8 when it is
    // in range (its other bytes are copied); once eight are found, the search walks diagonally.
    const int32_t line = scanline - 21, h = tallSprites == 0 ? 8 : 16;
    const auto byteAt = [&](int32_t n, int32_t m) {
        return m == 2 ? spriteMem[n * 4 + m] & 0xE3 : spriteMem[n * 4 + m];
    };
    int32_t dot = 65, found = 0, n = 0, m = 0;
    for (; n < 64; ++n) {
        const int32_t r = line - spriteMem[n * 4 + m];
        const bool in = r >= 0 && r < h;
        if (found < 8) {
            const int32_t cost = in ? 8 : 2;
            if (d < dot + cost) return byteAt(n, (d - dot) / 2);
            dot += cost;
            if (in) ++found;
        } else {
            if (d < dot + 2) return byteAt(n, m);
            dot += 2;
            if (in) return byteAt(n, m); // the overflow's reads: taken as the entry found
            m = (m + 1) & 3;
        }
    }
    return byteAt(((d - dot) / 2) & 63, 0); // OAM done: entry 0s are read and dropped
}

int32_t Ppu::composeV() const {
    return ((vFineY & 7) << 12) | ((vNameTableY & 1) << 11) | ((vNameTableX & 1) << 10) |
           ((vCoarseY & 31) << 5) | (vCoarseX & 31);
}

void Ppu::storeV(int32_t v) {
    vFineY = (v >> 12) & 7;
    vNameTableY = (v >> 11) & 1;
    vNameTableX = (v >> 10) & 1;
    vCoarseY = (v >> 5) & 31;
    vCoarseX = v & 31;
}

void Ppu::triggerRendering() {
    if (scanline < 20 || scanline > 260) return;
    if (pipe.dirty) {
        if (curX == pipe.doneDot) return; // a second change at the same dot
        settle();
    }
    if (forceDotPath) dotRunTo(curX);
    runLine(pipe.doneDot, curX, pipe.v, false);
    pipe.doneDot = curX;
    pipe.dirty = true;
    if (!forceDotPath) storeV(pipe.v);
}

void Ppu::settle() {
    pipe.dirty = false;
    if (scanline < 20 || scanline > 260) return;
    pipe.v = composeV(); // a program's write of v ($2006) included
    // A hit found at or after this dot, not flagged yet, is looked for again.
    const int32_t line = scanline - 21;
    if (hitSpr0 && spr0HitY == line && spr0HitX >= curX) {
        hitSpr0 = false;
        spr0HitX = spr0HitY = -1;
    }
    int32_t v = pipe.v;
    runLine(pipe.doneDot, DOTS_PER_LINE, v, true);
    // The pixel of the current dot hits: its flag rises with the next dot.
    if (hitSpr0 && spr0HitY == line && spr0HitX < curX) spr0HitX = curX;
}

void Ppu::restartLine() {
    if (scanline < 20 || scanline > 260) return;
    pipe.doneDot = pipe.dotAt = curX;
    pipe.v = composeV();
    pipe.rowKey = -1;
    if (scanline >= 21 && curX > 65) evaluateSprites(scanline - 21);
    pipe.dirty = true;
}

void Ppu::startLine() {
    pipe.doneDot = 0;
    pipe.dirty = false;
    pipe.dotAt = 0;
    // No evaluation on the pre-render line: the picture's first line shows no sprites.
    if (scanline == 20) {
        pipe.secCount = 0;
        pipe.secZero = false;
    }
    if (forceDotPath) {
        pipe.dotLo = pipe.sprLo;
        pipe.dotHi = pipe.sprHi;
        pipe.dotCount = pipe.sprX;
    }
    pipe.v = composeV();
    int32_t v = pipe.v;
    runLine(0, DOTS_PER_LINE, v, true);
}

void Ppu::evaluateSprites(int32_t aLine) {
    // The first eight in range, in OAM order, for the next line (the overflow search is planned
    // apart: planOverflow).
    pipe.secCount = 0;
    pipe.secZero = false;
    // The sprites covering the line, in OAM order.
    for (uint64_t m = spritesOnLine(aLine); m != 0 && pipe.secCount < 8; m &= m - 1) {
        const int32_t n = std::countr_zero(m);
        for (int32_t k = 0; k < 4; ++k)
            pipe.sec[pipe.secCount * 4 + k] =
                static_cast<uint8_t>(k == 2 ? spriteMem[n * 4 + k] & 0xE3 : spriteMem[n * 4 + k]);
        if (n == 0) pipe.secZero = true;
        ++pipe.secCount;
    }
}

void Ppu::fetchSprite(int32_t k, bool aHigh, int32_t aLine) {
    if (k >= pipe.secCount) {
        // An empty slot: its pattern is dropped.
        if (aHigh) {
            pipe.nextHi[k] = 0;
        } else {
            pipe.nextLo[k] = 0;
            pipe.nextAttr[k] = 0;
            pipe.nextX[k] = 0xFF;
        }
        return;
    }
    const int32_t h = tallSprites == 0 ? 8 : 16;
    const int32_t tile = pipe.sec[k * 4 + 1], attr = pipe.sec[k * 4 + 2];
    int32_t row = (aLine - pipe.sec[k * 4]) & (h - 1);
    if ((attr & 0x80) != 0) row = h - 1 - row;
    const int32_t address =
        tallSprites == 0 ? (spritePatternTable != 0 ? 0x1000 : 0) + tile * 16 + row
                         : ((tile & 1) != 0 ? 0x1000 : 0) + (tile & 0xFE) * 16 + (row & 8) * 2 + (row & 7);
    int32_t b = vram[address + (aHigh ? 8 : 0)] & 0xFF;
    if ((attr & 0x40) != 0) b = REVERSED[b];
    if (aHigh) {
        pipe.nextHi[k] = static_cast<uint8_t>(b);
    } else {
        pipe.nextLo[k] = static_cast<uint8_t>(b);
        pipe.nextAttr[k] = static_cast<uint8_t>(attr);
        pipe.nextX[k] = pipe.sec[k * 4 + 3];
    }
}

void Ppu::runLine(int32_t aFrom, int32_t aTo, int32_t& v, bool aFull) {
    if (aFrom >= aTo) return;
    const bool rendering = showBackground == 1 || showSprites == 1;
    const bool picture = scanline >= 21;
    const auto in = [&](int32_t dot) { return dot >= aFrom && dot < aTo; };
    regsToAddress();
    const int32_t t = vramTmpAddress;
    if (rendering && !aFull && aFrom == 0 && aTo == DOTS_PER_LINE) {
        // A whole line's steps: 32 coarse X steps (the same column of the other name table), Y,
        // the horizontal copy, the vertical copy (pre-render line), two more coarse X steps.
        v = (v ^ 0x400);
        incrementY(v);
        v = (v & ~HORIZONTAL_BITS) | (t & HORIZONTAL_BITS);
        if (scanline == 20) v = (v & HORIZONTAL_BITS) | (t & ~HORIZONTAL_BITS);
        incrementX(v);
        incrementX(v);
    } else if (rendering && !aFull) {
        // v's own steps (the fetches were made when the dots were worked out).
        const int32_t first = std::max(aFrom, 8), last = std::min(aTo - 1, 256);
        for (int32_t d = (first + 7) & ~7; d <= last; d += 8)
            incrementX(v);
        if (in(256)) incrementY(v);
        if (in(257)) v = (v & ~HORIZONTAL_BITS) | (t & HORIZONTAL_BITS);
        if (scanline == 20 && aFrom <= VCOPY_LAST && aTo > VCOPY_FIRST)
            v = (v & HORIZONTAL_BITS) | (t & ~HORIZONTAL_BITS);
        if (in(328)) incrementX(v);
        if (in(336)) incrementX(v);
    } else if (rendering) {
        const int32_t bgBase = bgPatternTableLatch != 0 ? 0x1000 : 0;
        const int32_t* mem = vram.data();
        const uint16_t* fold = vramMirrorTable.data();
        uint8_t* nt = pipe.nt.data();
        uint8_t* pal = pipe.pal.data();
        uint16_t* bits = pipe.bits.data();
        int32_t vv = v;
        const auto attribute = [&]() {
            const int32_t a = 0x23C0 | (vv & 0x0C00) | ((vv >> 4) & 0x38) | ((vv >> 2) & 0x07);
            const int32_t shift = ((vv >> 4) & 4) | (vv & 2);
            return static_cast<uint8_t>(((mem[fold[a]] >> shift) & 3) << 2);
        };
        const auto pattern = [&](int32_t tile) { return bgBase + tile * 16 + ((vv >> 12) & 7); };
        // A whole tile's four fetches into stream slot s (the common case: tight).
        const auto fetchWhole = [&](int32_t s) {
            const int32_t n = mem[fold[0x2000 | (vv & 0x0FFF)]] & 0xFF;
            nt[s] = static_cast<uint8_t>(n);
            pal[s] = attribute();
            const int32_t p = pattern(n);
            bits[s] = static_cast<uint16_t>(SPREAD[mem[p] & 0xFF] | (SPREAD[mem[p + 8] & 0xFF] << 1));
            incrementX(vv);
        };
        // One tile's fetches in the 8 dots after d (each at its address dot), into stream slot s.
        const auto fetch = [&](int32_t s, int32_t d) {
            if (d + 1 >= aFrom && d + 8 < aTo) {
                fetchWhole(s);
                return;
            }
            if (in(d + 1)) nt[s] = static_cast<uint8_t>(mem[fold[0x2000 | (vv & 0x0FFF)]]);
            if (in(d + 3)) pal[s] = attribute();
            const int32_t p = pattern(nt[s]);
            if (in(d + 5)) bits[s] = static_cast<uint16_t>((bits[s] & 0xAAAA) | SPREAD[mem[p] & 0xFF]);
            if (in(d + 7))
                bits[s] = static_cast<uint16_t>((bits[s] & 0x5555) | (SPREAD[mem[p + 8] & 0xFF] << 1));
            if (in(d + 8)) incrementX(vv);
        };
        if (aFrom == 0 && aTo == DOTS_PER_LINE) {
            fetchRow(vv);
        } else {
            const int32_t gFirst = std::max(0, (aFrom - 1) / 8 - 1), gLast = std::min(31, (aTo - 2) / 8);
            for (int32_t g = gFirst; g <= gLast; ++g)
                fetch(g + 2, 8 * g);
            pipe.rowKey = -1;
        }
        if (in(256)) incrementY(vv);
        const int32_t line = scanline - 21;
        if (picture && in(65)) evaluateSprites(line);
        if (in(257)) vv = (vv & ~HORIZONTAL_BITS) | (t & HORIZONTAL_BITS);
        if (aFrom <= 257 && aTo >= 321) {
            // All eight slots; the empty ones' patterns are dropped.
            const int32_t h = tallSprites == 0 ? 8 : 16;
            const int32_t table = spritePatternTable != 0 ? 0x1000 : 0;
            for (int32_t k = 0; k < pipe.secCount; ++k) {
                // Both planes of the slot (as fetchSprite does them one at a time).
                const int32_t tile = pipe.sec[k * 4 + 1], attr = pipe.sec[k * 4 + 2];
                int32_t row = (line - pipe.sec[k * 4]) & (h - 1);
                if ((attr & 0x80) != 0) row = h - 1 - row;
                const int32_t address = tallSprites == 0 ? table + tile * 16 + row
                                                         : ((tile & 1) != 0 ? 0x1000 : 0) +
                                                               (tile & 0xFE) * 16 + (row & 8) * 2 + (row & 7);
                const int32_t lo = mem[address] & 0xFF, hi = mem[address + 8] & 0xFF;
                const bool flip = (attr & 0x40) != 0;
                pipe.nextLo[k] = flip ? REVERSED[lo] : static_cast<uint8_t>(lo);
                pipe.nextHi[k] = flip ? REVERSED[hi] : static_cast<uint8_t>(hi);
                pipe.nextAttr[k] = static_cast<uint8_t>(attr);
                pipe.nextX[k] = pipe.sec[k * 4 + 3];
            }
            for (int32_t k = pipe.secCount; k < 8; ++k) {
                pipe.nextLo[k] = pipe.nextHi[k] = pipe.nextAttr[k] = 0;
                pipe.nextX[k] = 0xFF;
            }
        } else {
            for (int32_t k = 0; k < 8; ++k) {
                if (in(261 + 8 * k)) fetchSprite(k, false, line);
                if (in(263 + 8 * k)) fetchSprite(k, true, line);
            }
        }
        if (scanline == 20 && aFrom <= VCOPY_LAST && aTo > VCOPY_FIRST)
            vv = (vv & HORIZONTAL_BITS) | (t & ~HORIZONTAL_BITS);
        if (aFrom == 0 && aTo == DOTS_PER_LINE) {
            for (int32_t s = 34; s < 36; ++s)
                fetchWhole(s);
        } else if (aTo > PREFETCH_DOT + 1 && aFrom <= PREFETCH_DOT + 16) {
            fetch(34, PREFETCH_DOT);
            fetch(35, PREFETCH_DOT + 8);
        }
        v = vv;
    }
    if (aFull && picture) drawPixels(std::max(0, aFrom - 1), std::min(SCREEN_W, aTo - 1));
}

void Ppu::fetchRow(int32_t& v) {
    const int32_t* mem = vram.data();
    uint8_t* nt = pipe.nt.data();
    uint16_t* bits = pipe.bits.data();
    const int32_t key = v & 0x0FFF;
    if (pipe.rowKey != key || pipe.rowEpoch != ntEpoch) {
        const uint16_t* fold = vramMirrorTable.data();
        uint8_t* pal = pipe.pal.data();
        int32_t vv = v;
        for (int32_t s = 2; s < 34; ++s) {
            nt[s] = static_cast<uint8_t>(mem[fold[0x2000 | (vv & 0x0FFF)]]);
            const int32_t a = 0x23C0 | (vv & 0x0C00) | ((vv >> 4) & 0x38) | ((vv >> 2) & 0x07);
            const int32_t shift = ((vv >> 4) & 4) | (vv & 2);
            pal[s] = static_cast<uint8_t>(((mem[fold[a]] >> shift) & 3) << 2);
            incrementX(vv);
        }
        pipe.rowKey = key;
        pipe.rowEpoch = ntEpoch;
    }
    const int32_t* pattern = mem + (bgPatternTableLatch != 0 ? 0x1000 : 0) + ((v >> 12) & 7);
    for (int32_t s = 2; s < 34; ++s) {
        const int32_t* p = pattern + nt[s] * 16;
        bits[s] = static_cast<uint16_t>(SPREAD[p[0] & 0xFF] | (SPREAD[p[8] & 0xFF] << 1));
    }
    // 32 coarse X steps: the same column of the other name table.
    v ^= 0x400;
}

void Ppu::drawPixels(int32_t aFrom, int32_t aTo) {
    if (aFrom >= aTo) return;
    const int32_t line = scanline - 21;
    uint32_t* out = forceDotPath ? scratchLine.data() : buffer.data() + line * SCREEN_W;
    const uint32_t backdrop = imgPixel[0];
    const bool bgOn = showBackground == 1, spOn = showSprites == 1;
    if (!bgOn && !spOn) {
        std::fill(out + aFrom, out + aTo, backdrop);
        return;
    }
    const int32_t fx = fineX & 7;
    const bool bgLeft = showBackgroundLeft == 1;
    const uint16_t* bits = pipe.bits.data();
    // The background: the stream's tiles laid out a tile at a time (two pixels per step), then
    // the range taken from fine X on.
    const int32_t clipEnd = bgOn && !bgLeft ? std::min(aTo, 8) : aFrom; // the left columns' backdrop
    if (!bgOn) {
        std::fill(out + aFrom, out + aTo, backdrop);
    } else {
        const uint8_t* pal = pipe.pal.data();
        const uint64_t* pairs = bgPairs.data();
        const auto layOut = [&](uint32_t* to, int32_t s0, int32_t s1) {
            for (int32_t s = s0; s <= s1; ++s) {
                const uint32_t w = bits[s];
                const uint64_t* pa = pairs + pal[s] * 4;
                const uint64_t two[4] = {pa[(w >> 12) & 15], pa[(w >> 8) & 15], pa[(w >> 4) & 15],
                                         pa[w & 15]};
                std::memcpy(to + 8 * s, two, sizeof two);
            }
        };
        if (fx == 0 && aFrom == 0 && aTo == SCREEN_W) {
            layOut(out, 0, 31); // the tiles are the groups
        } else {
            std::array<uint32_t, 36 * 8> row;
            layOut(row.data(), (aFrom + fx) >> 3, (aTo - 1 + fx) >> 3);
            std::memcpy(out + aFrom, row.data() + aFrom + fx,
                        static_cast<size_t>(aTo - aFrom) * sizeof(uint32_t));
        }
        if (clipEnd > aFrom) std::fill(out + aFrom, out + clipEnd, backdrop);
    }
    if (!spOn) return;
    // The sprites, from the last slot to the first: where a lower slot's opaque pixel meets a
    // later one's, the lower slot decides (drawn over it, or the background put back when it is
    // behind an opaque background pixel). Sprite 0's hit is its leftmost pixel over the
    // background.
    const bool spLeft = showSpritesLeft == 1;
    const int32_t from = std::max(aFrom, spLeft ? 0 : 8);
    const uint8_t* pal = pipe.pal.data();
    const uint32_t* img = imgPixel.data();
    for (int32_t k = 7; k >= 0; --k) {
        const uint32_t lo = pipe.sprLo[k], hi = pipe.sprHi[k];
        if ((lo | hi) == 0) continue;
        const int32_t sx = pipe.sprX[k], a = pipe.sprAttr[k];
        const uint32_t* colours = sprPixel.data() + ((a & 3) << 2);
        const bool behind = (a & 0x20) != 0;
        const bool hits = k == 0 && pipe.sprZero && bgOn && !hitSpr0 &&
                          (nes.cpu->mem[0x2002] & (1 << STATUS_SPRITE0HIT)) == 0;
        if (!hits && sx >= from && sx >= clipEnd && sx + 8 <= aTo) {
            // The whole sprite inside the range: its eight pixels against the background's.
            const uint32_t spr = SPREAD[lo] | (SPREAD[hi] << 1);
            const int32_t p0 = sx + fx;
            const uint32_t bgw = bgOn ? ((((static_cast<uint32_t>(bits[p0 >> 3]) << 16) | bits[(p0 >> 3) + 1])
                                          << (2 * (p0 & 7))) >>
                                         16)
                                      : 0;
            uint32_t* o = out + sx;
            for (int32_t c = 0; c < 8; ++c) {
                const uint32_t sc = (spr >> (14 - 2 * c)) & 3;
                if (sc == 0) continue;
                const uint32_t bc = (bgw >> (14 - 2 * c)) & 3;
                o[c] = bc != 0 && behind ? img[pal[(p0 + c) >> 3] + bc] : colours[sc];
            }
            continue;
        }
        // Bit b of the planes is column 7 - b: the pixels from the left.
        for (uint32_t m = lo | hi; m != 0;) {
            const int32_t b = 31 - std::countl_zero(m);
            m &= ~(1u << b);
            const int32_t x = sx + 7 - b;
            if (x < from || x >= aTo) continue;
            int32_t bgc = 0, p = 0;
            if (bgOn && x >= clipEnd) {
                p = x + fx;
                bgc = (bits[p >> 3] >> (14 - 2 * (p & 7))) & 3;
            }
            if (bgc == 0 || !behind) {
                out[x] = colours[((lo >> b) & 1) | (((hi >> b) & 1) << 1)];
            } else {
                out[x] = img[pal[p >> 3] + bgc];
            }
            if (hits && bgc != 0 && x != SCREEN_W - 1 && !hitSpr0) {
                hitSpr0 = true;
                spr0HitX = x;
                spr0HitY = line;
            }
        }
    }
}

// ==============================================================================================
// dot path
//
// The same line stepped dot by dot through the hardware's pipeline: the fetch latches, the two
// 16-bit pattern shift registers and the palette shift registers (shifted over dots 2-257 and
// 322-337, reloaded after each tile's fetches), fine X selecting their bit, and the sprites'
// X counters and shifters. forceDotPath runs every rendering line this way; the fast path's
// pixels then go to a scratch line (it still plans the sprite 0 dot and fetches the sprites).

void Ppu::dotRunTo(int32_t aDot) {
    if (scanline < 20 || scanline > 260 || pipe.dotAt >= aDot) return;
    int32_t v = composeV();
    for (; pipe.dotAt < aDot; ++pipe.dotAt)
        dotStep(pipe.dotAt, v);
    storeV(v);
}

void Ppu::dotStep(int32_t i, int32_t& v) {
    const bool bgOn = showBackground == 1, spOn = showSprites == 1;
    const bool rendering = bgOn || spOn;
    const bool picture = scanline >= 21;
    if (rendering && ((i >= 2 && i <= 257) || (i >= 322 && i <= 337))) {
        pipe.shLo = static_cast<uint16_t>(pipe.shLo << 1);
        pipe.shHi = static_cast<uint16_t>(pipe.shHi << 1);
        pipe.shPalLo = static_cast<uint16_t>(pipe.shPalLo << 1);
        pipe.shPalHi = static_cast<uint16_t>(pipe.shPalHi << 1);
    }
    if (picture && i >= 1 && i <= SCREEN_W) {
        const int32_t x = i - 1;
        uint32_t& out = buffer[(scanline - 21) * SCREEN_W + x];
        if (!rendering) {
            out = imgPixel[0];
        } else {
            int32_t bgc = 0, bpal = 0;
            if (bgOn && (x >= 8 || showBackgroundLeft == 1)) {
                const int32_t b = 15 - (fineX & 7);
                bgc = ((pipe.shLo >> b) & 1) | (((pipe.shHi >> b) & 1) << 1);
                bpal = (((pipe.shPalLo >> b) & 1) | (((pipe.shPalHi >> b) & 1) << 1)) << 2;
            }
            int32_t spc = 0, sattr = 0;
            for (int32_t k = 0; k < 8; ++k) {
                if (pipe.dotCount[k] > 0) {
                    --pipe.dotCount[k];
                    continue;
                }
                const int32_t c = ((pipe.dotLo[k] >> 7) & 1) | (((pipe.dotHi[k] >> 7) & 1) << 1);
                pipe.dotLo[k] = static_cast<uint8_t>(pipe.dotLo[k] << 1);
                pipe.dotHi[k] = static_cast<uint8_t>(pipe.dotHi[k] << 1);
                if (c != 0 && spc == 0) {
                    spc = c;
                    sattr = pipe.sprAttr[k];
                }
            }
            if (!spOn || (x < 8 && showSpritesLeft == 0)) spc = 0;
            if (spc != 0 && (bgc == 0 || (sattr & 0x20) == 0)) {
                out = sprPixel[((sattr & 3) << 2) | spc];
            } else {
                out = bgc != 0 ? imgPixel[bpal + bgc] : imgPixel[0];
            }
        }
    }
    if (!rendering) return;
    if ((i >= 9 && i <= 257 && (i & 7) == 1) || i == 329 || i == 337) {
        pipe.shLo = static_cast<uint16_t>((pipe.shLo & 0xFF00) | pipe.latchLo);
        pipe.shHi = static_cast<uint16_t>((pipe.shHi & 0xFF00) | pipe.latchHi);
        pipe.shPalLo = static_cast<uint16_t>((pipe.shPalLo & 0xFF00) | ((pipe.latchPal & 4) != 0 ? 0xFF : 0));
        pipe.shPalHi = static_cast<uint16_t>((pipe.shPalHi & 0xFF00) | ((pipe.latchPal & 8) != 0 ? 0xFF : 0));
    }
    if ((i >= 1 && i <= 256) || (i >= 321 && i <= 336)) {
        const int32_t p = (bgPatternTableLatch != 0 ? 0x1000 : 0) + pipe.latchNt * 16 + ((v >> 12) & 7);
        switch ((i - 1) & 7) {
        case 0: pipe.latchNt = static_cast<uint8_t>(vram[vramMirrorTable[0x2000 | (v & 0x0FFF)]]); break;
        case 2: {
            const int32_t a = 0x23C0 | (v & 0x0C00) | ((v >> 4) & 0x38) | ((v >> 2) & 0x07);
            const int32_t shift = (((v >> 5) & 2) << 1) | (v & 2);
            pipe.latchPal = static_cast<uint8_t>(((vram[vramMirrorTable[a]] >> shift) & 3) << 2);
            break;
        }
        case 4: pipe.latchLo = static_cast<uint8_t>(vram[p]); break;
        case 6: pipe.latchHi = static_cast<uint8_t>(vram[p + 8]); break;
        case 7: incrementX(v); break;
        default: break;
        }
    }
    regsToAddress();
    if (i == 256) {
        incrementY(v);
    } else if (i == 257) {
        v = (v & ~HORIZONTAL_BITS) | (vramTmpAddress & HORIZONTAL_BITS);
    } else if (scanline == 20 && i >= VCOPY_FIRST && i <= VCOPY_LAST) {
        v = (v & HORIZONTAL_BITS) | (vramTmpAddress & ~HORIZONTAL_BITS);
    }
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

namespace {
// The byte fields of the line pipeline, in the timing state's order.
template <class Pipe> auto pipeBytes(Pipe& p) {
    using Byte = std::conditional_t<std::is_const_v<Pipe>, const uint8_t, uint8_t>;
    return std::array<std::span<Byte>, 11>{p.nt,    p.pal,   p.sec,   p.nextLo,  p.nextHi, p.nextAttr,
                                           p.nextX, p.sprLo, p.sprHi, p.sprAttr, p.sprX};
}
} // namespace

void Ppu::writeTimingState(RecordWriter& w) const {
    w.writeByte(2); // version
    RecordCodec::Write(w, oddFrame);
    RecordCodec::Write(w, suppressVblank);
    RecordCodec::Write(w, skipDot);
    RecordCodec::Write(w, a12High);
    RecordCodec::Write(w, static_cast<int32_t>(std::min<int64_t>(dotCount - a12LowSince, MAX_A12_LOW_DOTS)));
    RecordCodec::Write(w, lateHorizontal);
    // Version 2: the current line's pipeline (a snapshot may be taken within a line): the dot
    // it is final to, v there, the tile stream, the evaluation's finds and both lines' sprites.
    std::vector<uint8_t> bytes;
    for (const auto& field : pipeBytes(pipe))
        bytes.insert(bytes.end(), field.begin(), field.end());
    RecordCodec::Write(w, pipe.doneDot);
    RecordCodec::Write(w, pipe.v);
    RecordCodec::Write(w, std::span<const uint8_t>(bytes));
    RecordCodec::Write(w, std::span<const uint16_t>(pipe.bits));
    RecordCodec::Write(w, pipe.secCount);
    RecordCodec::Write(w, pipe.secZero);
    RecordCodec::Write(w, pipe.sprZero);
}

void Ppu::readTimingState(RecordReader& r) {
    const int32_t version = r.readByte();
    if (version != 1 && version != 2) throw RecordError("PPU: snapshot timing state of an unknown version");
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
    LinePipe line = pipe;
    if (version == 2) {
        RecordCodec::Read(r, line.doneDot);
        RecordCodec::Read(r, line.v);
        const std::vector<uint8_t> bytes = RecordCodec::ReadByteArray(r);
        size_t need = 0;
        for (const auto& field : pipeBytes(line))
            need += field.size();
        if (bytes.size() != need) throw RecordError("PPU: snapshot line pipeline of the wrong size");
        size_t at = 0;
        for (auto field : pipeBytes(line)) {
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), field.size(), field.begin());
            at += field.size();
        }
        RecordCodec::Read(r, std::span<uint16_t>(line.bits));
        RecordCodec::Read(r, line.secCount);
        RecordCodec::Read(r, line.secZero);
        RecordCodec::Read(r, line.sprZero);
        const bool inLine = scanline >= 20 && scanline <= 260;
        const bool palettes =
            std::all_of(line.pal.begin(), line.pal.end(), [](uint8_t p) { return (p & ~12) == 0; });
        if (line.doneDot < 0 || line.doneDot > (inLine ? curX : DOTS_PER_LINE) || line.v < 0 ||
            line.v > 0x7FFF || !palettes || line.secCount < 0 || line.secCount > 8)
            throw RecordError("PPU: snapshot line pipeline out of range");
    }
    oddFrame = odd;
    suppressVblank = suppress;
    skipDot = skip;
    a12High = high;
    a12LowSince = dotCount - lowFor;
    lateHorizontal = late;
    if (version == 2) {
        // The line goes on from the dot it was final to (replanLine keeps it).
        line.rowKey = -1;
        line.dirty = true;
        line.dotAt = line.doneDot;
        pipe = line;
    }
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
    // The row of tiles is kept in the record only (the lines are fetched at their dots): an
    // empty row is written as pattern slot 0 whatever the record held.
    scantile.fill(nullptr);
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
    // The record has no line pipeline: the machine snapshot's timing state brings it, or the
    // line is worked out again from the restored dot (replanLine).
    pipe = LinePipe{};
    pipe.rowKey = -1;
    pipe.nextX.fill(0xFF);
    pipe.sprX.fill(0xFF);
}

} // namespace octopad
