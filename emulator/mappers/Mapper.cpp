// The memory map and plain cartridge (mapper 0).
#include "emulator/mappers/Mapper.h"

#include "emulator/NES.h"
#include "emulator/apu/Apu.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <algorithm>
#include <stdexcept>

namespace octopad {

// Decodes CPU addresses into RAM, registers and cartridge space, and switches banks by copying ROM
// into the flat CPU and PPU memories. The write and load operations reduce the address, then pass
// register accesses to regWrite and regLoad, which reach the PPU, the APU and the joypad
// sequences. loadROM checks the image, fills the windows and requests the reset last. The bank
// loaders wrap their bank numbers and end in copyToCpu or copyVrom; copyToCpu also keeps
// Cpu::romPageAt in step with the bytes it stores.
Mapper::Mapper(NES& aNes) : nes(aNes) {}

std::optional<std::vector<uint8_t>> Mapper::ToBytes() {
    return std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04};
}

// Accepts any input without reading it, so restoring this record leaves the mapper's fields as
// they were.
bool Mapper::FromBytes(std::span<const uint8_t>) {
    return true;
}

// Leaves the mapped banks alone. With joypadLastWrite at 0, a first strobe write of 0 is no
// falling edge.
void Mapper::reset() {
    joy1StrobeState = joy2StrobeState = joypadLastWrite = 0;
    zapperFired = false;
    zapperX = zapperY = 0;
}

void Mapper::write(int32_t address, int32_t value) {
    address &= 0xFFFF;
    value &= 0xFF;
    if (address < 0x2000) {
        nes.cpu->mem[address & 0x7FF] = static_cast<uint8_t>(value);
    } else if (address < 0x4000) {
        // The eight PPU registers repeat through $3FFF: $3FFE becomes $2006.
        regWrite(0x2000 + (address & 7), value);
    } else if (address < 0x4018) {
        regWrite(address, value);
    } else if (address < 0x8000) {
        nes.cpu->mem[address] = static_cast<uint8_t>(value);
        // The callback covers $6000-$7FFF and runs after the store, so it finds the new byte
        // already in memory.
        if (address >= 0x6000 && nes.opts->onBatteryRamWrite && !nes.quiet)
            nes.opts->onBatteryRamWrite(address, value);
    }
    // $8000-$FFFF is ROM on the plain cartridge: the write goes nowhere.
}

void Mapper::writelow(int32_t address, int32_t value) {
    address &= 0xFFFF;
    value &= 0xFF;
    if (address < 0x2000) {
        nes.cpu->mem[address & 0x7FF] = static_cast<uint8_t>(value);
    } else if (address < 0x4000) {
        regWrite(0x2000 + (address & 7), value);
    } else if (address < 0x4018) {
        regWrite(address, value);
    } else {
        // Unlike write, this branch also stores at $8000-$FFFF, and it leaves romPageAt untouched.
        nes.cpu->mem[address] = static_cast<uint8_t>(value);
    }
}

int32_t Mapper::load(int32_t address) {
    address &= 0xFFFF;
    if (address < 0x2000) return nes.cpu->mem[address & 0x7FF];
    if (address < 0x4018) return regLoad(address);
    if (address < 0x6000) return nes.cpu->openBus; // nothing decodes $4018-$5FFF
    return nes.cpu->mem[address];
}

int32_t Mapper::regLoad(int32_t address) {
    // What no register drives reads as the last value on the data bus: the write-only registers,
    // bits 0-4 of $2002, bit 5 of $4015 and bits 5-7 of $4016/$4017.
    const int32_t bus = nes.cpu->openBus;
    if (address < 0x4000) {
        switch (address & 7) {
        case 2: return (nes.ppu->readStatusRegister() & 0xE0) | (bus & 0x1F);
        case 4: return nes.ppu->sramLoad();
        case 7: return nes.ppu->vramLoad();
        default: return bus;
        }
    }
    switch (address) {
    case 0x4015: return (nes.apu->readReg(address) & ~0x20) | (bus & 0x20);
    case 0x4016: return (bus & 0xE0) | joy1Read();
    case 0x4017: {
        int32_t w = 0x08; // no light sensed
        // Bit 3 is clear while light is sensed, which needs both aim coordinates non-zero and a
        // white pixel there.
        if (zapperX != 0 && zapperY != 0 && nes.ppu->isPixelWhite(zapperX, zapperY)) w = 0;
        if (zapperFired) w |= 0x10;
        return (bus & 0xE0) | w | joy2Read();
    }
    default: return bus;
    }
}

void Mapper::regWrite(int32_t address, int32_t value) {
    switch (address) {
    case 0x2000:
        nes.cpu->mem[0x2000] = static_cast<uint8_t>(value);
        nes.ppu->updateControlReg1(value);
        break;
    case 0x2001:
        nes.cpu->mem[0x2001] = static_cast<uint8_t>(value);
        nes.ppu->updateControlReg2(value);
        break;
    case 0x2003: nes.ppu->writeOamAddress(value); break;
    case 0x2004: nes.ppu->sramWrite(value); break;
    case 0x2005: nes.ppu->scrollWrite(value); break;
    case 0x2006: nes.ppu->writeVRAMAddress(value); break;
    case 0x2007: nes.ppu->vramWrite(value); break;
    case 0x4014: nes.cpu->startOamDma(value); break; // copied at its cycles (Cpu::runDma)
    case 0x4016: strobeWrite(value); break;
    default:
        // $4017 is split by direction: writes go to the APU, while reads return joypad 2 and the
        // light gun. Addresses that match nothing here, such as $2002, are dropped.
        if ((address >= 0x4000 && address <= 0x4013) || address == 0x4015 || address == 0x4017)
            nes.apu->writeReg(address, value);
        break;
    }
}

void Mapper::strobeWrite(int32_t value) {
    // A 1-to-0 edge of bit 0 restarts both joypads' read sequences.
    if ((value & 1) == 0 && (joypadLastWrite & 1) == 1) joy1StrobeState = joy2StrobeState = 0;
    // Stored after the test above, which needs the previous value: writing 1 then 0 restarts the
    // sequences, a second 0 does not.
    joypadLastWrite = value;
}

namespace {
// One serial read: the eight buttons, then eleven 0s, a 1 (the signature bit) and four 0s.
// A replay gives its own buttons instead of the joypad's.
int32_t joyRead(const Joypad& pad, int32_t& strobe, const std::optional<std::array<uint8_t, 2>>& replay,
                int32_t index) {
    int32_t s = strobe;
    int32_t ret = 0;
    if (s >= 0 && s < 8) {
        // Bit s of the replay byte is button s: 0x09 reads as pressed on reads 0 and 3.
        ret = !replay ? pad.read(s) : ((*replay)[index] >> s & 1) != 0 ? Joypad::PRESSED : Joypad::RELEASED;
    } else if (s == 19) {
        ret = 1;
    }
    // Each read advances the sequence, so reading has a side effect; read 23 is followed by read
    // 0.
    strobe = (s + 1) % 24;
    // The remainder keeps the sign of a negative position, so that case restarts at 0.
    if (strobe < 0) strobe = 0;
    return ret;
}
} // namespace

int32_t Mapper::joy1Read() {
    return joyRead(nes.controllers[0], joy1StrobeState, nes.replayButtons, 0);
}
int32_t Mapper::joy2Read() {
    return joyRead(nes.controllers[1], joy2StrobeState, nes.replayButtons, 1);
}

// Requiring at least one program bank also protects code that divides by romCount, such as
// ColorDreams::write.
void Mapper::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid || aRom.romCount <= 0) throw std::runtime_error("NoMapper: Invalid ROM! Unable to load.");
}

void Mapper::loadROM() {
    // Checked first, so a refused image throws before any bank is copied.
    checkROM(*nes.rom);
    loadPRGROM();
    loadCHRROM();
    loadBatteryRam();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

void Mapper::loadPRGROM() {
    loadRomBank(0, 0x8000);
    // A single 16 KiB bank appears in both halves, so the vectors at the top of memory are present
    // too.
    loadRomBank(nes.rom->romCount > 1 ? 1 : 0, 0xC000);
}

void Mapper::loadCHRROM() {
    if (nes.rom->vromCount <= 0) return;
    loadVromBank(0, 0x0000);
    loadVromBank(nes.rom->vromCount == 1 ? 0 : 1, 0x1000);
}

void Mapper::loadBatteryRam() {}

namespace {
// Bank numbers wrap modulo the bank count (negative numbers too).
int32_t wrapBank(int32_t bank, int32_t count) {
    // The remainder of a negative number is negative or zero: bank -1 of 8 gives -1, then 7. The
    // count must not be zero, so the loaders return early on an empty image.
    int32_t b = bank % count;
    return b < 0 ? b + count : b;
}
// Copies n values into the CPU memory, never past its end, and notes which 8 KiB program pages
// the slots from $8000 up now hold (page: the image's page of src, NO_ROM_PAGE for none).
void copyToCpu(Cpu& cpu, const int32_t* src, int32_t n, int32_t address, int32_t page) {
    address &= 0xFFFF;
    n = std::min(n, 0x10000 - address);
    std::transform(src, src + n, cpu.mem.begin() + address,
                   [](int32_t v) { return static_cast<uint8_t>(v); });
    // The start is rounded down so that a slot covered only in part is visited too and loses its
    // page number. Bank 3 copied to $C000 arrives with page 6 and marks slots 2 and 3 as pages 6
    // and 7. Copies that end at or below $8000 mark nothing.
    for (int32_t a = std::max(address, 0x8000) & ~0x1FFF; a < address + n; a += 0x2000) {
        const bool whole = a >= address && a + 0x2000 <= address + n;
        cpu.romPageAt[(a - 0x8000) >> 13] =
            whole && page >= 0 ? page + ((a - address) >> 13) : Cpu::NO_ROM_PAGE;
    }
}
} // namespace

void Mapper::loadRomBank(int32_t bank, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.romCount <= 0) return;
    const int32_t b = wrapBank(bank, rom.romCount);
    copyToCpu(*nes.cpu, rom.rom[b].data(), 16384, address, 2 * b);
}

void Mapper::load32kRomBank(int32_t bank, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.romCount <= 0) return;
    // Each half wraps by itself: unit 5 of an image with 8 banks asks for 10 and 11 and gets 2 and
    // 3.
    loadRomBank(wrapBank(bank * 2, rom.romCount), address);
    loadRomBank(wrapBank(bank * 2 + 1, rom.romCount), address + 0x4000);
}

void Mapper::load8kRomBank(int32_t bank8k, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.romCount <= 0) return;
    // Counts 8 KiB pages, two to a bank. With 4 banks, page -1 wraps to 7, the second half of bank
    // 3.
    int32_t b = wrapBank(bank8k, rom.romCount * 2);
    const auto& bank = rom.rom[b / 2];
    copyToCpu(*nes.cpu, bank.data() + (b % 2) * 8192, 8192, address, b);
}

namespace {
// Copies part of a VROM bank into pattern memory and its tile references into ptTile.
void copyVrom(NES& nes, int32_t bank, int32_t offset, int32_t bytes, int32_t address) {
    Cartridge& rom = *nes.rom;
    Ppu& ppu = *nes.ppu;
    address &= 0x1FFF;
    bytes = std::min(bytes, 0x2000 - address);
    const auto& src = rom.vrom[bank];
    std::copy(src.begin() + offset, src.begin() + offset + bytes, ppu.vram.begin() + address);
    const auto& tiles = rom.vromTile[bank];
    // One tile is 16 bytes, so the byte offset divided by 16 is the tile index. The raw pointers
    // stay owned by the cartridge's vromTile, which must outlive their use in ptTile.
    for (int32_t i = 0; i < bytes / 16; ++i)
        ppu.ptTile[(address >> 4) + i] = tiles[(offset >> 4) + i].get();
}
} // namespace

void Mapper::loadVromBank(int32_t bank, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.vromCount <= 0) return;
    // Comes before the copy, while pattern memory still holds the old bank.
    nes.ppu->triggerRendering();
    copyVrom(nes, wrapBank(bank, rom.vromCount), 0, 4096, address);
}

void Mapper::load8kVromBank(int32_t bank4kStart, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.vromCount <= 0) return;
    nes.ppu->triggerRendering();
    // The start counts 4 KiB banks, so callers with an 8 KiB number double it: Gxrom passes 6 for
    // bank 3, giving banks 6 and 7. With a single bank both halves show it.
    loadVromBank(wrapBank(bank4kStart, rom.vromCount), address);
    loadVromBank(wrapBank(bank4kStart + 1, rom.vromCount), address + 0x1000);
}

void Mapper::load2kVromBank(int32_t bank2k, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.vromCount <= 0) return;
    nes.ppu->triggerRendering();
    int32_t b = wrapBank(bank2k, rom.vromCount * 2);
    copyVrom(nes, b / 2, (b % 2) * 2048, 2048, address);
}

void Mapper::load1kVromBank(int32_t bank1k, int32_t address) {
    Cartridge& rom = *nes.rom;
    if (rom.vromCount <= 0) return;
    nes.ppu->triggerRendering();
    // Four 1 KiB pieces make a bank: piece 7 is bank 1 at offset 3072, which starts at tile 192.
    int32_t b = wrapBank(bank1k, rom.vromCount * 4);
    copyVrom(nes, b / 4, (b % 4) * 1024, 1024, address);
}

// Compares contents, since restored memory carries no bank numbers. When several pages hold the
// same bytes the lowest one wins, which may differ from the page first mapped but reads the same.
void Mapper::findRomPages() {
    const Cartridge& rom = *nes.rom;
    Cpu& cpu = *nes.cpu;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const uint8_t* cells = cpu.mem.data() + 0x8000 + slot * 0x2000;
        // Set before the search, so a slot that matches no page keeps this value.
        cpu.romPageAt[slot] = Cpu::NO_ROM_PAGE;
        for (int32_t page = 0; page < rom.romCount * 2; ++page) {
            const int32_t* src = rom.rom[page / 2].data() + (page % 2) * 0x2000;
            if (std::equal(cells, cells + 0x2000, src, [](uint8_t c, int32_t v) { return c == v; })) {
                cpu.romPageAt[slot] = page;
                break;
            }
        }
    }
}

void Mapper::clockIrqCounter() {}

void Mapper::writeRegisters(RecordWriter&) const {}

void Mapper::readRegisters(RecordReader&) {}

void Mapper::checkRange(int32_t value, int32_t lo, int32_t hi, const char* what) {
    // Both bounds are allowed: MMC1's shift count passes 0 to 4, and 5 raises the error.
    if (value < lo || value > hi)
        throw RecordError(std::string("EMU: snapshot ") + what + " out of range: " + std::to_string(value));
}

void Mapper::latchAccess(int32_t) {}

} // namespace octopad
