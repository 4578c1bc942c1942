// The compact machine state: one list of fields per unit, used by both directions.
//
// Every unit's fields are listed once (visitUnits), in a template that the writer and the reader
// both run, so a field can never be written and not read. A field that a unit gains and the list
// lacks is caught by the size checks below (the build stops here) and by the round-trip tests
// (tests/emulator/CompactStateTest.cpp), which compare pictures, sound and the units' snapshot
// records after a restore.
#include "emulator/snapshot/CompactState.h"

#include "common/Log.h"
#include "emulator/NES.h"
#include "emulator/snapshot/RecordReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace octopad {

namespace {

// A unit whose size changed has gained or lost a member: add it to the list in visitUnits (or,
// for host-side members that are no machine state, say so there), then update the size here.
static_assert(sizeof(NES) == 408, "NES changed: check CompactState's list of its fields");
static_assert(sizeof(Cpu) == 66792, "Cpu changed: check CompactState's list of its fields");
static_assert(sizeof(Ppu) == 17384, "Ppu changed: check CompactState's list of its fields");
static_assert(sizeof(Apu) == 25024, "Apu changed: check CompactState's list of its fields");
static_assert(sizeof(PulseChannel) == 480, "PulseChannel changed: check CompactState's list");
static_assert(sizeof(TriangleChannel) == 56, "TriangleChannel changed: check CompactState's list");
static_assert(sizeof(NoiseChannel) == 80, "NoiseChannel changed: check CompactState's list");
static_assert(sizeof(DmcChannel) == 88, "DmcChannel changed: check CompactState's list");
static_assert(sizeof(Mapper) == 40, "Mapper changed: check CompactState's list of its fields");
static_assert(sizeof(PatternTile) == 336, "PatternTile changed: check CompactState's tile data");
static_assert(std::is_trivially_copyable_v<Envelope>, "an envelope is copied whole");

class StateError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

constexpr uint32_t NO_TILE = 0xFFFFFFFEu;  // an empty row-cache entry
constexpr uint32_t OWN_FLAG = 0x80000000u; // row cache: own tile number in the low bits
constexpr int32_t PAGE = 256;              // CPU memory below $8000 goes in pages of this size
constexpr int32_t LOW_PAGES = 0x8000 / PAGE;
constexpr uint8_t PAGE_UNIFORM = 0, PAGE_BYTES = 1;
constexpr int32_t ROM_SLOT = 0x2000;

// The writer: appends each field's bytes.
class Writer {
  public:
    Writer(uint8_t* aAt, uint8_t* aEnd) : _at(aAt), _end(aEnd) {}
    void raw(const void* aData, size_t aSize) {
        if (aSize == 0) return; // (an empty board record has no storage at all)
        if (static_cast<size_t>(_end - _at) < aSize) throw StateError("state larger than its bound");
        std::memcpy(_at, aData, aSize);
        _at += aSize;
    }
    template <class T> void operator()(T& aValue) {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&aValue, sizeof aValue);
    }
    template <class T> void put(T aValue) { (*this)(aValue); }
    uint8_t* at() const { return _at; }

  private:
    uint8_t* _at;
    uint8_t* _end;
};

// The reader: fills each field from the bytes, in the same order.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> aData) : _at(aData.data()), _end(aData.data() + aData.size()) {}
    const uint8_t* take(size_t aSize) {
        if (static_cast<size_t>(_end - _at) < aSize) throw StateError("state ends early");
        const uint8_t* p = _at;
        _at += aSize;
        return p;
    }
    void raw(void* aData, size_t aSize) {
        if (aSize > 0) std::memcpy(aData, take(aSize), aSize);
    }
    template <class T> void operator()(T& aValue) {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&aValue, sizeof aValue);
    }
    template <class T> T get() {
        T v;
        (*this)(v);
        return v;
    }
    bool atEnd() const { return _at == _end; }

  private:
    const uint8_t* _at;
    const uint8_t* _end;
};

} // namespace

// The plain fields of every unit, in one list for both directions.
template <class IO> void CompactState::visitUnits(IO& io, NES& nes) {
    Cpu& c = *nes.cpu;
    Ppu& p = *nes.ppu;
    Apu& a = *nes.apu;
    Mapper& m = *nes.mapper;
    // The machine's catch-up of the units (fps figures, tile numbering, quiet and replayButtons
    // are host-side: callers set the last two around their own frames).
    io(nes.apuCycle);
    io(nes.ppuDots);
    io(nes.ppuEventCycle);
    io(nes.ppuEventDot);
    io(nes.frameEnded);
    io(nes.soundOn);
    io(nes.skipFrame);

    // CPU registers, flags, interrupt lines and bus state (mem below; opdata is the fixed
    // decoding table; busLog, idleIterationsSkipped and onInstruction are host-side).
    for (int32_t* v :
         {&c.REG_ACC,      &c.REG_X,   &c.REG_Y,     &c.REG_SP,        &c.REG_PC,          &c.REG_PC_NEW,
          &c.REG_STATUS,   &c.F_CARRY, &c.F_DECIMAL, &c.F_INTERRUPT,   &c.F_INTERRUPT_NEW, &c.F_OVERFLOW,
          &c.F_SIGN,       &c.F_ZERO,  &c.F_NOTUSED, &c.F_NOTUSED_NEW, &c.F_BRK,           &c.F_BRK_NEW,
          &c.cyclesToHalt, &c.irqType, &c.openBus,   &c.directLoadFrom})
        io(*v);
    io(c.crash);
    io(c.irqRequested);
    io(c.irqLines);
    io(c.heldIrqLines);
    io(c.clock);
    io(c.nextEvent);
    io(c.takeInterrupt);
    io(c.idleCandidate);
    io(c.oamDmaPending);
    io(c.oamDmaPage);
    io(c.dmcDmaPending);
    io(c.dmcDmaAddress);
    io(c.dmcDmaCycle);

    // PPU registers, counters, sprite and row caches (video memory, pattern tiles and name
    // tables below; the picture buffer is redrawn each frame, the priority words are unused;
    // vramMirrorTable follows from currentMirroring; palTable from its emphasis).
    io(p.vramAddress);
    io(p.vramTmpAddress);
    io(p.vramBufferedReadValue);
    io(p.firstWrite);
    io(p.oamAddress);
    io(p.currentMirroring);
    io(p.requestEndFrame);
    io(p.nmiOk);
    io(p.dummyCycleToggle);
    io(p.validTileData);
    io(p.nmiCounter);
    io(p.scanlineAlreadyRendered);
    for (int32_t* v : {&p.nmiOnVblank,
                       &p.tallSprites,
                       &p.bgPatternTable,
                       &p.spritePatternTable,
                       &p.addressIncrement32,
                       &p.baseNameTable,
                       &p.emphasis,
                       &p.showSprites,
                       &p.showBackground,
                       &p.showSpritesLeft,
                       &p.showBackgroundLeft,
                       &p.greyscale,
                       &p.vFineY,
                       &p.vNameTableY,
                       &p.vNameTableX,
                       &p.vCoarseY,
                       &p.vCoarseX,
                       &p.tFineY,
                       &p.tNameTableY,
                       &p.tNameTableX,
                       &p.tCoarseY,
                       &p.tCoarseX,
                       &p.fineX,
                       &p.bgPatternTableLatch,
                       &p.curNt,
                       &p.scanline,
                       &p.lastRenderedScanline,
                       &p.curX,
                       &p.spr0HitX,
                       &p.spr0HitY})
        io(*v);
    io(p.attrib);
    io(p.sprX);
    io(p.sprY);
    io(p.sprTile);
    io(p.sprCol);
    io(p.vertFlip);
    io(p.horiFlip);
    io(p.bgPriority);
    io(p.hitSpr0);
    io(p.sprPalette);
    io(p.imgPalette);
    io(p.ntable1);
    io(p.showSpr0Hit);
    io(p.clipToTvSize);
    io(p.imgPixel);
    io(p.sprPixel);
    // (lineMasks is derived from the sprite memory: a restore marks it for rebuilding.)
    // The current line's pipeline (forceDotPath is host-side, and so is the scratch line it
    // draws the fast path's pixels into).
    io(p.pipe);
    io(p.ntEpoch);
    io(p.bgPairs);
    io(p.palTable.currentEmph); // restored through setEmphasis (see restore)
    // The dot-exact timing: the odd frame and its skipped dot, the $2002 race, the dot count,
    // A12's level, low time and planned rises for the board, and the line's derived event dots.
    for (bool* v : {&p.oddFrame, &p.suppressVblank, &p.skipDot, &p.a12High, &p.a12LinePlanned})
        io(*v);
    for (int64_t* v : {&p.dotCount, &p.a12LowSince, &p.a12LineEndLowSince})
        io(*v);
    for (int32_t* v :
         {&p.a12ClockCount, &p.a12ClockNext, &p.overflowDot, &p.mapperLineDot, &p.lateHorizontal})
        io(*v);
    io(p.a12ClockDots);
    // (eventDotsRun is a host-side count: only its changes within one catch-up are read.)

    // Sound unit (the lookup and mixing tables are fixed; countReciprocal too).
    for (int32_t* v : {&a.frameIrqCounter,
                       &a.frameIrqCounterMax,
                       &a.initCounter,
                       &a.channelEnableValue,
                       &a.sampleRate,
                       &a.masterFrameCounter,
                       &a.derivedFrameCounter,
                       &a.countSequence,
                       &a.sampleTimer,
                       &a.frameTime,
                       &a.sampleTimerMax,
                       &a.sampleCount,
                       &a.triValue,
                       &a.smpSquare1,
                       &a.smpSquare2,
                       &a.smpTriangle,
                       &a.smpDmc,
                       &a.accCount,
                       &a.prevSampleL,
                       &a.prevSampleR,
                       &a.smpAccumL,
                       &a.smpAccumR,
                       &a.dacRange,
                       &a.dcValue,
                       &a.masterVolume,
                       &a.stereoPosLSquare1,
                       &a.stereoPosLSquare2,
                       &a.stereoPosLTriangle,
                       &a.stereoPosLNoise,
                       &a.stereoPosLDMC,
                       &a.stereoPosRSquare1,
                       &a.stereoPosRSquare2,
                       &a.stereoPosRTriangle,
                       &a.stereoPosRNoise,
                       &a.stereoPosRDMC,
                       &a.extraCycles,
                       &a.maxSample,
                       &a.minSample,
                       &a.pendingCycles,
                       &a.cyclesToEvent,
                       &a.cyclesToChange,
                       &a.lastCallCycles,
                       &a.accumFractionL,
                       &a.accumFractionR,
                       &a.triDivisor,
                       &a.sequencerCycle,
                       &a.frameCounterWriteDelay,
                       &a.frameCounterWriteValue,
                       &a.lastFrameCounterValue})
        io(*v);
    for (bool* v : {&a.frameIrqEnabled, &a.frameIrqActive, &a.frameClockNow, &a.startedPlaying,
                    &a.recordOutput, &a.initingHardware, &a.mixPairs, &a.frameCounterWritePending})
        io(*v);
    for (uint32_t* v : {&a.lengthClockSkipMask, &a.lengthHaltOldMask, &a.lengthHaltOldValue})
        io(*v);
    io(a.panning);
    io(a.irqLinesHeld);
    io(a.triReciprocal);
    // The channels (their apu pointer and lookup tables are fixed).
    for (PulseChannel* sq : {&a.square1, &a.square2}) {
        for (int32_t* v : {&sq->progTimerCount, &sq->progTimerMax, &sq->lengthCounter, &sq->squareCounter,
                           &sq->sweepCounter, &sq->sweepCounterMax, &sq->sweepMode, &sq->sweepShiftAmount,
                           &sq->dutyMode, &sq->sweepResult, &sq->sampleValue, &sq->vol})
            io(*v);
        for (bool* v : {&sq->isEnabled, &sq->lengthCounterEnable, &sq->sweepActive, &sq->sweepCarry,
                        &sq->updateSweepPeriod})
            io(*v);
        io(sq->envelope);
    }
    TriangleChannel& t = a.triangle;
    for (bool* v : {&t.isEnabled, &t.sampleCondition, &t.lengthCounterEnable, &t.lcHalt, &t.lcControl})
        io(*v);
    for (int32_t* v : {&t.progTimerCount, &t.progTimerMax, &t.triangleCounter, &t.lengthCounter,
                       &t.linearCounter, &t.lcLoadValue, &t.sampleValue, &t.tmp})
        io(*v);
    NoiseChannel& n = a.noise;
    for (bool* v : {&n.isEnabled, &n.lengthCounterEnable, &n.shiftNow})
        io(*v);
    for (int32_t* v : {&n.lengthCounter, &n.progTimerCount, &n.progTimerMax, &n.shiftReg, &n.randomBit,
                       &n.randomMode, &n.sampleValue, &n.accValue, &n.accCount, &n.tmp})
        io(*v);
    io(n.envelope);
    DmcChannel& d = a.dmc;
    for (bool* v : {&d.isEnabled, &d.hasSample, &d.irqGenerated, &d.sampleBufferFull, &d.fetchPending})
        io(*v);
    for (int32_t* v : {&d.playMode, &d.dmaFrequency, &d.dmaCounter, &d.deltaCounter, &d.playStartAddress,
                       &d.playAddress, &d.playLength, &d.playLengthCounter, &d.shiftCounter, &d.reg4012,
                       &d.reg4013, &d.sample, &d.dacLsb, &d.data, &d.sampleBuffer})
        io(*v);

    // The memory map's joypad reading (the light gun's aim and trigger are input); the board's
    // own registers follow as its register record.
    io(m.joy1StrobeState);
    io(m.joy2StrobeState);
    io(m.joypadLastWrite);
}

namespace {

// A block of bytes all of one value is its kind and that value; any other its kind and bytes.
bool uniform(const uint8_t* aCells, size_t aCount) {
    return std::memcmp(aCells, aCells + 1, aCount - 1) == 0;
}

void putBlock(Writer& w, const uint8_t* aCells, size_t aCount) {
    if (uniform(aCells, aCount)) {
        w.put(PAGE_UNIFORM);
        w.put(aCells[0]);
    } else {
        w.put(PAGE_BYTES);
        w.raw(aCells, aCount);
    }
}

// Fills aCells from a block; true when it was uniform.
bool getBlock(Reader& r, uint8_t* aCells, size_t aCount) {
    if (r.get<uint8_t>() == PAGE_UNIFORM) {
        std::memset(aCells, r.get<uint8_t>(), aCount);
        return true;
    }
    r.raw(aCells, aCount);
    return false;
}

// CPU memory below $8000 by pages (a page of one value is one byte), then the program slots as
// page numbers (or their bytes when a slot holds no whole page of the image).
void saveCpuMemory(Writer& w, const Cpu& c) {
    for (int32_t page = 0; page < LOW_PAGES; ++page)
        putBlock(w, c.mem.data() + page * PAGE, PAGE);
    for (int32_t slot = 0; slot < 4; ++slot) {
        w.put(c.romPageAt[slot]);
        if (c.romPageAt[slot] == Cpu::NO_ROM_PAGE) w.raw(c.mem.data() + 0x8000 + slot * ROM_SLOT, ROM_SLOT);
    }
}

void restoreCpuMemory(Reader& r, Cpu& c, const Cartridge& rom) {
    for (int32_t page = 0; page < LOW_PAGES; ++page)
        getBlock(r, c.mem.data() + page * PAGE, PAGE);
    for (int32_t slot = 0; slot < 4; ++slot) {
        uint8_t* cells = c.mem.data() + 0x8000 + slot * ROM_SLOT;
        const int32_t page = r.get<int32_t>();
        if (page == Cpu::NO_ROM_PAGE) {
            r.raw(cells, ROM_SLOT);
        } else if (page != c.romPageAt[slot]) {
            if (page < 0 || page >= rom.romCount * 2) throw StateError("program page out of range");
            const int32_t* src = rom.rom[page / 2].data() + (page % 2) * ROM_SLOT;
            std::transform(src, src + ROM_SLOT, cells, [](int32_t v) { return static_cast<uint8_t>(v); });
        }
        c.romPageAt[slot] = page;
    }
}

// Eight per-row flags as one byte (row r at bit 7 - r), in one multiplication.
uint8_t packRows(const std::array<bool, 8>& aRows) {
    static_assert(sizeof(aRows) == 8);
    uint64_t x = 0;
    std::memcpy(&x, aRows.data(), 8);
    return static_cast<uint8_t>((x * 0x8040201008040201ull) >> 56);
}

// Which tile a pointer names: an image tile by its number (bank * 256 + index, its Id), one of the
// picture unit's own pattern-RAM tiles with OWN_FLAG.
uint32_t tileCode(const Ppu& p, const Cartridge& rom, const PatternTile* t) {
    if (t == nullptr) return NO_TILE;
    const int32_t id = t->Id;
    if (id >= 0 && id < rom.vromCount * 256 && rom.vromTile[id >> 8][id & 255].get() == t)
        return static_cast<uint32_t>(id);
    const int32_t own = id - p.ownTiles[0]->Id;
    if (own >= 0 && own < static_cast<int32_t>(p.ownTiles.size()) && p.ownTiles[own].get() == t)
        return OWN_FLAG | static_cast<uint32_t>(own);
    throw StateError("a pattern slot holds a tile of no known origin");
}

PatternTile* tileOf(Ppu& p, const Cartridge& rom, uint32_t aCode) {
    if (aCode == NO_TILE) return nullptr;
    if ((aCode & OWN_FLAG) != 0) {
        const uint32_t own = aCode & ~OWN_FLAG;
        if (own >= p.ownTiles.size()) throw StateError("own tile out of range");
        return p.ownTiles[own].get();
    }
    if (aCode >= static_cast<uint32_t>(rom.vromCount) * 256) throw StateError("image tile out of range");
    return rom.vromTile[aCode >> 8][aCode & 255].get();
}

// Video memory: sprite memory, the name table and palette cells (by pages: the cells a
// mirroring mode never uses stay 0), the decoded name tables (tile numbers as bytes, palette
// bases two bits each; a table no quadrant used is all 0), the pattern slots as runs of tile
// numbers with the bytes and flags of pattern-RAM tiles, and the row cache.
constexpr int32_t CELL_PAGES = 0x1000 / PAGE;

void saveVideo(Writer& w, Ppu& p, const Cartridge& rom) {
    uint8_t bytes[0x1000 + 256];
    for (int32_t i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(p.spriteMem[i]);
    w.raw(bytes, 256);
    for (int32_t i = 0; i < 0x1000; ++i)
        bytes[i] = static_cast<uint8_t>(p.vram[0x2000 + i]);
    for (int32_t page = 0; page < CELL_PAGES; ++page)
        putBlock(w, bytes + page * PAGE, PAGE);
    for (int32_t i = 0; i < 0x20; ++i)
        bytes[i] = static_cast<uint8_t>(p.vram[0x3F00 + i]);
    w.raw(bytes, 0x20);
    for (const auto& nt : p.nameTable) {
        if (nt->tile.size() != 1024 || nt->attrib.size() != 1024)
            throw StateError("name table of another size");
        for (int32_t i = 0; i < 1024; ++i)
            bytes[i] = static_cast<uint8_t>(nt->tile[i]);
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t* a = nt->attrib.data() + 4 * i;
            bytes[1024 + i] = static_cast<uint8_t>(((a[0] >> 2) & 3) | (a[1] & 12) | ((a[2] & 12) << 2) |
                                                   ((a[3] & 12) << 4));
        }
        putBlock(w, bytes, 1024 + 256);
    }
    // Pattern slots: runs of slots whose tile numbers go up by one (an image's bank, or the
    // pattern RAM's own tiles), as their length and first number. Own tiles' bytes and flags
    // follow (their pixels follow from the bytes).
    const size_t slots = p.ptTile.size();
    for (size_t slot = 0; slot < slots;) {
        const uint32_t first = tileCode(p, rom, p.ptTile[slot]);
        const bool own = (first & OWN_FLAG) != 0;
        if (own && p.ptTile[slot] != p.ownTiles[slot].get())
            throw StateError("a pattern slot holds another slot's tile");
        uint16_t run = 1;
        if (own) {
            while (slot + run < slots && p.ptTile[slot + run] == p.ownTiles[slot + run].get())
                ++run;
        } else {
            while (slot + run < slots && first + run < static_cast<uint32_t>(rom.vromCount) * 256 &&
                   p.ptTile[slot + run] == rom.vromTile[(first + run) >> 8][(first + run) & 255].get())
                ++run;
        }
        w.put(run);
        w.put(first);
        if (own) {
            // The run's pattern bytes, then two flag bytes per tile.
            const int32_t* cells = p.vram.data() + slot * 16;
            for (size_t i = 0; i < run * 16u; i += sizeof bytes) {
                const size_t n = std::min(sizeof bytes, run * 16u - i);
                for (size_t k = 0; k < n; ++k)
                    bytes[k] = static_cast<uint8_t>(cells[i + k]);
                w.raw(bytes, n);
            }
            for (size_t k = slot; k < slot + run; ++k) {
                const PatternTile* t = p.ptTile[k];
                bytes[2 * (k - slot)] = packRows(t->opaque);
                bytes[2 * (k - slot) + 1] =
                    static_cast<uint8_t>((t->isOriginal ? 1 : 0) | (t->initialized ? 2 : 0));
            }
            w.raw(bytes, 2u * run);
        }
        slot += run;
    }
    for (const PatternTile* t : p.scantile)
        w.put(tileCode(p, rom, t));
}

void restoreVideo(Reader& r, Ppu& p, const Cartridge& rom) {
    uint8_t bytes[0x1000 + 256];
    const uint8_t* in = r.take(256);
    for (int32_t i = 0; i < 256; ++i)
        p.spriteMem[i] = in[i];
    for (int32_t page = 0; page < CELL_PAGES; ++page)
        getBlock(r, bytes + page * PAGE, PAGE);
    for (int32_t i = 0; i < 0x1000; ++i)
        p.vram[0x2000 + i] = bytes[i];
    in = r.take(0x20);
    for (int32_t i = 0; i < 0x20; ++i)
        p.vram[0x3F00 + i] = in[i];
    for (auto& nt : p.nameTable) {
        if (nt->tile.size() != 1024 || nt->attrib.size() != 1024)
            throw StateError("name table of another size");
        if (getBlock(r, bytes, 1024 + 256) && bytes[0] == 0) {
            std::fill(nt->tile.begin(), nt->tile.end(), 0);
            std::fill(nt->attrib.begin(), nt->attrib.end(), 0);
            continue;
        }
        for (int32_t i = 0; i < 1024; ++i)
            nt->tile[i] = bytes[i];
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t b = bytes[1024 + i];
            int32_t* a = nt->attrib.data() + 4 * i;
            a[0] = (b & 3) << 2;
            a[1] = b & 12;
            a[2] = (b >> 2) & 12;
            a[3] = (b >> 4) & 12;
        }
    }
    const size_t slots = p.ptTile.size();
    for (size_t slot = 0; slot < slots;) {
        const size_t run = r.get<uint16_t>();
        const uint32_t first = r.get<uint32_t>();
        if (run == 0 || slot + run > slots) throw StateError("bad run of pattern slots");
        if ((first & OWN_FLAG) != 0) {
            if ((first & ~OWN_FLAG) != slot) throw StateError("own tiles in other slots");
            const uint8_t* pattern = r.take(16 * run);
            const uint8_t* flags = r.take(2 * run);
            for (size_t k = slot; k < slot + run; ++k) {
                PatternTile* t = p.ownTiles[k].get();
                const uint8_t* b = pattern + 16 * (k - slot);
                int32_t* cells = p.vram.data() + k * 16;
                int32_t differ = 0;
                for (int32_t i = 0; i < 16; ++i)
                    differ |= cells[i] ^ b[i];
                if (differ != 0 || p.ptTile[k] != t) {
                    for (int32_t i = 0; i < 16; ++i)
                        cells[i] = b[i];
                    for (int32_t row = 0; row < 8; ++row)
                        t->setScanline(row, b[row], b[row + 8], false);
                }
                p.ptTile[k] = t;
                const uint8_t* f = flags + 2 * (k - slot);
                for (int32_t row = 0; row < 8; ++row)
                    t->opaque[row] = (f[0] >> (7 - row) & 1) != 0;
                t->isOriginal = (f[1] & 1) != 0;
                t->initialized = (f[1] & 2) != 0;
            }
        } else {
            if (first + run > static_cast<uint32_t>(rom.vromCount) * 256)
                throw StateError("image tile out of range");
            for (size_t k = slot; k < slot + run; ++k) {
                const uint32_t code = first + static_cast<uint32_t>(k - slot);
                PatternTile* t = rom.vromTile[code >> 8][code & 255].get();
                if (p.ptTile[k] != t) {
                    p.ptTile[k] = t;
                    const int32_t* src = rom.vrom[code >> 8].data() + (code & 255) * 16;
                    std::copy(src, src + 16, p.vram.data() + k * 16);
                }
            }
        }
        slot += run;
    }
    for (PatternTile*& t : p.scantile)
        t = tileOf(p, rom, r.get<uint32_t>());
}

size_t headerPayloadSize(std::span<const uint8_t> aState) {
    uint32_t size = 0;
    std::memcpy(&size, aState.data() + 12, 4);
    return size;
}

} // namespace

CompactState::CompactState() : _data(std::make_unique<uint8_t[]>(MAX_SIZE)) {}

uint8_t* CompactState::assign(size_t aSize) {
    if (aSize > MAX_SIZE) {
        _size = 0;
        return nullptr;
    }
    _size = aSize;
    return _data.get();
}

uint64_t CompactState::checksum(std::span<const uint8_t> aData) {
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {K, K ^ 1, K ^ 2, K ^ 3};
    const uint8_t* p = aData.data();
    size_t n = aData.size();
    while (n >= 32) {
        for (int i = 0; i < 4; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lane[i] = (lane[i] ^ w) * K;
            lane[i] ^= lane[i] >> 29;
        }
        p += 32;
        n -= 32;
    }
    uint64_t h = aData.size();
    for (uint64_t l : lane)
        h = (h ^ l) * K;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h ^ (h >> 31);
}

bool CompactState::intact(std::span<const uint8_t> aState, uint32_t aImageCrc) {
    if (aState.size() < HEADER_SIZE + CHECK_SIZE) return false;
    uint32_t magic = 0, crc = 0;
    uint16_t version = 0;
    std::memcpy(&magic, aState.data(), 4);
    std::memcpy(&version, aState.data() + 4, 2);
    std::memcpy(&crc, aState.data() + 8, 4);
    if (magic != MAGIC || version != VERSION || crc != aImageCrc) return false;
    if (headerPayloadSize(aState) != aState.size() - HEADER_SIZE - CHECK_SIZE) return false;
    uint64_t stored = 0;
    std::memcpy(&stored, aState.data() + aState.size() - CHECK_SIZE, CHECK_SIZE);
    return stored == checksum(aState.first(aState.size() - CHECK_SIZE));
}

bool CompactState::save(NES& aNes) {
    _size = 0;
    if (!aNes.mapper || !aNes.rom) return false;
    try {
        Writer w(_data.get() + HEADER_SIZE, _data.get() + MAX_SIZE - CHECK_SIZE);
        visitUnits(w, aNes);
        saveCpuMemory(w, *aNes.cpu);
        saveVideo(w, *aNes.ppu, *aNes.rom);
        _boardRegisters.clear();
        aNes.mapper->writeRegisters(_boardRegisters);
        const uint32_t boardSize = static_cast<uint32_t>(_boardRegisters.bytes().size());
        w.put(boardSize);
        w.raw(_boardRegisters.bytes().data(), boardSize);
        const std::span<uint8_t> extra = aNes.mapper->stateOutsideRegisters();
        w.put(static_cast<uint32_t>(extra.size()));
        w.raw(extra.data(), extra.size());

        const uint32_t payload = static_cast<uint32_t>(w.at() - _data.get() - HEADER_SIZE);
        const uint16_t version = VERSION, spare = 0;
        std::memcpy(_data.get(), &MAGIC, 4);
        std::memcpy(_data.get() + 4, &version, 2);
        std::memcpy(_data.get() + 6, &spare, 2);
        std::memcpy(_data.get() + 8, &aNes.rom->imageCrc, 4);
        std::memcpy(_data.get() + 12, &payload, 4);
        const size_t body = HEADER_SIZE + payload;
        const uint64_t sum = checksum({_data.get(), body});
        std::memcpy(_data.get() + body, &sum, CHECK_SIZE);
        _size = body + CHECK_SIZE;
        return true;
    } catch (const std::exception& e) {
        Log::WriteException("EMU: compact state", e);
        _size = 0;
        return false;
    }
}

bool CompactState::restore(NES& aNes, std::span<const uint8_t> aState) {
    if (!aNes.mapper || !aNes.rom || !intact(aState, aNes.rom->imageCrc)) return false;
    Reader r(aState.subspan(HEADER_SIZE, aState.size() - HEADER_SIZE - CHECK_SIZE));
    Cpu& c = *aNes.cpu;
    Ppu& p = *aNes.ppu;
    try {
        // The state was written by this build and is whole (the checksum): it goes straight in.
        // Indices are still checked where they are used, so even a state that was not written
        // here never reaches outside an array.
        const int32_t oldMirroring = p.currentMirroring;
        const int32_t oldEmphasis = p.palTable.currentEmph;
        visitUnits(r, aNes);
        restoreCpuMemory(r, c, *aNes.rom);
        restoreVideo(r, p, *aNes.rom);
        const uint32_t boardSize = r.get<uint32_t>();
        RecordReader board(std::span<const uint8_t>(r.take(boardSize), boardSize));
        aNes.mapper->readRegisters(board);
        if (!board.atEnd()) throw StateError("board registers too long");
        const std::span<uint8_t> extra = aNes.mapper->stateOutsideRegisters();
        if (r.get<uint32_t>() != extra.size()) throw StateError("board state of another size");
        r.raw(extra.data(), extra.size());
        if (!r.atEnd()) throw StateError("state has bytes past its end");
        if (p.currentMirroring != oldMirroring) p.buildMirrorTable(p.currentMirroring);
        p.lineSpritesDirty = true;
        const int32_t emphasis = p.palTable.currentEmph;
        p.palTable.currentEmph = oldEmphasis;
        p.palTable.setEmphasis(emphasis);
        return true;
    } catch (const std::exception& e) {
        // Only a state this build did not write can get here (the checksum holds).
        Log::WriteException("EMU: compact state", e);
        return false;
    }
}

} // namespace octopad
