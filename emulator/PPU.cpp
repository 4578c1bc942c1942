// The picture processing unit: registers, video memory, timing and rendering.
#include "emulator/PPU.h"

#include "emulator/CPU.h"
#include "emulator/MMAP.h"
#include "emulator/NES.h"
#include "emulator/ROM.h"
#include "emulator/StreamUtils.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

namespace octopad {

PPU::PPU(NES& aNes)
    : nes(aNes), vramMem(0x8000, 0), buffer(SCAN_LENGTH, 0), bgbuffer(SCAN_LENGTH, 0), pixrendered(SCAN_LENGTH, 0),
      pixrenderedCache(SCAN_LENGTH, NO_SPRITE), vramMirrorTable(0x8000, 0), startFrameLine(SCREEN_W, 0) {
    clipToTvSize = true;
    reset();
}

PPU::~PPU() = default;

// ==============================================================================================
// reset

void PPU::reset() {
    // Every array keeps its storage; only the 512 pattern-RAM tiles are made anew (they take the
    // next tile numbers, after the image's).
    std::fill(vramMem.begin(), vramMem.end(), 0);
    spriteMem.fill(0);
    vramAddress = vramTmpAddress = vramBufferedReadValue = 0;
    firstWrite = true;
    sramAddress = nmiCounter = 0;
    requestEndFrame = nmiOk = dummyCycleToggle = validTileData = scanlineAlreadyRendered = false;
    f_nmiOnVblank = f_spriteSize = f_bgPatternTable = f_spPatternTable = f_addrInc = f_nTblAddress = 0;
    f_color = f_spVisibility = f_bgVisibility = f_spClipping = f_bgClipping = f_dispType = 0;
    cntFV = cntV = cntH = cntVT = cntHT = 0;
    regFV = regV = regH = regVT = regHT = regFH = regS = curNt = 0;
    attrib.fill(0);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::fill(bgbuffer.begin(), bgbuffer.end(), 0);
    std::fill(pixrendered.begin(), pixrendered.end(), 0);
    scantile.fill(nullptr);
    scanline = lastRenderedScanline = curX = 0;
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
        ownTiles.push_back(std::make_unique<TILE>());
        slot = ownTiles.back().get();
    }
    ntable1.fill(0);
    for (int32_t i = 0; i < 4; ++i) nameTable[i] = std::make_unique<NAMETABLE>(32, 32, "Nt" + std::to_string(i));
    // No mirroring mode is in effect until setMirroring: the identity keeps every address inside.
    currentMirroring = NO_MIRRORING;
    buildMirrorTable(NO_MIRRORING);
    std::fill(startFrameLine.begin(), startFrameLine.end(), 0);
    palTable = PALETTETABLE();
    palTable.loadNTSCPalette();
    lineSpritesDirty = true;
    triggerRendering();
    updateControlReg1(0);
    updateControlReg2(0);
}

// ==============================================================================================
// registers

void PPU::updateControlReg1(int32_t value) {
    triggerRendering();
    f_nmiOnVblank = (value >> 7) & 1;
    const int32_t size = (value >> 5) & 1;
    if (size != f_spriteSize) lineSpritesDirty = true;
    f_spriteSize = size;
    f_bgPatternTable = (value >> 4) & 1;
    f_spPatternTable = (value >> 3) & 1;
    f_addrInc = (value >> 2) & 1;
    f_nTblAddress = value & 3;
    regS = (value >> 4) & 1;
    regV = (value >> 1) & 1;
    regH = value & 1;
}

void PPU::updateControlReg2(int32_t value) {
    triggerRendering();
    f_color = (value >> 5) & 7;
    f_spVisibility = (value >> 4) & 1;
    f_bgVisibility = (value >> 3) & 1;
    f_spClipping = (value >> 2) & 1;
    f_bgClipping = (value >> 1) & 1;
    f_dispType = value & 1;
    // The emphasis bits act in greyscale as well as in colour, as on the console.
    palTable.setEmphasis(f_color);
    updatePalettes();
}

void PPU::setStatusFlag(int32_t flag, bool value) {
    int32_t& status = nes.cpu->mem[0x2002];
    status = (status & (255 - (1 << flag))) | (value ? 1 << flag : 0);
}

int32_t PPU::readStatusRegister() {
    int32_t& status = nes.cpu->mem[0x2002];
    const int32_t result = status;
    firstWrite = true;
    status &= ~(1 << STATUS_VBLANK);
    return result;
}

int32_t PPU::sramLoad() {
    const int32_t a = sramAddress & 0xFF;
    // Byte 2 (attributes) has no storage for bits 2-4: they read back as 0.
    return (a & 3) == 2 ? spriteMem[a] & 0xE3 : spriteMem[a];
}

void PPU::sramWrite(int32_t value) {
    const int32_t a = sramAddress & 0xFF;
    value &= 0xFF;
    spriteMem[a] = value;
    spriteRamWriteUpdate(a, value);
    sramAddress = (a + 1) & 0xFF;
}

void PPU::spriteRamWriteUpdate(int32_t address, int32_t value) {
    // Sprite 0 is not re-tested here: the hit test needs the background of its line, which is
    // drawn at the end of that line (endScanline tests it there).
    const int32_t n = (address >> 2) & 63;
    switch (address & 3) {
    case 0:
        sprY[n] = value;
        lineSpritesDirty = true;
        break;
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

void PPU::sramDMA(int32_t value) {
    // All 256 bytes go to OAM from the current $2003 address on, wrapping; the source page is
    // read as the CPU sees it (pages below $20 through the 2 KiB RAM mirror).
    const int32_t base = (value & 0xFF) << 8;
    const auto& mem = nes.cpu->mem;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t src = base + i;
        const int32_t d = src < 0x2000 ? mem[src & 0x7FF] : mem[src];
        const int32_t dst = (sramAddress + i) & 0xFF;
        spriteMem[dst] = d;
        spriteRamWriteUpdate(dst, d);
    }
    nes.cpu->haltCycles(513);
}

void PPU::scrollWrite(int32_t value) {
    triggerRendering();
    if (firstWrite) {
        regHT = (value >> 3) & 31;
        regFH = value & 7;
    } else {
        regFV = value & 7;
        regVT = (value >> 3) & 31;
    }
    firstWrite = !firstWrite;
}

void PPU::writeVRAMAddress(int32_t address) {
    if (firstWrite) {
        regFV = (address >> 4) & 3;
        regV = (address >> 3) & 1;
        regH = (address >> 2) & 1;
        regVT = (regVT & 7) | ((address & 3) << 3);
    } else {
        triggerRendering();
        regVT = (regVT & 0x18) | ((address >> 5) & 7);
        regHT = address & 31;
        loadCountersFromLatches();
    }
    firstWrite = !firstWrite;
    cntsToAddress();
    if (vramAddress < 0x2000) nes.mmap->latchAccess(vramAddress);
}

int32_t PPU::vramLoad() {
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
            vramBufferedReadValue = vramMem[a];
            nes.mmap->latchAccess(a);
        } else {
            vramBufferedReadValue = mirroredLoad(a);
        }
    }
    vramAddress += f_addrInc == 1 ? 32 : 1;
    cntsFromAddress();
    regsFromAddress();
    return result;
}

void PPU::vramWrite(int32_t value) {
    triggerRendering();
    cntsToAddress();
    regsToAddress();
    value &= 0xFF;
    if (vramAddress > 0x1FFF) {
        mirroredWrite(vramAddress, value);
    } else {
        writeMem(vramAddress, value);
        nes.mmap->latchAccess(vramAddress);
    }
    vramAddress += f_addrInc == 1 ? 32 : 1;
    regsFromAddress();
    cntsFromAddress();
}

void PPU::regsToAddress() {
    vramTmpAddress = ((regFV & 7) << 12) | ((regV & 1) << 11) | ((regH & 1) << 10) | ((regVT & 31) << 5) | (regHT & 31);
}

void PPU::cntsToAddress() {
    vramAddress = ((cntFV & 7) << 12) | ((cntV & 1) << 11) | ((cntH & 1) << 10) | ((cntVT & 31) << 5) | (cntHT & 31);
}

void PPU::regsFromAddress() {
    const int32_t a = vramTmpAddress;
    regFV = (a >> 12) & 7;
    regV = (a >> 11) & 1;
    regH = (a >> 10) & 1;
    regVT = (a >> 5) & 31;
    regHT = a & 31;
}

void PPU::cntsFromAddress() {
    // Two bits of fine row only: a counter-derived address wraps at 0x4000.
    const int32_t a = vramAddress;
    cntFV = (a >> 12) & 3;
    cntV = (a >> 11) & 1;
    cntH = (a >> 10) & 1;
    cntVT = (a >> 5) & 31;
    cntHT = a & 31;
}

void PPU::loadCountersFromLatches() {
    cntFV = regFV;
    cntV = regV;
    cntH = regH;
    cntVT = regVT;
    cntHT = regHT;
}

// ==============================================================================================
// video memory

void PPU::mirroredWrite(int32_t address, int32_t value) {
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

void PPU::writeMem(int32_t address, int32_t value) {
    address &= 0x7FFF;
    if (address < 0x2000) {
        // Pattern ROM cannot be written; pattern RAM (an image without VROM) can.
        if (nes.rom && nes.rom->vromCount > 0) return;
        vramMem[address] = value;
        patternWrite(address, value);
        return;
    }
    vramMem[address] = value;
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

void PPU::patternWrite(int32_t address, int32_t value) {
    address &= 0x1FFF;
    TILE* tile = ptTile[address >> 4];
    if (tile == nullptr) return;
    const int32_t row = address & 15;
    if (row < 8) {
        tile->setScanline(row, value, vramMem[address + 8], true);
    } else {
        tile->setScanline(row - 8, vramMem[address - 8], value, true);
    }
}

void PPU::nameTableWrite(int32_t index, int32_t address, int32_t value) {
    // Sprite 0 is tested at the end of each line against the background drawn then, so a name
    // table change needs no test of its own here.
    nameTable[index & 3]->tile[address & 0x3FF] = value & 0xFF;
}

void PPU::attribTableWrite(int32_t index, int32_t address, int32_t value) {
    nameTable[index & 3]->writeAttrib(address, value);
}

void PPU::updatePalettes() {
    // Greyscale keeps only the brightness column of the colour number (bits 4-5).
    const int32_t m = f_dispType == 1 ? 0x30 : 0x3F;
    for (int32_t i = 0; i < 16; ++i) {
        imgPalette[i] = palTable.getEntry(vramMem[0x3F00 + i] & m);
        sprPalette[i] = palTable.getEntry(vramMem[0x3F10 + i] & m);
    }
    resolvePixelPalettes();
}

void PPU::resolvePixelPalettes() {
    for (int32_t i = 0; i < 16; ++i) {
        imgPixel[i] = (static_cast<uint32_t>(imgPalette[i] & 0xFFFFFF) << 8) | 0xFF;
        sprPixel[i] = (static_cast<uint32_t>(sprPalette[i] & 0xFFFFFF) << 8) | 0xFF;
    }
}

bool PPU::isPixelWhite(int32_t x, int32_t y) {
    triggerRendering();
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return false;
    return buffer[y * SCREEN_W + x] == 0xFFFFFFFFu;
}

// ==============================================================================================
// mirroring

void PPU::defineMirrorRegion(int32_t fromStart, int32_t toStart, int32_t size) {
    const int32_t n = static_cast<int32_t>(vramMirrorTable.size());
    for (int32_t i = 0; i < size; ++i) {
        const int32_t from = fromStart + i, to = toStart + i;
        if (from < 0 || from >= n || to < 0 || to >= n) continue;
        vramMirrorTable[from] = static_cast<uint16_t>(to);
    }
}

void PPU::setMirroring(int32_t mirroring) {
    if (mirroring == currentMirroring) return;
    currentMirroring = mirroring;
    triggerRendering();

    // Name table quadrants by mode: the table each shows and the cell block it uses.
    switch (mirroring) {
    case ROM::VERTICAL_MIRRORING: ntable1 = {0, 1, 0, 1}; break;
    case ROM::HORIZONTAL_MIRRORING: ntable1 = {0, 0, 1, 1}; break;
    case ROM::SINGLESCREEN_MIRRORING: ntable1 = {0, 0, 0, 0}; break;
    case ROM::SINGLESCREEN_MIRRORING2: ntable1 = {1, 1, 1, 1}; break;
    default: ntable1 = {0, 1, 2, 3}; break;
    }
    buildMirrorTable(mirroring);
}

void PPU::buildMirrorTable(int32_t mirroring) {
    if (mirroring == NO_MIRRORING) {
        for (int32_t a = 0; a < 0x8000; ++a) vramMirrorTable[a] = static_cast<uint16_t>(a);
        return;
    }
    std::array<int32_t, 4> quadrantCell = {0x2000, 0x2400, 0x2800, 0x2C00};
    switch (mirroring) {
    case ROM::VERTICAL_MIRRORING: quadrantCell = {0x2000, 0x2400, 0x2000, 0x2400}; break;
    case ROM::HORIZONTAL_MIRRORING: quadrantCell = {0x2000, 0x2000, 0x2800, 0x2800}; break;
    case ROM::SINGLESCREEN_MIRRORING: quadrantCell = {0x2000, 0x2000, 0x2000, 0x2000}; break;
    case ROM::SINGLESCREEN_MIRRORING2: quadrantCell = {0x2400, 0x2400, 0x2400, 0x2400}; break;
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

void PPU::beginFrame(bool aIsSkip) {
    if (!aIsSkip) {
        startFrame();
    } else {
        // The priority words start afresh on skipped frames too, so the sprite 0 test never
        // sees an earlier frame's background.
        std::copy(pixrenderedCache.begin(), pixrenderedCache.end(), pixrendered.begin());
    }
}

void PPU::startFrame() {
    // The backdrop is palette entry 0 (greyscale masks it like every colour).
    const uint32_t c = imgPixel[0];
    std::fill(startFrameLine.begin(), startFrameLine.end(), c);
    for (int32_t row = 0; row < SCREEN_H; ++row)
        std::copy(startFrameLine.begin(), startFrameLine.end(), buffer.begin() + row * SCREEN_W);
    std::copy(pixrenderedCache.begin(), pixrenderedCache.end(), pixrendered.begin());
}

bool PPU::advanceEvents(int32_t dots, bool aIsSkip) {
    // Equivalent to running the dot step `dots` times; the dots between events (the sprite 0
    // flag dot, the last dot of the end-of-frame countdown, the end of the line) are taken at once.
    while (dots > 0) {
        int32_t k = std::min(dots, DOTS_PER_LINE - 1 - curX);
        if (requestEndFrame) k = std::min(k, nmiCounter - 1);
        if (f_spVisibility == 1 && scanline == spr0HitY + 21 && curX <= spr0HitX) k = std::min(k, spr0HitX - curX);
        if (k > 0) {
            curX += k;
            if (requestEndFrame) nmiCounter -= k;
            dots -= k;
            if (dots == 0) break;
        }
        bool ended = false;
        dotStep(aIsSkip, ended);
        if (ended) return true;
        --dots;
    }
    return false;
}

void PPU::dotStep(bool aIsSkip, bool& ended) {
    if (curX == spr0HitX && f_spVisibility == 1 && scanline == spr0HitY + 21) setStatusFlag(STATUS_SPRITE0HIT, true);
    if (requestEndFrame) {
        --nmiCounter;
        if (nmiCounter <= 0) {
            requestEndFrame = false;
            startVBlank(aIsSkip);
            ended = true;
            return;
        }
    }
    ++curX;
    if (curX >= DOTS_PER_LINE) {
        curX = 0;
        endScanline();
    }
}

void PPU::endScanline() {
    const bool bg = f_bgVisibility == 1, sp = f_spVisibility == 1;
    if (scanline >= 261) {
        setStatusFlag(STATUS_VBLANK, true);
        requestEndFrame = true;
        nmiCounter = 9;
        scanline = -1;
    } else if (scanline == 20) {
        // End of vertical blank: the flags clear and the counters take the scroll.
        setStatusFlag(STATUS_VBLANK, false);
        setStatusFlag(STATUS_SPRITE0HIT, false);
        setStatusFlag(STATUS_SLSPRITECOUNT, false);
        hitSpr0 = false;
        spr0HitX = spr0HitY = -1;
        if (bg || sp) loadCountersFromLatches();
        if (bg) renderBgScanline(false, 0);
        if (bg && sp) checkSprite0(0);
        if (bg || sp) {
            countSpritesOnLine(0);
            nes.mmap->clockIrqCounter();
        }
    } else if (scanline >= 21 && scanline <= 260) {
        const int32_t line = scanline - 20;
        if (bg) {
            cntHT = regHT;
            cntH = regH;
            renderBgScanline(true, line);
            if (!hitSpr0 && sp) {
                const int32_t h = f_spriteSize == 0 ? 8 : 16;
                if (sprX[0] >= -7 && sprX[0] < 256 && sprY[0] + 1 <= line && line <= sprY[0] + h + 1 &&
                    checkSprite0(line))
                    hitSpr0 = true;
            }
        }
        if (bg || sp) {
            countSpritesOnLine(line);
            nes.mmap->clockIrqCounter();
        }
    }
    ++scanline;
    regsToAddress();
    cntsToAddress();
}

void PPU::countSpritesOnLine(int32_t line) {
    // $2002 bit 5: more than eight sprites on one line (all of them are still drawn).
    if (line < 0 || line >= SCREEN_H) return;
    if ((nes.cpu->mem[0x2002] & (1 << STATUS_SLSPRITECOUNT)) != 0) return;
    if (lineSpritesDirty) {
        lineSprites.fill(0);
        const int32_t h = f_spriteSize == 0 ? 8 : 16;
        for (int32_t i = 0; i < 64; ++i) {
            const int32_t top = sprY[i] + 1;
            for (int32_t y = top; y < top + h && y < SCREEN_H; ++y) ++lineSprites[y];
        }
        lineSpritesDirty = false;
    }
    if (lineSprites[line] > 8) setStatusFlag(STATUS_SLSPRITECOUNT, true);
}

void PPU::startVBlank(bool aIsSkip) {
    nes.cpu->requestIrq(CPU::IRQ_NMI);
    if (lastRenderedScanline <= 238)
        renderFramePartially(lastRenderedScanline + 1, SCREEN_H - lastRenderedScanline);
    if (!aIsSkip) endFrame();
    lastRenderedScanline = -1;
}

void PPU::endFrame() {
    if (clipToTvSize) {
        // The television hides an 8-pixel border; it is blanked to opaque black.
        constexpr uint32_t BLACK = 0xFF;
        for (int32_t row = 0; row < SCREEN_H; ++row) {
            uint32_t* line = buffer.data() + row * SCREEN_W;
            if (row < 8 || row >= 232) {
                std::fill(line, line + SCREEN_W, BLACK);
            } else {
                std::fill(line, line + 8, BLACK);
                std::fill(line + 248, line + SCREEN_W, BLACK);
            }
        }
    }
    nes.ui.frame(buffer);
}

void PPU::triggerRendering() {
    if (scanline >= 21 && scanline <= 260) {
        renderFramePartially(lastRenderedScanline + 1, scanline - 21 - lastRenderedScanline);
        lastRenderedScanline = scanline - 21;
    }
}

// ==============================================================================================
// compositing

void PPU::renderFramePartially(int32_t startScan, int32_t scanCount) {
    if (startScan < 0) {
        scanCount += startScan;
        startScan = 0;
    }
    if (scanCount > 0 && startScan < SCREEN_H) {
        const bool sp = f_spVisibility == 1;
        if (sp) renderSpritesPartially(startScan, scanCount, true);
        if (f_bgVisibility == 1) {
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

void PPU::renderBgScanline(bool isBgbuffer, int32_t scan) {
    cntHT = regHT;
    cntH = regH;
    curNt = ntable1[(cntV * 2 + cntH) & 3];

    if (scan < SCREEN_H && scan >= cntFV) {
        uint32_t* target = (isBgbuffer ? bgbuffer : buffer).data();
        uint16_t* pri = pixrendered.data();
        const int32_t baseTile = regS != 0 ? 256 : 0;
        const int32_t rowOffset = (cntFV & 7) << 3;
        int32_t dest = scan * SCREEN_W - regFH;
        for (int32_t i = 0; i < 32; ++i) {
            TILE* t;
            int32_t att;
            if (validTileData && scantile[i] != nullptr) {
                t = scantile[i];
                att = attrib[i];
            } else {
                const NAMETABLE& nt = *nameTable[curNt];
                t = ptTile[baseTile + (nt.getTileIndex(cntHT, cntVT) & 0xFF)];
                att = nt.getAttrib(cntHT, cntVT) & 12;
                scantile[i] = t;
                attrib[i] = att;
            }
            int32_t p = 0;
            if (i * 8 - regFH < 0) {
                p = regFH;
                dest += regFH;
            }
            const uint32_t bits = t->rowBits[cntFV & 7] >> p;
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
            if (++cntHT == 32) {
                cntHT = 0;
                cntH ^= 1;
                curNt = ntable1[(cntV * 2 + cntH) & 3];
            }
        }
        validTileData = true;
    }

    // The vertical counters advance whether or not the line was drawn.
    if (++cntFV >= 8) {
        cntFV = 0;
        validTileData = false;
        ++cntVT;
        if (cntVT == 30) {
            cntVT = 0;
            cntV ^= 1;
            curNt = ntable1[(cntV * 2 + cntH) & 3];
        } else if (cntVT >= 32) {
            cntVT = 0;
        }
    }
}

// ==============================================================================================
// sprites and sprite 0

TILE* PPU::spriteTile(int32_t i, bool second) const {
    const int32_t t = sprTile[i] & 0xFF;
    if (f_spriteSize == 0) return ptTile[t + (f_spPatternTable != 0 ? 256 : 0)];
    // 8x16: bit 0 chooses the pattern table, the pair is the even tile and the next one.
    const int32_t first = (t & 1) != 0 ? t + 255 : t;
    return ptTile[first + (second ? 1 : 0)];
}

void PPU::renderSpritesPartially(int32_t startscan, int32_t scancount, bool bgPri) {
    if (f_spVisibility != 1) return;
    const int32_t end = startscan + scancount;
    uint32_t* buf = buffer.data();
    uint16_t* pri = pixrendered.data();
    const uint32_t* pal = sprPixel.data();
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t sx = sprX[i], sy = sprY[i];
        if (bgPriority[i] != bgPri || sx < 0 || sx >= 256 || sy >= end) continue;
        if (f_spriteSize == 0) {
            if (startscan > sy + 8) continue;
            const int32_t srcy1 = sy < startscan ? startscan - sy - 1 : 0;
            const int32_t srcy2 = end < sy + 8 ? end - sy + 1 : 8;
            spriteTile(i, false)->render(buf, 0, srcy1, 8, srcy2, sx, sy + 1, sprCol[i], pal, horiFlip[i], vertFlip[i],
                                         i, pri);
        } else {
            if (startscan > sy + 16) continue;
            int32_t srcy1 = sy < startscan ? startscan - sy - 1 : 0;
            int32_t srcy2 = end < sy + 8 ? end - sy : 8;
            spriteTile(i, vertFlip[i])
                ->render(buf, 0, srcy1, 8, srcy2, sx, sy + 1, sprCol[i], pal, horiFlip[i], vertFlip[i], i, pri);
            srcy1 = sy + 8 < startscan ? startscan - sy - 9 : 0;
            srcy2 = end < sy + 16 ? end - sy - 8 : 8;
            spriteTile(i, !vertFlip[i])
                ->render(buf, 0, srcy1, 8, srcy2, sx, sy + 9, sprCol[i], pal, horiFlip[i], vertFlip[i], i, pri);
        }
    }
}

bool PPU::checkSprite0(int32_t scan) {
    spr0HitX = spr0HitY = -1;
    const int32_t x = sprX[0];
    const int32_t y = sprY[0] + 1;
    const int32_t h = f_spriteSize == 0 ? 8 : 16;
    if (x < -7 || x > 255 || scan < y || scan >= y + h) return false;
    const int32_t r = scan - y;
    const TILE* t;
    int32_t row;
    if (f_spriteSize == 0) {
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
    const int32_t minX = (f_bgClipping == 0 || f_spClipping == 0) ? 8 : 0;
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

std::optional<std::vector<uint8_t>> PPU::ToBytes() {
    return StreamUtils::WriteRecord([&](StreamWriter& w) {
        StreamUtils::Write(w, std::span<const int32_t>(vramMem));
        StreamUtils::Write(w, std::span<const int32_t>(spriteMem));
        StreamUtils::Write(w, vramAddress);
        StreamUtils::Write(w, vramTmpAddress);
        StreamUtils::Write(w, vramBufferedReadValue);
        StreamUtils::Write(w, firstWrite);
        StreamUtils::Write(w, sramAddress);
        StreamUtils::Write(w, currentMirroring);
        StreamUtils::Write(w, requestEndFrame);
        StreamUtils::Write(w, nmiOk);
        StreamUtils::Write(w, dummyCycleToggle);
        StreamUtils::Write(w, validTileData);
        StreamUtils::Write(w, nmiCounter);
        StreamUtils::Write(w, scanlineAlreadyRendered);
        for (int32_t v : {f_nmiOnVblank, f_spriteSize, f_bgPatternTable, f_spPatternTable, f_addrInc, f_nTblAddress,
                          f_color, f_spVisibility, f_bgVisibility, f_spClipping, f_bgClipping, f_dispType})
            StreamUtils::Write(w, v);
        for (int32_t v : {cntFV, cntV, cntH, cntVT, cntHT, regFV, regV, regH, regVT, regHT, regFH, regS, curNt})
            StreamUtils::Write(w, v);
        StreamUtils::Write(w, std::span<const int32_t>(attrib));
        StreamUtils::Write(w, std::span<const uint16_t>(pixrendered));
        // The row cache is empty until the first background fetch; an empty slot is written as
        // the record of pattern slot 0, so a snapshot can be taken at any time.
        std::array<TILE*, 32> rowCache = scantile;
        for (auto& slot : rowCache)
            if (slot == nullptr) slot = ptTile[0];
        StreamUtils::WriteArray(w, std::span<TILE*>(rowCache));
        StreamUtils::Write(w, scanline);
        StreamUtils::Write(w, lastRenderedScanline);
        StreamUtils::Write(w, curX);
        for (const auto* a : {&sprX, &sprY, &sprTile, &sprCol}) StreamUtils::Write(w, std::span<const int32_t>(*a));
        for (const auto* a : {&vertFlip, &horiFlip, &bgPriority}) StreamUtils::Write(w, std::span<const bool>(*a));
        StreamUtils::Write(w, spr0HitX);
        StreamUtils::Write(w, spr0HitY);
        StreamUtils::Write(w, hitSpr0);
        StreamUtils::Write(w, std::span<const int32_t>(sprPalette));
        StreamUtils::Write(w, std::span<const int32_t>(imgPalette));
        StreamUtils::WriteArray(w, std::span<TILE*>(ptTile));
        StreamUtils::Write(w, std::span<const int32_t>(ntable1));
        StreamUtils::WriteArray(w, std::span<std::unique_ptr<NAMETABLE>>(nameTable));
        StreamUtils::Write(w, std::span<const uint16_t>(vramMirrorTable));
        StreamUtils::Write(w, palTable);
        StreamUtils::Write(w, std::span<const uint32_t>(startFrameLine));
        StreamUtils::Write(w, showSpr0Hit);
        StreamUtils::Write(w, clipToTvSize);
    });
}

namespace {
// A serializable array whose every element must accept its record: a tile or name table that
// refuses its own makes the whole PPU record fail.
template <class Ptr> void readEach(StreamReader& r, std::span<Ptr> aArray) {
    const int32_t n = StreamUtils::ReadInt32(r);
    if (n < 0 || static_cast<size_t>(n) != aArray.size())
        throw StreamError("TEMO: wrong size array - serializable!");
    for (auto& e : aArray) {
        if (!e) throw StreamError("TEMO: Read to NULL element!");
        if (!StreamUtils::Read(r, *e)) throw StreamError("PPU: a tile or name table refused its record");
    }
}
} // namespace

bool PPU::FromBytes(std::span<const uint8_t> aData) {
    // Fields are read in place, as the record lays them out; afterwards every value that is used
    // as an index or a range is brought inside its range, so a damaged or hostile record cannot
    // make the renderer or the registers reach outside their arrays.
    bool ok = StreamUtils::ReadRecord(aData, [&](StreamReader& r) {
        StreamUtils::Read(r, std::span<int32_t>(vramMem));
        StreamUtils::Read(r, std::span<int32_t>(spriteMem));
        StreamUtils::Read(r, vramAddress);
        StreamUtils::Read(r, vramTmpAddress);
        StreamUtils::Read(r, vramBufferedReadValue);
        StreamUtils::Read(r, firstWrite);
        StreamUtils::Read(r, sramAddress);
        StreamUtils::Read(r, currentMirroring);
        StreamUtils::Read(r, requestEndFrame);
        StreamUtils::Read(r, nmiOk);
        StreamUtils::Read(r, dummyCycleToggle);
        StreamUtils::Read(r, validTileData);
        StreamUtils::Read(r, nmiCounter);
        StreamUtils::Read(r, scanlineAlreadyRendered);
        for (int32_t* v : {&f_nmiOnVblank, &f_spriteSize, &f_bgPatternTable, &f_spPatternTable, &f_addrInc,
                           &f_nTblAddress, &f_color, &f_spVisibility, &f_bgVisibility, &f_spClipping, &f_bgClipping,
                           &f_dispType})
            StreamUtils::Read(r, *v);
        for (int32_t* v : {&cntFV, &cntV, &cntH, &cntVT, &cntHT, &regFV, &regV, &regH, &regVT, &regHT, &regFH, &regS,
                           &curNt})
            StreamUtils::Read(r, *v);
        StreamUtils::Read(r, std::span<int32_t>(attrib));
        StreamUtils::Read(r, std::span<uint16_t>(pixrendered));
        // The row cache refers to pattern tiles: its records are read for their Ids only, and
        // relinkRowCache points the slots at the pattern tiles with those Ids.
        const int32_t n = StreamUtils::ReadInt32(r);
        if (n != static_cast<int32_t>(scantile.size())) throw StreamError("TEMO: wrong size array - serializable!");
        for (size_t i = 0; i < scantile.size(); ++i) {
            TILE spare = *ptTile[0];
            if (!StreamUtils::Read(r, spare)) throw StreamError("PPU: bad row cache tile");
            scantileIds[i] = spare.Id;
        }
        StreamUtils::Read(r, scanline);
        StreamUtils::Read(r, lastRenderedScanline);
        StreamUtils::Read(r, curX);
        for (auto* a : {&sprX, &sprY, &sprTile, &sprCol}) StreamUtils::Read(r, std::span<int32_t>(*a));
        for (auto* a : {&vertFlip, &horiFlip, &bgPriority}) StreamUtils::Read(r, std::span<bool>(*a));
        StreamUtils::Read(r, spr0HitX);
        StreamUtils::Read(r, spr0HitY);
        StreamUtils::Read(r, hitSpr0);
        StreamUtils::Read(r, std::span<int32_t>(sprPalette));
        StreamUtils::Read(r, std::span<int32_t>(imgPalette));
        readEach(r, std::span<TILE*>(ptTile));
        StreamUtils::Read(r, std::span<int32_t>(ntable1));
        readEach(r, std::span<std::unique_ptr<NAMETABLE>>(nameTable));
        StreamUtils::Read(r, std::span<uint16_t>(vramMirrorTable));
        if (!StreamUtils::Read(r, palTable)) throw StreamError("PPU: bad colour table");
        StreamUtils::Read(r, std::span<uint32_t>(startFrameLine));
        StreamUtils::Read(r, showSpr0Hit);
        StreamUtils::Read(r, clipToTvSize);
        checkRecordRanges();
    });
    sanitize();
    return ok;
}

void PPU::checkRecordRanges() const {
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
    const bool ok = within(vramMem, 0, 0xFF) && within(spriteMem, 0, 0xFF) && vramBufferedReadValue >= 0 &&
                    vramBufferedReadValue <= 0xFF && sramAddress >= 0 && sramAddress <= 0xFF &&
                    within(std::array{cntFV, regFV, regFH}, 0, 7) &&
                    within(std::array{cntV, cntH, regV, regH, regS}, 0, 1) &&
                    within(std::array{cntVT, cntHT, regVT, regHT}, 0, 31) && curNt >= 0 && curNt <= 3 &&
                    within(ntable1, 0, 3) && colours(attrib) && within(sprX, 0, 0xFF) &&
                    within(sprY, 0, 0xFF) && within(sprTile, 0, 0xFF) && colours(sprCol) &&
                    within(vramMirrorTable, 0, 0x7FFF) && scanline >= 0 && scanline <= 261 && curX >= 0 &&
                    curX < DOTS_PER_LINE && (!requestEndFrame || (nmiCounter >= 1 && nmiCounter <= 9)) &&
                    lastRenderedScanline >= -1 && lastRenderedScanline < SCREEN_H;
    if (!ok) throw StreamError("PPU: record value out of range");
}

void PPU::relinkRowCache() {
    for (size_t i = 0; i < scantile.size(); ++i) {
        scantile[i] = nullptr;
        for (TILE* t : ptTile) {
            if (t != nullptr && t->Id == scantileIds[i]) {
                scantile[i] = t;
                break;
            }
        }
        // A tile no pattern slot holds any more: the row is fetched again.
        if (scantile[i] == nullptr) validTileData = false;
    }
}

void PPU::sanitize() {
    for (auto& v : vramMem) v &= 0xFF;
    for (auto& v : spriteMem) v &= 0xFF;
    vramAddress &= 0x7FFF;
    vramTmpAddress &= 0x7FFF;
    vramBufferedReadValue &= 0xFF;
    sramAddress &= 0xFF;
    nmiCounter = std::clamp(nmiCounter, 0, 9);
    for (int32_t* v : {&f_nmiOnVblank, &f_spriteSize, &f_bgPatternTable, &f_spPatternTable, &f_addrInc, &f_spVisibility,
                       &f_bgVisibility, &f_spClipping, &f_bgClipping, &f_dispType, &cntV, &cntH, &regV, &regH, &regS})
        *v &= 1;
    f_nTblAddress &= 3;
    f_color &= 7;
    cntFV &= 7;
    regFV &= 7;
    regFH &= 7;
    cntVT &= 31;
    cntHT &= 31;
    regVT &= 31;
    regHT &= 31;
    curNt &= 3;
    for (auto& v : attrib) v &= 12;
    for (auto& v : ntable1) v &= 3;
    // The folding follows from the mode (a stored table could name cells the mode does not use).
    buildMirrorTable(currentMirroring);
    switch (currentMirroring) {
    case ROM::VERTICAL_MIRRORING: ntable1 = {0, 1, 0, 1}; break;
    case ROM::HORIZONTAL_MIRRORING: ntable1 = {0, 0, 1, 1}; break;
    case ROM::SINGLESCREEN_MIRRORING: ntable1 = {0, 0, 0, 0}; break;
    case ROM::SINGLESCREEN_MIRRORING2: ntable1 = {1, 1, 1, 1}; break;
    case NO_MIRRORING: break;
    default: ntable1 = {0, 1, 2, 3}; break;
    }
    scanline = std::clamp(scanline, 0, 261);
    curX = std::clamp(curX, 0, DOTS_PER_LINE - 1);
    lastRenderedScanline = std::clamp(lastRenderedScanline, -1, SCREEN_H - 1);
    for (auto* a : {&sprX, &sprY, &sprTile}) {
        for (auto& v : *a) v &= 0xFF;
    }
    for (auto& v : sprCol) v &= 12;
    spr0HitX = std::clamp(spr0HitX, -1, SCREEN_W - 1);
    spr0HitY = std::clamp(spr0HitY, -1, SCREEN_H - 1);
    for (auto& v : sprPalette) v &= 0xFFFFFF;
    for (auto& v : imgPalette) v &= 0xFFFFFF;
    for (int32_t i = 0; i < 4; ++i)
        if (!nameTable[i]) nameTable[i] = std::make_unique<NAMETABLE>(32, 32, "Nt" + std::to_string(i));
    for (size_t i = 0; i < ptTile.size(); ++i)
        if (ptTile[i] == nullptr) ptTile[i] = ownTiles[i].get();
    relinkRowCache();
    resolvePixelPalettes();
    lineSpritesDirty = true;
}

} // namespace octopad
