// Nintendo MMC5 subset: fixed program mapping and recorded configuration registers.
#include "emulator/mappers/Mmc5.h"

#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include <stdexcept>

namespace octopad {

// Keeps a cartridge's program mapping fixed while recording its configuration registers and
// running a line-compare interrupt. Writes fill the fields; lineDetected() and readsStopped()
// drive the in-frame bit, the count and the pending bit, which load() reports and eventsToIrq()
// predicts from. The interrupt line follows pending and enable together, so write(), load() and
// lineDetected() each update it. The register record must be read in the order it was written.
Mmc5::Mmc5(NES& aNes) : Mapper(aNes) {
    linesWatched = true;
}

void Mmc5::write(int32_t address, int32_t value) {
    if (address < 0x5000) {
        Mapper::write(address, value);
        return;
    }
    if (address >= 0x6000 && address < 0x8000) {
        // Work RAM takes writes only while both protect registers hold their unlock values.
        if (sram_we_a == 2 && sram_we_b == 1) Mapper::write(address, value);
        return;
    }
    value &= 0xFF;
    switch (address) {
    case 0x5100: prg_size = value & 3; break;
    case 0x5101: chr_size = value & 3; break;
    case 0x5102: sram_we_a = value & 3; break;
    case 0x5103: sram_we_b = value & 3; break;
    case 0x5104: graphic_mode = value & 3; break;
    case 0x5105:
        // Recorded only: name-table mapping lives in the PPU's name-table memory, which
        // the pattern loaders cannot reach (they serve $0000-$1FFF).
        nametable_mode = value;
        // Two bits per quadrant, lowest first: 0xE4 gives types 0, 1, 2, 3.
        for (int q = 0; q < 4; ++q)
            nametable_type[q] = (value >> (2 * q)) & 3;
        break;
    case 0x5106: fill_chr = value; break;
    case 0x5107: fill_pal = value & 3; break;
    case 0x5200: split_control = value; break;
    case 0x5201: split_scroll = value; break;
    case 0x5202: split_page = value & 0x3F; break;
    case 0x5203: irq_line = value; break;
    case 0x5204:
        irq_enable = value;
        // Enabling while a match is already pending raises the interrupt at once. Otherwise the
        // line drops, but the pending bit stays, so a later enable can still raise it.
        if ((irq_enable & 0x80) != 0 && (irq_status & 0x80) != 0) {
            nes.cpu->requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
        } else {
            nes.cpu->clearIrq(Cpu::IRQ_SRC_MAPPER);
        }
        break;
    case 0x5205: mult_a = value; break;
    case 0x5206: mult_b = value; break;
    default:
        if (address >= 0x5120 && address <= 0x5127) {
            chr_mode = 0;
            chr_page[0][address & 7] = value;
        } else if (address >= 0x5128 && address <= 0x512B) {
            // Four registers fill eight entries: $512A sets entries 2 and 6 of row 1.
            chr_mode = 1;
            chr_page[1][address & 3] = value;
            chr_page[1][(address & 3) + 4] = value;
        }
        // Everything else from $5000 up is ignored, $8000-$FFFF included.
        break;
    }
}

// Returns the status as it was before the read clears pending: 0xC0 is returned once and 0x40
// remains, as the in-frame bit is left alone.
int32_t Mmc5::load(int32_t address) {
    if (address != 0x5204) return Mapper::load(address);
    const int32_t v = irq_status;
    irq_status &= ~0x80;
    nes.cpu->clearIrq(Cpu::IRQ_SRC_MAPPER);
    return v;
}

void Mmc5::lineDetected() {
    if ((irq_status & 0x40) == 0) {
        // The frame's first line; a compare value that can never match clears a pending flag.
        irq_status |= 0x40;
        irq_counter = 0;
        if (irq_line == 0 || irq_line >= 240) irq_status &= ~0x80;
        return;
    }
    // The compare follows the increment, so a compare value of 1 matches on the second line of a
    // frame.
    irq_counter = (irq_counter + 1) & 0xFF;
    if (irq_counter == irq_line) {
        irq_status |= 0x80;
        if ((irq_enable & 0x80) != 0) nes.cpu->requestIrq(Cpu::IRQ_NORMAL, Cpu::IRQ_SRC_MAPPER);
    }
}

int32_t Mmc5::eventsToIrq() const {
    if ((irq_enable & 0x80) == 0) return NO_IRQ;
    // Outside the frame the first line start only sets the in-frame flag; the count of each
    // later one meets the compare value once in 256.
    if ((irq_status & 0x40) == 0) return 1 + (irq_line == 0 ? 256 : irq_line);
    const int32_t n = (irq_line - irq_counter) & 0xFF;
    return n == 0 ? 256 : n;
}

// Only the in-frame bit falls, so a pending match survives; the next detected line then restarts
// the count at 0.
void Mmc5::readsStopped() {
    irq_status &= ~0x40;
}

void Mmc5::checkROM(const Cartridge& aRom) const {
    if (!aRom.valid) throw std::runtime_error("UNROM: Invalid ROM! Unable to load.");
    Mapper::checkROM(aRom);
}

void Mmc5::loadROM() {
    checkROM(*nes.rom);
    // romCount is in 16 KiB units, so 8 of them make 16 pages of 8 KiB and the last is 15.
    const int32_t last = nes.rom->romCount * 2 - 1;
    for (int32_t address : {0x8000, 0xA000, 0xC000, 0xE000})
        load8kRomBank(last, address);
    loadCHRROM();
    nes.cpu->requestIrq(Cpu::IRQ_RESET);
}

void Mmc5::writeRegisters(RecordWriter& aStream) const {
    for (int32_t v : {prg_size, chr_size, sram_we_a, sram_we_b, graphic_mode, nametable_mode, fill_chr,
                      fill_pal, chr_mode, split_control, split_scroll, irq_line, split_page, mult_a, mult_b,
                      irq_status, irq_enable})
        RecordCodec::Write(aStream, v);
    for (const auto& row : chr_page)
        for (int32_t v : row)
            RecordCodec::Write(aStream, v);
    // Kept last so that a record ending before it can still be read.
    RecordCodec::Write(aStream, irq_counter); // newer files
}

void Mmc5::readRegisters(RecordReader& aStream) {
    int32_t v[17];
    for (int32_t& x : v)
        x = aStream.readInt32();
    std::array<std::array<int32_t, 8>, 2> pages{};
    for (auto& row : pages)
        for (int32_t& x : row)
            x = aStream.readInt32();
    // All values are read and checked before the first field is assigned, so a rejected record
    // leaves the registers as they were.
    for (int i = 0; i < 5; ++i)
        checkRange(v[i], 0, 3, "MMC5 size or mode register");
    for (int i = 5; i < 17; ++i)
        checkRange(v[i], 0, 255, "MMC5 register");
    checkRange(v[7], 0, 3, "MMC5 fill palette");
    checkRange(v[8], 0, 1, "MMC5 pattern mode");
    checkRange(v[12], 0, 0x3F, "MMC5 split page");
    for (const auto& row : pages)
        for (int32_t x : row)
            checkRange(x, 0, 255, "MMC5 pattern page");
    // The line count came later: an older file counts from 0.
    const int32_t counter = aStream.atEnd() ? 0 : aStream.readInt32();
    checkRange(counter, 0, 255, "MMC5 line count");
    // Only bits 6 and 7 may be set: 0xC0 passes, 0x41 does not.
    checkRange(v[15] & 0x3F, 0, 0, "MMC5 interrupt status");
    prg_size = v[0];
    chr_size = v[1];
    sram_we_a = v[2];
    sram_we_b = v[3];
    graphic_mode = v[4];
    nametable_mode = v[5];
    // The quadrant types are not in the record; they are rebuilt from the mode byte.
    for (int q = 0; q < 4; ++q)
        nametable_type[q] = (nametable_mode >> (2 * q)) & 3;
    fill_chr = v[6];
    fill_pal = v[7];
    chr_mode = v[8];
    split_control = v[9];
    split_scroll = v[10];
    irq_line = v[11];
    split_page = v[12];
    mult_a = v[13];
    mult_b = v[14];
    irq_status = v[15];
    irq_enable = v[16];
    chr_page = pages;
    irq_counter = counter;
}

} // namespace octopad
